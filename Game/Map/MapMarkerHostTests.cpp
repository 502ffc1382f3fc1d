// The map's marker host as the panels reach it: a panel's widget comes from the pool at
// the widget's path, at the panel's place, listed among the scene's active markers; a
// prefab without a widget and a scene without its controller build nothing; the
// overview is the touch camera's.

#include "Game/Map/MapMarkerHost.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::FrontEnd::MarkerHost;
using Game::Map::MapMarkerHost;
using ScriptRuntime::Ref;

// Runs the host inside the map controller fixture, with a panel standing at (3, 0, -2) that asks
// for its widget through ApplySprite.
class MapMarkerHostTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Game::Core::TestResourceTable::Install();
        m_Panel = Make("Building")->AddComponent<Game::FrontEnd::MenuPanel>();
        m_Panel->transform()->set_position({3.0f, 0.0f, -2.0f});
        m_Panel->SpriteName = System::String::New("Shop");
    }
    void TearDown() override
    {
        // Drops the panel reference before the base fixture tears the scene down.
        m_Panel = nullptr;
        // The pool is found through Instance(), so its object is destroyed before the pool's
        // statics are reset.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapControllerTest::TearDown();
    }
    // Puts the widget on a child and never on the root, so BuildMarker has to search below the
    // spawned object. Without the widget the prefab still spawns, which leads into the branch that
    // releases the root and returns null.
    void AddWidgetPrefab(bool withWidget)
    {
        Ref<NuvroEngine::GameObject> prefab = Make("Marker");
        prefab->SetActive(false);
        Ref<NuvroEngine::GameObject> inner = Make("Widget", prefab);
        if (withWidget)
            inner->AddComponent<Game::FrontEnd::MarkerWidget>();
        Game::Core::TestResourceTable::AddObject(MapMarkerHost::kWidgetPath, prefab);
    }

    Ref<Game::FrontEnd::MenuPanel> m_Panel;
};

TEST_F(MapMarkerHostTest, APanelsWidgetComesFromThePoolAtThePanelsPlaceListedAmongTheActiveMarkers)
{
    // Nothing in the fixture installs the host, so this relies on the static installer.
    ASSERT_NE(nullptr, dynamic_cast<MapMarkerHost*>(MarkerHost::Installed())) << "the map installs its host";
    AddWidgetPrefab(true);
    Wake();
    m_Panel->ApplySprite();
    ASSERT_NE(nullptr, m_Panel->Widget);
    Ref<NuvroEngine::GameObject> root = m_Panel->Widget->ParentObject;
    ASSERT_NE(nullptr, root);
    // The panel's owner is the widget's child object, while the active list below holds the root.
    EXPECT_EQ(m_Panel->Widget->gameObject().Get(), m_Panel->get_Owner().Get());
    EXPECT_EQ(3.0f, root->transform()->position().x);
    EXPECT_EQ(-2.0f, root->transform()->position().z);
    ASSERT_NE(nullptr, m_Context->ActiveMarkers);
    EXPECT_TRUE(m_Context->ActiveMarkers->Contains(root));

    EXPECT_FALSE(MarkerHost::Installed()->ShowsOverview());
    // The flag changes on a live context, which shows that the host reads it afresh on each call.
    m_Context->TouchCamera->IsOverview = true;
    EXPECT_TRUE(MarkerHost::Installed()->ShowsOverview());
}

TEST_F(MapMarkerHostTest, APrefabWithoutAWidgetOrASceneWithoutItsControllerBuildsNothing)
{
    // A valid prefab is registered, so the absent controller is the only reason for the null
    // widget.
    AddWidgetPrefab(true);
    Game::Map::GameContext::ResetStatics();
    m_Panel->ApplySprite();
    EXPECT_EQ(nullptr, m_Panel->Widget) << "no scene controller";
    EXPECT_FALSE(MarkerHost::Installed()->ShowsOverview());

    // The path still holds the prefab with a widget, so the table is emptied before the bare one
    // is added. The first half returned before reaching Spawn, so the pool was never asked for the
    // earlier prefab.
    Game::Core::TestResourceTable::Clear();
    Game::Core::TestResourceTable::Install();
    AddWidgetPrefab(false);
    Wake();
    m_Panel->ApplySprite();
    EXPECT_EQ(nullptr, m_Panel->Widget) << "the prefab holds no widget";
    EXPECT_EQ(nullptr, m_Panel->get_Owner());
}
} // namespace
