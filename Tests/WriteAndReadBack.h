#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/DataStream.h"

namespace Vantorin {

// Writes a component into the data-file cache under `name` and reads it back
// into another, as a level save and load would. With TextStream as `Out`
// the component goes through a text file of that name instead, which the
// test can read as it was written.
template <class Out = DataStream, class T>
void WriteAndReadBack(T& from, T& to, const std::string& name) {
    {
        Out out;
        ASSERT_TRUE(out.Open(Stream::CREATE, name));
        from.Serialize(out);
    }
    Out in;
    ASSERT_TRUE(in.Open(Stream::READ, name));
    to.Deserialize(in);
}

}  // namespace Vantorin
