#pragma once

namespace Vantorin {

// Named through decltype only: the class that declares the member function
// of the given signature which `&T::Name` reaches, T itself or the base
// whose function T inherits. Set against the base's own class, it tells
// whether T, or a class between them, overrides the function. The signature
// picks the member meant from an overload set (a class may also have a
// function of that name with other arguments, of another base's).
//
//     decltype(DeclaringClassOf<void()>(&T::Update))   // Declarer*
template <class Signature, class C>
C* DeclaringClassOf(Signature C::*);

}  // namespace Vantorin
