// The lobby's screen machine and back history, leaving the scene once, its panels'
// toggles (reversing a running slide, the claim panel's rules, the sound), the discovery's
// start on Home and across a pause, and the choice of a nearby player who has or has not
// invited the local player.

#include "Game/LocalMultiplayer/Lobby/BattleLobby.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/LocalMultiplayer/Lobby/LobbyTestSupport.h"
#include "Game/Online/SocialRecords.h"

namespace
{
using Game::LocalMultiplayer::BattleLobby;
namespace Screen = Game::LocalMultiplayer::LobbyScreen;
using ScriptRuntime::Ref;

// The event handler is a plain function with no fixture to write to, so it reaches the running
// test's list through this pointer. SetUp points it at m_Screens and TearDown clears it; a screen
// change raised outside that span would write through null.
std::vector<int32_t>* s_Screens = nullptr;
void RecordScreen(int32_t screen)
{
    s_Screens->push_back(screen);
}

class BattleLobbyTest : public Game::LocalMultiplayer::LobbyTest
{
protected:
    // The lobby's object stays inactive while it is built and wakes at the last line, so the
    // broadcaster child, the listener and the views are in place when Awake and OnEnable run.
    void SetUp() override
    {
        LobbyTest::SetUp();
        s_Screens = &m_Screens;
        Ref<NuvroEngine::GameObject> object = Make("Lobby");
        object->SetActive(false);
        m_Lobby = object->AddComponent<BattleLobby>();
        Make(BattleLobby::kBroadcasterName, object)->AddComponent<Game::LocalMultiplayer::LanBattleDiscovery>();
        // The support's listener is a root object, not a child of the lobby, so it is handed over
        // directly. It is the same discovery that HearOnNetwork fills.
        m_Lobby->listener = m_Listener;
        m_Lobby->homeView = Make("Home View", object);
        m_Lobby->nearbyFrame = Make("Nearby Frame", object);
        m_Lobby->panelSound = System::String::New("panel");
        // Added before the activation, so a screen set while the lobby wakes is recorded too. A
        // test that checks for silence clears m_Screens first.
        m_Lobby->add_ScreenChanged(BattleLobby::ScreenEvent::Handler(&RecordScreen));
        object->SetActive(true);
    }
    void TearDown() override
    {
        // The lobby's reference goes before the base TearDown, which destroys the objects and then
        // resets the statics they use.
        m_Lobby = nullptr;
        s_Screens = nullptr;
        LobbyTest::TearDown();
    }
    // Passes an empty argument array rather than null. With noHistory the screen being left is not
    // put on the history, which suits the first move, made before a real screen was shown.
    void Go(int32_t screen, bool noHistory = false) { m_Lobby->SetScreen(screen, noHistory, ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(0)); }
    // Copies the history from its oldest entry to its top, so a test compares the whole stack in
    // one expectation.
    std::vector<int32_t> History() const
    {
        std::vector<int32_t> screens;
        for (int32_t i = 0; i < m_Lobby->history->Count(); ++i)
            screens.push_back((*m_Lobby->history)[i]);
        return screens;
    }

    Ref<BattleLobby> m_Lobby;
    std::vector<int32_t> m_Screens;
};

TEST_F(BattleLobbyTest, ScreensStandOnceInTheHistoryAndTheSameScreenChangesNothing)
{
    EXPECT_EQ(m_Lobby->broadcaster.Get(), m_Lobby->transform()->Find(System::String::New(BattleLobby::kBroadcasterName))->GetComponent<Game::LocalMultiplayer::LanBattleDiscovery>().Get())
        << "found by its child's name";
    Go(Screen::kHome, true);
    // Leaving Home for Friends pushes Home, leaving Friends for Home pushes Friends, and leaving
    // Home again finds it already there. The result is Home, Friends: a repeated screen keeps its
    // first place instead of moving to the top.
    for (const int32_t screen : {Screen::kFriends, Screen::kHome, Screen::kFriends})
        Go(screen);
    EXPECT_EQ((std::vector<int32_t>{Screen::kHome, Screen::kFriends}), History());
    m_Screens.clear();
    Go(Screen::kFriends);
    EXPECT_TRUE(m_Screens.empty()) << "the current screen again raises nothing";
    EXPECT_EQ(BattleLobby::Instance().Get(), m_Lobby.Get());
}

TEST_F(BattleLobbyTest, BackReturnsToTheTopOfTheHistoryThenLeavesTheSceneOnce)
{
    Game::FrontEnd::RecordingSceneLoader loader;
    Go(Screen::kHome, true);
    Go(Screen::kNearbyPlayers);
    // Opening the nearby players pushed Home; this move pushes nothing, so the history still holds
    // just Home. Back therefore skips the nearby players and empties the stack.
    Go(Screen::kInvites, true);
    m_Lobby->Back();
    EXPECT_EQ(Screen::kHome, m_Lobby->get_Screen()) << "the replaced screen is not returned to";
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(m_Lobby->homeView->activeSelf());
    // With the history empty, this Back takes the other branch and leaves the scene. The leaving
    // flag it sets is what makes the third Back below do nothing.
    m_Lobby->Back();
    EXPECT_TRUE(m_Lobby->leaving);
    ASSERT_EQ(1u, loader.Count());
    EXPECT_EQ(Game::FrontEnd::IFrontEndContext::kDefaultHomeSceneName, loader.Last().sceneName);
    EXPECT_TRUE(loader.Last().showTransition);
    m_Lobby->Back();
    EXPECT_EQ(1u, loader.Count()) << "a second back does nothing";
}

TEST_F(BattleLobbyTest, APanelShowsOnlyFromHiddenAndReversesASlideStillRunning)
{
    Game::Core::RecordingSoundPlayer sounds;
    // One toggle and what it must cause. The time is the normalized time in the state, where 1 is
    // a finished slide; an empty played or crossFaded name means that no such call is expected.
    struct Case
    {
        const char* state;
        float time;
        bool show;
        bool claim;
        const char* played;
        const char* crossFaded;
        float offset;
        size_t soundsAfter;
    };
    // A reversal starts the opposite slide at 1 minus the time already run, so the panel continues
    // from where it stands: a quarter shown (0.25) starts hiding at 0.75, and 0.4 hidden starts
    // showing at 0.6. A finished slide the other way is played plainly, without a cross-fade.
    const Case cases[] = {
        {BattleLobby::kPanelHiddenState, 1.0f, true, false, BattleLobby::kPanelShownState, "", 0.0f, 1},
        {BattleLobby::kPanelShownState, 1.0f, true, false, "", "", 0.0f, 1},            // already shown: nothing, yet it sounds
        {BattleLobby::kPanelShownState, 0.25f, false, false, "", BattleLobby::kPanelHiddenState, 0.75f, 1},
        {BattleLobby::kPanelHiddenState, 1.0f, false, true, "", "", 0.0f, 0},             // the claim panel ignores a hide while hidden
        {BattleLobby::kPanelHiddenState, 0.4f, true, true, "", BattleLobby::kPanelShownState, 0.6f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + (c.show ? " show" : " hide") + (c.claim ? " claim" : ""));
        sounds.m_Requests.clear();
        // A new fake animator for each case, so its record holds the calls of this toggle alone.
        Ref<NuvroEngine::Animator> panel = AnimatorIn(c.state, c.time);
        m_Lobby->TogglePanel(panel, c.show, true, c.claim);
        const auto& record = m_Animators->Of(panel.Get());
        EXPECT_EQ(std::string(c.played).empty() ? 0u : 1u, record.plays.size());
        if (!record.plays.empty())
        {
            EXPECT_EQ(c.played, record.plays[0].stateName);
        }
        EXPECT_EQ(std::string(c.crossFaded).empty() ? 0u : 1u, record.crossFades.size());
        if (!record.crossFades.empty())
        {
            EXPECT_EQ(c.crossFaded, record.crossFades[0].stateName);
            EXPECT_FLOAT_EQ(BattleLobby::kPanelReverseSeconds, record.crossFades[0].duration);
            EXPECT_FLOAT_EQ(c.offset, record.crossFades[0].normalizedTimeOffset);
        }
        // The claim panel expects one update of zero seconds even in the case where the hide is
        // ignored; the other panels expect none.
        EXPECT_EQ(c.claim ? std::vector<float>{0.0f} : std::vector<float>{}, record.updates) << "the claim panel updates once";
        // A fatal check, because the volume below is read from the first request and must not
        // index an empty list.
        ASSERT_EQ(c.soundsAfter, sounds.m_Requests.size());
        if (c.soundsAfter > 0)
        {
            EXPECT_FLOAT_EQ(BattleLobby::kPanelSoundVolume, sounds.m_Requests[0].volume);
        }
    }
}

TEST_F(BattleLobbyTest, DiscoveryStartsOnHomeOnceAndFollowsThePauses)
{
    EXPECT_FALSE(m_Lobby->broadcaster->running());
    // A resume before Home was ever entered starts both.
    m_Lobby->OnApplicationPause(false);
    EXPECT_TRUE(m_Lobby->broadcaster->running());
    EXPECT_TRUE(m_Listener->running());
    // The broadcast must carry the local player's id, which the support's match session sets to
    // ME. The quotes in the searched text make it match a whole JSON string, not part of a longer
    // word.
    const std::string sent = System::String::Utf8Of(m_Lobby->broadcaster->broadcastData());
    EXPECT_NE(std::string::npos, sent.find("\"ME\"")) << sent;
    m_Lobby->OnApplicationPause(true);
    EXPECT_FALSE(m_Lobby->broadcaster->running());
    EXPECT_FALSE(m_Listener->running());
    // The pause above stopped both discoveries, so this entry into Home has to start them again;
    // the next two moves check that leaving and returning keep them running.
    Go(Screen::kHome, true);
    EXPECT_TRUE(m_Lobby->broadcaster->running());
    Go(Screen::kFriends);
    Go(Screen::kHome);
    EXPECT_TRUE(m_Lobby->broadcaster->running()) << "leaving Home stops nothing, entering again starts nothing new";
    // Deactivating the object disables the lobby, the other way besides a pause by which both
    // discoveries stop.
    m_Lobby->gameObject()->SetActive(false);
    EXPECT_FALSE(m_Lobby->broadcaster->running());
    EXPECT_FALSE(m_Listener->running());
}

TEST_F(BattleLobbyTest, ANearbyPlayerWhoInvitedUsOpensTheInvitationNeverAChallenge)
{
    Go(Screen::kHome, true);
    Ref<Game::Online::BattleInvitation> invitation = ScriptRuntime::New<Game::Online::BattleInvitation>();
    // The sender's id equals the id of the player chosen below; that match decides between the
    // invitation and a challenge.
    invitation->senderId = System::String::New("B1");
    m_Session->AddInvite(invitation);
    m_Lobby->OnNearbyPlayerChosen(Player("B1"));
    EXPECT_EQ(Screen::kInvitation, m_Lobby->get_Screen());
    // The invitation travels as the first screen argument, typed as a plain object, so the cast
    // also proves that the player was not passed in its place.
    const auto* shown = dynamic_cast<Game::Online::BattleInvitation*>((*m_Lobby->screenArguments)[0].Get());
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ("B1", System::String::Utf8Of(shown->senderId)) << "the session's invitation from the chosen player";
    Go(Screen::kHome);
    // No invitation in the session comes from C1, so the same call opens the challenge, with the
    // chosen player itself as the first of two arguments.
    Ref<Game::LocalMultiplayer::LobbyPlayerInfo> other = Player("C1");
    m_Lobby->OnNearbyPlayerChosen(other);
    EXPECT_EQ(Screen::kChallenge, m_Lobby->get_Screen());
    ASSERT_EQ(2, m_Lobby->screenArguments->Length());
    EXPECT_EQ(other.Get(), (*m_Lobby->screenArguments)[0].Get());
}
} // namespace
