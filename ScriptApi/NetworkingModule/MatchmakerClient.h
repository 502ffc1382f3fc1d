#pragma once
// The matchmaking client (namespace NuvroEngine.Networking.Match): a behaviour that posts
// one form per operation to a path under the service's https base address, waits for the
// JSON answer in a coroutine on itself, reads it into a reply record and calls the
// caller's callback, also when the request or the answer failed. MatchUtility keeps the
// access tokens of the networks this client created or joined, and the install's source
// id: a random number made once and kept in the player preferences, so nothing that
// identifies the device leaves it. Tokens are sent only as form fields, never logged.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"
#include "ScriptApi/NetworkingModule/MatchResponseIterator.h"

namespace NuvroEngine::Networking::Match
{
using MatchBasicCallback = ScriptRuntime::Delegate<void(bool, Ref<System::String>)>;
using SnapshotList = System::Collections::Generic::List<Ref<MatchSnapshot>>;
using ConnectionInfoCallback = MatchDataCallback<Ref<MatchConnectionInfo>>;
using SnapshotListCallback = MatchDataCallback<Ref<SnapshotList>>;

// The service's address unless a setting replaces it.
inline constexpr char kDefaultMatchmakingAddress[] = "https://matchmaking.nuvro.example";
// The preference that keeps the install's source id.
inline constexpr char kSourceIdPreference[] = "Nuvro.Matchmaking.SourceId";
// The platform code on which matchmaking is not offered.
inline constexpr int32_t kPlatformWithoutMatchmaking = 17;

class MatchUtility : public ScriptRuntime::Object
{
public:
    using TokenTable = System::Collections::Generic::Dictionary<MatchNetworkId, Ref<MatchAccessToken>>;

    static MatchSourceId GetSourceId();
    static void SetAccessTokenForNetwork(MatchNetworkId netId, Ref<MatchAccessToken> accessToken);
    // The stored token, or a new empty one that is not stored.
    static Ref<MatchAccessToken> GetAccessTokenForNetwork(MatchNetworkId netId);
    static Ref<TokenTable> Tokens();

    static Ref<TokenTable> s_AccessTokens;
};

class MatchmakerClient : public NovaBehaviour
{
public:
    void ctor();
    Ref<System::String> baseUri() { return m_BaseUri; }
    // Only an absolute https address is taken; anything else raises ArgumentException.
    void set_baseUri(Ref<System::String> value);

    Ref<Coroutine> CreateMatch(Ref<System::String> matchName, uint32_t matchSize, bool matchAdvertise, Ref<System::String> matchPassword,
                               Ref<System::String> publicClientAddress, Ref<System::String> privateClientAddress, int32_t eloScoreForMatch,
                               int32_t requestDomain, ConnectionInfoCallback callback);
    Ref<Coroutine> CreateMatch(Ref<MatchCreateRequest> req, ConnectionInfoCallback callback);
    Ref<Coroutine> JoinMatch(MatchNetworkId netId, Ref<System::String> matchPassword, Ref<System::String> publicClientAddress,
                             Ref<System::String> privateClientAddress, int32_t eloScoreForClient, int32_t requestDomain, ConnectionInfoCallback callback);
    Ref<Coroutine> JoinMatch(Ref<MatchJoinRequest> req, ConnectionInfoCallback callback);
    Ref<Coroutine> DestroyMatch(MatchNetworkId netId, int32_t requestDomain, MatchBasicCallback callback);
    Ref<Coroutine> DestroyMatch(Ref<MatchDestroyRequest> req, MatchBasicCallback callback);
    Ref<Coroutine> DropConnection(MatchNetworkId netId, MatchNodeId dropNodeId, int32_t requestDomain, MatchBasicCallback callback);
    Ref<Coroutine> DropConnection(Ref<MatchDropConnectionRequest> req, MatchBasicCallback callback);
    Ref<Coroutine> ListMatches(int32_t startPageNumber, int32_t resultPageSize, Ref<System::String> matchNameFilter, bool filterOutPrivateMatches,
                               int32_t eloScoreTarget, int32_t requestDomain, SnapshotListCallback callback);
    Ref<Coroutine> ListMatches(Ref<MatchListRequest> req, SnapshotListCallback callback);
    Ref<Coroutine> SetMatchAttributes(MatchNetworkId networkId, bool isListed, int32_t requestDomain, MatchBasicCallback callback);
    Ref<Coroutine> SetMatchAttributes(Ref<MatchSetAttributesRequest> req, MatchBasicCallback callback);
    [[deprecated("This function is not used any longer to interface with the matchmaker. Please set up your project by logging in through the editor connect dialog.")]] void
    SetProgramAppID(int64_t programAppID);

    // The reply handlers the coroutines call.
    void OnMatchCreate(Ref<MatchCreateResponse> response, ConnectionInfoCallback userCallback);
    void OnMatchJoined(Ref<MatchJoinResponse> response, ConnectionInfoCallback userCallback);
    void OnMatchDestroyed(Ref<MatchBasicResponse> response, MatchBasicCallback userCallback);
    void OnDropConnection(Ref<MatchDropConnectionResponse> response, MatchBasicCallback userCallback);
    void OnMatchList(Ref<MatchListResponse> response, SnapshotListCallback userCallback);
    void OnSetMatchAttributes(Ref<MatchBasicResponse> response, MatchBasicCallback userCallback);

    // Steps the reply coroutine for the engine's coroutine runner; disposed of with it.
    template<typename Iterator>
    ScriptRuntime::IEnumerator RunReply(Ref<Iterator> iterator);

    Ref<System::String> m_BaseUri;
};
} // namespace NuvroEngine::Networking::Match
