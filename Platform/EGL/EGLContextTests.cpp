// The main context on the real EGL driver: what is refused is reported, never passed off
// as success. The tests skip when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <thread>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class EGLMainContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
    }
    void TearDown() override { DestroyMainGLContext(); }
};
}

TEST_F(EGLMainContextTest, AnotherApiThanTheExistingContextsIsRefused)
{
    ASSERT_TRUE(CreateMainGLContext(3));
    LogCapture capture;
    EXPECT_FALSE(CreateMainGLContext(2));
    EXPECT_TRUE(capture.Contains("The main OpenGL ES context is already an OpenGL ES 3 context; OpenGL ES 2 was asked for"));
    EXPECT_EQ(GetMainGLContextApi(), 3);
    // The same API keeps the context and makes it current.
    void* context = GetCurrentNativeGLContext();
    EXPECT_TRUE(CreateMainGLContext(3));
    EXPECT_EQ(GetCurrentNativeGLContext(), context);

    // Once the old context is gone the other API can be had.
    DestroyMainGLContext();
    EXPECT_EQ(GetMainGLContextApi(), 0);
    EXPECT_TRUE(CreateMainGLContext(2));
    EXPECT_EQ(GetMainGLContextApi(), 2);
}

TEST_F(EGLMainContextTest, MakingCurrentReportsTheDriversRefusal)
{
    ASSERT_TRUE(CreateMainGLContext(3));
    // A context current on this thread cannot be made current on another one.
    bool madeCurrent = true;
    LogCapture capture;
    std::thread other([&madeCurrent] { madeCurrent = MakeMainContextCurrent(); });
    other.join();
    EXPECT_FALSE(madeCurrent);
    EXPECT_TRUE(capture.Contains("EGL could not make the main OpenGL ES context current (error 0x3002)"));

    ClearCurrentContext();
    std::thread released([&madeCurrent] {
        madeCurrent = MakeMainContextCurrent();
        ClearCurrentContext();
    });
    released.join();
    EXPECT_TRUE(madeCurrent);
    EXPECT_TRUE(MakeMainContextCurrent());
    EXPECT_NE(GetCurrentNativeGLContext(), nullptr);
}
