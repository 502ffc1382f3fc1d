// The map button hub: presses and releases of the listed items as its events, empty
// entries skipped, and a disable that drops every handler and the instance for good.

#include "Game/Map/Scene/MapButtonHub.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Map/MapTestSupport.h"

namespace
{
using Game::Map::MapButtonHub;
using ScriptRuntime::Ref;

// The items in the order their events arrived. They are static because the handlers are free
// functions, and so they outlive a test and are cleared in SetUp.
std::vector<Sprite2DToolkit::UIItemComponent*> s_HubPresses;
std::vector<Sprite2DToolkit::UIItemComponent*> s_HubReleases;
void RecordHubPress(MapButtonHub::ItemRef item)
{
    s_HubPresses.push_back(item.Get());
}
void RecordHubRelease(MapButtonHub::ItemRef item)
{
    s_HubReleases.push_back(item.Get());
}

class MapButtonHubTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        MapButtonHub::ResetStatics();
        s_HubPresses.clear();
        s_HubReleases.clear();
    }
    void TearDown() override
    {
        // Forgets the hub before the base fixture is torn down, so no later test finds it through
        // Instance.
        MapButtonHub::ResetStatics();
        MapSceneTest::TearDown();
    }
    // Raises the toolkit item's own event, the one the hub subscribes to, so no touch input is
    // needed.
    static void Press(const MapButtonHub::ItemRef& item) { item->Item().OnPressWithItem.Raise(item->Item()); }
    static void Release(const MapButtonHub::ItemRef& item) { item->Item().OnReleaseWithItem.Raise(item->Item()); }
};

// Follows one hub through enable, disable and a second enable, with the count of recorded presses
// going from two, through an unheard press, to three.
TEST_F(MapButtonHubTest, ListedItemsRaiseTheEventsAndADisableDropsEveryHandler)
{
    MapButtonHub::ItemRef menu = Make("Menu")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    MapButtonHub::ItemRef bag = Make("Bag")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    MapButtonHub::ItemRef unlisted = Make("Unlisted")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<NuvroEngine::GameObject> object = Make("Buttons");
    // Inactive until the list is filled, because the hub reads Buttons only when it is enabled.
    object->SetActive(false);
    Ref<MapButtonHub> hub = object->AddComponent<MapButtonHub>();
    hub->Buttons->Add(menu);
    // An empty entry between two real ones: the items after it must still be subscribed.
    hub->Buttons->Add(nullptr);
    hub->Buttons->Add(bag);
    object->SetActive(true);
    ASSERT_EQ(hub.Get(), MapButtonHub::Instance().Get());

    hub->add_Pressed(MapButtonHub::Handler(&RecordHubPress));
    hub->add_Released(MapButtonHub::Handler(&RecordHubRelease));
    Press(menu);
    // This item is not in the list, so its press must be missing from the records below.
    Press(unlisted);
    Release(menu);
    Press(bag);
    EXPECT_EQ((std::vector<Sprite2DToolkit::UIItemComponent*>{menu.Get(), bag.Get()}), s_HubPresses);
    EXPECT_EQ((std::vector<Sprite2DToolkit::UIItemComponent*>{menu.Get()}), s_HubReleases);

    object->SetActive(false);
    EXPECT_EQ(nullptr, MapButtonHub::Instance().Get());
    EXPECT_EQ(0u, hub->m_Pressed.Count());
    EXPECT_EQ(0u, hub->m_Released.Count());
    // Still two afterwards: neither the item's subscription nor the recorder is left.
    Press(menu);
    EXPECT_EQ(2u, s_HubPresses.size());

    object->SetActive(true);
    EXPECT_EQ(nullptr, MapButtonHub::Instance().Get()) << "the instance is set at wake-up only";
    // The disable emptied the event, so the recorder has to be added again to hear anything.
    hub->add_Pressed(MapButtonHub::Handler(&RecordHubPress));
    // Adds exactly one record; had the first subscription survived the disable, this press would
    // be recorded twice and the count would be 4.
    Press(bag);
    EXPECT_EQ(3u, s_HubPresses.size()) << "the items are subscribed again, once each";
    object->SetActive(false);
}
} // namespace
