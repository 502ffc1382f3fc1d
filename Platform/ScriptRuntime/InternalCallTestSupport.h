#pragma once
// Test support: a typed internal call the test expects to be registered.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace ScriptRuntime
{
// The call registered under the name with F's signature; null, and a failed expectation
// naming the call, when there is none.
template<typename F>
F* ExpectInternalCall(const char* name)
{
    F* call = FindInternalCall<F>(name);
    EXPECT_NE(call, nullptr) << name;
    return call;
}
} // namespace ScriptRuntime
