// The game's reward screen host: while rewards show, the game camera and the map's hub are
// hidden and afterwards shown again; the return point keeps the avatar's place and the
// camera angle and saves; outside the map (no camera, hub or scene context) every answer
// does nothing.

#include "Game/App/Controller/RewardScreenSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace
{
using Game::Missions::RewardScreenHost;
using ScriptRuntime::Ref;

// The host finds the camera, the hub and the map context through their static instances, so a test
// shapes the scene by making just the ones it wants. With none made, the host meets the situation
// outside the map.
class RewardScreenSourcesTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Core.dll");
        PlayerDataTestFixture::SetUp();
        // An instance left by an earlier test would make the host act on objects that are already
        // destroyed.
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::GameContext::ResetStatics();
    }
    void TearDown() override
    {
        for (const Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        PlayerDataTestFixture::TearDown();
    }
    // Each object made here is also held in m_Objects, which TearDown destroys.
    Ref<NuvroEngine::GameObject> NewObject(const char* name)
    {
        m_Objects.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Objects.back();
    }
    // The map's hub with the badge its counter writes.
    Ref<Game::Map::GameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> object = NewObject("Hud");
        // The object stays inactive while the component is added, so the hub's start-up waits
        // until both badge texts are set. Activating it at the end lets the hub start complete.
        object->SetActive(false);
        Ref<Game::Map::GameEvents> hub = object->AddComponent<Game::Map::GameEvents>();
        for (const char* name : {"Badge", "Badge Label"})
        {
            Ref<NuvroEngine::GameObject> text = NewObject(name);
            text->transform()->SetParent(object->transform(), false);
            (std::string(name) == "Badge" ? hub->BadgeText : hub->BadgeLabel) = text->AddComponent<RichText::RichTextBase>();
        }
        object->SetActive(true);
        return hub;
    }

    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
};

TEST_F(RewardScreenSourcesTest, TheGameCameraAndTheMapsHubHideWhileRewardsShowAndComeBackAfterwards)
{
    ASSERT_EQ(&Game::Core::GameRewardScreenHost(), RewardScreenHost::Current()) << "installed when the library loads";
    Ref<NuvroEngine::GameObject> cameraObject = NewObject("GameCamera");
    ASSERT_NE(nullptr, cameraObject->AddComponent<Game::Core::GameCamera>().Get());
    Ref<Game::Map::GameEvents> hub = MakeHub();
    // HideMap and RestoreMap reach the hub only through Current(), so the test would prove nothing
    // if this were another one.
    ASSERT_EQ(hub.Get(), Game::Map::GameEvents::Current().Get());

    RewardScreenHost::Current()->HideMap();
    EXPECT_FALSE(cameraObject->activeSelf());
    EXPECT_FALSE(hub->gameObject()->activeSelf());
    // RestoreMap depends on this: it asks Current() for the hub again and returns before showing
    // it if there is none, so a hub that gave up its place when hidden would stay hidden.
    EXPECT_EQ(hub.Get(), Game::Map::GameEvents::Current().Get()) << "a hidden hub stays the map's";

    // Besides showing the hub this rebuilds its mission list and refreshes its counter, which is
    // why MakeHub supplies the badge texts. No GameHud exists here, so the bottom bar's move is
    // passed over.
    RewardScreenHost::Current()->RestoreMap();
    EXPECT_TRUE(cameraObject->activeSelf());
    EXPECT_TRUE(hub->gameObject()->activeSelf());
}

TEST_F(RewardScreenSourcesTest, TheReturnPointKeepsTheAvatarsPlaceAndTheCameraAngleAndSaves)
{
    // The map object is kept inactive throughout, so the context does not start up by itself;
    // SetInstance below names it as the current one by hand.
    Ref<NuvroEngine::GameObject> mapObject = NewObject("Map");
    mapObject->SetActive(false);
    Ref<Game::Map::GameContext> context = mapObject->AddComponent<Game::Map::GameContext>();
    Ref<NuvroEngine::GameObject> avatar = NewObject("Avatar");
    avatar->transform()->set_position(NuvroEngine::Vector3{3.0f, 0.0f, 4.0f});
    // StoreReturnPoint returns early without a live PathFinder, and the position it keeps is that
    // of the PathFinder's transform, so the component has to sit on the avatar's object.
    context->PathFinder = avatar->AddComponent<Game::Map::MapPathfinderBase>();
    context->CameraAngleIndex = 2;
    Game::Map::GameContext::SetInstance(context);
    ScriptRuntime::FakeInternalCalls scene;
    // The active scene is faked as handle 3, and the name call answers DistrictMap whatever handle
    // it is given.
    scene.Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 3; }).Static();
    // The name call returns a raw pointer, so this local keeps the string alive for as long as the
    // fake may be asked.
    Ref<System::String> sceneName = System::String::New("DistrictMap");
    scene.Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [&](int32_t) -> ScriptRuntime::Object* { return sceneName.Get(); })
        .Static();
    // Taken just before the call, so writes made during the setup do not count.
    const int saves = m_Store.saveCount;

    RewardScreenHost::Current()->StoreReturnPoint();
    ASSERT_TRUE(Game::Map::GameContext::HasReturnPosition());
    EXPECT_EQ((NuvroEngine::Vector3{3.0f, 0.0f, 4.0f}), Game::Map::GameContext::ReturnPosition());
    EXPECT_EQ(2, Game::Map::GameContext::ReturnCameraAngle());
    // This key belongs to the avatar's saved place, apart from the return state checked above.
    // With no hub in this test, the map clock is not saved.
    EXPECT_TRUE(Game::Figures::SaveSystem::HasKey(Game::Map::GameContext::kAvatarPositionKey));
    EXPECT_GT(m_Store.saveCount, saves) << "the player data is written";
}

TEST_F(RewardScreenSourcesTest, OutsideTheMapEveryAnswerButTheReturnSceneDoesNothing)
{
    // Capturing starts before the first call, so an error or exception logged by any of the four
    // answers is counted.
    LogCapture log;
    RewardScreenHost* host = RewardScreenHost::Current();
    host->HideMap();
    host->RestoreMap();
    host->StoreReturnPoint();
    host->SetLoadoutReturnFlag();
    // StoreReturnPoint gave up before SetReturnState, as there is no context. LoadReturnScene is
    // not called here because it has no such check and would start a scene load.
    EXPECT_FALSE(Game::Map::GameContext::HasReturnPosition());
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
} // namespace
