#include "Runtime/Utilities/VelkorCompilerService.h"

#include <gtest/gtest.h>

#include "Runtime/Concurrency/JobSystem.h"

namespace
{
void First() {}
void Second() {}
} // namespace

TEST(VelkorCompilerService, StartsWithTheAbortFunctionAndLaterRegistrationsReplace)
{
    EXPECT_EQ(reinterpret_cast<void*>(&velkor_abort), LookupVelkorNativeFunction("velkor_abort"));
    EXPECT_EQ(nullptr, LookupVelkorNativeFunction("test_native"));
    RegisterVelkorNativeFunction("test_native", reinterpret_cast<void*>(&First));
    EXPECT_EQ(reinterpret_cast<void*>(&First), LookupVelkorNativeFunction("test_native"));
    RegisterVelkorNativeFunction("test_native", reinterpret_cast<void*>(&Second));
    EXPECT_EQ(reinterpret_cast<void*>(&Second), LookupVelkorNativeFunction("test_native"));
    RegisterVelkorNativeFunction(nullptr, reinterpret_cast<void*>(&First));
    EXPECT_EQ(nullptr, LookupVelkorNativeFunction(nullptr));
}
