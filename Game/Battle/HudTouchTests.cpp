// A prefab's HUD object (a pickup, a drop token) takes the running battle's HUD camera for
// its stored UI item when it comes into play, so that its area follows it in the HUD's
// world: an item naming a camera of its own keeps it; an item without a stored area, or a
// battle without a HUD camera, changes nothing; a launched pickup takes it.

#include "Game/Battle/HudTouch.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/TestBattlePickup.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace
{
using Game::Battle::TakeHudCamera;
using Sprite2DToolkit::UIItemComponent;

class HudTouchTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildBattleScene();
        m_Hud = Made("hudCamera")->AddComponent<NuvroEngine::Camera>();
        m_Battle->m_HudCamera = m_Hud;
    }
    void TearDown() override
    {
        m_Hud = nullptr;
        BattleVisualsTest::TearDown();
    }
    // An object with a UI item, its stored area given or not.
    Ref<UIItemComponent> Item(const char* name, bool stored)
    {
        Ref<UIItemComponent> item = Made(name)->AddComponent<UIItemComponent>();
        if (stored)
            item->m_HitCorner = NuvroEngine::Vector2{-25.0f, -25.0f}, item->m_HitSize = NuvroEngine::Vector2{50.0f, 50.0f};
        return item;
    }

    Ref<NuvroEngine::Camera> m_Hud;
};

TEST_F(HudTouchTest, AStoredItemTakesTheBattlesHudCameraOnlyWhenItNamesNone)
{
    Ref<NuvroEngine::Camera> own = Made("ownCamera")->AddComponent<NuvroEngine::Camera>();
    Ref<UIItemComponent> plain = Item("plain", true);
    Ref<UIItemComponent> named = Item("named", true);
    named->m_HitCamera = own;
    Ref<UIItemComponent> arealess = Item("arealess", false);
    for (const Ref<UIItemComponent>& item : {plain, named, arealess})
        TakeHudCamera(item->gameObject());
    TakeHudCamera(Made("without item"));
    TakeHudCamera(nullptr);
    EXPECT_EQ(m_Hud.Get(), plain->m_HitCamera.Get());
    EXPECT_TRUE(plain->FollowsCamera());
    EXPECT_EQ(own.Get(), named->m_HitCamera.Get()) << "an item's own camera stays";
    EXPECT_EQ(nullptr, arealess->m_HitCamera.Get()) << "an item without a stored area is its owner's";

    m_Battle->m_HudCamera = nullptr;
    Ref<UIItemComponent> late = Item("late", true);
    TakeHudCamera(late->gameObject());
    EXPECT_EQ(nullptr, late->m_HitCamera.Get()) << "no HUD camera, nothing to take";
}

TEST_F(HudTouchTest, ALaunchedPickupsItemTakesTheHudCamera)
{
    Ref<UIItemComponent> item = Item("pickup", true);
    Ref<Game::Battle::TestBattlePickup> pickup = item->gameObject()->AddComponent<Game::Battle::TestBattlePickup>();
    pickup->Launch(true);
    EXPECT_EQ(m_Hud.Get(), item->m_HitCamera.Get());
}
} // namespace
