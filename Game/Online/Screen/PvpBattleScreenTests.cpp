// The preparation screen's statics: the open screen from its wake to its destruction, the
// set-up its openers leave (held while nothing else holds it, replaced, cleared) and both
// forgotten by a restart of the script runtime; the leave flag through its accessors;
// multi-touch off while the screen is enabled.

#include "Game/Online/Screen/PvpBattleScreen.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Battle::BattleSetup;
using Game::Online::PvpBattleScreen;
using ScriptRuntime::Ref;

// Runs the screen with no room, picker or stage, and records each value it writes to the engine's
// multi-touch switch.
class PvpBattleScreenTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        PvpBattleScreen::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [this](bool enabled) { m_MultiTouch.push_back(enabled); }).Static();
    }
    void TearDown() override
    {
        PvpBattleScreen::ResetStatics();
        ScriptLoopTest::TearDown();
        // Released after the base's teardown: a screen still alive then switches multi-touch on
        // again as it goes, and that call needs the fake.
        m_Fakes.reset();
    }
    Ref<PvpBattleScreen> OpenScreen()
    {
        // The host is active, so the screen wakes and is enabled inside AddComponent, before this
        // returns.
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("screen"));
        return host->AddComponent<PvpBattleScreen>();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<bool> m_MultiTouch;
};

TEST_F(PvpBattleScreenTest, MultiTouchIsOffWhileTheScreenIsEnabled)
{
    Ref<PvpBattleScreen> screen = OpenScreen();
    EXPECT_EQ(std::vector<bool>{false}, m_MultiTouch);
    // Switching the object off disables the screen, which turns multi-touch on; the whole history
    // is compared, so a doubled call would show.
    screen->gameObject()->SetActive(false);
    EXPECT_EQ((std::vector<bool>{false, true}), m_MultiTouch);
    screen->gameObject()->SetActive(true);
    NuvroEngine::Object::DestroyImmediate(screen->gameObject().Get());
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), m_MultiTouch) << "a destroyed screen switches it on again";
}

TEST_F(PvpBattleScreenTest, TheInstanceIsTheScreenFromItsWakeToItsDestruction)
{
    Ref<PvpBattleScreen> screen = OpenScreen();
    EXPECT_EQ(screen.Get(), PvpBattleScreen::Instance().Get());
    EXPECT_FALSE(screen->get_IsLeaving());
    screen->set_IsLeaving(true);
    EXPECT_TRUE(screen->IsLeaving);

    // A second screen's wake takes over; the first one's destruction leaves it.
    Ref<PvpBattleScreen> second = OpenScreen();
    // Called by hand, so the first screen's clean-up runs while the second is the instance. It may
    // clear the static only when that still points to itself.
    screen->OnDestroy();
    EXPECT_EQ(second.Get(), PvpBattleScreen::Instance().Get());
    NuvroEngine::Object::DestroyImmediate(second->gameObject().Get());
    EXPECT_EQ(nullptr, PvpBattleScreen::Instance().Get());
}

TEST_F(PvpBattleScreenTest, TheSetupIsHeldUntilReplacedOrCleared)
{
    PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(3));
    // No local reference to the set-up exists here, so only the static can carry it through the
    // collection.
    ScriptRuntime::CollectGarbage();
    ASSERT_NE(nullptr, PvpBattleScreen::Setup().Get()) << "the static alone keeps the opener's set-up";
    EXPECT_EQ(3, PvpBattleScreen::Setup()->m_Kind);

    Ref<BattleSetup> second = ScriptRuntime::New<BattleSetup>(1);
    PvpBattleScreen::SetSetup(second);
    // Storing the object that is already held must not let go of it.
    PvpBattleScreen::SetSetup(second);
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(second.Get(), PvpBattleScreen::Setup().Get());
    EXPECT_EQ(1, PvpBattleScreen::Setup()->m_Kind);

    PvpBattleScreen::SetSetup(nullptr);
    EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
}

TEST_F(PvpBattleScreenTest, ARestartOfTheRuntimeForgetsTheScreenAndTheSetup)
{
    OpenScreen();
    PvpBattleScreen::SetSetup(ScriptRuntime::New<BattleSetup>(5));
    // Calls the base's versions directly, which skips this fixture's own ResetStatics; the statics
    // must therefore be emptied by the restart itself. SetUp runs again so that the fixture's
    // later TearDown finds a running loop.
    ScriptLoopTest::TearDown();
    ScriptLoopTest::SetUp();
    EXPECT_EQ(nullptr, PvpBattleScreen::Instance().Get());
    EXPECT_EQ(nullptr, PvpBattleScreen::Setup().Get());
}
} // namespace
