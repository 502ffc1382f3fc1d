#include "Runtime/Misc/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
std::vector<std::string> s_Log;
DelayedCallManager* s_Manager = nullptr;
int32_t s_TargetID = 0;

class CallTarget : public EditorExtension
{
public:
    CallTarget(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

const char* Text(void* userData) { return static_cast<const char*>(userData); }
int Record(Object*, void* userData)
{
    s_Log.push_back(Text(userData));
    return 0;
}
int RecordAndRelease(Object*, void* userData)
{
    s_Log.push_back(Text(userData));
    return 1;
}
void Cleanup(void* userData) { s_Log.push_back(std::string("cleanup ") + Text(userData)); }

class DelayedCallTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
        RegisterObjectClass({&CallTarget::s_Type, EditorExtension::GetTypeStatic(), "CallTarget", "", "Core", 100920, sizeof(CallTarget),
                             &ProduceObjectOfType<CallTarget>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_Log.clear();
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
        s_Manager = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, s_Manager);
        m_Target = NewObject<CallTarget>();
        s_TargetID = m_Target->GetInstanceID();
    }
    void TearDown() override
    {
        Object::DestroyPersistentAware(s_Manager);
        s_Manager = nullptr;
        if (m_Target != nullptr)
            Object::DestroyPersistentAware(m_Target);
        Object::DestroyPersistentAware(m_Time);
        ObjectModelTest::TearDown();
    }
    void Step(double seconds) { FrameStepper(m_Clock, *m_Time).Step(seconds); }
    // Past the frame after the reset and the fixed 0.02 s frame.
    void Settle()
    {
        Step(0.0);
        Step(0.02);
    }
    void Schedule(const char* text, uint32_t mode, float delay = 0.0f, float rate = 0.0f, DelayedCallFunction call = &Record)
    {
        s_Manager->CallDelayed(call, m_Target->GetInstanceID(), const_cast<char*>(text), &Cleanup, mode, delay, rate);
    }

    // Three repeaters scheduled in order from a reset time, then `frames` frames of `runsPerFrame`
    // dynamic runs each, each run logged as "run" before it; the log, with the clean-ups of the
    // clearing after the last frame. Made through `batch`, or one by one when it is null.
    struct RepeaterSlot
    {
        const char* name;
        uint32_t mode;
        float rate;
    };
    std::vector<std::string> RunThreeRepeaters(const RepeaterSlot (&slots)[3], int frames, int runsPerFrame, DelayedCallBatchFunction batch);

    FakeClock m_Clock{50.0};
    TimeManager* m_Time = nullptr;
    CallTarget* m_Target = nullptr;
};

TEST_F(DelayedCallTest, ARepeatingCallCatchesUpUnlessHeldToTheNextFrame)
{
    struct Case
    {
        uint32_t mode;
        size_t runsAtThreeTenths;
    };
    for (const Case& test : {Case{kRunDynamicFrameRate, 4}, Case{kRunDynamicFrameRate | kWaitForNextFrame, 1}})
    {
        SCOPED_TRACE(test.mode);
        m_Time->ResetTime(true);
        s_Log.clear();
        Schedule("tick", test.mode, 0.0f, 0.1f);
        Step(0.0);
        Step(0.02);
        Step(0.33);
        ASSERT_NEAR(m_Time->GetCurTime(), 0.35, 1e-6);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log.size(), test.runsAtThreeTenths);
        EXPECT_EQ(s_Manager->GetPendingCount(), 1u);
        s_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, nullptr, nullptr);
    }
}

TEST_F(DelayedCallTest, ANegativeRepeatRateRunsOncePerRunInsteadOfForEver)
{
    Schedule("backwards", kRunDynamicFrameRate, 0.0f, -1.0f);
    s_Manager->Update(kRunDynamicFrameRate);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"backwards", "backwards"}));
}

TEST_F(DelayedCallTest, ModeBitsChooseThePointsThatRunACall)
{
    Schedule("dynamic", kRunDynamicFrameRate);
    Schedule("fixed", kRunFixedFrameRate);
    Schedule("end of frame", kEndOfFrame);
    s_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"fixed"}));
    s_Log.clear();
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"dynamic"}));
    s_Log.clear();
    s_Manager->Update(kEndOfFrame);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"end of frame"}));
}

TEST_F(DelayedCallTest, WaitingForTheNextFrameSkipsTheCurrentOne)
{
    Schedule("next frame", kRunDynamicFrameRate | kWaitForNextFrame);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.empty());
    Step(0.0);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"next frame"}));
}

int ScheduleAnother(Object*, void*)
{
    s_Log.push_back("outer");
    s_Manager->CallDelayed(&Record, s_TargetID, const_cast<char*>("inner"), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    return 0;
}

TEST_F(DelayedCallTest, ACallScheduledDuringARunWaitsForTheNextRun)
{
    s_Manager->CallDelayed(&ScheduleAnother, m_Target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->CallDelayed(&Record, m_Target->GetInstanceID(), const_cast<char*>("second"), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"outer", "second"}));
    s_Log.clear();
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"inner"}));
}

namespace
{
// Enough calls of the current time to move the entries of the bucket that a run is walking.
constexpr int kBucketFillers = 40;
int s_FillersRun = 0;
// The object the calls that fill the bucket belong to.
int32_t s_FillersID = 0;
int RunFiller(Object*, void*)
{
    ++s_FillersRun;
    return 0;
}
void FillTheBucket()
{
    for (int i = 0; i < kBucketFillers; ++i)
        s_Manager->CallDelayed(&RunFiller, s_FillersID, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
}
int RecordAndFillTheBucket(Object* object, void* userData)
{
    FillTheBucket();
    return Record(object, userData);
}
// Answers that it runs again in its first run, which comes before any filler has run.
int RecordFillTheBucketAndRunAgainFirst(Object* object, void* userData)
{
    const bool firstRun = s_FillersRun == 0;
    RecordAndFillTheBucket(object, userData);
    return firstRun ? kDelayedCallRunAgain : 0;
}
} // namespace

// Whatever kind of call schedules them, calls that join the bucket being walked wait for the
// next run, and the walk goes on with the bucket's next call where the entries moved to.
TEST_F(DelayedCallTest, CallsScheduledIntoTheBucketBeingWalkedWaitAndTheWalkGoesOn)
{
    struct Case
    {
        const char* name;
        bool dropped;
        float repeatRate;
        DelayedCallFunction call;
        // Calls of another object leave the running call its record, which it is then
        // scheduled again in.
        bool fillersOfAnotherObject;
        std::vector<std::string> firstRun;
    };
    const Case cases[] = {
        {"a one-shot call", false, 0.0f, &RecordAndFillTheBucket, false, {"first", "second"}},
        {"a repeating call", false, 1.0f, &RecordAndFillTheBucket, false, {"first", "second"}},
        {"the clean-up of a dropped call", true, 0.0f, &RecordAndFillTheBucket, false, {"second"}},
        {"a call that runs again in its own record", false, 0.0f, &RecordFillTheBucketAndRunAgainFirst, true, {"first", "second"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        s_Log.clear();
        s_FillersRun = 0;
        CallTarget* other = NewObject<CallTarget>();
        const int32_t firstID = test.dropped ? other->GetInstanceID() : s_TargetID;
        s_FillersID = test.fillersOfAnotherObject ? other->GetInstanceID() : s_TargetID;
        s_Manager->CallDelayed(test.call, firstID, const_cast<char*>("first"), [](void*) { FillTheBucket(); }, kRunDynamicFrameRate, 0.0f,
                               test.repeatRate);
        Schedule("second", kRunDynamicFrameRate);
        if (test.dropped)
            Object::DestroyPersistentAware(other);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, test.firstRun);
        EXPECT_EQ(s_FillersRun, 0);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_FillersRun, kBucketFillers);
        s_Manager->ClearAll();
        if (!test.dropped)
            Object::DestroyPersistentAware(other);
    }
}

int ScheduleThenRunAFixedPass(Object*, void*)
{
    s_Log.push_back("outer");
    s_Manager->CallDelayed(&Record, s_TargetID, const_cast<char*>("scheduled"), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->Update(kRunFixedFrameRate);
    return 0;
}

// The run a call scheduled during a run waits for may be a nested one: the rest of the
// outer run then makes the call.
TEST_F(DelayedCallTest, ACallScheduledBeforeANestedRunIsDueInTheRestOfTheOuterRun)
{
    s_Manager->CallDelayed(&ScheduleThenRunAFixedPass, m_Target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"outer", "scheduled"}));
    s_Log.clear();
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(DelayedCallTest, CallsOfADestroyedObjectAreDroppedWithTheirCleanup)
{
    Schedule("lost", kRunDynamicFrameRate);
    Object::DestroyPersistentAware(m_Target);
    m_Target = nullptr;
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup lost"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
}

// As a coroutine's resume does, the call schedules its successor as it runs, so the
// successor takes the record the call leaves; the successor belongs to the object whose
// instance ID the user data holds.
int HandOver(Object* object, void* userData)
{
    s_Log.push_back(std::to_string(object->GetInstanceID()));
    const int32_t next = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    s_Manager->CallDelayed(&HandOver, next, userData, [](void*) { s_Log.push_back("dropped"); }, kRunDynamicFrameRate, 0.0f, 0.0f);
    return 0;
}

TEST_F(DelayedCallTest, ASuccessorInTheRecordItsCallLeftMeetsItsOwnObjectOrIsDroppedWithIt)
{
    auto data = [](int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); };
    const std::string self = std::to_string(s_TargetID);
    s_Manager->CallDelayed(&HandOver, s_TargetID, data(s_TargetID), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->Update(kRunDynamicFrameRate);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{self, self}));
    s_Log.clear();
    Object::DestroyPersistentAware(m_Target);
    m_Target = nullptr;
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"dropped"})) << "the object went between the runs";
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);

    // A successor for another object, with no object gone in between.
    CallTarget* first = NewObject<CallTarget>();
    CallTarget* second = NewObject<CallTarget>();
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    s_Log.clear();
    s_Manager->CallDelayed(&HandOver, firstID, data(secondID), nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    s_Manager->Update(kRunDynamicFrameRate);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{std::to_string(firstID), std::to_string(secondID)}));
    s_Manager->CancelCallDelayed(secondID, &HandOver, nullptr, nullptr);
    Object::DestroyPersistentAware(first);
    Object::DestroyPersistentAware(second);
}

int CancelTheNext(Object* object, void* userData)
{
    s_Log.push_back(Text(userData));
    s_Manager->CancelCallDelayed(object->GetInstanceID(), &Record, [](void* data, void*) { return std::string(Text(data)) == "b"; }, nullptr);
    return 0;
}

TEST_F(DelayedCallTest, CancellingTheRecordVisitedNextKeepsTheRunGoing)
{
    Schedule("a", kRunDynamicFrameRate, 0.0f, 0.0f, &CancelTheNext);
    Schedule("b", kRunDynamicFrameRate);
    Schedule("c", kRunDynamicFrameRate);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"a", "cleanup b", "c"}));
}

TEST_F(DelayedCallTest, OneShotResultsDecideWhoReleasesTheUserData)
{
    Schedule("kept", kRunDynamicFrameRate, 0.0f, 0.0f, &Record);
    Schedule("released", kRunDynamicFrameRate, 0.0f, 0.0f, &RecordAndRelease);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"kept", "released", "cleanup released"}));
}

TEST_F(DelayedCallTest, LaterCallsWaitAndEqualTimesKeepTheirOrder)
{
    Settle();
    Schedule("late", kRunDynamicFrameRate, 0.5f);
    Schedule("first", kRunDynamicFrameRate, 0.1f);
    Schedule("second", kRunDynamicFrameRate, 0.1f);
    Step(0.2);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 1u);
}

// NaN and infinite delays or repeat rates are never due, and the calls around them keep
// their order and run as before.
TEST_F(DelayedCallTest, CallsWithNonFiniteTimesNeverComeDueAndTheOthersGoOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Settle();
    Schedule("nan delay", kRunDynamicFrameRate, nan);
    Schedule("first", kRunDynamicFrameRate, 0.1f);
    Schedule("inf delay", kRunDynamicFrameRate, inf);
    Schedule("-inf delay", kRunDynamicFrameRate, -inf);
    Schedule("nan rate", kRunDynamicFrameRate, 0.1f, nan);
    Schedule("inf rate", kRunDynamicFrameRate, 0.1f, inf);
    Schedule("-inf rate", kRunDynamicFrameRate, 0.1f, -inf);
    Schedule("second", kRunDynamicFrameRate, 0.15f);
    Schedule("last", kRunDynamicFrameRate, 0.3f);
    Step(0.2);
    s_Manager->Update(kRunDynamicFrameRate);
    // The repeating calls ran once, at their finite delay.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"first", "nan rate", "inf rate", "-inf rate", "second"}));
    s_Log.clear();
    Schedule("next", kRunDynamicFrameRate, 0.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        Step(0.2);
        s_Manager->Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(s_Log, (std::vector<std::string>{"next", "last"}));

    s_Log.clear();
    const auto named = [](void* data, void* name) { return std::string(Text(data)) == Text(name); };
    for (const char* name : {"nan delay", "inf delay", "-inf delay", "nan rate", "inf rate", "-inf rate"})
        EXPECT_TRUE(s_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, named, const_cast<char*>(name))) << name;
    EXPECT_EQ(s_Manager->GetPendingCount(), 6u);
    s_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, named, const_cast<char*>("inf delay"));
    s_Manager->ClearAll();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup inf delay", "cleanup nan delay", "cleanup -inf delay", "cleanup nan rate", "cleanup inf rate",
                                               "cleanup -inf rate"}));
}

TEST_F(DelayedCallTest, QueriesAndCancellationMatchObjectCallAndData)
{
    Schedule("x", kRunDynamicFrameRate);
    Schedule("y", kRunDynamicFrameRate, 0.0f, 0.0f, &RecordAndRelease);
    const auto isX = [](void* data, void*) { return std::string(Text(data)) == "x"; };
    EXPECT_TRUE(s_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, nullptr, nullptr));
    EXPECT_TRUE(s_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, isX, nullptr));
    EXPECT_FALSE(s_Manager->HasDelayedCall(m_Target->GetInstanceID(), &RecordAndRelease, isX, nullptr));
    EXPECT_FALSE(s_Manager->HasDelayedCall(m_Target->GetInstanceID() - 2, &Record, nullptr, nullptr));
    s_Manager->CancelCallDelayedEither(m_Target->GetInstanceID(), &Record, &RecordAndRelease);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup x", "cleanup y"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
}

TEST_F(DelayedCallTest, ClearingRunsTheRunOnClearCallsOnceAndEveryCleanup)
{
    Schedule("on clear", kRunDynamicFrameRate | kRunOnClearAll, 100.0f);
    Schedule("plain", kRunDynamicFrameRate, 100.0f);
    s_Manager->ClearAll();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"on clear", "cleanup on clear", "cleanup plain"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
}
} // namespace

namespace
{
// A clean-up that cancels every other call of its object, as a coroutine's release may
// cancel its waiter's resume on the same behaviour.
void CancelTheRestOfTheTarget(void* userData)
{
    s_Log.push_back(std::string("cleanup ") + Text(userData));
    s_Manager->CancelCallDelayed(s_TargetID, &Record, nullptr, nullptr);
}

TEST_F(DelayedCallTest, ACleanUpThatCancelsTheObjectsOtherCallsDuringACancellationRunsEachCleanUpOnce)
{
    for (bool either : {false, true})
    {
        s_Log.clear();
        s_Manager->CallDelayed(&Record, m_Target->GetInstanceID(), const_cast<char*>("x"), &CancelTheRestOfTheTarget, kRunDynamicFrameRate, 0.0f, 0.0f);
        Schedule("y", kRunDynamicFrameRate, 0.5f);
        Schedule("z", kRunDynamicFrameRate, 1.0f);
        if (either)
            s_Manager->CancelCallDelayedEither(m_Target->GetInstanceID(), &Record, &RecordAndRelease);
        else
            s_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, nullptr, nullptr);
        EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup x", "cleanup y", "cleanup z"})) << either;
        EXPECT_EQ(s_Manager->GetPendingCount(), 0u) << either;
    }
}
} // namespace

namespace
{
// Queries and cancellations visit one object's calls in the order they come due (time,
// then the order they were made), whatever order they were made in, and leave the calls
// of other objects and of other functions alone.
TEST_F(DelayedCallTest, AnObjectsQueriesAndCancellationsVisitItsCallsInTheOrderTheyComeDue)
{
    CallTarget* other = NewObject<CallTarget>();
    Settle();
    Schedule("late", kRunDynamicFrameRate, 1.0f);
    s_Manager->CallDelayed(&Record, other->GetInstanceID(), const_cast<char*>("other"), &Cleanup, kRunDynamicFrameRate, 0.2f, 0.0f);
    Schedule("equal a", kRunDynamicFrameRate, 0.5f);
    Schedule("early", kRunDynamicFrameRate, 0.0f);
    Schedule("released", kRunDynamicFrameRate, 0.1f, 0.0f, &RecordAndRelease);
    Schedule("equal b", kRunDynamicFrameRate, 0.5f);

    static std::vector<std::string> visited;
    visited.clear();
    const auto visit = [](void* data, void* wanted) {
        visited.push_back(Text(data));
        return std::string(Text(data)) == Text(wanted);
    };
    EXPECT_TRUE(s_Manager->HasDelayedCall(s_TargetID, &Record, visit, const_cast<char*>("equal b")));
    EXPECT_EQ(visited, (std::vector<std::string>{"early", "equal a", "equal b"}));
    visited.clear();
    EXPECT_FALSE(s_Manager->HasDelayedCall(s_TargetID, &Record, visit, const_cast<char*>("other")));
    EXPECT_EQ(visited, (std::vector<std::string>{"early", "equal a", "equal b", "late"}));

    s_Manager->CancelCallDelayed(s_TargetID, &Record, nullptr, nullptr);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup early", "cleanup equal a", "cleanup equal b", "cleanup late"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 2u);

    s_Log.clear();
    Step(0.3);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"released", "cleanup released", "other"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);

    // Calls made again after an object's calls were all taken out are found again.
    Schedule("again", kRunDynamicFrameRate, 1.0f);
    EXPECT_TRUE(s_Manager->HasDelayedCall(s_TargetID, &Record, nullptr, nullptr));
    EXPECT_FALSE(s_Manager->HasDelayedCall(other->GetInstanceID(), &Record, nullptr, nullptr));
    Object::DestroyPersistentAware(other);
}
} // namespace

// A freed record keeps the object entry of its last call for the next call put in it;
// the next call must still join the chain of its own object, whether that entry went
// with its object's last call or still belongs to another object.
TEST_F(DelayedCallTest, ACallInAFreedRecordJoinsTheCallsOfItsOwnObject)
{
    const DelayedCallMatchFunction isA1 = [](void* data, void*) { return std::string(Text(data)) == "a1"; };
    const DelayedCallMatchFunction isX = [](void* data, void*) { return std::string(Text(data)) == "x"; };
    CallTarget* other = NewObject<CallTarget>();
    const int32_t otherID = other->GetInstanceID();

    // The record of a1 is freed while its object keeps a2; x then takes that record.
    Schedule("a1", kRunDynamicFrameRate);
    Schedule("a2", kRunDynamicFrameRate);
    s_Manager->CancelCallDelayed(s_TargetID, &Record, isA1, nullptr);
    s_Manager->CallDelayed(&Record, otherID, const_cast<char*>("x"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    EXPECT_TRUE(s_Manager->HasDelayedCall(otherID, &Record, isX, nullptr));
    EXPECT_FALSE(s_Manager->HasDelayedCall(s_TargetID, &Record, isX, nullptr));
    s_Manager->CancelCallDelayed(s_TargetID, &Record, nullptr, nullptr);
    s_Manager->CancelCallDelayed(otherID, &Record, nullptr, nullptr);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup a1", "cleanup a2", "cleanup x"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);

    // The object's last call went, and its entry with it; a new call of that object
    // takes the freed record.
    s_Log.clear();
    Schedule("b1", kRunDynamicFrameRate);
    s_Manager->CancelCallDelayed(s_TargetID, &Record, nullptr, nullptr);
    Schedule("b2", kRunDynamicFrameRate);
    EXPECT_TRUE(s_Manager->HasDelayedCall(s_TargetID, &Record, nullptr, nullptr));
    s_Manager->CancelCallDelayed(s_TargetID, &Record, nullptr, nullptr);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"cleanup b1", "cleanup b2"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
    Object::DestroyPersistentAware(other);
}

namespace
{
const char* NumberedText(int index)
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 100; ++i)
            made.push_back("call " + std::to_string(i));
        return made;
    }();
    return texts[index].c_str();
}
bool IsOddNumbered(void* userData, void*)
{
    const std::string text = Text(userData);
    return (text.back() - '0') % 2 == 1 || text == "call 10" || text == "call 12";
}

int ClearEverything(Object*, void*)
{
    s_Log.push_back("clearing");
    s_Manager->ClearAll();
    return 0;
}
void CleanupAndClearEverything(void* userData)
{
    Cleanup(userData);
    s_Manager->ClearAll();
}
} // namespace

// Calls of one time keep their order however many of their neighbours were cancelled
// before them, also once the cancelled ones are dropped from the time's list.
TEST_F(DelayedCallTest, CallsOfOneTimeKeepTheirOrderAfterMostOfThemWereCancelled)
{
    for (int cancelledBeforeEachRun : {0, 1})
    {
        SCOPED_TRACE(cancelledBeforeEachRun);
        s_Log.clear();
        for (int i = 0; i < 100; ++i)
            Schedule(NumberedText(i), kRunDynamicFrameRate);
        // Every odd one and a few more: more than half of the time's list goes stale.
        s_Manager->CancelCallDelayed(s_TargetID, &Record, &IsOddNumbered, nullptr);
        std::vector<std::string> expected;
        s_Log.clear();
        for (int i = 0; i < 100; ++i)
            if (!IsOddNumbered(const_cast<char*>(NumberedText(i)), nullptr))
                expected.push_back(NumberedText(i));
        if (cancelledBeforeEachRun)
        {
            // Cancelling the first of the rest as well; the list was compacted before.
            s_Manager->CancelCallDelayed(s_TargetID, &Record, [](void* data, void*) { return std::string(Text(data)) == "call 0"; }, nullptr);
            expected.erase(expected.begin());
            expected.insert(expected.begin(), "cleanup call 0");
        }
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, expected);
        EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
    }
}

// A run that takes only some calls of a time (by their mode) leaves the rest of that time
// pending in their order, for cancellations, for calls added to the time afterwards and
// for the next run; with few calls of the time and with more than it keeps stale.
TEST_F(DelayedCallTest, ARunTakingSomeCallsOfATimeLeavesTheRestInTheirOrder)
{
    for (int count : {4, 100})
    {
        SCOPED_TRACE(count);
        s_Log.clear();
        // Both modes take their time from the dynamic frame rate: one time, one list.
        for (int i = 0; i < count; ++i)
            Schedule(NumberedText(i), i % 2 == 0 ? kEndOfFrame | kRunDynamicFrameRate : kRunDynamicFrameRate);
        s_Manager->Update(kEndOfFrame);
        std::vector<std::string> expected;
        for (int i = 0; i < count; i += 2)
            expected.push_back(NumberedText(i));
        EXPECT_EQ(s_Log, expected);
        EXPECT_EQ(s_Manager->GetPendingCount(), size_t(count / 2));
        EXPECT_TRUE(s_Manager->HasDelayedCall(s_TargetID, &Record, nullptr, nullptr));

        s_Log.clear();
        s_Manager->CancelCallDelayed(s_TargetID, &Record, [](void* data, void*) { return std::string(Text(data)) == "call 1"; }, nullptr);
        Schedule("late", kRunDynamicFrameRate);
        s_Manager->Update(kRunDynamicFrameRate);
        expected = {"cleanup call 1"};
        for (int i = 3; i < count; i += 2)
            expected.push_back(NumberedText(i));
        expected.push_back("late");
        EXPECT_EQ(s_Log, expected);
        EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
    }
}

// A record taken out of a later time and given to another call is not run when that
// later time comes, only at its new call's time.
TEST_F(DelayedCallTest, ARecordReusedForAnotherTimeRunsOnlyAtItsNewTime)
{
    Settle();
    Schedule("stays", kRunDynamicFrameRate, 0.1f);
    Schedule("cancelled", kRunDynamicFrameRate, 0.1f);
    s_Manager->CancelCallDelayed(s_TargetID, &Record, [](void* data, void*) { return std::string(Text(data)) == "cancelled"; }, nullptr);
    Schedule("later", kRunDynamicFrameRate, 0.2f);
    s_Log.clear();
    Step(0.15);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"stays"}));
    s_Log.clear();
    Step(0.1);
    s_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"later"}));
    EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
}

namespace
{
int RecordObjectAndRelease(Object* object, void*)
{
    s_Log.push_back(std::to_string(object->GetInstanceID()));
    return 1;
}
} // namespace

// A record freed after its call ran is taken by the next call scheduled, whichever its
// object: each call meets its own object, with no object gone in between.
TEST_F(DelayedCallTest, ARecordFreedAfterItsCallRanMeetsTheObjectOfTheCallThatTakesItNext)
{
    CallTarget* other = NewObject<CallTarget>();
    const int32_t otherID = other->GetInstanceID();
    const struct
    {
        const char* name;
        std::vector<int32_t> objects;
    } cases[] = {
        {"another object", {s_TargetID, otherID, s_TargetID}},
        {"the same object", {otherID, otherID, otherID}},
    };
    for (const auto& row : cases)
    {
        s_Log.clear();
        std::vector<std::string> expected;
        for (const int32_t objectID : row.objects)
        {
            s_Manager->CallDelayed(&RecordObjectAndRelease, objectID, nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
            s_Manager->Update(kRunDynamicFrameRate);
            expected.push_back(std::to_string(objectID));
        }
        EXPECT_EQ(s_Log, expected) << row.name;
        EXPECT_EQ(s_Manager->GetPendingCount(), 0u) << row.name;
    }
    Object::DestroyPersistentAware(other);
}

TEST_F(DelayedCallTest, ACallThatClearsEveryCallEndsTheRun)
{
    // The clearing comes from a one-shot call, from a repeating one (whose next call is
    // already scheduled, after every other) or from the clean-up of a call dropped with its
    // object; the rest of the set is dropped with its clean-ups either way.
    struct Row
    {
        const char* name;
        std::function<void()> scheduleClearing;
        std::vector<std::string> log;
    };
    const std::vector<Row> rows = {
        {"one-shot", [&] { Schedule("clearing", kRunDynamicFrameRate, 0.0f, 0.0f, &ClearEverything); },
         {"before", "clearing", "cleanup same time", "cleanup due later", "cleanup not due"}},
        {"repeating", [&] { Schedule("clearing", kRunDynamicFrameRate, 0.0f, 10.0f, &ClearEverything); },
         {"before", "clearing", "cleanup same time", "cleanup due later", "cleanup not due", "cleanup clearing"}},
        {"dropped with a clearing clean-up",
         [&] {
             CallTarget* gone = NewObject<CallTarget>();
             s_Manager->CallDelayed(&Record, gone->GetInstanceID(), const_cast<char*>("gone"), &CleanupAndClearEverything, kRunDynamicFrameRate, 0.0f, 0.0f);
             Object::DestroyPersistentAware(gone);
         },
         {"before", "cleanup gone", "cleanup same time", "cleanup due later", "cleanup not due"}},
        // The clearing runs a call that clears again, which drops the rest before its own clean-up.
        {"cleared again by a call the clearing runs",
         [&] {
             Schedule("clearing", kRunDynamicFrameRate, 0.0f, 0.0f, &ClearEverything);
             Schedule("again", kRunDynamicFrameRate | kRunOnClearAll, 0.0f, 0.0f, &ClearEverything);
         },
         {"before", "clearing", "clearing", "cleanup same time", "cleanup due later", "cleanup not due", "cleanup again"}},
    };
    Settle();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        s_Log.clear();
        Schedule("before", kRunDynamicFrameRate);
        row.scheduleClearing();
        Schedule("same time", kRunDynamicFrameRate);
        Schedule("due later", kRunDynamicFrameRate, 0.1f);
        Schedule("not due", kRunDynamicFrameRate, 5.0f);
        Step(0.2);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, row.log);
        EXPECT_EQ(s_Manager->GetPendingCount(), 0u);
        Schedule("afterwards", kRunDynamicFrameRate);
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log.back(), "afterwards");
    }
}

namespace
{
// Run once by the next RunAction call, with its object's instance ID.
std::function<void(int32_t)> s_DuringRun;
int RunAction(Object* object, void* userData)
{
    s_Log.push_back(Text(userData));
    if (std::function<void(int32_t)> action = std::exchange(s_DuringRun, nullptr))
        action(object->GetInstanceID());
    return 0;
}
} // namespace

// What a one-shot call does to its own object's calls while it runs: the running call is
// out of the set, and a call of its object scheduled meanwhile is an ordinary pending
// call, whatever else happened in the call.
TEST_F(DelayedCallTest, ARunningCallIsGoneForItsObjectWhileTheNextOneItSchedulesIsPending)
{
    auto again = [](int32_t id) { s_Manager->CallDelayed(&RunAction, id, const_cast<char*>("again"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f); };
    auto has = [](int32_t id) { s_Log.push_back(s_Manager->HasDelayedCall(id, &RunAction, nullptr, nullptr) ? "has" : "has not"); };
    struct Row
    {
        const char* name;
        std::function<void(int32_t)> action;
        std::vector<std::string> run;
        size_t pending;
        std::vector<std::string> nextRun;
    };
    CallTarget* other = NewObject<CallTarget>();
    const int32_t otherID = other->GetInstanceID();
    const std::vector<Row> rows = {
        {"asks for itself", has, {"first", "has not"}, 0, {}},
        {"schedules its next call and asks", [&](int32_t id) { again(id); has(id); }, {"first", "has"}, 1, {"again"}},
        {"schedules its next call and cancels it",
         [&](int32_t id) {
             again(id);
             s_Manager->CancelCallDelayed(id, &RunAction, nullptr, nullptr);
             has(id);
         },
         {"first", "cleanup again", "has not"}, 0, {}},
        {"schedules another object's call, then its own",
         [&](int32_t id) {
             s_Manager->CallDelayed(&RunAction, otherID, const_cast<char*>("other"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
             again(id);
         },
         {"first"}, 2, {"other", "again"}},
        {"clears every call, then schedules its next",
         [&](int32_t id) {
             s_Manager->ClearAll();
             again(id);
         },
         {"first", "cleanup second"}, 1, {"again"}},
        {"destroys its object, then schedules its next",
         [&](int32_t id) {
             Object::DestroyPersistentAware(Object::IDToPointer(id));
             again(id);
         },
         {"first"}, 1, {"cleanup again"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CallTarget* target = NewObject<CallTarget>();
        const int32_t id = target->GetInstanceID();
        s_Log.clear();
        s_DuringRun = row.action;
        s_Manager->CallDelayed(&RunAction, id, const_cast<char*>("first"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
        // A later call of another object, so that a clearing has a call to clean up.
        s_Manager->CallDelayed(&Record, otherID, const_cast<char*>("second"), &Cleanup, kRunDynamicFrameRate, 1.0f, 0.0f);
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(row.run, s_Log);
        s_Manager->CancelCallDelayed(otherID, &Record, nullptr, nullptr);
        EXPECT_EQ(row.pending, s_Manager->GetPendingCount());
        s_Log.clear();
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(row.nextRun, s_Log);
        EXPECT_EQ(0u, s_Manager->GetPendingCount());
        if (Object::IDToPointer(id) != nullptr)
            Object::DestroyPersistentAware(target);
    }
    Object::DestroyPersistentAware(other);
}

namespace
{
// Answers that it runs again while s_RunsAgain counts down, after the action of its run.
int s_RunsAgain = 0;
int RunAgainWhileCounting(Object* object, void* userData)
{
    RunAction(object, userData);
    return s_RunsAgain-- > 0 ? kDelayedCallRunAgain : 0;
}
} // namespace

// A call that answers it runs again is due at once with its mode (the next frame for a
// call waiting for it), keeps its data and joins the calls of its time after those it
// scheduled itself, whatever else its run did.
TEST_F(DelayedCallTest, ACallThatRunsAgainIsScheduledAfterItsRunWithItsModeAndData)
{
    struct Row
    {
        const char* name;
        uint32_t mode;
        std::function<void(int32_t)> action;
        std::vector<std::vector<std::string>> runs;
    };
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    auto other = [](int32_t id) { s_Manager->CallDelayed(&Record, id, const_cast<char*>("scheduled by it"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f); };
    const std::vector<Row> rows = {
        {"runs again twice", kRunDynamicFrameRate, nullptr, {{"again"}, {"again"}, {"again"}, {}}},
        {"waits for the next frame", nextFrame, nullptr, {{"again"}, {}, {"again"}, {}, {"again"}, {}}},
        {"schedules a call of its object first", kRunDynamicFrameRate, other, {{"again"}, {"scheduled by it", "again"}, {"again"}, {}}},
        {"clears every call", kRunDynamicFrameRate, [](int32_t) { s_Manager->ClearAll(); }, {{"again"}, {"again"}, {"again"}, {}}},
        {"destroys its object", kRunDynamicFrameRate, [](int32_t id) { Object::DestroyPersistentAware(Object::IDToPointer(id)); },
         {{"again"}, {"cleanup again"}, {}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CallTarget* target = NewObject<CallTarget>();
        const int32_t id = target->GetInstanceID();
        s_RunsAgain = 2;
        s_DuringRun = row.action;
        s_Manager->CallDelayed(&RunAgainWhileCounting, id, const_cast<char*>("again"), &Cleanup, row.mode, 0.0f, 0.0f);
        // Two runs a frame, so that a call waiting for the next frame is seen to skip one.
        for (size_t run = 0; run < row.runs.size(); ++run)
        {
            if (run % 2 == 0 || row.mode != nextFrame)
                Step(0.1);
            s_Log.clear();
            s_Manager->Update(kRunDynamicFrameRate);
            EXPECT_EQ(row.runs[run], s_Log) << "run " << run;
        }
        EXPECT_EQ(0u, s_Manager->GetPendingCount());
        if (Object::IDToPointer(id) != nullptr)
            Object::DestroyPersistentAware(target);
    }
}

namespace
{
// A call that runs again while its count lasts, as a coroutine that yields null does; its
// action runs first.
struct Repeater
{
    const char* name;
    int runsLeft;
    std::function<void()> action;
};
int RunRepeater(Object*, void* userData)
{
    Repeater& repeater = *static_cast<Repeater*>(userData);
    s_Log.push_back(repeater.name);
    if (repeater.action)
        repeater.action();
    return repeater.runsLeft-- > 0 ? kDelayedCallRunAgain : 1;
}
void CleanupRepeater(void* userData) { s_Log.push_back(std::string("cleanup ") + static_cast<Repeater*>(userData)->name); }
} // namespace

// Calls that run again every frame and the other calls come due by time, and among equal
// times in the order they were scheduled, whichever kind scheduled them and when; queries,
// the pending count, cancellations, a destroyed object's drop and a clearing see them all
// in that order too.
TEST_F(DelayedCallTest, CallsThatRunAgainAndOtherCallsRunByTimeThenInTheOrderTheyWereScheduled)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    CallTarget* b = NewObject<CallTarget>();
    CallTarget* c = NewObject<CallTarget>();
    const int32_t idA = m_Target->GetInstanceID();
    const int32_t idB = b->GetInstanceID();
    const int32_t idC = c->GetInstanceID();
    Repeater ra{"ra", 100, nullptr};
    Repeater rb{"rb", 100, nullptr};
    Repeater rc{"rc", 100, nullptr};
    auto repeat = [&](int32_t id, Repeater& repeater) { s_Manager->CallDelayed(&RunRepeater, id, &repeater, &CleanupRepeater, nextFrame, 0.0f, 0.0f); };
    auto plain = [](int32_t id, const char* text, uint32_t mode, float delay) {
        s_Manager->CallDelayed(&Record, id, const_cast<char*>(text), &Cleanup, mode, delay, 0.0f);
    };
    auto has = [](int32_t id, const char* name) {
        s_Log.push_back(std::string(name) + (s_Manager->HasDelayedCall(id, &RunRepeater, nullptr, nullptr) ? " has" : " has not"));
    };
    auto pending = [] { s_Log.push_back("pending " + std::to_string(s_Manager->GetPendingCount())); };

    Settle();
    repeat(idA, ra);
    plain(idB, "p", nextFrame, 0.0f);
    repeat(idB, rb);
    // Due between this frame's time and the next one's, and between the next and the one after.
    plain(idC, "after the first", kRunDynamicFrameRate, 0.05f);
    plain(idC, "after the second", kRunDynamicFrameRate, 0.15f);
    repeat(idC, rc);

    struct Frame
    {
        const char* name;
        std::function<void()> before;
        std::vector<std::string> run;
        size_t pendingAfter;
    };
    const std::vector<Frame> frames = {
        {"first run",
         [&] {
             ra.action = [&] { plain(idA, "by ra", nextFrame, 0.0f); };
             rb.action = [&] {
                 has(idA, "ra");
                 has(idB, "rb");
                 pending();
             };
         },
         {"ra", "p", "rb", "ra has", "rb has not", "pending 5", "rc", "after the first"},
         5},
        {"a call scheduled between the runs",
         [&] {
             ra.action = nullptr;
             rb.action = nullptr;
             plain(idC, "outside", nextFrame, 0.0f);
         },
         {"by ra", "ra", "rb", "rc", "outside", "after the second"},
         3},
        {"a destroyed object", [&] { Object::DestroyPersistentAware(b); }, {"ra", "cleanup rb", "rc"}, 2},
        {"a later call cancelled during the run",
         [&] {
             ra.action = [&] {
                 s_Manager->CancelCallDelayed(idC, &RunRepeater, nullptr, nullptr);
                 pending();
                 has(idC, "rc");
             };
         },
         {"ra", "cleanup rc", "pending 0", "rc has not"},
         1},
        {"calls scheduled around the one that runs again",
         [&] {
             ra.action = nullptr;
             plain(idA, "sooner", kRunDynamicFrameRate, -1.0f);
             plain(idA, "later", nextFrame, 0.0f);
         },
         {"sooner", "ra", "later"},
         1},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        frame.before();
        Step(0.1);
        s_Log.clear();
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(frame.run, s_Log);
        EXPECT_EQ(frame.pendingAfter, s_Manager->GetPendingCount());
    }

    // A clearing takes the calls by time, then in the order they were scheduled.
    plain(idA, "sooner", kRunDynamicFrameRate, -1.0f);
    plain(idA, "later", nextFrame, 0.0f);
    s_Log.clear();
    s_Manager->ClearAll();
    EXPECT_EQ((std::vector<std::string>{"cleanup sooner", "cleanup ra", "cleanup later"}), s_Log);
    Object::DestroyPersistentAware(c);
}

// The times a call that runs again is due at follow the time manager also when a call of
// the run moves them: the calls after it are due at the new times, those before it at the
// old ones.
TEST_F(DelayedCallTest, CallsThatRunAgainAfterACallMovedTheTimesAreDueAtTheNewTimes)
{
    struct Row
    {
        const char* name;
        uint32_t mode;
        std::function<void()> duringSecond;
        std::function<void()> beforeNextRun;
        std::vector<std::string> nextRun;
    };
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    const std::vector<Row> rows = {
        // Back to time 0 and frame 0; the next frame does not advance the time.
        {"the time is reset", nextFrame, [this] { m_Time->ResetTime(true); }, [this] { Step(0.1); }, {"second", "third"}},
        // One frame further, so only the first is due in that frame.
        {"a frame passes", nextFrame, [this] { m_Time->Update(); }, nullptr, {"first"}},
        // The current time goes back to the fixed step's, so the later two come due sooner.
        {"a fixed step is taken", kEndOfFrame, [this] { m_Time->StepFixedTime(); }, [this] { Step(0.1); }, {"second", "third", "first"}},
        // A paused frame moves the frame count alone.
        {"a paused frame passes", nextFrame,
         [this] {
             m_Time->SetPaused(true);
             m_Time->Update();
         },
         [this] { m_Time->SetPaused(false); }, {"first"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Time->ResetTime(true);
        Settle();
        Repeater first{"first", 100, nullptr};
        Repeater second{"second", 100, row.duringSecond};
        Repeater third{"third", 100, nullptr};
        for (Repeater* repeater : {&first, &second, &third})
            s_Manager->CallDelayed(&RunRepeater, s_TargetID, repeater, &CleanupRepeater, row.mode, 0.0f, 0.0f);
        Step(0.1);
        s_Log.clear();
        s_Manager->Update(row.mode);
        EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), s_Log);
        second.action = nullptr;
        if (row.beforeNextRun)
            row.beforeNextRun();
        s_Log.clear();
        s_Manager->Update(row.mode);
        EXPECT_EQ(row.nextRun, s_Log);
        s_Manager->ClearAll();
    }
}

// The end of the fixed steps moves the current time from the last fixed step's to the
// frame's: a call that runs again after it is due at the frame's time.
TEST_F(DelayedCallTest, ACallThatRunsAgainAfterTheFixedStepsEndIsDueAtTheFrameTime)
{
    m_Time->ResetTime(true);
    Settle();
    Step(0.05);
    while (m_Time->HasFixedStepPending())
        m_Time->StepFixedTime();
    const double fixedTime = m_Time->GetCurTime();
    const double frameTime = m_Time->GetDynamicTime();
    ASSERT_LT(fixedTime, frameTime);
    Repeater resume{"resume", 100, nullptr};
    s_Manager->CallDelayed(&RunRepeater, s_TargetID, &resume, &CleanupRepeater, kEndOfFrame, 0.0f, 0.0f);
    // Due between the two times, in none of the runs but the last.
    Schedule("between", kRunStartupFrame, float((frameTime - fixedTime) / 2));
    s_Manager->Update(kEndOfFrame);
    ASSERT_FALSE(m_Time->StepFixedTime());
    s_Manager->Update(kEndOfFrame);
    s_Log.clear();
    s_Manager->Update(kEndOfFrame | kRunStartupFrame);
    EXPECT_EQ((std::vector<std::string>{"between", "resume"}), s_Log);
    s_Manager->ClearAll();
}

// A time manager made where a destroyed one was, which has since changed its times as often,
// does not lend the destroyed one's due frame to a call that runs again: made after more
// frames, it holds that call to its own next frame.
TEST_F(DelayedCallTest, ACallThatRunsAgainIsDueByTheTimeManagerMadeInPlaceOfADestroyedOne)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    Repeater resume{"resume", 100, nullptr};
    s_Manager->CallDelayed(&RunRepeater, s_TargetID, &resume, &CleanupRepeater, nextFrame, 0.0f, 0.0f);
    // Resets change the times without a frame; the new manager makes frames in their place.
    constexpr int kResets = 4;
    for (int reset = 0; reset < kResets; ++reset)
        m_Time->ResetTime(true);
    m_Time->Update();
    s_Manager->Update(nextFrame);
    ASSERT_EQ((std::vector<std::string>{"resume"}), s_Log);

    // Freed and made again until the allocator hands the same place back.
    const TimeManager* const destroyed = m_Time;
    std::vector<TimeManager*> elsewhere;
    Object::DestroyPersistentAware(m_Time);
    SetManagerInContext(kTimeManager, nullptr);
    m_Time = NewObject<TimeManager>();
    for (int attempt = 0; attempt < 8 && m_Time != destroyed; ++attempt)
    {
        elsewhere.push_back(m_Time);
        m_Time = NewObject<TimeManager>();
    }
    for (TimeManager* other : elsewhere)
        Object::DestroyPersistentAware(other);
    SetManagerInContext(kTimeManager, m_Time);
    m_Time->SetClock(&m_Clock);
    if (m_Time != destroyed)
    {
        // The pending call holds this test's own repeater: it goes before the test does.
        s_Manager->ClearAll();
        GTEST_SKIP() << "the allocator gave the new time manager another place";
    }
    for (int frame = 0; frame < kResets + 1; ++frame)
        m_Time->Update();

    s_Log.clear();
    s_Manager->Update(nextFrame);
    s_Manager->Update(nextFrame);
    EXPECT_EQ((std::vector<std::string>{"resume"}), s_Log);
    s_Manager->ClearAll();
}

namespace
{
// What the next AnswerAfterAction call answers after RunAction's action; 1 afterwards.
int s_Answer = 1;
int AnswerAfterAction(Object* object, void* userData)
{
    RunAction(object, userData);
    return std::exchange(s_Answer, 1);
}
} // namespace

// A one-shot call whose record leaves it during the call (to its object's next call, which
// is then cancelled or made by a nested run, or to a clearing that a nested run makes), and
// is then given to another object's call, ends with its own details: its own clean-up, or
// its own call again.
TEST_F(DelayedCallTest, ACallWhoseRecordWasGivenAwayDuringItEndsWithItsOwnDetails)
{
    CallTarget* other = NewObject<CallTarget>();
    const int32_t otherID = other->GetInstanceID();
    auto next = [](int32_t id) { s_Manager->CallDelayed(&RecordAndRelease, id, const_cast<char*>("next"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f); };
    auto clearing = [otherID] {
        s_Manager->CallDelayed(&ClearEverything, otherID, const_cast<char*>("clearing"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
    };
    auto nestedRun = [] { s_Manager->Update(kRunDynamicFrameRate); };
    // Not due in either run.
    auto giveAway = [otherID] { s_Manager->CallDelayed(&Record, otherID, const_cast<char*>("other"), &Cleanup, kRunDynamicFrameRate, 5.0f, 0.0f); };
    struct Row
    {
        const char* name;
        int answer;
        std::function<void(int32_t)> action;
        std::vector<std::string> run;
        std::vector<std::string> nextRun;
    };
    const auto takenOverAndCancelled = [&](int32_t id) {
        next(id);
        s_Manager->CancelCallDelayed(id, &RecordAndRelease, nullptr, nullptr);
        giveAway();
    };
    const auto takenOverAndMadeByANestedRun = [&](int32_t id) {
        next(id);
        nestedRun();
        giveAway();
    };
    const auto clearedByANestedRun = [&](int32_t) {
        clearing();
        nestedRun();
        giveAway();
    };
    const std::vector<Row> rows = {
        {"taken over, cancelled", 1, takenOverAndCancelled, {"outer", "cleanup next", "cleanup outer"}, {}},
        {"taken over, cancelled, runs again", kDelayedCallRunAgain, takenOverAndCancelled, {"outer", "cleanup next"}, {"outer", "cleanup outer"}},
        {"taken over, made by a nested run", 1, takenOverAndMadeByANestedRun, {"outer", "next", "cleanup next", "cleanup outer"}, {}},
        {"taken over, made by a nested run, runs again", kDelayedCallRunAgain, takenOverAndMadeByANestedRun, {"outer", "next", "cleanup next"},
         {"outer", "cleanup outer"}},
        {"cleared by a nested run", 1, clearedByANestedRun, {"outer", "clearing", "cleanup outer"}, {}},
        {"cleared by a nested run, runs again", kDelayedCallRunAgain, clearedByANestedRun, {"outer", "clearing"}, {"outer", "cleanup outer"}},
    };
    Settle();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        s_Log.clear();
        s_Answer = row.answer;
        s_DuringRun = row.action;
        s_Manager->CallDelayed(&AnswerAfterAction, s_TargetID, const_cast<char*>("outer"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(row.run, s_Log);
        s_Log.clear();
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(row.nextRun, s_Log);
        s_Manager->ClearAll();
    }
    Object::DestroyPersistentAware(other);
}

namespace
{
// The batch function of RunRepeater: each call as RunRepeater makes it alone.
void RunRepeaters(DelayedCallBatch& batch)
{
    while (const DelayedCallBatch::Call* call = batch.Next())
        batch.Answer(RunRepeater(call->object, call->userData));
}
// The same, looking ahead before each call: while the batch goes on, the call Next gives is
// the one looked at before it, and a call that Next gives was within sight. A batch that
// ended with its last call, an answer or a call into the manager has nothing left in sight.
void RunRepeatersLookingAhead(DelayedCallBatch& batch)
{
    const uint32_t removals = Object::GetRegistryRemovalCount();
    const uint64_t timeChanges = GetTimeManager().GetTimeChangeCount();
    const DelayedCallBatch::Call* seen = nullptr;
    bool endSeen = false;
    while (const DelayedCallBatch::Call* call = batch.Next())
    {
        EXPECT_FALSE(endSeen) << "a call past the calls in sight";
        if (seen != nullptr)
        {
            EXPECT_EQ(seen, call);
        }
        seen = batch.Peek(1);
        const DelayedCallBatch::Call* after = batch.Peek(2);
        endSeen = seen == nullptr;
        EXPECT_TRUE(after == nullptr || after == seen + 1);
        EXPECT_TRUE(seen != nullptr || after == nullptr);
        batch.Answer(RunRepeater(call->object, call->userData));
    }
    if (Object::GetRegistryRemovalCount() == removals && GetTimeManager().GetTimeChangeCount() == timeChanges)
    {
        EXPECT_EQ(nullptr, batch.Peek(1)) << "a call in sight past the batch's end";
    }
}
} // namespace

std::vector<std::string> DelayedCallTest::RunThreeRepeaters(const RepeaterSlot (&slots)[3], int frames, int runsPerFrame, DelayedCallBatchFunction batch)
{
    m_Time->ResetTime(true);
    Settle();
    s_Log.clear();
    std::vector<Repeater> repeaters = {{slots[0].name, 100, nullptr}, {slots[1].name, 100, nullptr}, {slots[2].name, 100, nullptr}};
    for (size_t index = 0; index < repeaters.size(); ++index)
        s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeaters[index], &CleanupRepeater, slots[index].mode, 0.0f, slots[index].rate, batch);
    for (int frame = 0; frame < frames; ++frame)
    {
        Step(0.1);
        for (int run = 0; run < runsPerFrame; ++run)
        {
            s_Log.push_back("run");
            s_Manager->Update(kRunDynamicFrameRate);
        }
    }
    s_Manager->ClearAll();
    return std::exchange(s_Log, {});
}

// A run hands the due calls of a batch function to it together, and whatever one of them
// does, every call runs, is answered and is scheduled again as it would be made one by one:
// the same calls in the same order over three runs, with one call acting in the second.
TEST_F(DelayedCallTest, CallsMadeInABatchRunAsTheyWouldOneByOne)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    struct Row
    {
        const char* name;
        // What the acting call does, given the three objects; its own is the second.
        std::function<void(int32_t, int32_t, int32_t)> action;
        // The acting call's runs left: 0 ends it after its second run.
        int actingRuns;
    };
    auto schedule = [](int32_t id, const char* text) {
        s_Manager->CallDelayed(&Record, id, const_cast<char*>(text), &Cleanup, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.0f);
    };
    const std::vector<Row> rows = {
        {"does nothing", nullptr, 100},
        {"ends with its clean-up", nullptr, 0},
        {"schedules a call of another object", [&](int32_t a, int32_t, int32_t) { schedule(a, "scheduled"); }, 100},
        {"schedules a call of its own object", [&](int32_t, int32_t b, int32_t) { schedule(b, "scheduled"); }, 100},
        {"cancels the calls of a later object", [](int32_t, int32_t, int32_t c) { s_Manager->CancelCallDelayed(c, &RunRepeater, nullptr, nullptr); }, 100},
        {"cancels the calls of an earlier object", [](int32_t a, int32_t, int32_t) { s_Manager->CancelCallDelayed(a, &RunRepeater, nullptr, nullptr); }, 100},
        {"cancels its own", [](int32_t, int32_t b, int32_t) { s_Manager->CancelCallDelayed(b, &RunRepeater, nullptr, nullptr); }, 100},
        {"asks what is pending",
         [](int32_t a, int32_t b, int32_t) {
             s_Log.push_back("own " + std::to_string(s_Manager->HasDelayedCall(b, &RunRepeater, nullptr, nullptr)));
             s_Log.push_back("earlier " + std::to_string(s_Manager->HasDelayedCall(a, &RunRepeater, nullptr, nullptr)));
             s_Log.push_back("pending " + std::to_string(s_Manager->GetPendingCount()));
         },
         100},
        {"clears every call", [](int32_t, int32_t, int32_t) { s_Manager->ClearAll(); }, 100},
        {"runs a nested run", [](int32_t, int32_t, int32_t) { s_Manager->Update(kRunDynamicFrameRate); }, 100},
        {"destroys a later object", [](int32_t, int32_t, int32_t c) { Object::DestroyPersistentAware(Object::IDToPointer(c)); }, 100},
        {"lets a frame pass", [this](int32_t, int32_t, int32_t) { m_Time->Update(); }, 100},
        // Back to time 0: the calls answered after it are due sooner than those before.
        {"resets the time", [this](int32_t, int32_t, int32_t) { m_Time->ResetTime(true); }, 100},
    };
    // Each way's log of the three runs, for each row.
    auto runRow = [&](const Row& row, DelayedCallBatchFunction batch) {
        m_Time->ResetTime(true);
        Settle();
        s_Log.clear();
        CallTarget* objects[3] = {NewObject<CallTarget>(), NewObject<CallTarget>(), NewObject<CallTarget>()};
        const int32_t a = objects[0]->GetInstanceID();
        const int32_t b = objects[1]->GetInstanceID();
        const int32_t c = objects[2]->GetInstanceID();
        // More calls than a batch makes at once, one of another function among them, and the
        // acting call second.
        std::vector<Repeater> repeaters;
        repeaters.reserve(150);
        const char* names[] = {"a0", "b", "a1", "c0", "a2", "c1"};
        for (const char* name : names)
            repeaters.push_back(Repeater{name, 100, nullptr});
        for (int filler = 0; filler < 140; ++filler)
            repeaters.push_back(Repeater{"filler", 100, nullptr});
        repeaters[1].runsLeft = row.actingRuns;
        const int32_t owners[] = {a, b, a, c, a, c};
        for (size_t index = 0; index < repeaters.size(); ++index)
        {
            if (index == 4)
                schedule(a, "plain");
            s_Manager->CallDelayed(&RunRepeater, index < 6 ? owners[index] : a, &repeaters[index], &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
        }
        std::vector<std::string> log;
        for (int run = 0; run < 3; ++run)
        {
            bool acted = false;
            if (run == 1 && row.action)
                repeaters[1].action = [&] {
                    if (!acted)
                    {
                        acted = true;
                        row.action(a, b, c);
                    }
                };
            Step(0.1);
            s_Log.clear();
            s_Manager->Update(kRunDynamicFrameRate);
            repeaters[1].action = nullptr;
            log.push_back("run " + std::to_string(run));
            log.insert(log.end(), s_Log.begin(), s_Log.end());
        }
        s_Log.clear();
        s_Manager->ClearAll();
        for (const int32_t id : {a, b, c})
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        return log;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> oneByOne = runRow(row, nullptr);
        const std::vector<std::string> batched = runRow(row, &RunRepeaters);
        EXPECT_EQ(oneByOne, batched);
        EXPECT_EQ(oneByOne, runRow(row, &RunRepeatersLookingAhead));
    }
    // The rows see every call run: three runs of the 146 that run again, the plain call in the first.
    EXPECT_EQ(3u + 3u * 146u + 1u, runRow(rows[0], &RunRepeaters).size());
}

namespace
{
bool IsUserData(void* userData, void* matchData)
{
    return userData == matchData;
}
} // namespace

// Calls that a batch scheduled again together are served together by the next run only while
// each is still the call that was placed: after a change between the runs (a call cancelled,
// its object destroyed, its record given to a new call, or the bucket compacted so that later
// entries, one of another mode among them, move up into their place), or an object of one of
// them destroyed by a later call of the batch that placed them, every call runs as it would
// one by one. Calls cancelled and scheduled again, cleared and scheduled again, or added at
// their time take records that may have been theirs, but never their old places.
// Two runs a frame, so that a call of the other mode scheduled again by the wrong mode shows.
TEST_F(DelayedCallTest, CallsScheduledAgainTogetherRunAsTheyWouldOneByOneAfterAChange)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    constexpr int kPlaced = 40;
    auto cancel = [](Repeater& repeater) { s_Manager->CancelCallDelayed(s_TargetID, &RunRepeater, &IsUserData, &repeater); };
    auto schedule = [&](Repeater& repeater, DelayedCallBatchFunction batch) {
        s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeater, &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
    };
    // The object of the seventh call; the others are the target's.
    int32_t seventhOwner = 0;
    auto scheduleEveryOneInReverse = [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
        for (int index = kPlaced - 1; index >= 0; --index)
            s_Manager->CallDelayed(&RunRepeater, index == 7 ? seventhOwner : s_TargetID, &repeaters[index], &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
    };
    struct Row
    {
        const char* name;
        // Given the placed calls' repeaters, two more (the last) and the batch function.
        std::function<void(std::vector<Repeater>&, DelayedCallBatchFunction)> between;
        // The call that acts during the run that places them (-1 for none), and what it does.
        int acting;
        std::function<void()> action;
    };
    const std::vector<Row> rows = {
        {"nothing changes", nullptr, -1, nullptr},
        {"one is cancelled", [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction) { cancel(repeaters[5]); }, -1, nullptr},
        {"the last one is cancelled", [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction) { cancel(repeaters[kPlaced - 1]); }, -1, nullptr},
        // Those after it are collected anew, with the first alone before them or without it.
        {"the first one is cancelled", [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction) { cancel(repeaters[0]); }, -1, nullptr},
        {"the second one is cancelled", [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction) { cancel(repeaters[1]); }, -1, nullptr},
        // The later one's cut leaves the list as short as the earlier one's made it.
        {"two are cancelled, the earlier first",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction) {
             cancel(repeaters[5]);
             cancel(repeaters[20]);
         },
         -1, nullptr},
        {"one's object is destroyed",
         [&](std::vector<Repeater>&, DelayedCallBatchFunction) { Object::DestroyPersistentAware(Object::IDToPointer(seventhOwner)); }, -1, nullptr},
        {"a cancelled one's record takes a new call",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             cancel(repeaters[5]);
             s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeaters[kPlaced], &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
         },
         -1, nullptr},
        {"a compaction moves a call of another mode up among them",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             // Followed by one more, so that a batch taking it would schedule it again.
             s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeaters[kPlaced], &CleanupRepeater, kRunDynamicFrameRate, 0.0f, 0.0f, batch);
             s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeaters[kPlaced + 1], &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
             // The last of these leaves more stale entries than calls, which compacts the bucket.
             for (int index = 1; index < 34; ++index)
                 cancel(repeaters[index]);
         },
         -1, nullptr},
        // Scheduled again, a call comes after the others, wherever the record it takes is.
        {"one is cancelled and scheduled again",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             cancel(repeaters[5]);
             schedule(repeaters[5], batch);
         },
         -1, nullptr},
        {"the first one is cancelled and scheduled again",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             repeaters[0].name = "first";
             cancel(repeaters[0]);
             schedule(repeaters[0], batch);
         },
         -1, nullptr},
        {"every one is cancelled and scheduled again in reverse order",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             s_Manager->CancelCallDelayed(s_TargetID, &RunRepeater, nullptr, nullptr);
             s_Manager->CancelCallDelayed(seventhOwner, &RunRepeater, nullptr, nullptr);
             scheduleEveryOneInReverse(repeaters, batch);
         },
         -1, nullptr},
        {"every call is cleared and they are scheduled again",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             s_Manager->ClearAll();
             scheduleEveryOneInReverse(repeaters, batch);
         },
         -1, nullptr},
        {"calls are added at their time",
         [&](std::vector<Repeater>& repeaters, DelayedCallBatchFunction batch) {
             schedule(repeaters[kPlaced], batch);
             s_Manager->CallDelayed(&Record, s_TargetID, const_cast<char*>("plain"), nullptr, nextFrame, 0.0f, 0.0f);
             schedule(repeaters[kPlaced + 1], batch);
         },
         -1, nullptr},
        {"the time is reset", [this](std::vector<Repeater>&, DelayedCallBatchFunction) { m_Time->ResetTime(true); }, -1, nullptr},
        // The calls before the acting one are placed together after the seventh's object went.
        {"a later one destroys one's object as they are placed", nullptr, 9,
         [&] {
             if (Object* owner = Object::IDToPointer(seventhOwner))
                 Object::DestroyPersistentAware(owner);
         }},
    };
    auto runRow = [&](const Row& row, DelayedCallBatchFunction batch) {
        m_Time->ResetTime(true);
        Settle();
        s_Log.clear();
        std::vector<Repeater> repeaters;
        repeaters.reserve(kPlaced + 2);
        for (int index = 0; index < kPlaced; ++index)
            repeaters.push_back(Repeater{"placed", 100, nullptr});
        repeaters[5].name = "fifth";
        repeaters[7].name = "seventh";
        seventhOwner = NewObject<CallTarget>()->GetInstanceID();
        repeaters.push_back(Repeater{"later", 100, nullptr});
        repeaters.push_back(Repeater{"last", 100, nullptr});
        for (int index = 0; index < kPlaced; ++index)
            s_Manager->CallDelayed(&RunRepeater, index == 7 ? seventhOwner : s_TargetID, &repeaters[index], &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
        if (row.acting >= 0)
            repeaters[row.acting].action = row.action;
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        if (row.acting >= 0)
            repeaters[row.acting].action = nullptr;
        if (row.between)
            row.between(repeaters, batch);
        s_Log.clear();
        for (int frame = 0; frame < 2; ++frame)
        {
            Step(0.1);
            for (int run = 0; run < 2; ++run)
            {
                s_Log.push_back("run");
                s_Manager->Update(kRunDynamicFrameRate);
            }
        }
        s_Manager->ClearAll();
        if (Object* owner = Object::IDToPointer(seventhOwner))
            Object::DestroyPersistentAware(owner);
        return std::exchange(s_Log, {});
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> oneByOne = runRow(row, nullptr);
        EXPECT_EQ(oneByOne, runRow(row, &RunRepeaters));
    }
}

// Calls of one batch function in other modes, side by side, are each scheduled again by their
// own mode: a call that does not wait for the next frame runs again in a second run of the
// same frame, the others wait for the next frame.
// Over many runs, calls that end, are cancelled, scheduled anew or lose their object, plain
// calls between them, nested runs, time resets and clearings, made by the calls themselves
// and between the runs, leave the calls made in batches (from the calls a batch placed
// together, from a part of them, or collected anew) running as they would one by one. A
// seeded draw picks each change, in the order the calls run, so both ways make the same
// changes while they run the same calls.
TEST_F(DelayedCallTest, CallsMadeInBatchesRunAsTheyWouldOneByOneThroughRandomChanges)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    constexpr int kObjects = 5;
    auto runWay = [&](uint32_t seed, DelayedCallBatchFunction batch) {
        m_Time->ResetTime(true);
        Settle();
        s_Log.clear();
        std::mt19937 random(seed);
        std::vector<int32_t> ids;
        for (int i = 0; i < kObjects; ++i)
            ids.push_back(NewObject<CallTarget>()->GetInstanceID());
        std::deque<std::string> names;
        std::deque<Repeater> repeaters;
        std::function<void()> change;
        auto add = [&] {
            names.push_back("r" + std::to_string(names.size()));
            repeaters.push_back(Repeater{names.back().c_str(), int(random() % 12), [&change] { change(); }});
            s_Manager->CallDelayed(&RunRepeater, ids[random() % kObjects], &repeaters.back(), &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
        };
        change = [&] {
            const uint32_t draw = random() % 1000;
            if (draw < 8)
                s_Manager->CancelCallDelayed(ids[random() % kObjects], &RunRepeater, &IsUserData, &repeaters[random() % repeaters.size()]);
            else if (draw < 20)
                add();
            else if (draw < 25)
                s_Manager->CallDelayed(&Record, ids[random() % kObjects], const_cast<char*>("plain"), nullptr, nextFrame, 0.0f, 0.0f);
            else if (draw < 27)
            {
                if (Object* object = Object::IDToPointer(ids[random() % kObjects]))
                    Object::DestroyPersistentAware(object);
            }
            else if (draw < 28)
                s_Manager->Update(kRunDynamicFrameRate);
            else if (draw < 29)
                m_Time->ResetTime(true);
            else if (draw == 29 && random() % 4 == 0)
                s_Manager->ClearAll();
        };
        // More calls than a batch makes at once.
        for (int i = 0; i < 150; ++i)
            add();
        for (int run = 0; run < 16; ++run)
        {
            for (int i = 0; i < 3; ++i)
                change();
            Step(0.1);
            s_Log.push_back("run");
            s_Manager->Update(kRunDynamicFrameRate);
        }
        s_Manager->ClearAll();
        for (const int32_t id : ids)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        return std::exchange(s_Log, {});
    };
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        const std::vector<std::string> oneByOne = runWay(seed, nullptr);
        EXPECT_EQ(oneByOne, runWay(seed, &RunRepeaters));
        EXPECT_EQ(oneByOne, runWay(seed, &RunRepeatersLookingAhead));
    }
}

TEST_F(DelayedCallTest, CallsOfOneBatchFunctionInOtherModesAreScheduledAgainByTheirOwnMode)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    const RepeaterSlot slots[3] = {{"next a", nextFrame, 0.0f}, {"same frame", kRunDynamicFrameRate, 0.0f}, {"next b", nextFrame, 0.0f}};
    const std::vector<std::string> oneByOne = RunThreeRepeaters(slots, 2, 2, nullptr);
    EXPECT_EQ(oneByOne, RunThreeRepeaters(slots, 2, 2, &RunRepeaters));
    // The call run again in the second run of a frame comes after the others in the next.
    const std::vector<std::string> expected = {"run", "next a", "same frame", "next b", "run", "same frame",
                                               "run", "next a", "next b", "same frame", "run", "same frame",
                                               "cleanup next a", "cleanup next b", "cleanup same frame"};
    EXPECT_EQ(expected, oneByOne);
}

// A repeating call of a batch function between two of its calls that run again is made as a
// repeating call, by its rate, and the batch goes on after it with the call that follows.
TEST_F(DelayedCallTest, ARepeatingCallOfABatchFunctionRunsByItsRate)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    struct Row
    {
        const char* name;
        uint32_t repeatingMode;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"waiting for the next frame",
         nextFrame,
         {"run", "before", "repeating", "after", "run", "repeating", "before", "after", "run", "repeating", "before", "after", "cleanup repeating", "cleanup before",
          "cleanup after"}},
        // It catches up within a frame, by its rate, after the calls that run again.
        {"due in the same frame",
         kRunDynamicFrameRate,
         {"run", "before", "repeating", "after", "repeating", "run", "before", "after", "repeating", "repeating", "run", "before", "after", "repeating",
          "repeating", "cleanup before", "cleanup after", "cleanup repeating"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const RepeaterSlot slots[3] = {{"before", nextFrame, 0.0f}, {"repeating", row.repeatingMode, 0.05f}, {"after", nextFrame, 0.0f}};
        const std::vector<std::string> oneByOne = RunThreeRepeaters(slots, 3, 1, nullptr);
        EXPECT_EQ(oneByOne, RunThreeRepeaters(slots, 3, 1, &RunRepeaters));
        EXPECT_EQ(row.expected, oneByOne);
    }
}

namespace
{
// What the batch function below does once in place of its calls.
std::function<void()> s_InsteadOfCalls;
// RunRepeaters, unless it has something to do instead of its calls.
void RunRepeatersOrActInstead(DelayedCallBatch& batch)
{
    if (const std::function<void()> action = std::exchange(s_InsteadOfCalls, nullptr))
        action();
    else
        RunRepeaters(batch);
}
} // namespace

// A batch function that makes no call after it called the manager, destroyed an object or
// changed the time leaves its first call pending for the next run: the run goes on with the
// calls after it, and makes it in the next.
TEST_F(DelayedCallTest, ABatchFunctionThatMakesNoCallAfterAChangeLeavesItsCallForTheNextRun)
{
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    struct Row
    {
        const char* name;
        // Given the first call's object and another one.
        std::function<void(int32_t, int32_t)> action;
        std::vector<std::string> run;
        std::vector<std::string> nextRun;
    };
    const std::vector<Row> rows = {
        {"schedules many calls",
         [](int32_t, int32_t other) {
             for (int index = 0; index < 300; ++index)
                 s_Manager->CallDelayed(&Record, other, const_cast<char*>("later"), nullptr, kRunDynamicFrameRate, 10.0f, 0.0f);
         },
         {"second"},
         {"first", "second"}},
        {"cancels another object's call", [](int32_t, int32_t other) { s_Manager->CancelCallDelayed(other, &Record, nullptr, nullptr); }, {"second"}, {"first", "second"}},
        {"clears every call", [](int32_t, int32_t) { s_Manager->ClearAll(); }, {"cleanup first", "cleanup second"}, {}},
        {"destroys another object", [](int32_t, int32_t other) { Object::DestroyPersistentAware(Object::IDToPointer(other)); }, {"second"}, {"first", "second"}},
        {"destroys the call's object", [](int32_t own, int32_t) { Object::DestroyPersistentAware(Object::IDToPointer(own)); }, {"second"}, {"cleanup first", "second"}},
        // The call still waits for the frame it was scheduled for before the reset.
        {"resets the time", [this](int32_t, int32_t) { m_Time->ResetTime(true); }, {"second"}, {"second"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Time->ResetTime(true);
        Settle();
        s_Log.clear();
        CallTarget* own = NewObject<CallTarget>();
        CallTarget* other = NewObject<CallTarget>();
        const int32_t ownID = own->GetInstanceID();
        const int32_t otherID = other->GetInstanceID();
        std::vector<Repeater> repeaters = {{"first", 100, nullptr}, {"second", 100, nullptr}};
        s_Manager->CallDelayed(&Record, otherID, const_cast<char*>("other"), nullptr, kRunDynamicFrameRate, 10.0f, 0.0f);
        s_Manager->CallDelayed(&RunRepeater, ownID, &repeaters[0], &CleanupRepeater, nextFrame, 0.0f, 0.0f, &RunRepeatersOrActInstead);
        s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeaters[1], &CleanupRepeater, nextFrame, 0.0f, 0.0f, &RunRepeatersOrActInstead);
        s_InsteadOfCalls = [&] { row.action(ownID, otherID); };
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        s_InsteadOfCalls = nullptr;
        EXPECT_EQ(row.run, s_Log);
        s_Log.clear();
        Step(0.1);
        s_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(row.nextRun, s_Log);
        s_Log.clear();
        s_Manager->ClearAll();
        for (const int32_t id : {ownID, otherID})
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
    }
}

namespace
{
// Other work after a thrown run, over the stack the run left.
[[gnu::noinline]] void OverwriteTheStack()
{
    volatile unsigned char bytes[64 * 1024];
    for (size_t index = 0; index < sizeof(bytes); ++index)
        bytes[index] = 0xA5;
}
} // namespace

// A call that throws out of a run leaves the calls as it would made alone, through a batch as
// well: those made before it scheduled again, itself finished with its clean-up run, and the
// rest pending; in a nested run, the call that made the run is finished too, as the exception
// passes through it. The exception reaches the caller, and what is asked, scheduled, run,
// cleared and destroyed afterwards sees the calls alike, each clean-up running once.
TEST_F(DelayedCallTest, ACallThatThrowsOutOfARunLeavesTheCallsAsItWouldAlone)
{
    struct Thrown
    {
        int code;
    };
    struct Row
    {
        const char* name;
        size_t thrower;
        // The call that runs a nested run, in which the thrower throws; none when negative.
        int nester;
        // The log up to the caught exception, then the pending count.
        std::vector<std::string> untilThrown;
        size_t pending;
    };
    const Row rows[] = {
        {"first", 0, -1, {"first", "cleanup first", "thrown"}, 3},
        {"middle", 1, -1, {"first", "second", "cleanup second", "thrown"}, 3},
        {"last", 3, -1, {"first", "second", "third", "fourth", "cleanup fourth", "thrown"}, 3},
        {"nested", 2, 0, {"first", "second", "third", "cleanup third", "cleanup first", "thrown"}, 2},
    };
    const char* const names[] = {"first", "second", "third", "fourth"};
    const uint32_t nextFrame = kRunDynamicFrameRate | kWaitForNextFrame;
    // With a run before, the calls that throw or nest come from calls a batch placed together.
    auto runWay = [&](const Row& row, DelayedCallBatchFunction batch, bool afterARun) {
        DelayedCallManager* const fixtureManager = s_Manager;
        s_Manager = NewObject<DelayedCallManager>();
        SetManagerInContext(kDelayedCallManager, s_Manager);
        Settle();
        s_Log.clear();
        std::vector<Repeater> repeaters;
        for (const char* name : names)
            repeaters.push_back({name, 100, nullptr});
        for (Repeater& repeater : repeaters)
            s_Manager->CallDelayed(&RunRepeater, s_TargetID, &repeater, &CleanupRepeater, nextFrame, 0.0f, 0.0f, batch);
        if (afterARun)
        {
            Step(0.1);
            s_Manager->Update(kRunDynamicFrameRate);
            for (Repeater& repeater : repeaters)
                repeater.runsLeft = 100;
            s_Log.clear();
        }
        repeaters[row.thrower].action = [&repeaters, &row] {
            repeaters[row.thrower].action = nullptr;
            throw Thrown{int(row.thrower) + 7};
        };
        if (row.nester >= 0)
            repeaters[size_t(row.nester)].action = [&repeaters, &row] {
                repeaters[size_t(row.nester)].action = nullptr;
                s_Manager->Update(kRunDynamicFrameRate);
            };
        Step(0.1);
        try
        {
            s_Manager->Update(kRunDynamicFrameRate);
            s_Log.push_back("not thrown");
        }
        catch (const Thrown& thrown)
        {
            s_Log.push_back(thrown.code == int(row.thrower) + 7 ? "thrown" : "thrown changed");
        }
        OverwriteTheStack();
        s_Log.push_back("pending " + std::to_string(s_Manager->GetPendingCount()));
        s_Log.push_back("has " + std::to_string(s_Manager->HasDelayedCall(s_TargetID, &RunRepeater, nullptr, nullptr)));
        s_Manager->CallDelayed(&RecordAndRelease, s_TargetID, const_cast<char*>("later"), &Cleanup, kRunDynamicFrameRate, 0.0f, 0.0f);
        for (int run = 0; run < 2; ++run)
        {
            Step(0.1);
            s_Log.push_back("run");
            s_Manager->Update(kRunDynamicFrameRate);
            s_Log.push_back("pending " + std::to_string(s_Manager->GetPendingCount()));
        }
        s_Log.push_back("clear");
        s_Manager->ClearAll();
        // Scheduled after the clearing, for the manager's destruction to clean up.
        s_Manager->CallDelayed(&Record, s_TargetID, const_cast<char*>("at destruction"), &Cleanup, kRunDynamicFrameRate, 1.0f, 0.0f);
        Object::DestroyPersistentAware(s_Manager);
        s_Manager = fixtureManager;
        SetManagerInContext(kDelayedCallManager, s_Manager);
        return std::exchange(s_Log, {});
    };
    for (const Row& row : rows)
        for (const bool afterARun : {false, true})
        {
            SCOPED_TRACE(std::string(row.name) + (afterARun ? ", after a run" : ""));
            const std::vector<std::string> oneByOne = runWay(row, nullptr, afterARun);
            EXPECT_EQ(oneByOne, runWay(row, &RunRepeaters, afterARun));
            std::vector<std::string> expected = row.untilThrown;
            expected.push_back("pending " + std::to_string(row.pending));
            ASSERT_LE(expected.size(), oneByOne.size());
            EXPECT_EQ(expected, std::vector<std::string>(oneByOne.begin(), oneByOne.begin() + std::ptrdiff_t(expected.size())));
            // Every clean-up ran once; a finished call never ran again, the others ran on.
            for (const std::string name : {"first", "second", "third", "fourth", "later", "at destruction"})
                EXPECT_EQ(1, std::count(oneByOne.begin(), oneByOne.end(), "cleanup " + name)) << name;
            const auto thrown = std::find(oneByOne.begin(), oneByOne.end(), "thrown");
            for (size_t index = 0; index < std::size(names); ++index)
            {
                const bool finished = index == row.thrower || int(index) == row.nester;
                EXPECT_EQ(finished ? 0 : 2, std::count(thrown, oneByOne.end(), std::string(names[index]))) << names[index];
            }
            EXPECT_EQ(1, std::count(thrown, oneByOne.end(), std::string("later")));
        }
}
