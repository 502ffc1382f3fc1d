// The title host the game's entry library installs, as the intro videos use it: the game
// camera's camera and the head-up display's camera and menu item go off while the videos
// play and on again after them, and without a game camera or display the request does
// nothing.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/Map/GameHud.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/Calls/CoreModule/BehaviourCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using ScriptRuntime::Ref;

class TitleSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Map.dll");
        ScriptLoopTest::SetUp();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<BehaviourCalls::set_enabled::Signature>(BehaviourCalls::set_enabled::kScriptName,
                                                             [this](ScriptRuntime::Object* behaviour, bool enabled) { m_Enabled[behaviour].push_back(enabled); });
    }
    void TearDown() override
    {
        m_GameCamera = nullptr;
        m_Hud = nullptr;
        DestroyCreatedGameObjects();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // What the behaviour was switched to, in order.
    std::vector<bool> SwitchesOf(const ScriptRuntime::Object* behaviour) const
    {
        auto found = m_Enabled.find(behaviour);
        return found != m_Enabled.end() ? found->second : std::vector<bool>{};
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<const ScriptRuntime::Object*, std::vector<bool>> m_Enabled;
    Ref<Game::Core::GameCamera> m_GameCamera;
    Ref<Game::Map::GameHud> m_Hud;
};

TEST_F(TitleSourcesTest, TheVideosSwitchTheGameCameraAndTheDisplaysCameraAndMenuItemOffAndOn)
{
    Game::FrontEnd::ITitleHost& host = Game::FrontEnd::ITitleHost::Current();
    host.SetSceneCamerasEnabled(false);
    EXPECT_TRUE(m_Enabled.empty()) << "no camera or display to switch";

    m_GameCamera = AddSceneScript<Game::Core::GameCamera>("game camera");
    m_GameCamera->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    GameObject* hudObject = MakeGameObject("hud");
    m_Hud = AddScriptOn<Game::Map::GameHud>(hudObject);
    m_Hud->hudCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    m_Hud->menuComponent = AddSceneScript<Sprite2DToolkit::UIItemComponent>("menu");
    hudObject->Activate();
    ASSERT_EQ(m_Hud.Get(), Game::Map::GameHud::Instance().Get());
    m_Enabled.clear();

    host.SetSceneCamerasEnabled(false);
    host.SetSceneCamerasEnabled(true);
    const ScriptRuntime::Object* switched[] = {m_GameCamera->viewCamera.Get(), m_Hud->hudCamera.Get(), m_Hud->menuComponent.Get()};
    for (const ScriptRuntime::Object* behaviour : switched)
        EXPECT_EQ((std::vector<bool>{false, true}), SwitchesOf(behaviour));
    EXPECT_EQ(3u, m_Enabled.size()) << "nothing else is switched";
}
} // namespace
