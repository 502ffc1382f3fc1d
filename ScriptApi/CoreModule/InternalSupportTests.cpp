// The epoch clock's fixed epoch and current time, and the internal stack as the class
// library's stack.

#include "ScriptApi/CoreModule/InternalSupport.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
int64_t s_EpochClockMicroseconds = 0;
int64_t ReadEpochTestClock()
{
    return s_EpochClockMicroseconds;
}

class InternalSupportTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Internal support tests"); }
    void TearDown() override
    {
        System::SetDateTimeClock(nullptr);
        ScriptRuntime::Shutdown();
    }
};

TEST_F(InternalSupportTest, TheEpochIsTheUnixEpochInUtcAndTheCurrentTimeIsLocal)
{
    const ScriptRuntime::Field* epoch = ScriptRuntime::FindField(ScriptRuntime::ClassOf<NuvroEngine::EpochClock>(), "epoch");
    ASSERT_NE(nullptr, epoch);
    EXPECT_EQ(ScriptRuntime::FindCorlibClass("System", "DateTime"), epoch->type.klass);
    EXPECT_EQ(621355968000000000, NuvroEngine::EpochClock::epoch.Ticks());
    EXPECT_EQ(System::DateTime::kUtc, NuvroEngine::EpochClock::epoch.GetKind());

    // Ten seconds after the epoch on the test clock, in the tests' zone (UTC).
    System::SetDateTimeClock(&ReadEpochTestClock);
    s_EpochClockMicroseconds = 10000000;
    const System::DateTime now = NuvroEngine::EpochClock::currentTime();
    EXPECT_EQ(NuvroEngine::EpochClock::epoch.Ticks() + 10 * System::DateTime::kTicksPerSecond, now.Ticks());
    EXPECT_EQ(System::DateTime::kLocal, now.GetKind());
}

TEST_F(InternalSupportTest, TheInternalStackIsTheLibraryStack)
{
    auto stack = ScriptRuntime::New<NuvroEngineInternal::InternalStack>();
    EXPECT_TRUE(ScriptRuntime::ClassHasParent(ScriptRuntime::GetObjectClass(stack.Get()), ScriptRuntime::FindCorlibClass("System.Collections", "Stack")));
    auto item = System::String::New("top");
    stack->Push(item);
    EXPECT_EQ(item.Get(), stack->Pop().Get());
    EXPECT_EQ(0, stack->Count());
}
} // namespace
