// Time and SystemInfo: each member reaches its internal call; the format checks refuse
// an undefined enumeration value before the engine is asked.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using NuvroEngine::SystemInfo;
using NuvroEngine::TextureFormat;

// Counts the queries that reach either fake below, so a test can tell a refusal by the wrapper
// from a negative answer by the engine.
int s_FormatQueries = 0;
bool AnswerTextureFormat(int32_t)
{
    ++s_FormatQueries;
    return true;
}
// Accepts only 4, so both answers can be seen passing through IsFormatSupported unchanged.
bool AnswerGraphicsFormat(int32_t format, int32_t)
{
    ++s_FormatQueries;
    return format == 4;
}
float s_Scale = 1.0f;
void StoreScale(float value)
{
    s_Scale = value;
}

class TimeAndSystemInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Time and system info tests");
        // The counter is a namespace-scope variable that outlives the fixture, so each test has to
        // start it from zero.
        s_FormatQueries = 0;
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(TimeAndSystemInfoTest, AnUndefinedTextureFormatRaisesBeforeTheEngineIsAsked)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.SystemInfo::SupportsTextureFormatNative", &AnswerTextureFormat);
    ScriptRuntime::AddInternalCall("NuvroEngine.SystemInfo::IsFormatSupported", &AnswerGraphicsFormat);
    EXPECT_TRUE(SystemInfo::SupportsTextureFormat(TextureFormat::RGBA32));
    EXPECT_EQ(1, s_FormatQueries);
    // One value for each way to miss the table: 0 lies below its first entry, 35 and 60 fall into
    // its two gaps, and 1000 lies past its end.
    for (int32_t undefined : {0, 35, 60, 1000})
    {
        std::string raised;
        try
        {
            SystemInfo::SupportsTextureFormat(static_cast<TextureFormat>(undefined));
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        EXPECT_EQ("System.ArgumentException", raised) << undefined;
    }
    // Still the one query made for RGBA32; had any of the four undefined values got through, the
    // count would be higher.
    EXPECT_EQ(1, s_FormatQueries) << "the engine was not asked";
    EXPECT_FALSE(SystemInfo::IsFormatSupported(100000, 0)) << "no check of its own: the engine answers";
    EXPECT_TRUE(SystemInfo::IsFormatSupported(4, 0));
    EXPECT_THROW(SystemInfo::IsValidEnumValue(nullptr), ScriptRuntime::ScriptException);
}

TEST_F(TimeAndSystemInfoTest, TheTimeScaleSetterHandsTheValueOn)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.Time::set_timeScale", &StoreScale);
    NuvroEngine::Time::set_timeScale(0.25f);
    EXPECT_EQ(0.25f, s_Scale);
    // No get_deltaTime call was registered in this domain, so the inline getter raises instead of
    // returning a default.
    EXPECT_THROW(NuvroEngine::Time::deltaTime(), ScriptRuntime::ScriptException) << "a missing call";
}
} // namespace
