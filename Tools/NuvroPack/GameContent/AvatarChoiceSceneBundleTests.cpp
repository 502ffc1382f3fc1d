// The default bundle's avatar choice scene, loaded by name into the player's scene manager
// and run in the player loop on the engine's clock, with the toolkits started as the
// bundle's run-on-load method starts them, the saves in memory and the application
// layer's answers installed: the options open when the intro's clip fires its marker, a
// touch on the fourth option's rectangle opens the panel with its picture, a touch on
// confirm once the panel is open saves the choice, hands the map its avatar and completes
// the screen the opening waits for, and nothing logs an error. Every wait has a frame
// budget.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Collection/AvatarPicker.h"
#include "Game/Core/Services/AvatarChoice.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/ScreenFlowHub.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace AvatarChoiceSceneBundleTests
{
int s_Completed = 0;
void CountCompleted()
{
    ++s_Completed;
}
} // namespace AvatarChoiceSceneBundleTests

namespace
{
using Game::Collection::AvatarPicker;
using ScriptRuntime::Ref;

class AvatarChoiceSceneBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        AvatarPicker::ResetStatics();
        Game::FrontEnd::ScreenFlowHub::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(), "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        GameToolkits::ToolkitStartup::StartToolkits();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
        AvatarChoiceSceneBundleTests::s_Completed = 0;
    }
    void TearDown() override
    {
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
    void Frame()
    {
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
    }
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // A touch down and up at the screen pixel, in one frame each.
    void Tap(float x, float y)
    {
        Sprite2DToolkit::Sprite2DHost::UI().ProcessTouches({{0, {x, y}, Sprite2D::TouchPhase::kBegan}});
        Frame();
        Sprite2DToolkit::Sprite2DHost::UI().ProcessTouches({{0, {x, y}, Sprite2D::TouchPhase::kEnded}});
        Frame();
    }
    static std::string Logged(const LogCapture& log)
    {
        std::string text;
        for (const CapturedLog& record : log.Records())
            text += record.message + "\n";
        return text;
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    Game::Figures::TestSaveSystem m_Saves;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(AvatarChoiceSceneBundleTest, ATouchOnAnOptionAndOneOnConfirmSaveTheChoiceAndCompleteTheScreen)
{
    LogCapture log;
    Game::FrontEnd::ScreenFlowHub::add_Completed(Game::FrontEnd::ScreenFlowHub::CompletedHandler(&AvatarChoiceSceneBundleTests::CountCompleted));
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New("AvatarChoice"));
    ASSERT_TRUE(FramesUntil([] { return AvatarPicker::get_Instance() != nullptr; })) << Logged(log);
    Ref<AvatarPicker> picker = AvatarPicker::get_Instance();
    ASSERT_EQ(5, picker->optionButtons->Length());
    const Ref<Sprite2DToolkit::UIItemComponent> dex = (*picker->optionButtons)[3];
    EXPECT_FALSE(dex->Item().Enabled()) << "locked until the intro's marker";
    ASSERT_TRUE(FramesUntil([&] { return dex->Item().Enabled(); })) << "the intro's clip opens the options\n" << Logged(log);

    // The fourth row from the top, and confirm at the bottom left.
    Tap(562.0f, 1086.0f);
    EXPECT_EQ(8, picker->selected) << Logged(log);
    EXPECT_TRUE(picker->selectionPanel->activeInHierarchy());
    EXPECT_EQ("AvatarPictureDex", picker->panelPicture->Sprite().CurrentDefinition()->name) << "the picture from the bundle's collection";
    EXPECT_FALSE(picker->confirmButton->Item().Enabled()) << "while the panel opens";
    ASSERT_TRUE(FramesUntil([&] { return picker->confirmButton->Item().Enabled(); })) << Logged(log);
    Tap(280.0f, 150.0f);
    EXPECT_EQ("DEX", Game::Core::IAvatarChoice::Instance().GetChoice());
    EXPECT_EQ(8, Game::Map::MapAvatar::Current()) << "the map takes the avatar";
    EXPECT_EQ(1, AvatarChoiceSceneBundleTests::s_Completed);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
    Game::FrontEnd::ScreenFlowHub::remove_Completed(Game::FrontEnd::ScreenFlowHub::CompletedHandler(&AvatarChoiceSceneBundleTests::CountCompleted));
}
} // namespace
