// Feeds arbitrary bytes to a connection as one received packet, with a handler for every
// system message that decodes its body and the client's handlers of remote calls, events,
// state and list changes: frames, bodies and fragments must be read or refused, never
// crash, hang or make an allocation larger than the packet allows.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// The decoded message is thrown away. Reading the body is the whole point, since that is where
// lengths and counts taken from the packet are used.
template<typename T>
void Decode(Ref<NetworkMessage> message)
{
    message->ReadMessage<T>();
}

// Gives the body back to the connection it came from, on the channel it arrived on, so the
// connection's own fragment handling runs on fuzzed bytes as well.
void Fragment(Ref<NetworkMessage> message)
{
    message->conn->HandleFragment(message->reader, message->channelId);
}

// Uses RegisterSystemHandler because RegisterHandler refuses system types. The first handler
// registered for a type stays, so a second line with a number already listed here would have no
// effect.
Ref<NetworkHandlerTable> MakeHandlers()
{
    Ref<NetworkHandlerTable> table = ScriptRuntime::New<NetworkHandlerTable>();
    table->RegisterSystemHandler(1, NetworkMessageCallback::Of(&Decode<ObjectIdMessage>, "ObjectId"));
    // This type, like 7, 8 and 9, goes to the client scene's own handler, so the code behind the
    // decoding is exercised too.
    table->RegisterSystemHandler(2, NetworkMessageCallback::Of(&NetworkClientScene::OnRPCMessage, "OnRPCMessage"));
    table->RegisterSystemHandler(3, NetworkMessageCallback::Of(&Decode<SpawnObjectMessage>, "SpawnObject"));
    table->RegisterSystemHandler(4, NetworkMessageCallback::Of(&Decode<OwnerMessage>, "Owner"));
    table->RegisterSystemHandler(7, NetworkMessageCallback::Of(&NetworkClientScene::OnSyncEventMessage, "OnSyncEventMessage"));
    table->RegisterSystemHandler(8, NetworkMessageCallback::Of(&NetworkClientScene::OnUpdateVarsMessage, "OnUpdateVarsMessage"));
    table->RegisterSystemHandler(9, NetworkMessageCallback::Of(&NetworkClientScene::OnSyncListMessage, "OnSyncListMessage"));
    table->RegisterSystemHandler(10, NetworkMessageCallback::Of(&Decode<SpawnSceneObjectMessage>, "SpawnSceneObject"));
    table->RegisterSystemHandler(11, NetworkMessageCallback::Of(&Decode<PeerListMessage>, "PeerList"));
    table->RegisterSystemHandler(12, NetworkMessageCallback::Of(&Decode<SpawnSequenceMessage>, "SpawnSequence"));
    table->RegisterSystemHandler(14, NetworkMessageCallback::Of(&Decode<ScriptChannelListMessage>, "ScriptChannelList"));
    table->RegisterSystemHandler(15, NetworkMessageCallback::Of(&Decode<ClientAuthorityMessage>, "ClientAuthority"));
    table->RegisterSystemHandler(17, NetworkMessageCallback::Of(&Fragment, "Fragment"));
    table->RegisterSystemHandler(18, NetworkMessageCallback::Of(&Decode<PeerAuthorityMessage>, "PeerAuthority"));
    table->RegisterSystemHandler(34, NetworkMessageCallback::Of(&Decode<ErrorCodeMessage>, "ErrorCode"));
    table->RegisterSystemHandler(37, NetworkMessageCallback::Of(&Decode<AddPlayerMessage>, "AddPlayer"));
    table->RegisterSystemHandler(38, NetworkMessageCallback::Of(&Decode<RemovePlayerMessage>, "RemovePlayer"));
    table->RegisterSystemHandler(40, NetworkMessageCallback::Of(&Decode<AnimationStateMessage>, "AnimationState"));
    table->RegisterSystemHandler(41, NetworkMessageCallback::Of(&Decode<AnimationParametersMessage>, "AnimationParameters"));
    table->RegisterSystemHandler(42, NetworkMessageCallback::Of(&Decode<AnimationTriggerMessage>, "AnimationTrigger"));
    table->RegisterSystemHandler(43, NetworkMessageCallback::Of(&Decode<LobbyReadyMessage>, "LobbyReady"));
    table->RegisterSystemHandler(44, NetworkMessageCallback::Of(&Decode<IntegerMessage>, "Integer"));
    table->RegisterSystemHandler(47, NetworkMessageCallback::Of(&Decode<ReconnectMessage>, "Reconnect"));
    return table;
}
} // namespace

// All inputs share one connection, so state it keeps can carry over from one packet to the next.
// An input that fails may need the ones before it to fail again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and kept through a pointer that is never deleted, so no destructor
    // runs for it at exit. InitializeDomain comes first because everything after it creates script
    // objects.
    static Ref<NetworkConnection>* s_Connection = [] {
        ScriptRuntime::InitializeDomain("Network frames fuzz");
        // Nothing is logged, so no engine log is needed.
        LogFilter::set_currentLogLevel(5);
        auto* connection = new Ref<NetworkConnection>(ScriptRuntime::New<NetworkConnection>());
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        // The one channel gets index 0, which is the channel TransportReceive is given below.
        config->AddChannel(QosKind::ReliableSequenced);
        (*connection)->Initialize(System::String::New("fuzz"), -1, 1, ScriptRuntime::New<HostTopology>(config, 1));
        (*connection)->SetHandlers(MakeHandlers());
        return connection;
    }();
    // Longer inputs are skipped, not cut, so what is tested is always the input as it was given.
    if (size > 65535)
        return 0;
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(size));
    // An empty input may come with a null pointer, which memcpy must not get even for zero bytes.
    // The empty packet is still delivered.
    if (size > 0)
        std::memcpy(bytes->begin(), data, size);
    // A script exception counts as a refusal of the packet. Other C++ exceptions are not caught
    // here and end the run as a finding.
    try
    {
        (*s_Connection)->TransportReceive(bytes, static_cast<int32_t>(size), 0);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
    // Collecting after each delivered packet keeps the garbage of earlier inputs from piling up
    // into a false out-of-memory report. It also walks the references the packet left behind.
    ScriptRuntime::CollectGarbage();
    return 0;
}
