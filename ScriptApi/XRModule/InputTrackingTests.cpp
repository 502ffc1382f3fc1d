// Input tracking's raiser: each event type reaches its own listeners with a node state
// that carries only the type, id and tracked flag.

#include "ScriptApi/XRModule/InputTracking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using namespace NuvroEngine::XR;

std::vector<std::string> s_Heard;
// The slot gives each event a handler function of its own, because the state it receives does not
// say which event was raised.
template<int Slot>
void Hear(XRNodeState state)
{
    static const char* const kNames[] = {"acquired", "lost", "added", "removed"};
    // The order is event, type, id, tracked, available fields, position x. Head with id 77,
    // tracked, heard through slot 0 reads "acquired 3 77 1 0 0.000000"; the last two numbers show
    // members the raiser leaves at zero.
    s_Heard.push_back(std::string(kNames[Slot]) + " " + std::to_string(int32_t(state.m_Type)) + " " + std::to_string(state.m_UniqueID) + " " +
                      std::to_string(state.m_Tracked) + " " + std::to_string(state.m_AvailableFields) + " " + std::to_string(state.m_Position.x));
}

class InputTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Input tracking tests");
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The events outlive the test, so handlers left in them would be heard in the next one.
        // They are cleared before Shutdown, while the runtime their targets belong to is still up.
        for (InputTracking::NodeEvent* event : {&InputTracking::trackingAcquired(), &InputTracking::trackingLost(), &InputTracking::nodeAdded(), &InputTracking::nodeRemoved()})
            event->Clear();
        ScriptRuntime::Shutdown();
    }
};
} // namespace

TEST_F(InputTrackingTest, EachEventTypeReachesItsOwnListeners)
{
    InputTracking::InvokeTrackingEvent(TrackingEventType::TrackingAcquired, XRNode::Head, 1, true);  // nobody listens yet
    InputTracking::trackingAcquired().Add(&Hear<0>);
    InputTracking::trackingLost().Add(&Hear<1>);
    InputTracking::nodeAdded().Add(&Hear<2>);
    InputTracking::nodeRemoved().Add(&Hear<3>);
    struct Case
    {
        // The cases use plain numbers instead of enumerators, so they also pin the values: 0
        // added, 1 removed, 2 acquired, 3 lost.
        int32_t type;
        std::string heard;
    };
    for (const Case& c : {Case{2, "acquired 3 77 1 0 0.000000"}, Case{3, "lost 3 77 1 0 0.000000"}, Case{0, "added 3 77 1 0 0.000000"},
                          Case{1, "removed 3 77 1 0 0.000000"}})
    {
        s_Heard.clear();
        InputTracking::InvokeTrackingEvent(TrackingEventType(c.type), XRNode::Head, 77, true);
        // All four handlers are subscribed, so comparing with a one-entry list also proves that
        // the other three stayed silent.
        EXPECT_EQ(std::vector<std::string>{c.heard}, s_Heard) << c.type;
    }
    s_Heard.clear();
    // The negative id must keep its sign and the false flag must arrive as 0.
    InputTracking::InvokeTrackingEvent(TrackingEventType::TrackingLost, XRNode::LeftHand, -5, false);
    EXPECT_EQ(std::vector<std::string>{"lost 4 -5 0 0 0.000000"}, s_Heard);
}

TEST_F(InputTrackingTest, AnUnknownEventTypeReachesNobody)
{
    InputTracking::nodeAdded().Add(&Hear<2>);
    // 4 is one past the last event type and -1 one before the first.
    for (int32_t type : {4, -1})
        EXPECT_EQ("System.ArgumentException",
                  ScriptRuntime::ScriptExceptionRaisedBy([type] { InputTracking::InvokeTrackingEvent(TrackingEventType(type), XRNode::Head, 1, true); }));
    EXPECT_TRUE(s_Heard.empty());
}
