// The pause menu on the real player loop: the button row's layout, the backdrop, the
// title button, the quit of each battle mode (with the scripted battle's confirmation),
// the settings panel, and in development builds the developer gesture and the district
// figures.

#include "Game/FrontEnd/PauseMenu/PauseMenu.h"

#include <gtest/gtest.h>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Game/FrontEnd/PauseMenu/TestPauseMenu.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"

namespace PauseMenuTests
{
// The menu's events take plain function addresses here, which have no object to count in, so the
// counts live in the namespace. They outlast a test, which is why SetUp zeroes all four.
int s_Quits = 0;
int s_Titles = 0;
int s_Settings = 0;
int s_Closed = 0;
void CountQuit() { ++s_Quits; }
void CountTitle() { ++s_Titles; }
void CountSettings() { ++s_Settings; }
void CountClosed() { ++s_Closed; }
} // namespace PauseMenuTests

namespace
{
using Game::FrontEnd::PauseMenu;
using Game::FrontEnd::PopupWidget;
using Game::FrontEnd::RecordingSceneLoader;
using Game::FrontEnd::TestFrontEndContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Runs the menu with faked pointer and screen calls, a context that records the calls made on it
// and a loader that records load requests instead of changing scene. A test sets the battle mode
// or the pointer first, then clicks a button or steps frames, and reads the outcome from the
// counters, the context's calls and the loader.
class PauseMenuTest : public FrontEndWindowTest
{
protected:
    void SetUp() override
    {
        // The key is listed before the base set-up runs. The scripted battle's test later compares
        // the pop-up's message with this key's text.
        m_TextKeys = {PauseMenu::kConfirmTextKey};
        FrontEndWindowTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The answer is read from m_Pressed at each call, so a test changes the pointer between
        // frames without registering the fake again. The button number is ignored.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t) { return m_Pressed; });
        // The fake writes through the pointer as a Vector3, so the two vector types must keep the
        // same layout of three floats.
        m_Fakes->Add<void(Vector3f*)>("NuvroEngine.Input::get_mousePosition_Injected(NuvroEngine.Vector3&)",
                                      [this](Vector3f* point) { *reinterpret_cast<Vector3*>(point) = m_Pointer; });
        // With a screen of 1000 by 500 the developer corner starts at x = 0.85 * 1000 = 850 and
        // ends at y = 0.1 * 500 = 50. The tap positions in the gesture test depend on these two
        // sizes.
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [] { return 1000; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [] { return 500; });
        // The pool, the manager and the debug switch are static state that would carry over from
        // an earlier test, so they are put back before anything is built.
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        PauseMenu::SetDebugEnabled(false);
        PauseMenuTests::s_Quits = PauseMenuTests::s_Titles = PauseMenuTests::s_Settings = PauseMenuTests::s_Closed = 0;
        m_Context = std::make_unique<TestFrontEndContext>();
        m_Loader = std::make_unique<RecordingSceneLoader>();
    }
    void TearDown() override
    {
        // The fixture's own reference goes first, ahead of the destruction of the objects it made.
        m_Menu = nullptr;
        m_Loader.reset();
        m_Context.reset();
        DestroyCreatedGameObjects();
        // The pool and the manager are reached through Instance(), so they must be destroyed
        // before ResetStatics below forgets them.
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        if (Game::Core::PersistentAppManager::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::PersistentAppManager::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        PauseMenu::SetDebugEnabled(false);
        FrontEndWindowTest::TearDown();
        // Released last, so that the faked input and screen calls still answer while the objects
        // and the base fixture are torn down.
        m_Fakes.reset();
    }
    // The menu under a parent (the camera), its four buttons and backdrop wired, awake
    // and enabled when asked.
    Ref<PauseMenu> MakeMenu(bool activate = true)
    {
        // The parent is needed by the tests of the pop-up and the settings panel, which expect
        // both to be placed beside the menu, under its parent, and not under the menu itself.
        GameObject* parent = MakeGameObject("camera");
        parent->Activate();
        GameObject* root = MakeGameObject("pauseMenu", TransformOf(parent));
        Ref<PauseMenu> menu = AddScriptOn<PauseMenu>(root);
        Transform* under = TransformOf(root);
        // All wiring is done while the root is still inactive, because waking is when the menu
        // first uses its buttons. A test that has more fields to fill passes false and activates
        // the menu itself afterwards.
        menu->quitButton = MakeButton("quit", under);
        menu->resumeButton = MakeButton("resume", under);
        menu->settingsButton = MakeButton("settings", under);
        menu->titleButton = MakeButton("title", under);
        menu->backdrop = AddSceneScript<Sprite2DToolkit::SpriteComponent>("backdrop", true, under);
        menu->add_QuitRequested(PauseMenu::QuitHandler(&PauseMenuTests::CountQuit));
        menu->add_TitleRequested(PauseMenu::Handler(&PauseMenuTests::CountTitle));
        menu->add_SettingsOpened(PauseMenu::Handler(&PauseMenuTests::CountSettings));
        menu->add_Closed(PauseMenu::Handler(&PauseMenuTests::CountClosed));
        if (activate)
            root->Activate();
        // This is a second reference besides the caller's. It lasts until TearDown or the next
        // MakeMenu, so a test that gives up a destroyed menu has to clear both.
        m_Menu = menu;
        return menu;
    }
    // The position is local to the menu's root, so 0 means the middle of the row.
    static float X(const PauseMenu::ButtonRef& button) { return button->transform()->localPosition().x; }
    Ref<Game::Core::PersistentAppManager> PausedManager()
    {
        Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance();
        // Sets the flag directly. A later check that the manager is no longer paused then shows
        // that the menu's own action cleared it.
        manager->m_IsPaused = true;
        return manager;
    }
    // A pool of one pop-up under the confirmation pop-up's name.
    Ref<PopupWidget> PoolConfirmPopup()
    {
        Ref<PopupWidget> popup = MakePopup();
        // The pool looks objects up by name, and the name must equal the last part of
        // kConfirmPopupPath. It is set before CreatePool so that the pool is made under it.
        popup->gameObject()->set_name(System::String::New("ConfirmPopup"));
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        pool->CreatePool(popup->gameObject(), 1);
        // Returns the pooled clone, not the template it was copied from, since the clone is the
        // object the menu will show and the tests must click.
        Ref<PopupWidget> pooled = pool->FreeObjects("ConfirmPopup")[0]->GetComponent<PopupWidget>();
        // The test's script animator is no component the clone copies: the clone gets its own.
        pooled->animator = AnimatorOn(static_cast<GameObject*>(pooled->gameObject()->m_CachedPtr));
        return pooled;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<TestFrontEndContext> m_Context;
    std::unique_ptr<RecordingSceneLoader> m_Loader;
    Ref<PauseMenu> m_Menu;
    // Read by the input fakes on every call: while it stays true, each frame sees a new press.
    bool m_Pressed = false;
    Vector3 m_Pointer{0.0f, 0.0f, 0.0f};
};

// With n buttons shown, the one at index i stands at (i - (n - 1) / 2) * 102. Four give -153, -51,
// 51 and 153, three give -102, 0 and 102, and a single one gives 0. These values are exact in a
// float, so plain equality is enough.
TEST_F(PauseMenuTest, TheShownButtonsSitCentredWithTheSpacing)
{
    Ref<PauseMenu> menu = MakeMenu();
    menu->set_ShowTitleButton(true);
    EXPECT_EQ(-153.0f, X(menu->quitButton));
    EXPECT_EQ(-51.0f, X(menu->resumeButton));
    EXPECT_EQ(51.0f, X(menu->settingsButton));
    EXPECT_EQ(153.0f, X(menu->titleButton));
    EXPECT_EQ(-6.0f, menu->quitButton->transform()->localPosition().z);

    // A hidden button gives up its place in the row as well as its visibility, so the remaining
    // three close the gap without a frame passing.
    menu->set_ShowResumeButton(false);
    EXPECT_FALSE(menu->resumeButton->gameObject()->activeSelf());
    EXPECT_EQ(-102.0f, X(menu->quitButton)) << "re-centred at once";
    EXPECT_EQ(0.0f, X(menu->settingsButton));
    EXPECT_EQ(102.0f, X(menu->titleButton));

    menu->set_ShowSettingsButton(false);
    menu->set_ShowTitleButton(false);
    EXPECT_EQ(0.0f, X(menu->quitButton)) << "alone it sits in the middle";

    // Moves the button off its place by hand. A new layout would bring it back to 0, so the 7 that
    // remains shows that setting an unchanged value returns before the layout.
    menu->quitButton->transform()->set_localPosition(Vector3{7.0f, 0.0f, 0.0f});
    menu->set_ShowQuitButton(true);
    EXPECT_EQ(7.0f, X(menu->quitButton)) << "a property set to its value does nothing";

    const Vector3 backdrop = menu->backdrop->transform()->localScale();
    EXPECT_EQ(500.0f, backdrop.x);
    EXPECT_EQ(500.0f, backdrop.y);
    EXPECT_EQ(1.0f, backdrop.z);
}

TEST_F(PauseMenuTest, TheTitleButtonNeedsTheTitleManagerAndItsEnabledFlag)
{
    {
        // This menu wakes while no title manager exists, so its title button gets no handler and
        // the click reaches nothing.
        Ref<PauseMenu> menu = MakeMenu();
        menu->set_ShowTitleButton(true);
        menu->titleButton->Item().SimulateClick();
        EXPECT_EQ(0, PauseMenuTests::s_Titles) << "not subscribed without the title manager";
    }
    // The manager has to exist before the second menu is made, because the menu looks for it when
    // it subscribes its buttons.
    Game::FrontEnd::TestTitleTransitionManager title;
    Ref<PauseMenu> menu = MakeMenu();
    menu->set_ShowTitleButton(true);
    Frame();
    menu->SetTitleButtonEnabled(false);
    menu->titleButton->Item().SimulateClick();
    EXPECT_EQ(0, PauseMenuTests::s_Titles);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    // The disabled look halves red, green and blue and leaves alpha at 1. The loop would also pass
    // on an empty list, so the size check after it is what proves that sprites were tinted.
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : menu->titleButtonSprites)
    {
        const Sprite2D::Color colour = sprite->Sprite().GetColor();
        EXPECT_EQ(0.5f, colour.r);
        EXPECT_EQ(0.5f, colour.g);
        EXPECT_EQ(0.5f, colour.b);
        EXPECT_EQ(1.0f, colour.a);
    }
    EXPECT_EQ(2u, menu->titleButtonSprites.size()) << "the button's sprite and its icon";

    menu->SetTitleButtonEnabled(true);
    // Pausing first makes the click's effect on the pause visible. The click must also tell the
    // listeners, disconnect the friends chat, close the menu and ask the title manager for the
    // title once.
    PausedManager();
    menu->titleButton->Item().SimulateClick();
    EXPECT_EQ(1, PauseMenuTests::s_Titles);
    EXPECT_EQ(std::vector<std::string>{"DisconnectFriendsChat"}, m_Context->calls);
    EXPECT_FALSE(Game::Core::PersistentAppManager::Instance()->IsPaused());
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    ASSERT_EQ(1u, title.ShowTitleCalls().size());
    EXPECT_EQ(std::make_pair(false, false), title.ShowTitleCalls()[0]);
}

// Modes 3 to 5 are the multiplayer range, and 6 lies just past it to fix the upper bound. Mode 2
// goes to the versus lobby only while the lobby flag is off; with the flag on it leaves for the
// home scene. Mode 1 is left out because it asks for confirmation first, which the next test
// covers.
TEST_F(PauseMenuTest, EachBattleModeQuitsItsOwnWayOnce)
{
    struct Case
    {
        int32_t mode;
        bool lobbyFlag;
        const char* scene;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {TestFrontEndContext::kNoBattle, false, "Home", {"ClearPendingText"}},
        {0, false, "Home", {"ClearPendingText"}},
        {2, false, PauseMenu::kAfterVersusScene, {"SetSavedInt VersusBattleRunning 0"}},
        {2, true, "Home", {"ClearPendingText"}},
        {3, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}},
        {4, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}},
        {5, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}},
        {6, false, "Home", {"ClearPendingText"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Context->battleMode = c.mode;
        m_Context->lobbyFlag = c.lobbyFlag;
        // The context and the loader are shared by all rows, so their records are emptied to let
        // each row's exact comparison hold.
        m_Context->calls.clear();
        m_Loader->Clear();
        PauseMenuTests::s_Quits = 0;
        // Each row needs a new menu, since one that has quit ignores further quits.
        Ref<PauseMenu> menu = MakeMenu();
        Ref<Game::Core::PersistentAppManager> manager = PausedManager();
        menu->quitButton->Item().SimulateClick();
        EXPECT_EQ(1, PauseMenuTests::s_Quits);
        EXPECT_FALSE(manager->IsPaused());
        EXPECT_EQ(c.calls, m_Context->calls);
        ASSERT_EQ(1u, m_Loader->Count());
        EXPECT_EQ(c.scene, m_Loader->Last().sceneName);
        EXPECT_TRUE(m_Loader->Last().showTransition);
        // The recording loader never changes the scene, so the menu is still there for a second
        // quit. The counts of 1 show that its quitting flag stops the listeners and the load
        // alike.
        menu->OnQuit();
        EXPECT_EQ(1, PauseMenuTests::s_Quits) << "a second quit does nothing";
        EXPECT_EQ(1u, m_Loader->Count());
    }
}

// Here OnQuit only shows the pop-up. The listeners, the pause and the load wait for the answer,
// which a coroutine picks up over later frames, so the test steps until the result appears.
TEST_F(PauseMenuTest, AScriptedBattleAsksFirstAndCancelKeepsThePause)
{
    m_Context->battleMode = PauseMenu::kScriptedMode;
    Ref<PopupWidget> popup = PoolConfirmPopup();
    Ref<PauseMenu> menu = MakeMenu();
    Ref<Game::Core::PersistentAppManager> manager = PausedManager();
    menu->OnQuit();
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(menu->transform()->parent().Get(), popup->transform()->parent().Get());
    const Vector3 at = popup->transform()->localPosition();
    EXPECT_EQ(0.0f, at.x);
    EXPECT_EQ(0.0f, at.y);
    EXPECT_EQ(-980.0f, at.z);
    EXPECT_EQ(LocalText(PauseMenu::kConfirmTextKey), TextOf(popup->messageText));
    EXPECT_EQ(0, PauseMenuTests::s_Quits);

    // The scripted animator is put at the end of the hide state by hand, so that the cancelled
    // pop-up can finish hiding and go back to the pool.
    m_Animators->SetCurrent(popup->animator.Get(), PopupWidget::kHideState, 1.0f);
    popup->cancelButton->Item().SimulateClick();
    ASSERT_TRUE(StepUntil([] { return Game::Core::ObjectPool::Instance()->FreeObjects("ConfirmPopup").size() == 1; }, "the pop-up back in the pool"));
    EXPECT_TRUE(manager->IsPaused()) << "the battle stays paused";
    EXPECT_EQ(0u, m_Loader->Count());
    // A cancelled quit must leave this flag false, or the second OnQuit below would do nothing.
    EXPECT_FALSE(menu->IsQuitting());

    menu->OnQuit();
    ASSERT_TRUE(popup->gameObject()->activeSelf()) << "the same pop-up from the pool";
    popup->confirmButton->Item().SimulateClick();
    ASSERT_TRUE(StepUntil([this] { return m_Loader->Count() == 1; }, "the load"));
    EXPECT_EQ(1, PauseMenuTests::s_Quits);
    // The comparison includes the order: the battle state is reset before the pending text is
    // cleared. The second call is the one every quit to the home scene makes.
    EXPECT_EQ((std::vector<std::string>{"ResetTowerBattleState", "ClearPendingText"}), m_Context->calls);
    EXPECT_EQ("Home", m_Loader->Last().sceneName);
    EXPECT_FALSE(manager->IsPaused());
}

TEST_F(PauseMenuTest, TheSettingsPanelOpensUnderTheMenusParent)
{
    GameObject* panelTemplate = MakeGameObject("SettingsPanel");
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    pool->CreatePool(GameObjectRefOf(panelTemplate), 1);
    // Taken from the free list before the click, because opening the settings takes the panel out
    // of that list.
    Ref<NuvroEngine::GameObject> panel = pool->FreeObjects("SettingsPanel")[0];
    Ref<PauseMenu> menu = MakeMenu();
    menu->settingsButton->Item().SimulateClick();
    EXPECT_EQ(1, PauseMenuTests::s_Settings);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(menu->transform()->parent().Get(), panel->transform()->parent().Get());
    EXPECT_EQ(-600.0f, panel->transform()->localPosition().z);
}

TEST_F(PauseMenuTest, TheTutorialLabelFollowsTheRunningStepWhileTheMenuIsOpen)
{
    // The menu is made inactive so that the label is in place when enabling writes the first text
    // and starts listening for steps.
    Ref<PauseMenu> menu = MakeMenu(false);
    menu->tutorialStepLabel = AddSceneScript<RichText::RichTextBase>("tutorialLabel");
    menu->gameObject()->SetActive(true);
    EXPECT_EQ(PauseMenu::kTutorialLabelFallback, TextOf(menu->tutorialStepLabel));
    EXPECT_EQ(1u, m_Context->TutorialStepListenerCount());
    // The label shows the name of the step object after the fixed prefix, here "Step:
    // MeetTheGuide".
    Ref<NuvroEngine::GameObject> step = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("MeetTheGuide"));
    m_Context->ChangeTutorialStep(step);
    EXPECT_EQ(std::string(PauseMenu::kTutorialLabelFormat) + "MeetTheGuide", TextOf(menu->tutorialStepLabel));
    menu->gameObject()->SetActive(false);
    EXPECT_EQ(0u, m_Context->TutorialStepListenerCount()) << "closed, it stops listening";
    // The context lets go of the step before the object is destroyed. The menu is closed by now
    // and no longer hears the change.
    m_Context->ChangeTutorialStep(nullptr);
    NuvroEngine::Object::DestroyImmediate(step.Get());
}

TEST_F(PauseMenuTest, ResumeClosesAndClearsThePause)
{
    Ref<PauseMenu> menu = MakeMenu();
    Ref<Game::Core::PersistentAppManager> manager = PausedManager();
    // Goes through the button and not Resume() itself, so the handler's subscription is tested
    // along with the closing.
    menu->resumeButton->Item().SimulateClick();
    EXPECT_EQ(1, PauseMenuTests::s_Closed);
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_FALSE(menu->gameObject()->activeSelf());
}

#if NUVRO_DEVELOPMENT_TOOLS
// Covers the three ways a run of taps ends: a press outside the corner, the tenth tap and the end
// of the window. Each of them leaves the count at 0.
TEST_F(PauseMenuTest, TenCornerTapsWithinTheWindowToggleTheDeveloperPanel)
{
    Ref<PauseMenu> menu = MakeMenu(false);
    GameObject* panel = MakeGameObject("debugPanel");
    menu->debugPanel = GameObjectRefOf(panel);
    GameObject* debugRoot = MakeGameObject("debugRoot");
    debugRoot->Activate();
    menu->debugRoot = GameObjectRefOf(debugRoot);
    menu->gameObject()->SetActive(true);
    // Each tap is a press in one frame; the window (0.65 s) is far longer than a frame.
    const auto tap = [this](float x, float y) {
        // The press lasts exactly one frame and a frame without one follows. Held for longer, the
        // fake would report a press in each frame and one tap would count several times.
        m_Pointer = Vector3{x, y, 0.0f};
        m_Pressed = true;
        Frame();
        m_Pressed = false;
        Frame();
    };
    for (int i = 0; i < 9; ++i)
        tap(900.0f, 40.0f);
    EXPECT_EQ(9, menu->tapCount);
    // The height is right but x = 100 is far left of 850, so the nine taps before it are lost.
    tap(100.0f, 40.0f);
    EXPECT_EQ(0, menu->tapCount) << "a press elsewhere restarts the count";
    // These taps lie exactly on both edges of the corner, (850, 50), which shows that the bounds
    // themselves count as inside.
    for (int i = 0; i < 10; ++i)
        tap(850.0f, 50.0f);
    EXPECT_TRUE(PauseMenu::DebugEnabled());
    EXPECT_TRUE(panel->IsActive());
    EXPECT_FALSE(debugRoot->IsActive()) << "the debug objects are hidden";
    EXPECT_EQ(0, menu->tapCount);

    tap(900.0f, 40.0f);
    // The 45 idle frames outlast the 0.65 s window as long as a frame takes more than about 14.5
    // ms. A shorter frame step would need more of them.
    for (int frame = 0; frame < 45; ++frame)
        Frame();
    EXPECT_EQ(0, menu->tapCount) << "the window ran out";
}

// The ten buttons of other objects' operations (those whose target is there) and the six
// of the menu's own, bound at wake in the map's scene, all unbound with the menu.
TEST_F(PauseMenuTest, TheDebugButtonsAreBoundInTheMapsSceneAndUnboundWithTheMenu)
{
    Game::FrontEnd::RecordingPauseMenuDeveloperTools tools;
    // Only the first and the last of the ten targets are there, so the test checks both ends of
    // the range as well as the skipping of the buttons between them.
    tools.targets[0] = true;
    tools.targets[9] = true;
    // The buttons hang under a root of their own, not under the menu. They therefore survive its
    // destruction and can still be clicked at the end to look for handlers left behind.
    GameObject* panelRoot = MakeGameObject("debugButtons");
    panelRoot->Activate();
    const auto buttons = [&](const char* name, int32_t count) {
        Ref<ScriptRuntime::Array<PauseMenu::ButtonRef>> made = ScriptRuntime::NewArray<PauseMenu::ButtonRef>(count);
        for (int32_t i = 0; i < count; ++i)
            (*made.Get())[i] = MakeButton(name, TransformOf(panelRoot));
        return made;
    };
    Ref<ScriptRuntime::Array<PauseMenu::ButtonRef>> targets = buttons("target", PauseMenu::kTargetDebugButtons);
    Ref<ScriptRuntime::Array<PauseMenu::ButtonRef>> own = buttons("own", PauseMenu::kOwnDebugButtons);
    GameObject* subPanel = MakeGameObject("debugSubPanel");
    Ref<PauseMenu> menu = MakeMenu(false);
    menu->targetDebugButtons = targets;
    menu->ownDebugButtons = own;
    menu->debugSubPanel = GameObjectRefOf(subPanel);
    menu->gameObject()->SetActive(true);

    for (int32_t i = 0; i < PauseMenu::kTargetDebugButtons; ++i)
        (*targets.Get())[i]->Item().SimulateClick();
    EXPECT_EQ((std::vector<std::string>{"Run 0", "Run 9"}), tools.calls) << "only the buttons whose target is there";
    tools.calls.clear();
    for (int32_t i = 0; i < PauseMenu::kOwnDebugButtons; ++i)
    {
        // The second button closes the menu, so it is opened again before each click.
        menu->gameObject()->SetActive(true);
        (*own.Get())[i]->Item().SimulateClick();
    }
    // Six clicks leave five records, because the button at index 4 only shows the sub-panel, which
    // is checked separately. Figure 93 is the one that belongs to district flag 1.
    EXPECT_EQ((std::vector<std::string>{"AddCurrency 10", "RaiseLocationEvent 20", "CompleteEntry 101", "GoToLocation District4 Entry_Harbour",
                                        "GrantFigure 93"}),
              tools.calls);
    EXPECT_TRUE(subPanel->IsActive());
    ASSERT_EQ(2u, m_Loader->Count());
    EXPECT_EQ("District4", m_Loader->Requests()[0].sceneName);
    EXPECT_EQ("Home", m_Loader->Requests()[1].sceneName) << "the grant returns home";

    tools.calls.clear();
    // Destroys the menu outright, since closing it is not what this part is about: the handlers
    // must go with the object.
    NuvroEngine::Object::DestroyImmediate(menu->gameObject().Get());
    m_Menu = nullptr;
    menu = nullptr;
    (*targets.Get())[0]->Item().SimulateClick();
    (*own.Get())[0]->Item().SimulateClick();
    EXPECT_TRUE(tools.calls.empty()) << "a destroyed menu leaves no handler behind";
}

TEST_F(PauseMenuTest, OutsideTheMapsSceneNoDebugButtonIsBound)
{
    Game::FrontEnd::RecordingPauseMenuDeveloperTools tools;
    // The target is there and only the scene's answer is no, so the silence of both buttons comes
    // from that answer alone.
    tools.bindsDebugButtons = false;
    tools.targets[0] = true;
    Ref<ScriptRuntime::Array<PauseMenu::ButtonRef>> targets = ScriptRuntime::NewArray<PauseMenu::ButtonRef>(1);
    Ref<ScriptRuntime::Array<PauseMenu::ButtonRef>> own = ScriptRuntime::NewArray<PauseMenu::ButtonRef>(1);
    GameObject* panelRoot = MakeGameObject("debugButtons");
    panelRoot->Activate();
    (*targets.Get())[0] = MakeButton("target", TransformOf(panelRoot));
    (*own.Get())[0] = MakeButton("own", TransformOf(panelRoot));
    Ref<PauseMenu> menu = MakeMenu(false);
    menu->targetDebugButtons = targets;
    menu->ownDebugButtons = own;
    menu->gameObject()->SetActive(true);
    (*targets.Get())[0]->Item().SimulateClick();
    (*own.Get())[0]->Item().SimulateClick();
    EXPECT_TRUE(tools.calls.empty());
}

// DistrictFigureId is static and needs no menu, so this test does without the fixture.
TEST(PauseMenuDistrictTest, EachDistrictGrantsItsFigure)
{
    // The flags are single bits and the figures do not rise with them: 8 gives 99 but 16 gives 97.
    // A combination such as 3 (1 and 2 together) matches no district and gives 0, as does no flag.
    const std::pair<int32_t, int32_t> cases[] = {{1, 93}, {2, 94}, {4, 98}, {8, 99}, {16, 97}, {3, 0}, {0, 0}};
    for (const auto& [district, figure] : cases)
        EXPECT_EQ(figure, PauseMenu::DistrictFigureId(district)) << district;
}
#endif
} // namespace
