// The application calls as scripts reach them.

#include "PlatformBindings/Core/ApplicationCallBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
using ApplicationText = ScriptRuntime::Ref<System::String>;

// The target frame rate outlives a single test, so the fixture saves it and puts it back around
// each one.
class ApplicationCallBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The calls are looked up by name in the test body, so they have to be registered before
        // it runs.
        RegisterApplicationCallInternalCalls();
        m_FrameRate = GetTargetFrameRate();
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down, mirroring the order in SetUp, so the -7
        // written below does not reach later tests.
        SetTargetFrameRate(m_FrameRate);
        ScriptHostTest::TearDown();
    }
    int32_t m_FrameRate = 0;
};

TEST_F(ApplicationCallBindingsTest, ThePlatformTheVersionAndTheFrameRate)
{
    ScriptRuntime::InternalCall<int32_t()> platform("NuvroEngine.Application::get_platform");
    ScriptRuntime::InternalCall<ApplicationText()> engineVersion("NuvroEngine.Application::get_nuvroVersion");
    ScriptRuntime::InternalCall<void(int32_t)> setFrameRate("NuvroEngine.Application::set_targetFrameRate");
    ScriptRuntime::InternalCall<void(bool)> runInBackground("NuvroEngine.Application::set_runInBackground");
    EXPECT_EQ(8, platform());
    const std::string version = engineVersion()->ToUtf8();
    EXPECT_FALSE(version.empty());
    // A space would mean that something follows the bare version, such as a revision in the same
    // text.
    EXPECT_EQ(std::string::npos, version.find(' ')) << "the version without its revision: " << version;
    setFrameRate(-7);
    EXPECT_EQ(-7, GetTargetFrameRate()) << "kept unclamped";
    runInBackground(true);
}
} // namespace
