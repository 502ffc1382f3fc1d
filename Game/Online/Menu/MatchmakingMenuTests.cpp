// The matchmaking menu: the runtime's string hash and the crossing-invitation rule built on
// it; on two players of one loopback room server, the search's computer offer (once, after
// the delay, while the search goes on), a cancel that waits for the search to start, the
// crossing invitations (the smaller hash accepts, another inviter changes nothing, an
// invitation already there is taken without the hash), a nearby player's wait without
// presence, and a join that fails to happen in time.

#include "Game/Online/Menu/MatchmakingMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/MatchmakingSettings.h"
#include "Game/Online/TestLobbyPlayerEntry.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "PlatformBindings/Core/TimeBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Online::BattleInvite;
using Game::Online::FriendProfile;
using Game::Online::MatchmakingMenu;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Worked values: for "" both accumulators stay 5381, and 5381 + 5381 * 1566083941 modulo 2^32 is
// 371857150. "A" changes only the first, 5381 * 33 XOR 65 = 177636, which gives 372029405. "AB"
// also changes the second, 5381 * 33 XOR 66 = 177639, and the result passes 2^31, so it reads as a
// negative number.
TEST(MatchmakingMenuHashTest, TheStringHashOfTheRuntime)
{
    const struct
    {
        const char* text;
        int32_t hash;
    } cases[] = {{"", 371857150}, {"A", 372029405}, {"AB", -331290873}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, MatchmakingMenu::StringHash(c.text)) << c.text;
}

TEST(MatchmakingMenuHashTest, ExactlyOneOfTwoCrossingPlayersAccepts)
{
    // The pairs cover an empty id, ids where one begins with the other, and ids that differ only
    // in their last unit. Each pair is asked from both sides, and the two answers must differ: if
    // both accepted, both would give up their own invitation, and if neither did, both would go on
    // waiting.
    const std::vector<std::pair<std::string, std::string>> pairs = {{"A", "AB"}, {"", "A"}, {"FRIEND01", "FRIEND02"}, {"x", "x2"}};
    for (const auto& [one, other] : pairs)
        EXPECT_NE(MatchmakingMenu::AcceptsCrossingInvite(one, other), MatchmakingMenu::AcceptsCrossingInvite(other, one)) << one << " " << other;
    // "AB" hashes below "A": it accepts.
    EXPECT_TRUE(MatchmakingMenu::AcceptsCrossingInvite("AB", "A"));
}

// Runs the real menu on the script loop against the first player of a loopback room server. The
// manager, session, lobby and chat are the test's own objects, so a test reads the results from
// them as well as from the menu's panels and texts.
class MatchmakingMenuTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the engine calls and the localization, because the
        // objects created below rely on them.
        ScriptLoopTest::SetUp();
        RegisterTimeInternalCalls();
        m_Localization.AddTable("EN", "Common",
                                "<texts><entry key='Matchmaking_Searching'>Searching</entry><entry key='Matchmaking_Cancelling'>Cancelling</entry>"
                                "<entry key='Matchmaking_Waiting'>Waiting for {0}</entry><entry key='Matchmaking_Unavailable'>Unavailable</entry></texts>");
        m_Localization.AddTable("EN", "Battle", "<texts/>");
        m_Localization.Install();
        RegisterScriptableObjectInternalCalls();
        m_Room = std::make_unique<Game::Online::TestOnlineRoom>();
        // One tier of one step, so a search runs.
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<Game::Online::MatchmakingSettings>();
        Ref<Game::Online::MatchmakingTier> tier = ScriptRuntime::New<Game::Online::MatchmakingTier>();
        // The step list below holds a single entry, so the search has one filter to work with.
        tier->RoomCountRange = {0, 10};
        tier->Steps = ScriptRuntime::NewArray<Ref<Game::Online::MatchmakingFilterStep>>(1);
        (*tier->Steps)[0] = ScriptRuntime::New<Game::Online::MatchmakingFilterStep>();
        (*tier->Steps)[0]->kind = Game::Online::MatchmakingFilterStep::kLevelWindow;
        (*tier->Steps)[0]->range = 3;
        m_Settings->Tiers = ScriptRuntime::NewArray<Ref<Game::Online::MatchmakingTier>>(1);
        (*m_Settings->Tiers)[0] = tier;
        m_Room->first.manager.Settings = m_Settings;
        Game::Online::OnlineConnectionManager::Install(&m_Room->first.manager);
        m_Session = std::make_unique<Game::Online::TestMatchSession>();
        // The session and the room's first player must share one id, since the menu compares its
        // own id with the ids of inviters.
        m_Session->OwnId = System::String::New(m_Room->first.userId);
        m_Lobby = std::make_unique<Game::Online::TestBattleLobby>();
        m_Chat = std::make_unique<Game::Online::FriendsChat>();
        Game::Online::FriendsChat::Install(m_Chat.get());
        // The list is static and outlives a single test, so what an earlier test recorded is
        // dropped before the handler is added.
        s_Withdrawn.clear();
        m_Chat->InviteWithdrawn.Add(&NoteWithdrawn);

        Ref<GameObject> menuObject = Made("menu");
        m_Menu = menuObject->AddComponent<MatchmakingMenu>();
        // Every panel, window and label gets an object of its own, so a test can tell which one is
        // active and no reference the menu uses stays null.
        for (Ref<GameObject>* group : {&m_Menu->SearchingPanel, &m_Menu->NoInternetPanel, &m_Menu->BattleCpuPanel, &m_Menu->MatchFoundPanel,
                                       &m_Menu->WaitingForFriendPanel, &m_Menu->AcceptingRequestPanel, &m_Menu->WaitingWindow,
                                       &m_Menu->AcceptedWindow, &m_Menu->UnavailableWindow, &m_Menu->JoiningWindow, &m_Menu->JoinFailedWindow})
            *group = Made("group");
        // The recording label type stands in for the abstract text type, and Text reads back what
        // the menu wrote.
        for (Ref<RichText::RichTextBase>* label : {&m_Menu->SearchingText, &m_Menu->WaitingText, &m_Menu->AcceptedText, &m_Menu->UnavailableText,
                                                   &m_Menu->JoiningText, &m_Menu->JoinFailedText})
            *label = Made("label")->AddComponent<RichText::RecordingRichText>();
    }
    void TearDown() override
    {
        // Deactivating comes first: it runs the menu's OnDisable, which ends its routines and
        // takes off its handlers while the chat, lobby, session and manager are still there.
        m_Menu->gameObject()->SetActive(false);
        m_Menu = nullptr;
        m_Objects.clear();
        // The installed pointer is taken back before the object it points to is destroyed; the
        // manager below follows the same order.
        Game::Online::FriendsChat::Install(nullptr);
        m_Chat.reset();
        m_Lobby.reset();
        m_Session.reset();
        Game::Online::OnlineConnectionManager::Install(nullptr);
        m_Room.reset();
        // The manager refers to the settings, so they are destroyed only after the room that holds
        // the manager.
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        Game::Online::OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    Ref<GameObject> Made(const std::string& name)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::New(name));
        m_Objects.push_back(made);
        return made;
    }
    // Advances scripts and room server together in steps of kFrame; the scripts go first, so the
    // server's frame can handle a request in the same step. The small margin absorbs the rounding
    // of the repeated addition: RunFor(0.1) takes exactly two steps, not a third for a sum that
    // ends just short.
    void RunFor(double seconds)
    {
        for (double gone = 0; gone < seconds - 1e-9; gone += kFrame)
        {
            m_Loop.Frame(kFrame);
            m_Room->Frame(static_cast<float>(kFrame));
            m_Time += kFrame;
        }
    }
    static Ref<FriendProfile> Friend(const std::string& id, bool online)
    {
        Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
        profile->id = System::String::New(id);
        profile->name = System::String::New("Name of " + id);
        profile->IsOnline = online;
        return profile;
    }
    static Ref<BattleInvite> InviteFrom(const std::string& id, const std::string& room = "room", const std::string& region = "")
    {
        Ref<BattleInvite> invite = ScriptRuntime::New<BattleInvite>();
        invite->senderId = System::String::New(id);
        invite->RoomName = System::String::New(room);
        invite->Region = System::String::New(region);
        return invite;
    }
    // Static, because the chat's event is given a plain function here; the ids are kept in the
    // order of the withdrawals.
    static void NoteWithdrawn(Ref<System::String> id) { s_Withdrawn.push_back(id->ToUtf8()); }
    static void NoteCancelled() { ++s_Cancelled; }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return label->text() != nullptr ? label->text()->ToUtf8() : std::string(); }

    static constexpr double kFrame = 0.05;
    Game::Core::TestLocalizationHost m_Localization;
    Ref<Game::Online::MatchmakingSettings> m_Settings;
    std::unique_ptr<Game::Online::TestOnlineRoom> m_Room;
    std::unique_ptr<Game::Online::TestMatchSession> m_Session;
    std::unique_ptr<Game::Online::TestBattleLobby> m_Lobby;
    std::unique_ptr<Game::Online::FriendsChat> m_Chat;
    static std::vector<std::string> s_Withdrawn;
    // SetUp does not reset this counter, so a test that reads it sets it to zero itself.
    static int s_Cancelled;
    Ref<MatchmakingMenu> m_Menu;
    std::vector<Ref<GameObject>> m_Objects;
    double m_Time = 0;
};

std::vector<std::string> MatchmakingMenuTest::s_Withdrawn;
int MatchmakingMenuTest::s_Cancelled = 0;

TEST_F(MatchmakingMenuTest, TheSearchOffersTheComputerOnceAfterTheDelayAndGoesOn)
{
    // Switched on beforehand, so the check below shows that StartSearching really hides it.
    m_Menu->BattleCpuPanel->SetActive(true);
    m_Menu->StartSearching();
    EXPECT_TRUE(m_Menu->SearchingPanel->activeSelf());
    EXPECT_FALSE(m_Menu->BattleCpuPanel->activeSelf()) << "showing a group hides the others";
    // The offer is due after 10 seconds, the value ctor gives CpuOfferDelay. At 9.9 it must still
    // be missing, and the next 0.3 seconds carry the clock to 10.2.
    RunFor(9.9);
    EXPECT_EQ(0, m_Lobby->computerOffers);
    EXPECT_TRUE(m_Room->first.manager.get_IsSearching());
    RunFor(0.3);
    EXPECT_EQ(1, m_Lobby->computerOffers);
    RunFor(5.0);
    EXPECT_EQ(1, m_Lobby->computerOffers) << "once";
}

TEST_F(MatchmakingMenuTest, ACancelBeforeTheSearchStartsWaitsForItAndThenCancelsIt)
{
    s_Cancelled = 0;
    m_Room->first.manager.MatchmakingCancelled.Add(&NoteCancelled);
    m_Menu->StartSearching();
    // StartSearching returns before the manager searches; without this state the test would not
    // reach the wait it is about.
    ASSERT_FALSE(m_Room->first.manager.get_IsSearching());
    m_Menu->CancelSearch();
    // The second call must change nothing, which the count of exactly one cancellation confirms at
    // the end.
    m_Menu->CancelSearch();
    EXPECT_TRUE(m_Menu->get_IsCancelling());
    EXPECT_EQ("Cancelling", Text(m_Menu->SearchingText));
    RunFor(3.0);
    EXPECT_EQ(1, s_Cancelled);
    EXPECT_FALSE(m_Room->first.manager.get_IsSearching());
}

// Row by row: "AB" hashes to -331290873 and "A" to 372029405, so "AB" accepts and "A" keeps
// waiting. In the third row the player is not waiting, and the hash that held "A" back is not
// consulted. In the last row the inviter is not the invited friend, so nothing happens.
TEST_F(MatchmakingMenuTest, OfTwoCrossingInvitationsTheSmallerHashAcceptsAndAnotherInviterChangesNothing)
{
    // "AB" hashes below "A".
    const struct
    {
        const char* own;
        const char* inviter;
        bool waiting;
        bool accepts;
    } cases[] = {
        {"AB", "A", true, true},
        {"A", "AB", true, false},
        {"A", "AB", false, true},
        {"AB", "OTHER", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.own) + " " + c.inviter);
        s_Withdrawn.clear();
        m_Session->OwnId = System::String::New(c.own);
        // One menu serves all the rows, so what the row before left behind is cleared first.
        m_Menu->ResetState();
        // For the inviter "OTHER" the invited friend is "A", which makes the two differ; in the
        // other rows they are the same player.
        m_Menu->InvitedFriend = Friend(std::string(c.inviter) == "OTHER" ? "A" : c.inviter, true);
        m_Menu->IsWaitingForFriend = c.waiting;
        // The handler is called directly, so the row does not depend on the menu having subscribed
        // to the session.
        m_Menu->OnInviteAdded(InviteFrom(c.inviter));
        RunFor(0.1);
        EXPECT_EQ(c.accepts ? std::vector<std::string>{c.inviter} : std::vector<std::string>{}, s_Withdrawn) << "the accepting side withdraws its own";
    }
}

TEST_F(MatchmakingMenuTest, AnInvitationAlreadyThereIsAcceptedAtOnceWithoutARoomOrTheHash)
{
    // "A" would keep waiting on the hash; the friend's invitation came first.
    m_Session->OwnId = System::String::New("A");
    // The invitation must be in the session before InviteFriend runs, because that order is what
    // the test is about.
    m_Session->AddInvite(InviteFrom("AB"));
    m_Menu->InviteFriend(Friend("AB", true), false);
    RunFor(0.5);
    EXPECT_EQ(std::vector<std::string>{"AB"}, s_Withdrawn);
    EXPECT_FALSE(m_Room->first.manager.get_InRoom()) << "no private room was made";
    EXPECT_FALSE(m_Menu->IsWaitingForFriend);
}

TEST_F(MatchmakingMenuTest, ANearbyPlayerIsWaitedForWithoutPresenceAndAFriendAwayIsUnavailable)
{
    for (bool nearby : {true, false})
    {
        SCOPED_TRACE(nearby);
        m_Menu->ResetState();
        // The profile is offline in both rounds; only the nearby flag differs, and it alone
        // decides which window shows.
        m_Menu->InviteFriend(Friend(m_Room->second.userId, false), nearby);
        RunFor(1.0);
        ASSERT_TRUE(m_Room->first.manager.get_InRoom());
        EXPECT_TRUE(m_Menu->IsWaitingForFriend) << "the invitation stays open until a cancel";
        EXPECT_EQ(nearby, m_Menu->WaitingWindow->activeSelf());
        EXPECT_EQ(!nearby, m_Menu->UnavailableWindow->activeSelf());
        // The second round must start outside a room, or its check for a newly made room would
        // pass on the first round's; the half second lets the leave go through.
        m_Room->first.manager.LeaveRoom();
        RunFor(0.5);
    }
}

TEST_F(MatchmakingMenuTest, AJoinNotDoneInTimeShowsTheFailedWindowAndTheBackButton)
{
    // The room does not exist on the server, so the join cannot succeed. The panels are checked
    // before any frame runs, so the call itself has to show them.
    m_Menu->ShowBattleRequest(InviteFrom(m_Room->second.userId, "no-such-room"));
    EXPECT_TRUE(m_Menu->AcceptingRequestPanel->activeSelf());
    EXPECT_TRUE(m_Menu->JoiningWindow->activeSelf());
    // Half a second more than kJoinTimeoutSeconds, which is 5.
    RunFor(5.5);
    EXPECT_FALSE(m_Menu->JoiningWindow->activeSelf());
    EXPECT_TRUE(m_Menu->JoinFailedWindow->activeSelf());
    EXPECT_EQ("Unavailable", Text(m_Menu->JoinFailedText));
    EXPECT_TRUE(m_Lobby->backButtonShown);
    EXPECT_FALSE(m_Room->first.manager.get_InRoom());
}
} // namespace
