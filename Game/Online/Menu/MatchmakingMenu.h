#pragma once
// The panel the battle lobby shows while the player looks for an online opponent. The lobby
// starts one of four jobs: a search through the skill matchmaking, which offers a battle
// against the computer once CpuOfferDelay has passed; the no-internet notice, which offers
// that battle at once; an invitation of one friend (or nearby player) into a private room,
// waiting for the answer; and the acceptance of a received invitation, which moves to the
// inviter's region and joins the inviter's room within a time-out. Showing one of the six
// groups hides the five others. Each job first makes sure the client is connected (and in
// the right region) through the region routine.
// When both players invite each other at the same moment, exactly one of them accepts the
// other's invitation: the one whose id has the smaller string hash (the runtime's string
// hash, the same on every client); on equal hashes, the one whose id comes first in ordinal
// order.

#include <cstdint>
#include <string>

#include "Game/Online/SocialRecords.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Online
{
class MatchmakingMenu : public NuvroEngine::NovaBehaviour
{
public:
    // The localized texts' keys.
    static constexpr const char* kSearchingKey = "Matchmaking_Searching";
    static constexpr const char* kCancellingKey = "Matchmaking_Cancelling";
    static constexpr const char* kWaitingKey = "Matchmaking_Waiting";
    static constexpr const char* kAcceptedKey = "Matchmaking_Accepted";
    static constexpr const char* kDeclinedKey = "Matchmaking_Declined";
    static constexpr const char* kUnavailableKey = "Matchmaking_Unavailable";
    // The waiting dots: one more every half second, back to the bare text at the marker.
    static constexpr const char* kDotSuffix = ".";
    static constexpr const char* kDotMarker = "....";
    static constexpr float kDotSeconds = 0.5f;
    static constexpr const char* kRoomNameSeparator = "_";
    static constexpr const char* kJoiningSuffix = "...";
    static constexpr const char* kNearbyFallbackName = "Nearby Player";
    static constexpr float kJoinTimeoutSeconds = 5.0f;
    // The routines started (and stopped) by name.
    static constexpr const char* kSearchingRoutine = "SearchingRoutine";
    static constexpr const char* kAcceptRequestRoutine = "AcceptRequestRoutine";

    // The runtime's string hash over the id's UTF-16 code units: two accumulators from 5381,
    // the units taken in pairs, each accumulator times 33 XOR its unit; first + second times
    // 1566083941, modulo 2^32, read as signed.
    static int32_t StringHash(const std::string& utf8);
    // Whether this side accepts the crossing invitation of the inviter (and gives up its own).
    static bool AcceptsCrossingInvite(const std::string& ownId, const std::string& inviterId);

    void ctor() { CpuOfferDelay = 10.0f; }
    // Leaving the lobby's state hides the menu: every routine and handler ends with it.
    void OnDisable();

    // The lobby's four entry operations.
    void StartSearching();
    void ShowNoInternet();
    void InviteFriend(ScriptRuntime::Ref<FriendProfile> invited, bool fromNearbyPlayer);
    void ShowBattleRequest(ScriptRuntime::Ref<BattleInvite> invite);
    // The two cancels; a second one while cancelling does nothing.
    void CancelSearch();
    void CancelFriendInvite();
    bool get_IsCancelling() const { return IsCancelling; }

    void ResetState();
    void ReleaseChatHandlers();

    // The routines.
    ScriptRuntime::IEnumerator RegionRoutine(std::string region);
    ScriptRuntime::IEnumerator SearchingRoutine();
    ScriptRuntime::IEnumerator CancelSearchRoutine();
    ScriptRuntime::IEnumerator WaitForFriendRoutine(bool fromNearbyPlayer);
    ScriptRuntime::IEnumerator AcceptFriendInviteRoutine();
    ScriptRuntime::IEnumerator AcceptRequestRoutine();
    ScriptRuntime::IEnumerator LeaveRoomRoutine();

    // The answers to an open invitation, and a failed join.
    void OnPeerAccepted(ScriptRuntime::Ref<System::String> userId);
    void OnPeerDeclined(ScriptRuntime::Ref<System::String> userId);
    void OnInviteAdded(ScriptRuntime::Ref<BattleInvite> invite);
    void OnJoinFailed();

    // "Searching"
    ScriptRuntime::Ref<NuvroEngine::GameObject> SearchingPanel;
    ScriptRuntime::Ref<RichText::RichTextBase> SearchingText;
    float CpuOfferDelay;
    // "No Internet"
    ScriptRuntime::Ref<NuvroEngine::GameObject> NoInternetPanel;
    // "Battle CPU"
    ScriptRuntime::Ref<NuvroEngine::GameObject> BattleCpuPanel;
    // "Match Found"
    ScriptRuntime::Ref<NuvroEngine::GameObject> MatchFoundPanel;
    // "Waiting for Friend"
    ScriptRuntime::Ref<NuvroEngine::GameObject> WaitingForFriendPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> WaitingWindow;
    ScriptRuntime::Ref<RichText::RichTextBase> WaitingText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AcceptedWindow;
    ScriptRuntime::Ref<RichText::RichTextBase> AcceptedText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> UnavailableWindow;
    ScriptRuntime::Ref<RichText::RichTextBase> UnavailableText;
    // "Accepting Battle Request"
    ScriptRuntime::Ref<NuvroEngine::GameObject> AcceptingRequestPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> JoiningWindow;
    ScriptRuntime::Ref<RichText::RichTextBase> JoiningText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> JoinFailedWindow;
    ScriptRuntime::Ref<RichText::RichTextBase> JoinFailedText;

    // The player being invited and the invitation being accepted.
    ScriptRuntime::Ref<FriendProfile> InvitedFriend;
    ScriptRuntime::Ref<BattleInvite> AcceptedInvite;
    bool IsWaitingForFriend;
    bool FriendAccepted;
    bool IsCancelling;

private:
    // Shows the group and hides the five others.
    void ShowGroup(const ScriptRuntime::Ref<NuvroEngine::GameObject>& group);
    void OfferComputerBattle();
    void AddWaitHandlers();
    void RemoveWaitHandlers();
    // The name of the inviter as the lobby or the session knows it.
    std::string InviterName(const BattleInvite& invite) const;
    std::string FriendName() const;
    // The dots of a waiting text; base gives the text to start again from.
    void AnimateDots(const ScriptRuntime::Ref<RichText::RichTextBase>& label, float& timer, const std::string& base);

    bool m_WaitHandlersAdded = false;
    bool m_JoinFailedHooked = false;
};
} // namespace Game::Online
