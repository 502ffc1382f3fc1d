// The map's overlay object through the real scene loader, frame by frame: the piece that
// was enabled last is registered, and a load that leaves the map hides it, unless the load
// leads to the title.

#include "Game/Map/MapOverlayObject.h"

#include <gtest/gtest.h>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/FrontEnd/SceneLoading/SceneLoadFlowTestSupport.h"

namespace
{
using Game::Map::MapOverlayObject;
using ScriptRuntime::Ref;

class MapOverlayObjectTest : public SceneLoadFlowTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Map.dll");
        SceneLoadFlowTest::SetUp();
        // The player data the application layer writes on the way out reads its settings.
        Game::Core::TestResourceTable::Install();
        MapOverlayObject::ResetStatics();
    }
    void TearDown() override
    {
        MapOverlayObject::ResetStatics();
        SceneLoadFlowTest::TearDown();
        Game::Core::TestResourceTable::Clear();
    }
    Ref<MapOverlayObject> MakePiece(const char* name) { return AddSceneScript<MapOverlayObject>(name); }
};

TEST_F(MapOverlayObjectTest, ThePieceEnabledLastIsRegisteredUntilItIsDisabled)
{
    EXPECT_EQ(nullptr, MapOverlayObject::Current());
    Ref<MapOverlayObject> first = MakePiece("first");
    EXPECT_EQ(first, MapOverlayObject::Current());
    Ref<MapOverlayObject> second = MakePiece("second");
    EXPECT_EQ(second, MapOverlayObject::Current());
    first->gameObject()->SetActive(false);
    EXPECT_EQ(second, MapOverlayObject::Current()) << "another piece's disable keeps it";
    second->set_enabled(false);
    EXPECT_EQ(nullptr, MapOverlayObject::Current());
    MapOverlayObject::HideCurrent();
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "nothing to hide";
}

TEST_F(MapOverlayObjectTest, ALoadLeavingTheMapHidesTheRegisteredPieceButNotOnTheWayToTheTitle)
{
    for (const bool toTitle : {false, true})
    {
        SCOPED_TRACE(toTitle ? "to the title" : "to a battle");
        Game::FrontEnd::TestTitleTransitionManager title;
        title.SetShowTitle(toTitle);
        SceneLoader::SetCurrentScene("Map");
        Ref<MapOverlayObject> piece = MakePiece("overlay");
        Load(toTitle ? "Map" : "Battle", false);
        RunIntoLoadingScene({});
        EXPECT_TRUE(piece->gameObject()->activeSelf()) << "not before the loading scene is up";
        FinishTargetLoad();
        EXPECT_EQ(toTitle, piece->gameObject()->activeSelf());
        EXPECT_EQ(toTitle ? piece : nullptr, MapOverlayObject::Current());
        m_Loop.Frame(kFrame);
        piece->gameObject()->SetActive(false);
    }
}
} // namespace
