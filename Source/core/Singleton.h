#pragma once

#include <typeinfo>

#include "core/Assert.h"
#include "core/TypeName.h"

namespace Vantorin {

// Base of every engine-wide object: one instance per type, guarded against a
// second instance, a second destruction and use before creation.
template <class T>
class Singleton {
public:
    static T* Instance() {
        VANTORIN_ASSERT(AssertError, instance_ == nullptr, "Instance of %s does not exist.",
                        ReadableTypeName(typeid(T)).c_str());
        return static_cast<T*>(instance_);
    }
    // Whether the instance exists, without a report.
    static bool Exists() { return instance_ != nullptr; }

protected:
    Singleton() {
        VANTORIN_ASSERT(AssertError, instance_ != nullptr, "An instance of %s already exists.",
                        ReadableTypeName(typeid(T)).c_str());
        // Kept as the base until used: T is not built yet here.
        instance_ = this;
    }
    virtual ~Singleton() {
        VANTORIN_ASSERT(AssertError, instance_ == nullptr, "Multiple destruction of %s detected.",
                        ReadableTypeName(typeid(T)).c_str());
        instance_ = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* instance_ = nullptr;
};

}  // namespace Vantorin
