// What the front end reads through the context the application layer installs: the home
// scene from the map or the settings, the map's touch camera, the pending text cleared,
// the saved value stored, the owned figures and the settings' pawn maximum; and the player
// data written when a load leaves a scene.

#include <gtest/gtest.h>

#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::IFrontEndContext;
using ScriptRuntime::Ref;

// Gives each test cleared registry, map and event statics and one settings asset under the
// registry's path. The context under test is not installed here: a static installer does that when
// the library loads, so the tests only fetch the current one.
class FrontEndSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        // The reference is kept so that a test can change a setting in place and see the context
        // answer with it.
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    }
    void TearDown() override
    {
        // The fixture lets go of its asset and clears the statics before the base class tears
        // down, the reverse of SetUp.
        m_Settings = nullptr;
        Game::Map::GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // A component on an inactive object: live, but never woken.
    template<typename T>
    static Ref<T> Dormant(const char* name)
    {
        // The object is made inactive before the component is added, because adding one to an
        // active object would wake it at once.
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        host->SetActive(false);
        return host->AddComponent<T>();
    }

    Ref<Game::Core::GameSettings> m_Settings;
};

TEST_F(FrontEndSourcesTest, TheHomeSceneIsTheMapsOwnElseTheSettingsDefault)
{
    IFrontEndContext& context = IFrontEndContext::Current();
    m_Settings->m_DefaultMapSceneName = System::String::New("Harbour");
    EXPECT_EQ("Harbour", context.HomeSceneName());
    // The setting still says Harbour, so reading Market shows that the map's own name wins over
    // the default.
    Game::Map::GameContext::SetMapSceneName(System::String::New("Market"));
    EXPECT_EQ("Market", context.HomeSceneName());
}

TEST_F(FrontEndSourcesTest, TheMapCameraIsTheTouchCamerasView)
{
    IFrontEndContext& context = IFrontEndContext::Current();
    EXPECT_EQ(nullptr, context.MapCamera().Get()) << "outside the map";
    Ref<Game::Map::GameContext> map = Dormant<Game::Map::GameContext>("map");
    Game::Map::GameContext::SetInstance(map);
    EXPECT_EQ(nullptr, context.MapCamera().Get()) << "a map without its touch camera";
    map->TouchCamera = Dormant<Game::Map::TouchCameraController>("touchCamera");
    // The camera is allocated bare, without a host object, because the test only compares its
    // identity.
    Ref<NuvroEngine::Camera> camera(static_cast<NuvroEngine::Camera*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Camera>())));
    map->TouchCamera->Camera = camera;
    EXPECT_EQ(camera.Get(), context.MapCamera().Get());
}

TEST_F(FrontEndSourcesTest, TheRequestsReachTheMapAndTheSaveData)
{
    Game::Figures::TestSaveSystem saves;
    IFrontEndContext& context = IFrontEndContext::Current();
    Game::Map::GameEvents::SetPendingConversation("HarbourIntro");
    context.ClearPendingText();
    EXPECT_EQ("", Game::Map::GameEvents::PendingConversation());
    context.SetSavedInt("VersusBattleRunning", 0);
    // The fallback 7 differs from the stored 0, so reading 0 proves that the key was written.
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault("VersusBattleRunning", 7));

    // 640 differs from the ctor's 1500, so the answer must come from this asset's field, which
    // MaxPawnValue reads.
    m_Settings->m_MaxPawnCurrency = 640;
    EXPECT_EQ(640, context.MaximumPawnAmount());
}
TEST_F(FrontEndSourcesTest, LeavingASceneWritesThePlayerDataWhoseFiguresThePawnCounts)
{
    Game::Figures::TestSaveSystem saves;
    // The fixture does not reset the player data, so this test does it at both ends; otherwise its
    // figure would stay for later tests.
    Game::Figures::PlayerData::ResetStatics();
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    data->AddFigure(ScriptRuntime::New<Game::Figures::FigureDefinition>());
    EXPECT_EQ(1, IFrontEndContext::Current().OwnedFigureCount());
    // The count is taken after the figure was added, so the check below sees just the one write of
    // the leaving step.
    const int written = saves.saveCount;
    // Runs the installed steps directly, without a scene load.
    Game::FrontEnd::SceneLoader::RunLeavingSteps();
    EXPECT_EQ(written + 1, saves.saveCount);
    // Reading the record back shows that the write held the new figure.
    EXPECT_EQ(1, Game::Figures::SaveSystem::LoadPlayerRecord()->Figures->Count());
    Game::Figures::PlayerData::ResetStatics();
}
} // namespace
