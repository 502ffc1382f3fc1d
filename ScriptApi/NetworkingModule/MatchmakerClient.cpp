#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

#include <charconv>
#include <random>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptUri.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/NuvroWebRequestModule/NuvroWebRequest.h"
#include "ScriptApi/NuvroWebRequestModule/WebForm.h"

namespace NuvroEngine::Networking::Match
{
namespace
{
constexpr char kCreatePath[] = "/match/v3/create";
constexpr char kJoinPath[] = "/match/v3/join";
constexpr char kDestroyPath[] = "/match/v3/destroy";
constexpr char kDropConnectionPath[] = "/match/v3/drop-connection";
constexpr char kListPath[] = "/match/v3/list";
constexpr char kSetAttributesPath[] = "/match/v3/attributes";
constexpr char kAcceptHeader[] = "Accept";
constexpr char kAcceptJson[] = "application/json";

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

Ref<System::String> BoolText(bool value)
{
    return Text(value ? "True" : "False");
}

Ref<System::String> Decimal(uint64_t value)
{
    return Text(std::to_string(value));
}

// The reply coroutine's disposal when the runner lets go of it early.
template<typename Iterator>
struct DisposeOnExit
{
    Iterator* iterator;
    ~DisposeOnExit()
    {
        try
        {
            iterator->Dispose();
        }
        catch (...)
        {
        }
    }
};

// True when the address is absolute https; the matchmaking traffic carries tokens.
bool IsSecureAddress(const std::string& text)
{
    try
    {
        const System::Uri uri = System::Uri::Parse(text, System::Uri::Kind::Absolute);
        return uri.Scheme() == "https" && !uri.Host().empty();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        return false;
    }
}
} // namespace

Ref<MatchUtility::TokenTable> MatchUtility::s_AccessTokens;

Ref<MatchUtility::TokenTable> MatchUtility::Tokens()
{
    if (s_AccessTokens.Get() == nullptr)
        s_AccessTokens = ScriptRuntime::New<TokenTable>();
    return s_AccessTokens;
}

MatchSourceId MatchUtility::GetSourceId()
{
    Ref<System::String> key = Text(kSourceIdPreference);
    const std::string kept = Utf8(PlayerPrefs::GetString(key, Text("")));
    uint64_t value = 0;
    const auto [end, failure] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (!kept.empty() && failure == std::errc() && end == kept.data() + kept.size() && value != 0 && value != uint64_t(MatchSourceId::Invalid))
        return MatchSourceId(value);
    // A new install: a random id from the system's entropy, never from the device.
    std::random_device entropy;
    do
        value = (uint64_t(entropy()) << 32) | uint64_t(entropy());
    while (value == 0 || value == uint64_t(MatchSourceId::Invalid));
    PlayerPrefs::SetString(key, Decimal(value));
    PlayerPrefs::Save();
    return MatchSourceId(value);
}

void MatchUtility::SetAccessTokenForNetwork(MatchNetworkId netId, Ref<MatchAccessToken> accessToken)
{
    Ref<TokenTable> tokens = Tokens();
    tokens->Remove(netId);
    tokens->Add(netId, accessToken);
}

Ref<MatchAccessToken> MatchUtility::GetAccessTokenForNetwork(MatchNetworkId netId)
{
    Ref<MatchAccessToken> token;
    if (Tokens()->TryGetValue(netId, &token))
        return token;
    return ScriptRuntime::New<MatchAccessToken>();
}

namespace
{
// The fields every request starts with; the token field is 0 or the network's token.
Ref<WebForm> RequestForm(MatchRequest& request, const Ref<MatchAccessToken>& token)
{
    Ref<WebForm> form = ScriptRuntime::New<WebForm>();
    form->AddField(Text("version"), MatchRequest::s_Version);
    form->AddField(Text("projectId"), Application::cloudProjectId());
    form->AddField(Text("sourceId"), Decimal(uint64_t(MatchUtility::GetSourceId())));
    if (token.Get() != nullptr)
        form->AddField(Text("accessTokenString"), token->GetByteString());
    else
        form->AddField(Text("accessTokenString"), 0);
    form->AddField(Text("domain"), request.m_Domain);
    return form;
}

template<typename Response, typename Callback>
using Handler = MatchResponseHandler<Response, Callback>;
} // namespace

void MatchmakerClient::ctor()
{
    m_BaseUri = Text(kDefaultMatchmakingAddress);
}

void MatchmakerClient::set_baseUri(Ref<System::String> value)
{
    if (!IsSecureAddress(Utf8(value)))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "The matchmaking address must be an absolute https address");
    m_BaseUri = value;
}

template<typename Iterator>
ScriptRuntime::IEnumerator MatchmakerClient::RunReply(Ref<Iterator> iterator)
{
    DisposeOnExit<Iterator> disposal{iterator.Get()};
    while (iterator->MoveNext())
        co_yield iterator->get_Current();
}

namespace
{
template<typename Response, typename Callback>
Ref<Coroutine> Send(MatchmakerClient& client, const char* path, const Ref<WebForm>& form, Handler<Response, Callback> handler, Callback callback)
{
    const std::string address = System::Uri::Resolve(System::Uri::Parse(Utf8(client.m_BaseUri), System::Uri::Kind::Absolute), path).AbsoluteUri();
    Debug::Log(Text("MatchmakingClient request: " + address));
    Ref<NuvroWebRequest> request = NuvroWebRequest::Post(Text(address), form);
    request->SetRequestHeader(Text(kAcceptHeader), Text(kAcceptJson));
    Ref<MatchResponseIterator<Response, Callback>> iterator = MatchResponseCoroutine<Response, Callback>(request, handler, callback);
    return client.StartCoroutine(client.RunReply(iterator));
}

bool RefusedWithoutCallback(bool hasCallback)
{
    if (!hasCallback)
        Debug::Log(Text("callback supplied is null, aborting matchmaking request"));
    return !hasCallback;
}

bool MatchmakingUnavailable()
{
    if (int32_t(Application::platform()) != kPlatformWithoutMatchmaking)
        return false;
    Debug::LogError(Text("Matchmaking is not supported on this platform"));
    return true;
}
} // namespace

Ref<Coroutine> MatchmakerClient::CreateMatch(Ref<System::String> matchName, uint32_t matchSize, bool matchAdvertise, Ref<System::String> matchPassword,
                                             Ref<System::String> publicClientAddress, Ref<System::String> privateClientAddress, int32_t eloScoreForMatch,
                                             int32_t requestDomain, ConnectionInfoCallback callback)
{
    if (MatchmakingUnavailable())
        return nullptr;
    Ref<MatchCreateRequest> request = ScriptRuntime::New<MatchCreateRequest>();
    request->m_Name = matchName;
    request->m_Size = matchSize;
    request->m_Advertise = matchAdvertise;
    request->m_Password = matchPassword;
    request->m_FirstClientAddress = publicClientAddress;
    request->m_SecondClientAddress = privateClientAddress;
    request->m_Score = eloScoreForMatch;
    request->m_Domain = requestDomain;
    return CreateMatch(request, callback);
}

Ref<Coroutine> MatchmakerClient::CreateMatch(Ref<MatchCreateRequest> req, ConnectionInfoCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, nullptr);
    form->AddField(Text("name"), req->m_Name);
    form->AddField(Text("size"), Decimal(req->m_Size));
    form->AddField(Text("advertise"), BoolText(req->m_Advertise));
    form->AddField(Text("password"), req->m_Password);
    form->AddField(Text("publicAddress"), req->m_FirstClientAddress);
    form->AddField(Text("privateAddress"), req->m_SecondClientAddress);
    form->AddField(Text("eloScore"), Text(std::to_string(req->m_Score)));
    return Send(*this, kCreatePath, form, Handler<MatchCreateResponse, ConnectionInfoCallback>(this, &MatchmakerClient::OnMatchCreate), callback);
}

Ref<Coroutine> MatchmakerClient::JoinMatch(MatchNetworkId netId, Ref<System::String> matchPassword, Ref<System::String> publicClientAddress,
                                           Ref<System::String> privateClientAddress, int32_t eloScoreForClient, int32_t requestDomain, ConnectionInfoCallback callback)
{
    Ref<MatchJoinRequest> request = ScriptRuntime::New<MatchJoinRequest>();
    request->m_NetworkId = netId;
    request->m_Password = matchPassword;
    request->m_FirstClientAddress = publicClientAddress;
    request->m_SecondClientAddress = privateClientAddress;
    request->m_Score = eloScoreForClient;
    request->m_Domain = requestDomain;
    return JoinMatch(request, callback);
}

Ref<Coroutine> MatchmakerClient::JoinMatch(Ref<MatchJoinRequest> req, ConnectionInfoCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, nullptr);
    form->AddField(Text("networkID"), Decimal(uint64_t(req->m_NetworkId)));
    form->AddField(Text("password"), req->m_Password);
    form->AddField(Text("publicAddress"), req->m_FirstClientAddress);
    form->AddField(Text("privateAddress"), req->m_SecondClientAddress);
    form->AddField(Text("eloScore"), Text(std::to_string(req->m_Score)));
    return Send(*this, kJoinPath, form, Handler<MatchJoinResponse, ConnectionInfoCallback>(this, &MatchmakerClient::OnMatchJoined), callback);
}

Ref<Coroutine> MatchmakerClient::DestroyMatch(MatchNetworkId netId, int32_t requestDomain, MatchBasicCallback callback)
{
    Ref<MatchDestroyRequest> request = ScriptRuntime::New<MatchDestroyRequest>();
    request->m_NetworkId = netId;
    request->m_Domain = requestDomain;
    return DestroyMatch(request, callback);
}

Ref<Coroutine> MatchmakerClient::DestroyMatch(Ref<MatchDestroyRequest> req, MatchBasicCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, MatchUtility::GetAccessTokenForNetwork(req->m_NetworkId));
    form->AddField(Text("networkID"), Decimal(uint64_t(req->m_NetworkId)));
    return Send(*this, kDestroyPath, form, Handler<MatchBasicResponse, MatchBasicCallback>(this, &MatchmakerClient::OnMatchDestroyed), callback);
}

Ref<Coroutine> MatchmakerClient::DropConnection(MatchNetworkId netId, MatchNodeId dropNodeId, int32_t requestDomain, MatchBasicCallback callback)
{
    Ref<MatchDropConnectionRequest> request = ScriptRuntime::New<MatchDropConnectionRequest>();
    request->m_NetworkId = netId;
    request->m_NodeId = dropNodeId;
    request->m_Domain = requestDomain;
    return DropConnection(request, callback);
}

Ref<Coroutine> MatchmakerClient::DropConnection(Ref<MatchDropConnectionRequest> req, MatchBasicCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, MatchUtility::GetAccessTokenForNetwork(req->m_NetworkId));
    form->AddField(Text("networkID"), Decimal(uint64_t(req->m_NetworkId)));
    form->AddField(Text("nodeID"), Decimal(uint16_t(req->m_NodeId)));
    return Send(*this, kDropConnectionPath, form, Handler<MatchDropConnectionResponse, MatchBasicCallback>(this, &MatchmakerClient::OnDropConnection),
                callback);
}

Ref<Coroutine> MatchmakerClient::ListMatches(int32_t startPageNumber, int32_t resultPageSize, Ref<System::String> matchNameFilter, bool filterOutPrivateMatches,
                                             int32_t eloScoreTarget, int32_t requestDomain, SnapshotListCallback callback)
{
    if (MatchmakingUnavailable())
        return nullptr;
    Ref<MatchListRequest> request = ScriptRuntime::New<MatchListRequest>();
    request->m_PageNumber = startPageNumber;
    request->m_PageSize = resultPageSize;
    request->m_NameFilter = matchNameFilter;
    request->m_ExcludePrivate = filterOutPrivateMatches;
    request->m_Score = eloScoreTarget;
    request->m_Domain = requestDomain;
    return ListMatches(request, callback);
}

Ref<Coroutine> MatchmakerClient::ListMatches(Ref<MatchListRequest> req, SnapshotListCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, nullptr);
    form->AddField(Text("pageSize"), req->m_PageSize);
    form->AddField(Text("pageNum"), req->m_PageNumber);
    form->AddField(Text("nameFilter"), req->m_NameFilter);
    form->AddField(Text("filterOutPrivateMatches"), BoolText(req->m_ExcludePrivate));
    form->AddField(Text("eloScore"), Text(std::to_string(req->m_Score)));
    return Send(*this, kListPath, form, Handler<MatchListResponse, SnapshotListCallback>(this, &MatchmakerClient::OnMatchList), callback);
}

Ref<Coroutine> MatchmakerClient::SetMatchAttributes(MatchNetworkId networkId, bool isListed, int32_t requestDomain, MatchBasicCallback callback)
{
    Ref<MatchSetAttributesRequest> request = ScriptRuntime::New<MatchSetAttributesRequest>();
    request->m_NetworkId = networkId;
    request->m_Listed = isListed;
    request->m_Domain = requestDomain;
    return SetMatchAttributes(request, callback);
}

Ref<Coroutine> MatchmakerClient::SetMatchAttributes(Ref<MatchSetAttributesRequest> req, MatchBasicCallback callback)
{
    if (RefusedWithoutCallback(bool(callback)))
        return nullptr;
    Ref<WebForm> form = RequestForm(*req, MatchUtility::GetAccessTokenForNetwork(req->m_NetworkId));
    form->AddField(Text("networkID"), Decimal(uint64_t(req->m_NetworkId)));
    form->AddField(Text("isListed"), BoolText(req->m_Listed));
    return Send(*this, kSetAttributesPath, form, Handler<MatchBasicResponse, MatchBasicCallback>(this, &MatchmakerClient::OnSetMatchAttributes), callback);
}

void MatchmakerClient::SetProgramAppID(int64_t)
{
}

void MatchmakerClient::OnMatchCreate(Ref<MatchCreateResponse> response, ConnectionInfoCallback userCallback)
{
    if (response->success)
        MatchUtility::SetAccessTokenForNetwork(MatchNetworkId(response->networkId), ScriptRuntime::New<MatchAccessToken>(response->accessTokenText));
    userCallback(response->success, response->extendedInfo, ScriptRuntime::New<MatchConnectionInfo>(response));
}

void MatchmakerClient::OnMatchJoined(Ref<MatchJoinResponse> response, ConnectionInfoCallback userCallback)
{
    if (response->success)
        MatchUtility::SetAccessTokenForNetwork(MatchNetworkId(response->networkId), ScriptRuntime::New<MatchAccessToken>(response->accessTokenText));
    userCallback(response->success, response->extendedInfo, ScriptRuntime::New<MatchConnectionInfo>(response));
}

void MatchmakerClient::OnMatchDestroyed(Ref<MatchBasicResponse> response, MatchBasicCallback userCallback)
{
    userCallback(response->success, response->extendedInfo);
}

void MatchmakerClient::OnDropConnection(Ref<MatchDropConnectionResponse> response, MatchBasicCallback userCallback)
{
    userCallback(response->success, response->extendedInfo);
}

void MatchmakerClient::OnMatchList(Ref<MatchListResponse> response, SnapshotListCallback userCallback)
{
    Ref<SnapshotList> snapshots = ScriptRuntime::New<SnapshotList>();
    // A reply without its list is a failed reply, not an error that skips the callback.
    if (response->matches.Get() == nullptr)
        response->SetFailure(Text("The reply carried no list of matches"));
    else
        for (int32_t i = 0; i < response->matches->Count(); ++i)
            snapshots->Add(ScriptRuntime::New<MatchSnapshot>((*response->matches)[i]));
    userCallback(response->success, response->extendedInfo, snapshots);
}

void MatchmakerClient::OnSetMatchAttributes(Ref<MatchBasicResponse> response, MatchBasicCallback userCallback)
{
    userCallback(response->success, response->extendedInfo);
}
} // namespace NuvroEngine::Networking::Match

using namespace NuvroEngine::Networking::Match;

NUVRO_SCRIPT_CLASS(MatchUtility, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchUtility")
{
    c.StaticField("s_AccessTokens", &MatchUtility::s_AccessTokens, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("GetSourceId", &MatchUtility::GetSourceId);
    c.Method("SetAccessTokenForNetwork", &MatchUtility::SetAccessTokenForNetwork);
    c.Method("GetAccessTokenForNetwork", &MatchUtility::GetAccessTokenForNetwork);
}

NUVRO_SCRIPT_CLASS(MatchmakerClient, NuvroEngine::NovaBehaviour, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking.Match", "MatchmakerClient")
{
    c.Field("m_BaseUri", &MatchmakerClient::m_BaseUri, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &MatchmakerClient::ctor);
    c.Method("get_baseUri", &MatchmakerClient::baseUri);
    c.Method("set_baseUri", &MatchmakerClient::set_baseUri);
    using Client = MatchmakerClient;
    c.Method("CreateMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<System::String>, uint32_t, bool, Ref<System::String>, Ref<System::String>,
                                                                    Ref<System::String>, int32_t, int32_t, ConnectionInfoCallback)>(&Client::CreateMatch));
    c.Method("CreateMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchCreateRequest>, ConnectionInfoCallback)>(&Client::CreateMatch));
    c.Method("JoinMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(MatchNetworkId, Ref<System::String>, Ref<System::String>, Ref<System::String>, int32_t,
                                                                  int32_t, ConnectionInfoCallback)>(&Client::JoinMatch));
    c.Method("JoinMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchJoinRequest>, ConnectionInfoCallback)>(&Client::JoinMatch));
    c.Method("DestroyMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(MatchNetworkId, int32_t, MatchBasicCallback)>(&Client::DestroyMatch));
    c.Method("DestroyMatch", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchDestroyRequest>, MatchBasicCallback)>(&Client::DestroyMatch));
    c.Method("DropConnection", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(MatchNetworkId, MatchNodeId, int32_t, MatchBasicCallback)>(&Client::DropConnection));
    c.Method("DropConnection", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchDropConnectionRequest>, MatchBasicCallback)>(&Client::DropConnection));
    c.Method("ListMatches", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(int32_t, int32_t, Ref<System::String>, bool, int32_t, int32_t, SnapshotListCallback)>(
                                &Client::ListMatches));
    c.Method("ListMatches", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchListRequest>, SnapshotListCallback)>(&Client::ListMatches));
    c.Method("SetMatchAttributes", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(MatchNetworkId, bool, int32_t, MatchBasicCallback)>(&Client::SetMatchAttributes));
    c.Method("SetMatchAttributes", static_cast<Ref<NuvroEngine::Coroutine> (Client::*)(Ref<MatchSetAttributesRequest>, MatchBasicCallback)>(&Client::SetMatchAttributes));
}
