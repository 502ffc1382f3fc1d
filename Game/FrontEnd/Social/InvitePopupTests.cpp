// The invite pop-up on the real player loop over a test session and test screens: when a
// request may show and when its window may open, the one instance, the tap on the district
// map, the answers with their confirmations and the backdrop's fades, the release back to
// the pool, and sender names shown as written.

#include "Game/FrontEnd/Social/InvitePopup.h"

#include <gtest/gtest.h>

#include <functional>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/Social/SocialTestSupport.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/Social/TestSocialScreens.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Tower/TowerScreenEntry.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace
{
using Game::FrontEnd::InvitePopup;
using Game::FrontEnd::ISocialScreens;
using Game::FrontEnd::TestSocialScreens;
using Game::Online::FriendRequest;
using Game::Online::TestMatchSession;
using ScriptRuntime::Ref;

// Builds a pooled pop-up and puts the test screens, session and context in place before each test.
// Tests act by clicking buttons and by sending the animation end events themselves, then read the
// animator calls, the texts and the session's recorded answers.
class InvitePopupTest : public SocialWindowTest
{
public:
    void SetUp() override
    {
        // Filled before the base SetUp runs, so that the keys are already there for it. LocalText
        // later gives the expected wording for them.
        m_TextKeys = {InvitePopup::kInviteTitleKey, InvitePopup::kInviteMessageKey, InvitePopup::kFriendRequestTitleKey,
                      InvitePopup::kFriendRequestMessageKey, InvitePopup::kFriendAddedKey, InvitePopup::kNotNowKey, InvitePopup::kConfirmAcceptKey};
        SocialWindowTest::SetUp();
        // These statics outlive a test within one process, so they are cleared both here and in
        // TearDown. A leftover instance would make the next show call reuse an old pop-up.
        InvitePopup::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::Tower::TowerScreen::ResetStatics();
        m_Session = std::make_unique<TestMatchSession>();
        m_Context = std::make_unique<Game::FrontEnd::TestFrontEndContext>();
        OnTheMap();
        PoolPrefab();
    }
    void TearDown() override
    {
        // One test sets the time scale to 0, and the next test must not inherit that.
        NuvroEngine::Time::set_timeScale(1.0f);
        // Disabled while the screens still exist, so that OnDisable can take its handlers off the
        // pause menu and the panel.
        if (m_Popup != nullptr)
            m_Popup->gameObject()->SetActive(false);
        m_Popup = nullptr;
        m_Prefab = nullptr;
        // Script references held by the test screens and the session are dropped before those
        // objects and the statics go.
        m_Screens->socialPanel = nullptr;
        m_Screens->pauseMenu = nullptr;
        m_Session->ClearRecords();
        m_Context.reset();
        m_Screens.reset();
        m_Session.reset();
        InvitePopup::ResetStatics();
        Game::Tower::TowerScreen::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        SocialWindowTest::TearDown();
    }

    // Fresh screens: the district map with its menu host is up, so requests show and
    // their windows open.
    void OnTheMap()
    {
        // Assigning the new screens alone would construct them while the old ones still lived. The
        // reset keeps two sets from existing together.
        m_Screens.reset();
        m_Screens = std::make_unique<TestSocialScreens>();
        m_Screens->mapScene = true;
        m_Screens->mapMenuHost = true;
    }
    // The map's social requests panel, shown or not.
    Ref<Game::FrontEnd::SocialRequestsPanel> MapPanel(bool shown)
    {
        // Shown or not matters to CanShow, which refuses on the map only when the panel is active
        // in the hierarchy.
        Ref<Game::FrontEnd::SocialRequestsPanel> panel = AddSceneScript<Game::FrontEnd::SocialRequestsPanel>("social", shown);
        m_Screens->socialPanel = panel;
        return panel;
    }

    // A window's object with its animator and its event relay. Production code plays states on the
    // animator, and tests answer through the relay.
    struct Window
    {
        GameObject* object;
        Ref<NuvroEngine::Animator> animator;
        Ref<Game::Core::AnimatorHelper> events;
    };
    Window MakeWindow(const char* name, Transform* parent)
    {
        Window made;
        made.object = MakeGameObject(name, parent);
        made.animator = AnimatorComponentOn(made.object);
        made.events = AddScriptOn<Game::Core::AnimatorHelper>(made.object);
        return made;
    }
    // The pop-up as its prefab holds it, free in the pool under its prefab's name.
    void PoolPrefab()
    {
        GameObject* root = MakeGameObject("InvitePopup");
        Ref<InvitePopup> popup = AddScriptOn<InvitePopup>(root);
        Transform* parent = TransformOf(root);
        popup->inviteContent = GameObjectRefOf(MakeGameObject("inviteContent", parent));
        popup->friendRequestContent = GameObjectRefOf(MakeGameObject("friendContent", parent));
        popup->openButton = MakeButton("open", parent);
        popup->rootAnimator = AnimatorComponentOn(root);
        popup->rootEvents = AddScriptOn<Game::Core::AnimatorHelper>(root);
        GameObject* backdrop = MakeGameObject("backdrop", parent);
        popup->backdrop = AddScriptOn<Sprite2DToolkit::SpriteComponent>(backdrop);
        // Starts active on purpose: a test that finds it switched off after showing then proves
        // that OnEnable did it.
        backdrop->Activate();
        const Window invite = MakeWindow("inviteWindow", parent);
        popup->inviteWindow = GameObjectRefOf(invite.object);
        popup->inviteWindowAnimator = invite.animator;
        popup->inviteWindowEvents = invite.events;
        popup->senderNameText = AddSceneScript<RichText::RichTextBase>("sender", true, TransformOf(invite.object));
        popup->messageText = AddSceneScript<RichText::RichTextBase>("message", true, TransformOf(invite.object));
        popup->titleText = AddSceneScript<RichText::RichTextBase>("title", true, TransformOf(invite.object));
        popup->acceptButton = MakeButton("accept", TransformOf(invite.object));
        popup->declineButton = MakeButton("decline", TransformOf(invite.object));
        const Window confirm = MakeWindow("confirmWindow", parent);
        popup->confirmWindow = GameObjectRefOf(confirm.object);
        popup->confirmWindowAnimator = confirm.animator;
        popup->confirmWindowEvents = confirm.events;
        popup->confirmText = AddSceneScript<RichText::RichTextBase>("confirmText", true, TransformOf(confirm.object));
        popup->confirmOkButton = MakeButton("ok", TransformOf(confirm.object));
        popup->confirmYesButton = MakeButton("yes", TransformOf(confirm.object));
        popup->confirmNoButton = MakeButton("no", TransformOf(confirm.object));
        Ref<NuvroEngine::GameObject> rootRef = GameObjectRefOf(root);
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        // The pool is made with no spare copies, and the root built here is then released into it,
        // so the first spawn can hand out this wired object.
        pool->CreatePool(rootRef, 0);
        // With the second argument true the root is inactive straight after the call, which the
        // next line checks. The pop-up's own release leaves that argument out, and the tests run a
        // frame before they look.
        Game::Core::ObjectPool::Release(rootRef, true);
        ASSERT_FALSE(popup->gameObject()->activeSelf());
        m_Prefab = popup;
    }

    // Returns whatever the instance is after the call, which is null when the screen refused and
    // no pop-up was out.
    Ref<InvitePopup> ShowRequest(const std::string& id, const std::string& name)
    {
        m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest(id, name));
        InvitePopup::ShowFriendRequest(m_Session->friendRequests.back());
        m_Popup = InvitePopup::get_Instance();
        return m_Popup;
    }
    // The invitation is made from an id alone, so the name in the window has to come from the
    // session's friends.
    Ref<InvitePopup> ShowInvite(const std::string& id)
    {
        m_Session->invitations.push_back(TestMatchSession::MakeInvitation(id));
        InvitePopup::ShowBattleInvite(m_Session->invitations.back());
        m_Popup = InvitePopup::get_Instance();
        return m_Popup;
    }
    // Taps the notification on a screen where the window opens at once.
    void OpenWindow()
    {
        // Without a head-up display OnOpenTapped skips the branch for the map's social panel and
        // goes on to the pop-up's own windows.
        m_Screens->hud = false;
        m_Popup->openButton->Item().SimulateClick();
    }
    // Stands in for the end of a hide animation by sending the marker event through the given
    // relay. Nothing moves on after a closed window until a test calls this.
    static void HideFinished(const Ref<Game::Core::AnimatorHelper>& relay)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(InvitePopup::kHideFinishedEvent));
        relay->ForwardEvent(animationEvent);
    }
    // Lists the states in the order they were played, so back() is the latest request to the
    // animator and the size counts them.
    std::vector<std::string> States(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            names.push_back(play.stateName);
        return names;
    }
    float BackdropAlpha() const { return m_Popup->backdrop->Sprite().Alpha(); }
    // Runs frames until the time is used up, rounding up to a whole frame. The small threshold
    // keeps the rounding left by repeated subtraction from adding one frame more.
    void Seconds(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= kFrame)
            Frame();
    }
    // Reads the button's own active flag, so the result does not depend on whether its window is
    // active.
    bool Shown(const InvitePopup::ButtonRef& button) const { return button->gameObject()->activeSelf(); }
    // Whether the pop-up has left the instance and, after the pool's pass, is back in the pool.
    bool Released()
    {
        PoolPass();
        return InvitePopup::get_Instance() == nullptr && !m_Popup->gameObject()->activeSelf();
    }
    // Runs the pool's pass that takes released objects back.
    void PoolPass() { Frame(); }

    std::unique_ptr<TestMatchSession> m_Session;
    std::unique_ptr<TestSocialScreens> m_Screens;
    std::unique_ptr<Game::FrontEnd::TestFrontEndContext> m_Context;
    Game::FrontEnd::TestTitleTransitionManager m_Title;
    Ref<InvitePopup> m_Prefab;
    // The pop-up last shown. It is kept after a release so that tests can still look at its
    // objects, and set to null when a case expects none.
    Ref<InvitePopup> m_Popup;
};

// Checks CanShow and the real show call against each other, so that the rule and its use in Show
// cannot drift apart.
TEST_F(InvitePopupTest, ARequestShowsOnlyWhereOneOfTheFourScreensAllowsIt)
{
    // Each case starts from the open district map and changes only what its name says. Cases about
    // other screens first take the map away, or the map alone would allow the request.
    struct Case
    {
        const char* name;
        std::function<void(InvitePopupTest&)> set;
        bool shows;
    };
    const Case cases[] = {
        {"the district map", [](InvitePopupTest&) {}, true},
        {"the map while it loads", [](InvitePopupTest&) { Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false); }, false},
        {"the map with the local battle lobby", [](InvitePopupTest& t) { t.m_Screens->battleLobby = true; }, false},
        {"the map with its social panel shown", [](InvitePopupTest& t) { t.MapPanel(true); }, false},
        {"the map with its social panel hidden", [](InvitePopupTest& t) { t.MapPanel(false); }, true},
        {"the map under the title", [](InvitePopupTest& t) { t.m_Title.SetTransitioning(true); }, false},
        {"the map without its menu host", [](InvitePopupTest& t) { t.m_Screens->mapMenuHost = false; }, false},
        {"no screen", [](InvitePopupTest& t) { t.m_Screens->mapScene = false; }, false},
        {"a battle of mode 0", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Context->battleMode = 0; }, true},
        {"a multiplayer battle", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Context->battleMode = 4; }, false},
        {"a tutorial step of kind 2", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->tutorialStepKind = 2; }, true},
        {"a multiplayer tutorial step", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->tutorialStepKind = 5; }, false},
        {"the tower screen", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->towerScreen = true; }, true},
        {"the loadout hub", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->loadoutHub = true; }, true},
        {"the blind-box machine", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->blindBoxMachine = true; }, true},
        {"the figure viewer", [](InvitePopupTest& t) { t.m_Screens->mapScene = false, t.m_Screens->figureViewer = true; }, true},
        {"the tower screen while it loads", [](InvitePopupTest& t) {
             // The tower screen would allow the request, but the loading scene is checked earlier
             // and wins.
             t.m_Screens->mapScene = false, t.m_Screens->towerScreen = true;
             Game::FrontEnd::RecordingSceneLoader::SetFlags(true, false, false);
         }, false},
    };
    for (const Case& c : cases)
    {
        c.set(*this);
        EXPECT_EQ(c.shows, InvitePopup::CanShow()) << c.name;
        // A refused case must leave no instance, which holds only if the previous case's pop-up
        // was released.
        ShowInvite("p-1");
        EXPECT_EQ(c.shows, m_Popup != nullptr) << c.name;
        if (m_Popup != nullptr)
        {
            m_Popup->Release();
            PoolPass();
        }
        m_Popup = nullptr;
        // Fresh screens undo the changes made to them. The title, the battle mode and the scene
        // flags live elsewhere and are put back one by one below.
        OnTheMap();
        m_Title.SetTransitioning(false);
        m_Context->battleMode = Game::FrontEnd::IFrontEndContext::kNoBattle;
        Game::FrontEnd::SceneLoader::ResetStatics();
    }
}

// Asks the rule directly without showing a pop-up, so no release is needed between the cases.
TEST_F(InvitePopupTest, TheWindowOpensAtOnceOnlyWhereTheScreenAllowsIt)
{
    struct Case
    {
        const char* name;
        std::function<void(TestSocialScreens&, Game::FrontEnd::TestFrontEndContext&)> set;
        bool opens;
    };
    using Screens = TestSocialScreens;
    using Context = Game::FrontEnd::TestFrontEndContext;
    // Battle mode 2 and tutorial kind 2 are the telling rows: CanShow lets a notice appear there,
    // yet the window may not open, because only 0 and 1 open at once.
    const Case cases[] = {
        {"the district map", [](Screens&, Context&) {}, true},
        {"a running tutorial step", [](Screens& s, Context&) { s.tutorialRunsStep = true; }, false},
        {"a map window open", [](Screens& s, Context&) { s.mapWindowOpen = true; }, false},
        {"the head-up display busy", [](Screens& s, Context&) { s.hudBusy = true; }, false},
        {"the map overlay busy", [](Screens& s, Context&) { s.mapOverlayBusy = true; }, false},
        {"a battle of mode 1", [](Screens& s, Context& c) { s.mapScene = false, c.battleMode = 1; }, true},
        {"a battle of mode 2", [](Screens& s, Context& c) { s.mapScene = false, c.battleMode = 2; }, false},
        {"a tutorial step of kind 0", [](Screens& s, Context&) { s.mapScene = false, s.tutorialStepKind = 0; }, true},
        {"a tutorial step of kind 2", [](Screens& s, Context&) { s.mapScene = false, s.tutorialStepKind = 2; }, false},
        {"the tower screen", [](Screens& s, Context&) { s.mapScene = false, s.towerScreen = true; }, true},
        {"the loadout hub", [](Screens& s, Context&) { s.mapScene = false, s.loadoutHub = true; }, true},
        {"the loadout hub while dragging", [](Screens& s, Context&) { s.mapScene = false, s.loadoutHub = s.loadoutHubDragging = true; }, false},
        {"the blind-box machine", [](Screens& s, Context&) { s.mapScene = false, s.blindBoxMachine = true; }, true},
        {"the figure viewer", [](Screens& s, Context&) { s.mapScene = false, s.figureViewer = true; }, true},
        {"no screen", [](Screens& s, Context&) { s.mapScene = false; }, false},
    };
    for (const Case& c : cases)
    {
        // State is reset before each case here, not after it, so the first case also starts from
        // known values.
        OnTheMap();
        m_Context->battleMode = Game::FrontEnd::IFrontEndContext::kNoBattle;
        c.set(*m_Screens, *m_Context);
        EXPECT_EQ(c.opens, InvitePopup::CanOpenNow()) << c.name;
    }
}

// Shows an invitation and then a friend request without a release between them, and expects the
// same object to carry only the second.
TEST_F(InvitePopupTest, ASecondRequestReinitialisesTheOnePopup)
{
    Ref<InvitePopup> first = ShowInvite("p-1");
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->inviteContent->activeSelf());
    EXPECT_FALSE(first->friendRequestContent->activeSelf());
    // The notice alone does not count as open.
    EXPECT_FALSE(InvitePopup::IsOpen());
    Ref<InvitePopup> second = ShowRequest("p-2", "Noor");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_FALSE(second->inviteContent->activeSelf());
    EXPECT_TRUE(second->friendRequestContent->activeSelf());
    EXPECT_EQ(nullptr, second->invitation.Get());
    // Two plays of the show state mean that the notice started again for the second request.
    EXPECT_EQ((std::vector<std::string>{InvitePopup::kShowState, InvitePopup::kShowState}), States(second->rootAnimator));
    // Transparent and switched off, though the prefab was built with its backdrop active.
    EXPECT_EQ(0.0f, BackdropAlpha());
    EXPECT_FALSE(second->backdrop->gameObject()->activeSelf());
}

TEST_F(InvitePopupTest, ATapOnTheDistrictMapOpensTheSocialPageInstead)
{
    ShowRequest("p-2", "Noor");
    // Head-up display and menu host together select the map branch in OnOpenTapped, as long as no
    // dialogue is active.
    m_Screens->hud = true;
    GameObject* pauseObject = MakeGameObject("pause");
    m_Screens->pauseMenu = AddScriptOn<Game::FrontEnd::PauseMenu>(pauseObject);
    m_Popup->openButton->Item().SimulateClick();
    EXPECT_EQ(1, m_Screens->socialPageOpenings);
    // The tap was passed on to the map, so neither the open flag nor the invite window may change.
    EXPECT_FALSE(InvitePopup::IsOpen());
    EXPECT_FALSE(m_Popup->inviteWindow->activeSelf());

    // With a conversation on the screen the tap opens the window.
    m_Screens->dialogueActive = true;
    // The second click works because the map branch left the button enabled. The page count stays
    // at 1, which shows that the tap took the other way.
    m_Popup->openButton->Item().SimulateClick();
    EXPECT_EQ(1, m_Screens->socialPageOpenings);
    EXPECT_TRUE(InvitePopup::IsOpen());
    EXPECT_TRUE(m_Popup->inviteWindow->activeSelf());
}

// Runs once for an invitation and once for a friend request, because the sender's name reaches the
// window by a different path in each.
TEST_F(InvitePopupTest, TheWindowShowsTheSenderAsWrittenAndFadesTheBackdropInOnUnscaledTime)
{
    // The name holds markup, a closing tag included, that would change the text if it were taken
    // as formatting.
    const std::string name = "<color=red>Boss</noparse><sprite=0>";
    const std::string shown = RichText::RichTextPlainText::Wrap(System::String::New(name))->ToUtf8();
    // The invitation from p-9 finds its name through this friend entry. The request from p-8 has
    // no such entry and brings the name in its own record.
    m_Session->friends.push_back(TestMatchSession::MakeFriend("p-9", name));
    struct Case
    {
        bool invitation;
        const char* titleKey;
        const char* messageKey;
    };
    for (const Case c : {Case{true, InvitePopup::kInviteTitleKey, InvitePopup::kInviteMessageKey},
                         Case{false, InvitePopup::kFriendRequestTitleKey, InvitePopup::kFriendRequestMessageKey}})
    {
        if (c.invitation)
            ShowInvite("p-9");
        else
            ShowRequest("p-8", name);
        // The test animator is told that the notice is in its show state, so HideNotification
        // picks the hide that starts from there.
        m_Animators->SetCurrent(m_Popup->rootAnimator.Get(), InvitePopup::kShowState, 0.5f);
        // The game is paused behind the window.
        NuvroEngine::Time::set_timeScale(0.0f);
        OpenWindow();
        EXPECT_TRUE(InvitePopup::IsOpen());
        EXPECT_EQ(shown, TextOf(m_Popup->senderNameText)) << c.titleKey;
        EXPECT_EQ(LocalText(c.titleKey), TextOf(m_Popup->titleText));
        EXPECT_EQ(LocalText(c.messageKey), TextOf(m_Popup->messageText));
        // The window starts at zero scale, to be grown by its animation.
        EXPECT_EQ(0.0f, m_Popup->inviteWindowAnimator->transform()->localScale().x);
        EXPECT_EQ(InvitePopup::kHideFromShowState, States(m_Popup->rootAnimator).back()) << "hidden from its show state";
        EXPECT_FALSE(m_Popup->openButton->Item().Enabled());
        EXPECT_TRUE(m_Popup->backdrop->gameObject()->activeSelf());
        // The fade in lasts 0.33 seconds. After 0.2 the alpha lies between 0 and 0.5, and after
        // 0.4 in total it has reached 0.5, all with the time scale at 0.
        Seconds(0.2);
        EXPECT_GT(BackdropAlpha(), 0.0f);
        EXPECT_LT(BackdropAlpha(), 0.5f);
        Seconds(0.2);
        EXPECT_FLOAT_EQ(0.5f, BackdropAlpha());
        // Normal time returns before the pop-up goes back to the pool and the next case starts.
        NuvroEngine::Time::set_timeScale(1.0f);
        m_Popup->Release();
        PoolPass();
    }
}

// Follows both answers to a friend request to the end. The difference to watch is the backdrop,
// which stays up only when a confirmation comes next.
TEST_F(InvitePopupTest, AnAcceptedFriendRequestEndsInTheOneButtonWindowADeclinedOneOnlyFades)
{
    struct Case
    {
        bool accept;
        const char* answer;
    };
    for (const Case c : {Case{true, "AcceptFriendRequest p-2"}, Case{false, "DeclineFriendRequest p-2"}})
    {
        // Both cases use the sender p-2, so the first case's records and answers must not remain
        // for the second.
        m_Session->ClearRecords();
        m_Session->answers.clear();
        ShowRequest("p-2", "Noor");
        OpenWindow();
        // Longer than the 0.33 second fade in, so the backdrop stands at its full 0.5 when the
        // answer is given.
        Seconds(0.4);
        (c.accept ? m_Popup->acceptButton : m_Popup->declineButton)->Item().SimulateClick();
        EXPECT_EQ(std::vector<std::string>{c.answer}, m_Session->answers);
        EXPECT_EQ(InvitePopup::kWindowHideState, States(m_Popup->inviteWindowAnimator).back());
        // The fade out takes 0.15 seconds, so 0.2 is enough for it to finish. An accepted request
        // still shows 0.5 here and a declined one 0.
        Seconds(0.2);
        EXPECT_FLOAT_EQ(c.accept ? 0.5f : 0.0f, BackdropAlpha()) << c.answer;
        HideFinished(m_Popup->inviteWindowEvents);
        EXPECT_FALSE(m_Popup->inviteWindow->activeSelf());
        if (!c.accept)
        {
            // After a decline the end of the window's hide releases the pop-up directly.
            EXPECT_TRUE(Released()) << "no confirmation after a decline";
            EXPECT_FALSE(m_Popup->confirmWindow->activeSelf());
            PoolPass();
            continue;
        }
        EXPECT_TRUE(m_Popup->confirmWindow->activeSelf());
        EXPECT_TRUE(Shown(m_Popup->confirmOkButton));
        EXPECT_FALSE(Shown(m_Popup->confirmYesButton));
        EXPECT_FALSE(Shown(m_Popup->confirmNoButton));
        // The text and the single button belong to confirmation type 0, chosen because the
        // request's state became accepted.
        EXPECT_EQ(LocalText(InvitePopup::kFriendAddedKey), TextOf(m_Popup->confirmText));
        m_Popup->confirmOkButton->Item().SimulateClick();
        EXPECT_EQ(InvitePopup::kWindowHideState, States(m_Popup->confirmWindowAnimator).back());
        Seconds(0.2);
        // Closing the confirmation is what finally takes the backdrop down for an accepted
        // request.
        EXPECT_FLOAT_EQ(0.0f, BackdropAlpha());
        HideFinished(m_Popup->confirmWindowEvents);
        EXPECT_TRUE(Released());
        EXPECT_FALSE(InvitePopup::IsOpen());
        PoolPass();
    }
}

// Covers the held answer: during a tower battle Accept sends nothing, and the session hears only
// from Yes or No in the second window.
TEST_F(InvitePopupTest, AcceptingAnInvitationDuringATowerBattleAsksFirst)
{
    struct Case
    {
        bool tower;
        bool yes;
        std::vector<std::string> answers;
    };
    // In the first row the yes value has no effect, as the loop moves on before any confirmation
    // button is clicked. The other two rows press the same Accept button and differ only in the
    // last click.
    const Case cases[] = {
        {false, false, {"AcceptInvitation p-1"}},
        {true, true, {"AcceptInvitation p-1"}},
        {true, false, {"DeclineInvitation p-1"}},
    };
    for (const Case& c : cases)
    {
        m_Session->ClearRecords();
        m_Session->answers.clear();
        Game::Tower::TowerScreen::SetTowerBattle(c.tower);
        ShowInvite("p-1");
        OpenWindow();
        m_Popup->acceptButton->Item().SimulateClick();
        // Compares two flags: in a tower battle the answers must be empty after Accept, and
        // otherwise they must not be.
        EXPECT_EQ(c.tower, m_Session->answers.empty()) << "a tower battle holds the answer";
        // The question can appear only after the invite window's hide has ended, since that event
        // opens the confirmation.
        HideFinished(m_Popup->inviteWindowEvents);
        if (!c.tower)
        {
            EXPECT_TRUE(Released());
            EXPECT_EQ(c.answers, m_Session->answers);
            PoolPass();
            continue;
        }
        EXPECT_TRUE(m_Popup->confirmWindow->activeSelf());
        EXPECT_FALSE(Shown(m_Popup->confirmOkButton));
        EXPECT_TRUE(Shown(m_Popup->confirmYesButton));
        EXPECT_TRUE(Shown(m_Popup->confirmNoButton));
        EXPECT_EQ(LocalText(InvitePopup::kConfirmAcceptKey), TextOf(m_Popup->confirmText));
        (c.yes ? m_Popup->confirmYesButton : m_Popup->confirmNoButton)->Item().SimulateClick();
        // The list holds exactly one entry, so a No after Accept must send the decline without any
        // acceptance before it.
        EXPECT_EQ(c.answers, m_Session->answers) << (c.yes ? "yes" : "no");
        HideFinished(m_Popup->confirmWindowEvents);
        EXPECT_TRUE(Released());
        PoolPass();
    }

    // The pop-up taken again for the next invitation has no answer held: a decline asks nothing.
    m_Session->answers.clear();
    // The last row left the tower battle on and its acceptance held. If Init did not clear that
    // flag, the end of this window's hide would open the accept question even after a decline.
    ShowInvite("p-5");
    OpenWindow();
    m_Popup->declineButton->Item().SimulateClick();
    HideFinished(m_Popup->inviteWindowEvents);
    EXPECT_FALSE(m_Popup->confirmWindow->activeSelf());
    EXPECT_TRUE(Released());
    EXPECT_EQ(std::vector<std::string>{"DeclineInvitation p-5"}, m_Session->answers);
}

TEST_F(InvitePopupTest, AWindowThatCannotOpenNowSaysSoInTheOneButtonWindow)
{
    ShowInvite("p-1");
    // Set after the notice is out, as happens when a player opens a window in the meantime.
    // CanShow does not look at it, but CanOpenNow does.
    m_Screens->mapWindowOpen = true;
    // Despite the helper's name this tap leads to the confirmation, because the map window is open
    // and no other screen allows the invite window.
    OpenWindow();
    EXPECT_TRUE(InvitePopup::IsOpen());
    EXPECT_FALSE(m_Popup->inviteWindow->activeSelf());
    EXPECT_TRUE(m_Popup->confirmWindow->activeSelf());
    EXPECT_TRUE(Shown(m_Popup->confirmOkButton));
    EXPECT_FALSE(Shown(m_Popup->confirmYesButton));
    EXPECT_EQ(LocalText(InvitePopup::kNotNowKey), TextOf(m_Popup->confirmText));
    // No current state was given to the test animator here, so the notice does not count as
    // showing and gets the general hide.
    EXPECT_EQ(InvitePopup::kHideState, States(m_Popup->rootAnimator).back()) << "hidden from another state than its show state";
    Seconds(0.4);
    EXPECT_FLOAT_EQ(0.5f, BackdropAlpha());
    // The notice finishes hiding while the confirmation is up. The open flag set by OpenConfirm
    // keeps the pop-up from being released under the player.
    HideFinished(m_Popup->rootEvents);
    EXPECT_NE(nullptr, InvitePopup::get_Instance()) << "the notification's hide does not release an open pop-up";
    m_Popup->confirmOkButton->Item().SimulateClick();
    HideFinished(m_Popup->confirmWindowEvents);
    EXPECT_TRUE(Released());
    // Closing this window is no answer to the invitation, so the session must not have been told
    // anything.
    EXPECT_TRUE(m_Session->answers.empty());
}

TEST_F(InvitePopupTest, OnlyTheThreeConfirmationTypesExist)
{
    ShowInvite("p-1");
    // The values just outside the valid range of 0 to 2, one on each side.
    for (int32_t type : {-1, 3})
        EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Popup->OpenConfirm(type); })) << type;
}

// Checks both ways a notice is dismissed from outside: the pause menu's title request and the
// opening of the social panel.
TEST_F(InvitePopupTest, ADismissedNotificationIsReleasedWhenItsHideEnds)
{
    GameObject* pauseObject = MakeGameObject("pause");
    // Display, menu and panel have to be in place before the pop-up is shown, because it looks
    // them up once, when it is enabled.
    m_Screens->hud = true;
    m_Screens->pauseMenu = AddScriptOn<Game::FrontEnd::PauseMenu>(pauseObject);
    // Hidden on purpose, since a shown panel would make CanShow refuse the invitation.
    Ref<Game::FrontEnd::SocialRequestsPanel> panel = MapPanel(false);
    ShowInvite("p-1");
    ASSERT_NE(nullptr, m_Popup);
    m_Screens->pauseMenu->RaiseTitleRequested();
    EXPECT_EQ(InvitePopup::kHideState, States(m_Popup->rootAnimator).back());
    // No window was opened, so the end of the notice's hide releases the pop-up.
    HideFinished(m_Popup->rootEvents);
    EXPECT_TRUE(Released());
    PoolPass();
    // Shows that the handler built anew in Subscribe does remove the one added earlier.
    EXPECT_EQ(0u, m_Screens->pauseMenu->m_TitleRequested.Count()) << "a pop-up back in the pool listens no more";

    ShowInvite("p-3");
    // The count is taken after the show state was played, so the panel's opening has to add
    // exactly one play, the hide.
    const size_t plays = States(m_Popup->rootAnimator).size();
    panel->Open();
    EXPECT_EQ(plays + 1, States(m_Popup->rootAnimator).size()) << "the social panel's opening dismisses it";
}
} // namespace
