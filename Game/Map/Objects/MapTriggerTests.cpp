// A map trigger fires its reaction and its event once until it is armed again, with or
// without handlers.

#include "Game/Map/Objects/MapTrigger.h"

#include <gtest/gtest.h>

#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Objects/TestMapTrigger.h"

namespace
{
using Game::Map::TestMapTrigger;
using ScriptRuntime::Ref;

// Lives outside the fixture because the handler is a plain function; SetUp zeroes it, or counts
// would carry over between tests.
int s_TriggerEvents = 0;
void CountTriggerEvent()
{
    ++s_TriggerEvents;
}

class MapTriggerTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        s_TriggerEvents = 0;
    }
};

// Follows two counts: two calls give 1 and 1, arming again gives 2 and 2, and with the handler
// removed the reaction reaches 3 while the event stays at 2.
TEST_F(MapTriggerTest, FiresOnceUntilArmedAgain)
{
    Ref<TestMapTrigger> trigger = Make("Pickup")->AddComponent<TestMapTrigger>();
    trigger->add_Triggered(Game::Map::MapTrigger::Handler(&CountTriggerEvent));
    trigger->Trigger();
    trigger->Trigger();
    EXPECT_EQ(1, trigger->reactions);
    EXPECT_EQ(1, s_TriggerEvents);
    EXPECT_TRUE(trigger->get_IsTriggered());

    trigger->ResetTrigger();
    trigger->Trigger();
    EXPECT_EQ(2, trigger->reactions);
    EXPECT_EQ(2, s_TriggerEvents);

    trigger->set_IsTriggered(false);
    // Removes through a newly built handler, so handlers must compare by the function they call.
    trigger->remove_Triggered(Game::Map::MapTrigger::Handler(&CountTriggerEvent));
    trigger->Trigger();
    EXPECT_EQ(3, trigger->reactions) << "without handlers the reaction still runs";
    EXPECT_EQ(2, s_TriggerEvents);
}
} // namespace
