// The social requests panel on the real player loop over a test session: which request the
// request view shows and how its answers reach the session, the way back through the result
// view or straight to the main view, the summary, the close with its marker, and sender
// names shown as written.

#include "Game/FrontEnd/Social/SocialRequestsPanel.h"

#include <gtest/gtest.h>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/FrontEnd/Social/SocialTestSupport.h"
#include "Game/Online/Invites/TestInviteList.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace SocialRequestsPanelTests
{
// Plain counters with free functions, because the event handlers are built from function pointers
// and cannot capture the fixture.
int s_Opened = 0;
int s_Closed = 0;
int s_ButtonPressed = 0;
void CountOpened() { ++s_Opened; }
void CountClosed() { ++s_Closed; }
void CountButtonPressed() { ++s_ButtonPressed; }
} // namespace SocialRequestsPanelTests

namespace
{
using Game::FrontEnd::SocialRequestsPanel;
using Game::Online::FriendRequest;
using Game::Online::TestMatchSession;
using ScriptRuntime::Ref;
using namespace SocialRequestsPanelTests;

// Builds the panel by hand over a test session and plays the animation's part itself: animators
// only record which states were asked for, so a test must send each closing marker through Marker.
class SocialRequestsPanelTest : public SocialWindowTest
{
protected:
    void SetUp() override
    {
        // Filled before the base SetUp runs, so the base can use the keys while it prepares the
        // texts.
        m_TextKeys = {SocialRequestsPanel::kInviteTitleKey, SocialRequestsPanel::kInviteBodyKey, SocialRequestsPanel::kFriendRequestTitleKey,
                      SocialRequestsPanel::kFriendRequestBodyKey, SocialRequestsPanel::kResultKey};
        SocialWindowTest::SetUp();
        // The counters are global and would otherwise carry counts over from the test before.
        s_Opened = s_Closed = s_ButtonPressed = 0;
        m_Session = std::make_unique<TestMatchSession>();
        m_Session->playerName = "Mika";
        m_Session->summaryCount = 7;
        m_Session->summaryNumber = 1234;
        m_Panel = MakePanel();
    }
    void TearDown() override
    {
        // Switched off, the panel lets go of the relays' events, which hold it.
        m_Panel->gameObject()->SetActive(false);
        m_Panel = nullptr;
        m_List = nullptr;
        // The records are dropped after the panel, which may still hold one of them as its current
        // invitation or request.
        m_Session->ClearRecords();
        m_Session.reset();
        SocialWindowTest::TearDown();
    }

    // A view: an object with an animator and the relay of its animation events.
    struct View
    {
        GameObject* object;
        Ref<NuvroEngine::Animator> animator;
        Ref<Game::Core::AnimatorHelper> events;
    };
    View MakeView(const char* name, Transform* parent)
    {
        View made;
        made.object = MakeGameObject(name, parent);
        made.animator = AnimatorComponentOn(made.object);
        made.events = AddScriptOn<Game::Core::AnimatorHelper>(made.object);
        return made;
    }
    // The panel as its prefab holds it, with its views inactive, woken by activation.
    Ref<SocialRequestsPanel> MakePanel()
    {
        GameObject* root = MakeGameObject("SocialRequests");
        Ref<SocialRequestsPanel> panel = AddScriptOn<SocialRequestsPanel>(root);
        Transform* parent = TransformOf(root);
        const View main = MakeView("main", parent);
        panel->mainView = main.animator;
        panel->mainViewEvents = main.events;
        panel->nameText = AddSceneScript<RichText::RichTextBase>("name", true, TransformOf(main.object));
        panel->countText = AddSceneScript<RichText::RichTextBase>("count", true, TransformOf(main.object));
        panel->numberText = AddSceneScript<RichText::RichTextBase>("number", true, TransformOf(main.object));
        panel->closeButton = MakeButton("close", TransformOf(main.object));
        panel->closeButtonAlt = MakeButton("closeAlt", TransformOf(main.object));
        panel->extraButton = MakeButton("extra", TransformOf(main.object));
        // A list that counts its refreshes, kept by the fixture under its own type so that tests
        // can read the count.
        m_List = AddSceneScript<Game::Online::TestInviteList>("list", true, TransformOf(main.object));
        panel->requestList = m_List;
        const View request = MakeView("request", parent);
        panel->requestView = GameObjectRefOf(request.object);
        panel->requestViewAnimator = request.animator;
        panel->requestViewEvents = request.events;
        panel->senderText = AddSceneScript<RichText::RichTextBase>("sender", true, TransformOf(request.object));
        panel->titleText = AddSceneScript<RichText::RichTextBase>("title", true, TransformOf(request.object));
        panel->bodyText = AddSceneScript<RichText::RichTextBase>("body", true, TransformOf(request.object));
        panel->acceptButton = MakeButton("accept", TransformOf(request.object));
        panel->declineButton = MakeButton("decline", TransformOf(request.object));
        const View result = MakeView("result", parent);
        panel->resultView = GameObjectRefOf(result.object);
        panel->resultViewAnimator = result.animator;
        panel->resultViewEvents = result.events;
        panel->resultText = AddSceneScript<RichText::RichTextBase>("result", true, TransformOf(result.object));
        panel->resultOkButton = MakeButton("ok", TransformOf(result.object));
        // Activated only after every reference is set, because OnEnable subscribes to the buttons
        // and relays that the fields hold at that moment.
        root->Activate();
        panel->add_Opened(SocialRequestsPanel::Handler(&CountOpened));
        panel->add_Closed(SocialRequestsPanel::Handler(&CountClosed));
        panel->add_ButtonPressed(SocialRequestsPanel::Handler(&CountButtonPressed));
        return panel;
    }

    // Stands in for the end of an animation by sending an event with the given text through a
    // view's relay, by default the closing marker.
    static void Marker(const Ref<Game::Core::AnimatorHelper>& relay, const char* text = SocialRequestsPanel::kClosingMarker)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(text));
        relay->ForwardEvent(animationEvent);
    }
    // The state asked for last, or an empty string if the animator was never told to play.
    std::string LastState(const Ref<NuvroEngine::Animator>& animator)
    {
        const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& plays = m_Animators->Of(animator.Get()).plays;
        return plays.empty() ? std::string() : plays.back().stateName;
    }
    size_t PlayCount(const Ref<NuvroEngine::Animator>& animator) { return m_Animators->Of(animator.Get()).plays.size(); }
    bool PanelActive() const { return m_Panel->gameObject()->activeSelf(); }
    // These look at a view's own switch and not at its parents, so they answer for the view even
    // while the panel itself is off.
    bool MainShown() const { return m_Panel->mainView->gameObject()->activeSelf(); }
    bool RequestShown() const { return m_Panel->requestView->activeSelf(); }
    bool ResultShown() const { return m_Panel->resultView->activeSelf(); }

    std::unique_ptr<TestMatchSession> m_Session;
    Ref<SocialRequestsPanel> m_Panel;
    Ref<Game::Online::TestInviteList> m_List;
};

TEST_F(SocialRequestsPanelTest, OpenShowsTheSummaryRefreshesTheListAndThenTellsItOpened)
{
    m_Panel->Open();
    EXPECT_EQ(SocialRequestsPanel::kMainView, m_Panel->view);
    EXPECT_TRUE(MainShown());
    EXPECT_EQ(SocialRequestsPanel::kOpenState, LastState(m_Panel->mainView));
    const NuvroEngine::Vector3 scale = m_Panel->mainView->transform()->localScale();
    EXPECT_EQ(0.0f, scale.x + scale.y + scale.z) << "the open state scales the view up from nothing";
    EXPECT_EQ("Mika", TextOf(m_Panel->nameText));
    // Count 7 put into the format "{0}/50".
    EXPECT_EQ("7/50", TextOf(m_Panel->countText));
    EXPECT_EQ("1234", TextOf(m_Panel->numberText));
    // Making and activating the panel did not refresh the list; the single refresh comes from
    // Open.
    EXPECT_EQ(1, m_List->refreshes);
    EXPECT_EQ(1, s_Opened);
    m_Panel->extraButton->Item().SimulateClick();
    EXPECT_EQ(1, s_ButtonPressed);
}

// Covers the order of choice and the way back: with an invitation and a friend request both
// waiting, the invitation is shown and answered, and no result view follows.
TEST_F(SocialRequestsPanelTest, AnAcceptedInvitationGoesBackToTheMainViewAndIsShownBeforeAFriendRequest)
{
    m_Session->invitations.push_back(TestMatchSession::MakeInvitation("p-17"));
    m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-42", "Noor"));
    // The friend entry has the inviter's id, so the view shows the name Sami and not p-17.
    m_Session->friends.push_back(TestMatchSession::MakeFriend("p-17", "Sami"));
    m_Panel->Open();
    m_Panel->ShowRequest();
    EXPECT_EQ(SocialRequestsPanel::kRequestView, m_Panel->view);
    EXPECT_TRUE(RequestShown());
    EXPECT_EQ(RichText::RichTextPlainText::Wrap(System::String::New("Sami"))->ToUtf8(), TextOf(m_Panel->senderText));
    EXPECT_EQ(LocalText(SocialRequestsPanel::kInviteTitleKey), TextOf(m_Panel->titleText));
    EXPECT_EQ(LocalText(SocialRequestsPanel::kInviteBodyKey), TextOf(m_Panel->bodyText));

    m_Panel->acceptButton->Item().SimulateClick();
    // The answer reaches the session on the click, before any marker has been sent.
    EXPECT_EQ(std::vector<std::string>{"AcceptInvitation p-17"}, m_Session->answers);
    EXPECT_EQ(SocialRequestsPanel::kCloseState, LastState(m_Panel->requestViewAnimator));
    // An event with another text leaves the view open.
    Marker(m_Panel->requestViewEvents, "Step");
    EXPECT_TRUE(RequestShown()) << "only the closing marker counts";
    Marker(m_Panel->requestViewEvents);
    EXPECT_FALSE(RequestShown());
    EXPECT_FALSE(ResultShown());
    EXPECT_EQ(SocialRequestsPanel::kMainView, m_Panel->view);
    // One opening comes from Open and the second from the return, which also explains the two
    // refreshes.
    EXPECT_EQ(2u, PlayCount(m_Panel->mainView)) << "the main view opens again";
    EXPECT_EQ(2, m_List->refreshes);
}

// Runs the same friend request through both answers. Accepting leads to the result view and needs
// its button and a second marker to get back, while declining returns to the main view after the
// first marker.
TEST_F(SocialRequestsPanelTest, AFriendRequestAcceptedPassesThroughTheResultViewOneDeclinedGoesBack)
{
    struct Case
    {
        bool accept;
        int32_t state;
        const char* answer;
    };
    for (const Case c : {Case{true, FriendRequest::kAccepted, "AcceptFriendRequest p-42"}, Case{false, FriendRequest::kDeclined, "DeclineFriendRequest p-42"}})
    {
        // Both rounds share one panel and session, so the records and answers of the first must go
        // before the second.
        m_Session->ClearRecords();
        m_Session->answers.clear();
        // An already declined request stands in front, so that taking simply the first entry would
        // show Old and not Noor.
        m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-40", "Old", FriendRequest::kDeclined));
        m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-42", "Noor"));
        m_Panel->Open();
        m_Panel->ShowRequest();
        EXPECT_EQ(RichText::RichTextPlainText::Wrap(System::String::New("Noor"))->ToUtf8(), TextOf(m_Panel->senderText)) << "the first pending one";
        EXPECT_EQ(LocalText(SocialRequestsPanel::kFriendRequestTitleKey), TextOf(m_Panel->titleText));
        (c.accept ? m_Panel->acceptButton : m_Panel->declineButton)->Item().SimulateClick();
        EXPECT_EQ(std::vector<std::string>{c.answer}, m_Session->answers);
        // Index 1 is p-42, the entry added second.
        EXPECT_EQ(c.state, m_Session->friendRequests[1]->state);
        Marker(m_Panel->requestViewEvents);
        // The result view must be shown after accepting and stay hidden after declining, so the
        // flag of the case is itself the expected value.
        EXPECT_EQ(c.accept, ResultShown()) << c.answer;
        if (c.accept)
        {
            EXPECT_EQ(SocialRequestsPanel::kResultView, m_Panel->view);
            EXPECT_EQ(LocalText(SocialRequestsPanel::kResultKey), TextOf(m_Panel->resultText));
            m_Panel->resultOkButton->Item().SimulateClick();
            EXPECT_EQ(SocialRequestsPanel::kCloseState, LastState(m_Panel->resultViewAnimator));
            Marker(m_Panel->resultViewEvents);
            EXPECT_FALSE(ResultShown());
        }
        EXPECT_EQ(SocialRequestsPanel::kMainView, m_Panel->view) << c.answer;
        EXPECT_EQ(SocialRequestsPanel::kOpenState, LastState(m_Panel->mainView));
        EXPECT_TRUE(PanelActive());
    }
}

// A request that was already accepted does not count as pending, so the view opens but finds
// nothing to show or answer.
TEST_F(SocialRequestsPanelTest, WithNoPendingRequestTheRequestViewOpensWithItsTextsUnchanged)
{
    m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-40", "Old", FriendRequest::kAccepted));
    // Known texts are put in first, so that any write by ShowRequest would be noticed.
    for (const Ref<RichText::RichTextBase>& text : {m_Panel->senderText, m_Panel->titleText, m_Panel->bodyText})
        text->set_text(System::String::New("before"));
    m_Panel->ShowRequest();
    EXPECT_TRUE(RequestShown());
    EXPECT_EQ(SocialRequestsPanel::kRequestView, m_Panel->view);
    for (const Ref<RichText::RichTextBase>& text : {m_Panel->senderText, m_Panel->titleText, m_Panel->bodyText})
        EXPECT_EQ("before", TextOf(text));
    // Both buttons still work and play the closing state, but neither may send an answer to the
    // session.
    m_Panel->acceptButton->Item().SimulateClick();
    m_Panel->declineButton->Item().SimulateClick();
    EXPECT_TRUE(m_Session->answers.empty()) << "nothing to answer";
}

// Checks the sender name on both paths, as it comes from a friend entry for an invitation and from
// the record itself for a friend request.
TEST_F(SocialRequestsPanelTest, SenderNamesWithTagsShowAsWritten)
{
    // Mixes an opening tag, a closing tag without its opener and a tag that stands alone.
    const std::string name = "<color=red>Boss</noparse><sprite=0>";
    const std::string shown = RichText::RichTextPlainText::Wrap(System::String::New(name))->ToUtf8();
    struct Case
    {
        bool invitation;
    };
    for (const Case c : {Case{true}, Case{false}})
    {
        // The invitation of the first round must go, or it would be chosen again before the friend
        // request of the second.
        m_Session->ClearRecords();
        if (c.invitation)
        {
            m_Session->invitations.push_back(TestMatchSession::MakeInvitation("p-9"));
            m_Session->friends.push_back(TestMatchSession::MakeFriend("p-9", name));
        }
        else
            m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-9", name));
        m_Panel->ShowRequest();
        EXPECT_EQ(shown, TextOf(m_Panel->senderText)) << (c.invitation ? "invitation" : "friend request");
        // Guards the check above: if wrapping returned the name unchanged, the two would be equal
        // even for raw text.
        EXPECT_NE(name, TextOf(m_Panel->senderText));
    }
    // An invitation from a player not among the friends shows the sender's id.
    m_Session->ClearRecords();
    // The id has a tag as well, since it takes the same path to the text as a name.
    m_Session->invitations.push_back(TestMatchSession::MakeInvitation("<b>p-3"));
    m_Panel->ShowRequest();
    EXPECT_EQ(RichText::RichTextPlainText::Wrap(System::String::New("<b>p-3"))->ToUtf8(), TextOf(m_Panel->senderText));
}

// The first ShowRequest leaves the panel holding the session's own record of p-42. The second must
// put new records in its place, because resetting the held one would change the sender id inside
// the session.
TEST_F(SocialRequestsPanelTest, ARequestShownBeforeKeepsItsSenderWhenTheNextOneIsShown)
{
    m_Session->friendRequests.push_back(TestMatchSession::MakeFriendRequest("p-42", "Noor"));
    m_Panel->ShowRequest();
    m_Panel->Decline();
    Marker(m_Panel->requestViewEvents);
    m_Session->invitations.push_back(TestMatchSession::MakeInvitation("p-17"));
    m_Panel->ShowRequest();
    EXPECT_EQ("p-42", System::String::Utf8Of(m_Session->friendRequests[0]->senderId.Get())) << "the session's record is not blanked";
    EXPECT_EQ("", System::String::Utf8Of(m_Panel->currentFriendRequest->senderId.Get()));
}

// Closes the panel from each of its three views and checks that the right animator plays, that
// Closed follows notify, and that the view's marker switches the whole panel off.
TEST_F(SocialRequestsPanelTest, ClosingPlaysTheViewsClosingStateAndItsMarkerSwitchesThePanelOff)
{
    struct Case
    {
        int32_t view;
        bool notify;
    };
    for (const Case c : {Case{SocialRequestsPanel::kMainView, true}, Case{SocialRequestsPanel::kRequestView, false}, Case{SocialRequestsPanel::kResultView, true}})
    {
        s_Closed = 0;
        // The round before left the panel off. It must be active again, or Close would skip the
        // animation and no marker would be heard.
        m_Panel->gameObject()->SetActive(true);
        m_Panel->Open();
        // Starts with the main view's pair; the branches below replace it for the other two views.
        Ref<NuvroEngine::Animator> animator = m_Panel->mainView;
        Ref<Game::Core::AnimatorHelper> relay = m_Panel->mainViewEvents;
        if (c.view == SocialRequestsPanel::kRequestView)
        {
            m_Panel->ShowRequest();
            animator = m_Panel->requestViewAnimator;
            relay = m_Panel->requestViewEvents;
        }
        else if (c.view == SocialRequestsPanel::kResultView)
        {
            // Called directly, without an accepted request before it, since closing depends only
            // on the view field.
            m_Panel->ShowResult();
            animator = m_Panel->resultViewAnimator;
            relay = m_Panel->resultViewEvents;
        }
        m_Panel->Close(c.notify);
        EXPECT_TRUE(m_Panel->closing);
        EXPECT_EQ(SocialRequestsPanel::kCloseState, LastState(animator)) << c.view;
        // Checked before the marker is sent, because Closed is raised by Close itself and not at
        // the end of the animation.
        EXPECT_EQ(c.notify ? 1 : 0, s_Closed);
        Marker(relay);
        EXPECT_FALSE(PanelActive()) << c.view;
        // Reset by OnDisable, so the next round starts with the flag down.
        EXPECT_FALSE(m_Panel->closing) << "cleared when the panel goes off";
    }
    // The close buttons notify.
    m_Panel->gameObject()->SetActive(true);
    m_Panel->Open();
    s_Closed = 0;
    m_Panel->closeButton->Item().SimulateClick();
    m_Panel->closeButtonAlt->Item().SimulateClick();
    // No marker comes between the clicks, so the panel is still active and connected at the second
    // one, and each click raises Closed once.
    EXPECT_EQ(2, s_Closed);
}

// Checks that disabling disconnects the panel and that enabling connects it exactly once.
TEST_F(SocialRequestsPanelTest, ASwitchedOffPanelHearsNoButtonOrMarker)
{
    m_Panel->Open();
    m_Panel->gameObject()->SetActive(false);
    m_Panel->extraButton->Item().SimulateClick();
    EXPECT_EQ(0, s_ButtonPressed);
    m_Panel->gameObject()->SetActive(true);
    m_Panel->extraButton->Item().SimulateClick();
    // A count of 2 would mean that the first subscription had survived being disabled.
    EXPECT_EQ(1, s_ButtonPressed) << "heard once after disable and enable";
}
} // namespace
