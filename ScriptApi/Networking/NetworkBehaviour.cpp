/*
 * Routes remote calls, synchronised events and list updates between script behaviours and the
 * network. Handlers are registered once per hash in a table shared by the whole process; incoming
 * messages look the hash up there, check kind and class, and run the delegate on the behaviour
 * with the message's reader. Outgoing calls go the other way: the Send methods check authority or
 * server state, finish the writer and hand it to a connection or to the server's observers. State
 * questions are answered by the NetworkIdentity on the same object, found once and cached.
 * Handlers must be registered before a message carrying their hash is dispatched, and the final
 * blocks publish the types to the script runtime.
 */
#include "ScriptApi/Networking/NetworkBehaviour.h"

#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"

namespace NuvroEngine::Networking
{
namespace
{
// Invokers by hash, in registration order for the dump.
struct InvokerTable
{
    // Both containers hold the same set of hashes, each once. Register adds to both and
    // ResetForTests clears both; DumpInvokers depends on this because it looks up every entry of
    // order with at(), which throws for a missing key.
    std::unordered_map<int32_t, Ref<NetworkInvoker>> byHash;
    std::vector<int32_t> order;
};

InvokerTable& Invokers()
{
    // A function-local static is built on first use, so registration that runs during static
    // initialisation of another source file still finds a constructed table.
    static InvokerTable table;
    return table;
}

// Yields null for an unknown hash, which callers test before touching the invoker. It uses find
// rather than operator[], since the latter would insert a null entry and make the hash count as
// registered.
Ref<NetworkInvoker> FindInvoker(int32_t cmdHash)
{
    auto found = Invokers().byHash.find(cmdHash);
    return found != Invokers().byHash.end() ? found->second : nullptr;
}

// Generated handler names carry these prefixes; the readable names drop them.
constexpr const char* kNamePrefixes[] = {"CallCommand", "CallRpc", "CallEvent", "CallList"};
constexpr const char* kSeparator = ":";

// Turns a hash into a short name for display. With a handler registered as "CallCommandFire" and
// kind Command, the 11 characters of "CallCommand" are dropped and "Fire" is returned. An
// unregistered hash comes back as its decimal text, so the result is never empty for lack of a
// handler.
std::string NameWithoutPrefix(int32_t cmdHash, NetworkInvokeKind kind)
{
    Ref<NetworkInvoker> invoker = FindInvoker(cmdHash);
    if (invoker.Get() == nullptr)
        return std::to_string(cmdHash);
    const std::string& name = invoker->invokeFunction.methodName;
    // The kind's numeric value is the array index, so the order of kNamePrefixes has to follow the
    // enum values, and a new kind needs its own entry here. The kind comes from the caller and is
    // not compared with the invoker's: asking for the event name of "CallCommandFire" finds no
    // "CallEvent" and returns the name whole.
    const std::string prefix = kNamePrefixes[static_cast<int32_t>(kind)];
    if (name.find(prefix) != std::string::npos)
        return name.substr(prefix.size());
    return name;
}

// Accepts null so that log lines can be built for an invoker registered without a class.
std::string ClassName(const ScriptRuntime::Class* klass)
{
    return klass != nullptr ? klass->FullName() : std::string("none");
}
} // namespace

const char* NetworkBehaviour::KindName(NetworkInvokeKind kind)
{
    switch (kind)
    {
    case NetworkInvokeKind::Command:
        return "Command";
    case NetworkInvokeKind::ClientRpc:
        return "ClientRpc";
    case NetworkInvokeKind::SyncEvent:
        return "SyncEvent";
    case NetworkInvokeKind::SyncList:
        return "SyncList";
    }
    // Reached only when the value matches none of the four enumerators. Leaving out a default
    // label lets compilers warn when a new enumerator has no case.
    return "?";
}

// Builds kind, class and method joined by the separator, for example
// "Command:Game.Player:CallCommandFire", with "none" in the middle when there is no class.
std::string NetworkInvoker::Text() const
{
    return std::string(NetworkBehaviour::KindName(invokeKind)) + kSeparator + ClassName(invokeClass) + kSeparator + invokeFunction.methodName;
}

Ref<System::String> NetworkInvoker::ToString() const
{
    return System::String::New(Text());
}

// Reports the references held inside the delegate to the runtime's visitor. The function is not
// published as a script field, so this is where the registration makes those references visible. A
// further reference member added to the invoker would need to be visited here too.
void NetworkInvoker::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<NetworkInvoker*>(object)->invokeFunction.function.VisitReferences(visitor);
}

// Shared path behind the four public Invoke methods. False means nothing was run: the hash is
// unknown, belongs to another kind, or its class does not fit this object. True means the handler
// was called, and says nothing about what the handler did.
bool NetworkBehaviour::InvokeOfKind(int32_t cmdHash, NetworkInvokeKind kind, Ref<NetworkReader> reader)
{
    Ref<NetworkInvoker> invoker = FindInvoker(cmdHash);
    if (invoker.Get() == nullptr || invoker->invokeKind != kind)
        return false;
    // The runtime class of the actual object, which may be a subclass of the one the handler was
    // registered for.
    const ScriptRuntime::Class* own = ScriptRuntime::GetObjectClass(this);
    switch (kind)
    {
    case NetworkInvokeKind::Command:
    case NetworkInvokeKind::ClientRpc:
        // Commands and client calls are inherited. If a handler is registered for class Base and
        // this object is a Derived whose parent is Base, the first test differs but ClassHasParent
        // succeeds, so the handler runs.
        if (own != invoker->invokeClass && !ScriptRuntime::ClassHasParent(own, invoker->invokeClass))
            return false;
        break;
    case NetworkInvokeKind::SyncList:
        // List handlers need an exact class match, so the Derived object from the case above would
        // be refused here.
        if (own != invoker->invokeClass)
            return false;
        break;
    case NetworkInvokeKind::SyncEvent:
        // Events are accepted on the hash and kind alone, with no class comparison.
        break;
    }
    invoker->invokeFunction.function(Ref<NetworkBehaviour>(this), std::move(reader));
    return true;
}

bool NetworkBehaviour::InvokeCommand(int32_t cmdHash, Ref<NetworkReader> reader)
{
    return InvokeOfKind(cmdHash, NetworkInvokeKind::Command, std::move(reader));
}

bool NetworkBehaviour::InvokeRpc(int32_t cmdHash, Ref<NetworkReader> reader)
{
    return InvokeOfKind(cmdHash, NetworkInvokeKind::ClientRpc, std::move(reader));
}

bool NetworkBehaviour::InvokeSyncEvent(int32_t cmdHash, Ref<NetworkReader> reader)
{
    return InvokeOfKind(cmdHash, NetworkInvokeKind::SyncEvent, std::move(reader));
}

bool NetworkBehaviour::InvokeSyncList(int32_t cmdHash, Ref<NetworkReader> reader)
{
    return InvokeOfKind(cmdHash, NetworkInvokeKind::SyncList, std::move(reader));
}

// Default for behaviours with no synchronised state of their own. An incremental update still
// carries a single packed zero, while an initial state carries nothing. OnDeserialize consumes
// exactly the same, and an override has to keep both sides equally matched or whatever follows in
// the stream is read from the wrong position.
bool NetworkBehaviour::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    if (!initialState)
        writer->WritePackedUInt32(0);
    return false;
}

void NetworkBehaviour::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    // The value is discarded; reading it moves the reader past the zero written by OnSerialize.
    if (!initialState)
        reader->ReadPackedUInt32();
}

// The default leaves the observers list untouched and returns false.
bool NetworkBehaviour::OnRebuildObservers(Ref<System::Collections::Generic::List<Ref<NetworkConnection>>> observers, bool initialize)
{
    (void)observers;
    (void)initialize;
    return false;
}

bool NetworkBehaviour::OnCheckObserver(Ref<NetworkConnection> conn)
{
    (void)conn;
    return true;
}

// Finds the identity on first use and keeps it for later calls. A failed lookup is not remembered,
// so each later call searches again, and logs again when error logging is on; an identity added
// afterwards is therefore picked up.
Ref<NetworkIdentity> NetworkBehaviour::netIdentity()
{
    if (m_NetIdentity != nullptr)
        return m_NetIdentity;
    m_NetIdentity = GetComponent<NetworkIdentity>();
    if (m_NetIdentity == nullptr && LogFilter::isErrorEnabled())
        NetworkLog::Error("this networked behaviour's object has no NetworkIdentity");
    return m_NetIdentity;
}

// This and the following accessors forward to the identity and fall back to a neutral value when
// there is none: false for the flags, the zero id, null connections and -1 for the player
// controller. Callers can use them without checking for an identity first.
bool NetworkBehaviour::isServer()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr && identity->isServer();
}

bool NetworkBehaviour::isClient()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr && identity->isClient();
}

bool NetworkBehaviour::isLocalPlayer()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr && identity->isLocalPlayer();
}

bool NetworkBehaviour::localPlayerAuthority()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr && identity->localPlayerAuthority();
}

bool NetworkBehaviour::hasAuthority()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr && identity->hasAuthority();
}

NetworkObjectId NetworkBehaviour::netId()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr ? identity->netId() : NetworkObjectId::Zero();
}

Ref<NetworkConnection> NetworkBehaviour::connectionToServer()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr ? identity->connectionToServer() : nullptr;
}

Ref<NetworkConnection> NetworkBehaviour::connectionToClient()
{
    Ref<NetworkIdentity> identity = netIdentity();
    return identity != nullptr ? identity->connectionToClient() : nullptr;
}

int16_t NetworkBehaviour::playerControllerId()
{
    Ref<NetworkIdentity> identity = netIdentity();
    // The cast gives both branches of the conditional the same 16-bit type; -1 stands for no
    // identity.
    return identity != nullptr ? identity->playerControllerId() : int16_t(-1);
}

// Resets the send timer together with the mask, so the next change waits a full send interval
// counted from this call, even if nothing was dirty.
void NetworkBehaviour::ClearAllDirtyBits()
{
    m_LastSendTime = NuvroEngine::Time::time();
    m_SyncVarDirtyBits = 0;
}

// Tells the caller which channel to send on now, or kNoChannel when there is nothing to send or it
// is too early. With a last send at 10.0 and an interval of 0.1, a dirty behaviour gets kNoChannel
// at 10.05 and its channel at 10.2. Nothing is cleared here; the mask and timer stay as they are
// until ClearAllDirtyBits.
int32_t NetworkBehaviour::GetDirtyChannel()
{
    // Clean state first: most behaviours are clean, and the time is an engine call.
    if (m_SyncVarDirtyBits != 0 && NuvroEngine::Time::time() - m_LastSendTime > GetNetworkSendInterval())
        return GetNetworkChannel();
    return kNoChannel;
}

// Does no log level test of its own, and both values arrive already formatted, so the cost of
// building them falls on the caller.
void NetworkBehaviour::LogSyncVarChange(uint32_t dirtyBit, const std::string& oldValue, const std::string& newValue)
{
    NetworkLog::Log("synchronised field of " + ClassName(ScriptRuntime::GetObjectClass(this)) + " bit [" + std::to_string(dirtyBit) + "] " + oldValue + "->" + newValue);
}

// Assigns a synchronised object reference, comparing by network id and not by pointer. The object,
// its id and the dirty mask change together or not at all. Both field pointers are dereferenced
// without a test and must be valid.
void NetworkBehaviour::SetSyncVarGameObject(Ref<NuvroEngine::GameObject> newGameObject, Ref<NuvroEngine::GameObject>* gameObjectField, uint32_t dirtyBit,
                                            NetworkObjectId* netIdField)
{
    // While the guard is set the call does nothing: the field keeps its value and no bit is
    // marked.
    if (m_SyncVarHookGuard)
        return;
    // Null, an object without an identity and an object with an empty id are all compared as
    // having no id. Only the last is warned about, because the object could still receive an id
    // later.
    auto idOf = [](const Ref<NuvroEngine::GameObject>& object) {
        if (object == nullptr)
            return NetworkObjectId::Zero();
        Ref<NetworkIdentity> identity = object->GetComponent<NetworkIdentity>();
        if (identity == nullptr)
            return NetworkObjectId::Zero();
        if (identity->netId().IsEmpty() && LogFilter::isWarningEnabled())
            NetworkLog::Warning("synchronised object field: " + System::String::Utf8Of(object->name()) + " has no network id yet (not spawned?)");
        return identity->netId();
    };
    const NetworkObjectId newId = idOf(newGameObject);
    // The previous id is taken from the object currently in the field; netIdField is written at
    // the end but not read. Replacing one object without an id by another therefore counts as no
    // change and returns early.
    const NetworkObjectId oldId = idOf(*gameObjectField);
    if (newId == oldId)
        return;
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("synchronised object field of " + ClassName(ScriptRuntime::GetObjectClass(this)) + " bit [" + std::to_string(dirtyBit) + "] id " +
                        std::to_string(oldId.m_Value) + "->" + std::to_string(newId.m_Value));
    // dirtyBit is a ready-made mask, not a bit index. With a mask of 1 already set, passing 4
    // gives 5, so earlier changes stay pending.
    m_SyncVarDirtyBits |= dirtyBit;
    *gameObjectField = std::move(newGameObject);
    *netIdField = newId;
}

// Client-to-server path. The sender must be the local player or hold authority; otherwise the
// command is dropped with at most a warning, and the caller gets no result to test.
void NetworkBehaviour::SendCommandInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> cmdName)
{
    if (!isLocalPlayer() && !hasAuthority())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("command not sent: this object is neither the local player nor under this side's authority");
        return;
    }
    // Commands go on the connection the client declared itself ready on.
    Ref<NetworkConnection> ready = NetworkClientScene::readyConnection();
    if (ready.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
        {
            // Looked up just for the message: it shows which server connection the identity knows,
            // though sending depends on the ready connection.
            Ref<NetworkConnection> conn = connectionToServer();
            NetworkLog::Error("command not sent: no ready connection to the server [connection " +
                              (conn.Get() != nullptr ? System::String::Utf8Of(conn->ToString()) : std::string("none")) + "] command " +
                              (cmdName.Get() != nullptr ? System::String::Utf8Of(cmdName) : std::string()));
        }
        return;
    }
    // The message has to be finished before the hand-off, because the next line moves the writer
    // away and it can no longer be used here.
    writer->FinishMessage();
    ready->SendWriter(std::move(writer), channelId);
}

// Server-to-client path that reaches the ready observers of this object. The server test goes
// through the identity, so a behaviour without one is refused as well.
void NetworkBehaviour::SendRpcInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> rpcName)
{
    (void)rpcName;
    if (!isServer())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("client call not sent: the object is not spawned on an active server");
        return;
    }
    writer->FinishMessage();
    NetworkServer::SendWriterToReadyObservers(gameObject(), std::move(writer), channelId);
}

// Same server test as SendRpcInternal, but the message goes to the one connection given. conn is
// used directly, so the caller has to supply a real connection.
void NetworkBehaviour::SendTargetRpcInternal(Ref<NetworkConnection> conn, Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> rpcName)
{
    (void)rpcName;
    if (!isServer())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("target call not sent: the object is not spawned on an active server");
        return;
    }
    writer->FinishMessage();
    conn->SendWriter(std::move(writer), channelId);
}

void NetworkBehaviour::SendEventInternal(Ref<NetworkWriter> writer, int32_t channelId, Ref<System::String> eventName)
{
    (void)eventName;
    // Asks whether the server as a whole is active, not whether this object's identity is on a
    // server, so the identity is not consulted.
    if (!NetworkServer::active())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("event not sent: the server is not active");
        return;
    }
    writer->FinishMessage();
    NetworkServer::SendWriterToReadyObservers(gameObject(), std::move(writer), channelId);
}

// The first registration of a hash wins and later ones are ignored without a message, whatever
// their kind or class. Since all four kinds share one table, a hash used for a command cannot also
// be used for an event. Repeating a registration is harmless and adds no second line to the dump.
void NetworkBehaviour::Register(NetworkInvokeKind kind, ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func)
{
    InvokerTable& table = Invokers();
    if (table.byHash.count(cmdHash) != 0)
        return;
    Ref<NetworkInvoker> invoker = ScriptRuntime::New<NetworkInvoker>();
    invoker->invokeKind = kind;
    invoker->invokeClass = invokeClass;
    invoker->invokeFunction = std::move(func);
    // The name is read from the invoker because func has already been moved into it. The log also
    // comes before the emplace, which moves the invoker itself away.
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log(std::string("Register") + KindName(kind) + " hash " + std::to_string(cmdHash) + " " + invoker->invokeFunction.methodName);
    table.byHash.emplace(cmdHash, std::move(invoker));
    table.order.push_back(cmdHash);
}

void NetworkBehaviour::RegisterCommandDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func)
{
    Register(NetworkInvokeKind::Command, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterRpcDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func)
{
    Register(NetworkInvokeKind::ClientRpc, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterEventDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func)
{
    Register(NetworkInvokeKind::SyncEvent, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterSyncListDelegate(ScriptRuntime::Class* invokeClass, int32_t cmdHash, NetworkInvokeDelegate func)
{
    Register(NetworkInvokeKind::SyncList, invokeClass, cmdHash, std::move(func));
}

// Tests for the hash in the shared table without looking at the kind, so a registered event or
// list hash also gives true.
bool NetworkBehaviour::ContainsCommandDelegate(int32_t cmdHash)
{
    return Invokers().byHash.count(cmdHash) != 0;
}

// Looks up a handler without running it. Both outputs are reset before any test, so after a false
// result they hold a null class and an empty delegate, not leftovers from an earlier call. Both
// pointers must be valid.
bool NetworkBehaviour::GetInvokerForHash(int32_t cmdHash, NetworkInvokeKind kind, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func)
{
    *invokeClass = nullptr;
    *func = NetworkInvokeDelegate{};
    Ref<NetworkInvoker> invoker = FindInvoker(cmdHash);
    if (invoker.Get() == nullptr)
    {
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("invoker for hash " + std::to_string(cmdHash) + " is not registered");
        return false;
    }
    // A kind mismatch is logged as an error, while an unknown hash is just a developer message. In
    // both cases the caller sees false.
    if (invoker->invokeKind != kind)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("invoker for hash " + std::to_string(cmdHash) + " is of another kind");
        return false;
    }
    *invokeClass = invoker->invokeClass;
    *func = invoker->invokeFunction;
    return true;
}

bool NetworkBehaviour::GetInvokerForHashCommand(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func)
{
    return GetInvokerForHash(cmdHash, NetworkInvokeKind::Command, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashClientRpc(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func)
{
    return GetInvokerForHash(cmdHash, NetworkInvokeKind::ClientRpc, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashSyncEvent(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func)
{
    return GetInvokerForHash(cmdHash, NetworkInvokeKind::SyncEvent, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashSyncList(int32_t cmdHash, ScriptRuntime::Class** invokeClass, NetworkInvokeDelegate* func)
{
    return GetInvokerForHash(cmdHash, NetworkInvokeKind::SyncList, invokeClass, func);
}

// Returns null for an unknown hash, unlike the name helpers below, which fall back to the number
// as text.
Ref<System::String> NetworkBehaviour::GetInvoker(int32_t cmdHash)
{
    Ref<NetworkInvoker> invoker = FindInvoker(cmdHash);
    return invoker.Get() != nullptr ? invoker->ToString() : nullptr;
}

// Keeps the generated prefix and puts the registered kind in front, as in
// "Command:CallCommandFire".
std::string NetworkBehaviour::GetCmdHashHandlerName(int32_t cmdHash)
{
    Ref<NetworkInvoker> invoker = FindInvoker(cmdHash);
    if (invoker.Get() == nullptr)
        return std::to_string(cmdHash);
    return std::string(KindName(invoker->invokeKind)) + kSeparator + invoker->invokeFunction.methodName;
}

std::string NetworkBehaviour::GetCmdHashCmdName(int32_t cmdHash)
{
    return NameWithoutPrefix(cmdHash, NetworkInvokeKind::Command);
}

std::string NetworkBehaviour::GetCmdHashRpcName(int32_t cmdHash)
{
    return NameWithoutPrefix(cmdHash, NetworkInvokeKind::ClientRpc);
}

std::string NetworkBehaviour::GetCmdHashEventName(int32_t cmdHash)
{
    return NameWithoutPrefix(cmdHash, NetworkInvokeKind::SyncEvent);
}

std::string NetworkBehaviour::GetCmdHashListName(int32_t cmdHash)
{
    return NameWithoutPrefix(cmdHash, NetworkInvokeKind::SyncList);
}

void NetworkBehaviour::DumpInvokers()
{
    const InvokerTable& table = Invokers();
    NetworkLog::Log("invokers: " + std::to_string(table.order.size()));
    // Walks the order list because an unordered_map iterates in no defined sequence; this way the
    // dump follows registration.
    for (int32_t hash : table.order)
    {
        const NetworkInvoker& invoker = *table.byHash.at(hash).Get();
        NetworkLog::Log("  " + ClassName(invoker.invokeClass) + ":" + invoker.invokeFunction.methodName + " " + KindName(invoker.invokeKind) + " " +
                        std::to_string(hash));
    }
}

// Empties the process-wide table. Handlers have to be registered again before any dispatch can
// succeed, and a hash cleared here may then be bound to a different delegate.
void NetworkBehaviour::ResetForTests()
{
    Invokers().byHash.clear();
    Invokers().order.clear();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Publishes the enumerators to scripts by name. The strings are what script code sees, so renaming
// a C++ enumerator does not require changing them.
NUVRO_SCRIPT_STRUCT(NetworkInvokeKind, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkInvokeKind")
{
    c.EnumValue("Command", NetworkInvokeKind::Command);
    c.EnumValue("ClientRpc", NetworkInvokeKind::ClientRpc);
    c.EnumValue("SyncEvent", NetworkInvokeKind::SyncEvent);
    c.EnumValue("SyncList", NetworkInvokeKind::SyncList);
}

NUVRO_SCRIPT_CLASS(NetworkInvoker, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkInvoker")
{
    // The kind is the one data member published as a field; class and delegate stay on the native
    // side, and the delegate's references are covered by the Traverse hook below.
    c.Field("invokeKind", &NetworkInvoker::invokeKind);
    c.Method("ToString", &NetworkInvoker::ToString);
    c.Traverse(&NetworkInvoker::Traverse);
}

NUVRO_SCRIPT_CLASS(NetworkBehaviour, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkBehaviour")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_SyncVarDirtyBits", &NetworkBehaviour::m_SyncVarDirtyBits, kept);
    c.Field("m_LastSendTime", &NetworkBehaviour::m_LastSendTime, kept);
    c.Field("m_SyncVarHookGuard", &NetworkBehaviour::m_SyncVarHookGuard, kept);
    // The cached identity is excluded from serialisation, as netIdentity() can find it again from
    // the object's components.
    c.Field("m_NetIdentity", &NetworkBehaviour::m_NetIdentity, kept | ScriptRuntime::kFieldNotSerialized);
    // Entries marked Virtual can be overridden by script classes, so native callers should not
    // assume that the defaults above are what runs.
    c.Method("InvokeCommand", &NetworkBehaviour::InvokeCommand).Virtual();
    c.Method("InvokeRpc", &NetworkBehaviour::InvokeRpc).Virtual();
    c.Method("InvokeSyncEvent", &NetworkBehaviour::InvokeSyncEvent).Virtual();
    c.Method("InvokeSyncList", &NetworkBehaviour::InvokeSyncList).Virtual();
    c.Method("OnSerialize", &NetworkBehaviour::OnSerialize).Virtual();
    c.Method("OnDeserialize", &NetworkBehaviour::OnDeserialize).Virtual();
    c.Method("PreStartClient", &NetworkBehaviour::PreStartClient).Virtual();
    c.Method("OnNetworkDestroy", &NetworkBehaviour::OnNetworkDestroy).Virtual();
    c.Method("OnStartServer", &NetworkBehaviour::OnStartServer).Virtual();
    c.Method("OnStartClient", &NetworkBehaviour::OnStartClient).Virtual();
    c.Method("OnStartLocalPlayer", &NetworkBehaviour::OnStartLocalPlayer).Virtual();
    c.Method("OnStartAuthority", &NetworkBehaviour::OnStartAuthority).Virtual();
    c.Method("OnStopAuthority", &NetworkBehaviour::OnStopAuthority).Virtual();
    c.Method("OnRebuildObservers", &NetworkBehaviour::OnRebuildObservers).Virtual();
    c.Method("OnSetLocalVisibility", &NetworkBehaviour::OnSetLocalVisibility).Virtual();
    c.Method("OnCheckObserver", &NetworkBehaviour::OnCheckObserver).Virtual();
    c.Method("GetNetworkChannel", &NetworkBehaviour::GetNetworkChannel).Virtual();
    c.Method("GetNetworkSendInterval", &NetworkBehaviour::GetNetworkSendInterval).Virtual();
    // Script properties are published as plain accessor methods with get_ and set_ prefixes. Those
    // without a set_ entry, such as get_syncVarDirtyBits, are read-only as properties; the mask is
    // changed through SetDirtyBit and ClearAllDirtyBits.
    c.Method("get_isServer", &NetworkBehaviour::isServer);
    c.Method("get_isClient", &NetworkBehaviour::isClient);
    c.Method("get_isLocalPlayer", &NetworkBehaviour::isLocalPlayer);
    c.Method("get_localPlayerAuthority", &NetworkBehaviour::localPlayerAuthority);
    c.Method("get_hasAuthority", &NetworkBehaviour::hasAuthority);
    c.Method("get_netId", &NetworkBehaviour::netId);
    c.Method("get_connectionToServer", &NetworkBehaviour::connectionToServer);
    c.Method("get_connectionToClient", &NetworkBehaviour::connectionToClient);
    c.Method("get_playerControllerId", &NetworkBehaviour::playerControllerId);
    c.Method("get_syncVarDirtyBits", &NetworkBehaviour::syncVarDirtyBits);
    c.Method("get_syncVarHookGuard", &NetworkBehaviour::syncVarHookGuard);
    c.Method("set_syncVarHookGuard", &NetworkBehaviour::set_syncVarHookGuard);
    c.Method("get_netIdentity", &NetworkBehaviour::netIdentity);
    c.Method("SetDirtyBit", &NetworkBehaviour::SetDirtyBit);
    c.Method("ClearAllDirtyBits", &NetworkBehaviour::ClearAllDirtyBits);
    c.Method("GetDirtyChannel", &NetworkBehaviour::GetDirtyChannel);
    c.Method("SetSyncVarGameObject", &NetworkBehaviour::SetSyncVarGameObject);
    c.Method("SendCommandInternal", &NetworkBehaviour::SendCommandInternal);
    c.Method("SendRpcInternal", &NetworkBehaviour::SendRpcInternal);
    c.Method("SendTargetRpcInternal", &NetworkBehaviour::SendTargetRpcInternal);
    c.Method("SendEventInternal", &NetworkBehaviour::SendEventInternal);
    c.Method("ContainsCommandDelegate", &NetworkBehaviour::ContainsCommandDelegate);
    c.Method("GetInvoker", &NetworkBehaviour::GetInvoker);
    c.Method("DumpInvokers", &NetworkBehaviour::DumpInvokers);
}
