/*
 * Lets script code exchange messages, identified by GUID, with connected players. Outgoing calls
 * pass through an IConnectionNativeApi, either an override or the class that forwards to the
 * engine's internal calls. Incoming messages and connection changes arrive at static-style
 * callbacks, which find the singleton and hand them to its ConnectionEvents. That object keeps one
 * counted subscription per message id, and the engine is told of an id when its first handler is
 * added and again when none is left. The singleton and the override belong to one start of the
 * script runtime and are dropped when another begins.
 */
#include "ScriptApi/CoreModule/Networking/PlayerConnection.h"

#include <chrono>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/PlayerConnectionInternalCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine::Networking::PlayerConnection
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;

// The links to the engine's internal calls. PlayerConnectionInternal is their one user here, so an
// override of the native API keeps the rest of the class away from them.
ScriptCall<PlayerConnectionInternalCalls::IsConnected> s_ConnectionIsConnected;
ScriptCall<PlayerConnectionInternalCalls::Initialize> s_ConnectionInitialize;
ScriptCall<PlayerConnectionInternalCalls::RegisterInternal> s_ConnectionRegister;
ScriptCall<PlayerConnectionInternalCalls::UnregisterInternal> s_ConnectionUnregister;
ScriptCall<PlayerConnectionInternalCalls::SendMessage> s_ConnectionSend;
ScriptCall<PlayerConnectionInternalCalls::TrySendMessage> s_ConnectionTrySend;
ScriptCall<PlayerConnectionInternalCalls::PollInternal> s_ConnectionPoll;
ScriptCall<PlayerConnectionInternalCalls::DisconnectAll> s_ConnectionDisconnectAll;

// Hide and don't save, unload or show: the connection outlives every scene.
constexpr int32_t kSingletonHideFlags = 61;

// Raises an ArgumentException for the empty GUID. The parameter name is filled in by hand, since
// the exception is created from its message alone. Callers go straight on to use the id, so they
// depend on Raise not returning.
void CheckMessageId(const System::Guid& messageId)
{
    if (!messageId.IsEmpty())
        return;
    Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException("System", "ArgumentException", "Can't be System.Guid.Empty");
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New("messageId");
    ScriptRuntime::Raise(exception.Get());
}

// The singleton of the current start of the runtime; one of an earlier start was freed
// with it and is dropped untouched.
struct ConnectionStatics
{
    // The runtime start that both references below belong to.
    uint64_t generation = 0;
    Ref<PlayerConnection> singleton;
    // Null means that the engine's own API is used.
    Ref<IConnectionNativeApi> nativeApiOverride;
};
// Never destroyed: at process exit the runtime has already freed what the record holds,
// so releasing it then would touch freed objects.
ConnectionStatics& s_ConnectionStatics = *new ConnectionStatics();

// The way to reach the record: it compares generations first, so a caller never sees objects of an
// earlier start. If the record says 1 and the runtime is at 2, both references are dropped and 2
// is stored; further calls in that start change nothing. An override therefore has to be set again
// after a restart.
ConnectionStatics& ConnectionState()
{
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_ConnectionStatics.generation != generation)
    {
        // Detach gives up the reference without releasing it. An ordinary reset would try to
        // release an object that the runtime has already freed.
        s_ConnectionStatics.singleton.Detach();
        s_ConnectionStatics.nativeApiOverride.Detach();
        s_ConnectionStatics.generation = generation;
    }
    return s_ConnectionStatics;
}
} // namespace

void MessageSubscription::ctor()
{
    // Starts at zero because AddSubscription counts the first handler itself.
    m_SubscriberCount = 0;
    m_MessageEvent = ScriptRuntime::New<MessageArrivedEvent>();
}

// The other methods use these three objects without a null check, so they have to exist from
// construction on.
void ConnectionEvents::ctor()
{
    m_Subscriptions = ScriptRuntime::New<Subscriptions>();
    m_ConnectedEvent = ScriptRuntime::New<ConnectionChangedEvent>();
    m_DisconnectedEvent = ScriptRuntime::New<ConnectionChangedEvent>();
}

void ConnectionEvents::DispatchMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId)
{
    // The matches are copied before any handler runs. A handler may unregister itself, which can
    // remove an entry from m_Subscriptions and would disturb a loop over that list; the copied
    // references also keep a removed subscription alive until its event has been invoked.
    std::vector<Ref<MessageSubscription>> selected;
    for (const Ref<MessageSubscription>& subscription : *m_Subscriptions.Get())
        if (subscription->MessageTypeId() == messageId)
            selected.push_back(subscription);
    // A message that nobody subscribed to is logged with its id and dropped, not raised as an
    // exception.
    if (selected.empty())
    {
        Debug::LogError(Ref<ScriptRuntime::Object>(System::String::New("No actions found for messageId: " + messageId.ToText()).Get()));
        return;
    }
    // One argument object is shared by all handlers of the message, so a change that one handler
    // makes to it is seen by those after it. Its data is null for an empty message.
    Ref<ConnectionMessageArgs> arguments = ScriptRuntime::New<ConnectionMessageArgs>();
    arguments->playerId = playerId;
    arguments->data = std::move(data);
    for (const Ref<MessageSubscription>& subscription : selected)
        subscription->m_MessageEvent->Invoke(arguments);
}

// Finds or creates the subscription for an id and returns its event, to which the caller then adds
// the listener. There is one entry per id, however many handlers it has.
Ref<MessageArrivedEvent> ConnectionEvents::AddSubscription(const System::Guid& messageId)
{
    Ref<MessageSubscription> found;
    for (const Ref<MessageSubscription>& subscription : *m_Subscriptions.Get())
        if (subscription->MessageTypeId() == messageId)
        {
            found = subscription;
            break;
        }
    if (found.Get() == nullptr)
    {
        found = ScriptRuntime::New<MessageSubscription>();
        found->set_MessageTypeId(messageId);
        m_Subscriptions->Add(found);
    }
    // Counts registrations, not distinct handlers: adding the same handler twice gives 2 and takes
    // two removals to undo.
    ++found->m_SubscriberCount;
    return found->m_MessageEvent;
}

// Undoes one AddSubscription. With two registrations the first call takes the count from 2 to 1
// and keeps the entry; the second takes it to 0 and removes it. An id without a subscription is
// ignored.
void ConnectionEvents::RemoveHandler(const System::Guid& messageId, const MessageHandler& handler)
{
    Subscriptions& subscriptions = *m_Subscriptions.Get();
    for (int32_t i = 0; i < subscriptions.Count(); ++i)
    {
        MessageSubscription& subscription = *subscriptions[i].Get();
        if (!(subscription.MessageTypeId() == messageId))
            continue;
        --subscription.m_SubscriberCount;
        subscription.m_MessageEvent->RemoveListener(handler);
        // Removing an element shifts the later ones down, which does no harm here because the
        // method returns right after it.
        if (subscription.m_SubscriberCount <= 0)
            subscriptions.RemoveAt(i);
        return;
    }
}

// Tells PlayerConnection whether a handler is the first for its id or whether the last one has
// gone, which decides when the engine is informed.
bool ConnectionEvents::HasSubscription(const System::Guid& messageId)
{
    for (const Ref<MessageSubscription>& subscription : *m_Subscriptions.Get())
        if (subscription->MessageTypeId() == messageId)
            return true;
    return false;
}

void PlayerConnectionInternal::Initialize()
{
    s_ConnectionInitialize();
}

void PlayerConnectionInternal::DisconnectAll()
{
    s_ConnectionDisconnectAll();
}

// The id is checked here too, so code that uses this class without PlayerConnection gets the same
// exception. The id crosses to the engine as text; the temporary string lives until the end of the
// full expression and so outlasts the call.
void PlayerConnectionInternal::SendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId)
{
    CheckMessageId(messageId);
    s_ConnectionSend(messageId.ToString().Get(), data.Get(), playerId);
}

// Same path as SendMessage, but the engine's verdict is returned to the caller. An empty id still
// raises an exception instead of giving false.
bool PlayerConnectionInternal::TrySendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId)
{
    CheckMessageId(messageId);
    return s_ConnectionTrySend(messageId.ToString().Get(), data.Get(), playerId);
}

void PlayerConnectionInternal::Poll()
{
    s_ConnectionPoll();
}

void PlayerConnectionInternal::RegisterInternal(const System::Guid& messageId)
{
    s_ConnectionRegister(messageId.ToString().Get());
}

void PlayerConnectionInternal::UnregisterInternal(const System::Guid& messageId)
{
    s_ConnectionUnregister(messageId.ToString().Get());
}

bool PlayerConnectionInternal::IsConnected()
{
    return s_ConnectionIsConnected();
}

// The members are created before the base constructor runs, so anything that it sets off already
// finds them in place.
void PlayerConnection::ctor()
{
    m_Events = ScriptRuntime::New<ConnectionEvents>();
    m_ConnectedPlayerIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    ScriptableObject::ctor();
}

Ref<PlayerConnection> PlayerConnection::Singleton()
{
    ConnectionStatics& statics = ConnectionState();
    // Created on first use in each start of the runtime, and shared from then on.
    if (statics.singleton == nullptr)
        return CreateSingleton();
    return statics.singleton;
}

Ref<PlayerConnection> PlayerConnection::CreateSingleton()
{
    Ref<PlayerConnection> made = ScriptableObject::CreateInstance<PlayerConnection>();
    // The state is looked up again after the instance has been created, so the singleton is stored
    // under the generation that is current at this point.
    ConnectionState().singleton = made;
    made->set_hideFlags(kSingletonHideFlags);
    return made;
}

// Asks the native API and does not look at m_ConnectedPlayerIds, which follows the callbacks.
bool PlayerConnection::HasConnection()
{
    return GetNativeApi()->IsConnected();
}

void PlayerConnection::OnEnable()
{
    if (m_Initialized)
        return;
    // Set before the call, so that a nested or later OnEnable returns early and Initialize runs
    // once per object.
    m_Initialized = true;
    GetNativeApi()->Initialize();
}

// Chosen anew on every call, so a change of override takes effect with the next operation. The
// default object is made each time; its methods just forward to the engine calls, so nothing has
// to be kept between uses.
Ref<IConnectionNativeApi> PlayerConnection::GetNativeApi()
{
    ConnectionStatics& statics = ConnectionState();
    if (statics.nativeApiOverride.Get() != nullptr)
        return statics.nativeApiOverride;
    return ScriptRuntime::New<PlayerConnectionInternal>();
}

// Passing null goes back to the engine's API. Ids registered earlier are not registered again with
// the new one.
void PlayerConnection::SetNativeApiOverride(Ref<IConnectionNativeApi> api)
{
    ConnectionState().nativeApiOverride = std::move(api);
}

void PlayerConnection::RegisterMessageHandler(const System::Guid& messageId, const MessageHandler& handler)
{
    CheckMessageId(messageId);
    // This has to be asked before AddSubscription, which creates the entry and would make the
    // answer true. The first handler for an id thus reaches RegisterInternal, and a second one
    // just adds a listener.
    if (!m_Events->HasSubscription(messageId))
        GetNativeApi()->RegisterInternal(messageId);
    m_Events->AddSubscription(messageId)->AddListener(handler);
}

void PlayerConnection::UnregisterMessageHandler(const System::Guid& messageId, const MessageHandler& handler)
{
    m_Events->RemoveHandler(messageId, handler);
    // Asked after the removal, so the engine goes on delivering the id as long as another handler
    // is registered for it.
    if (!m_Events->HasSubscription(messageId))
        GetNativeApi()->UnregisterInternal(messageId);
}

void PlayerConnection::AddConnectedHandler(const ConnectionHandler& handler)
{
    // Players who are already connected are reported to the new handler at once. If players 3 and
    // 5 joined earlier, it is called with 3 and 5 here and hears of later ones through the event.
    for (int32_t playerId : *m_ConnectedPlayerIds.Get())
        handler(playerId);
    m_Events->m_ConnectedEvent->AddListener(handler);
}

// Nothing is replayed here: the handler hears of disconnections from now on.
void PlayerConnection::AddDisconnectedHandler(const ConnectionHandler& handler)
{
    m_Events->m_DisconnectedEvent->AddListener(handler);
}

void PlayerConnection::Send(const System::Guid& messageId, Ref<Bytes> data)
{
    CheckMessageId(messageId);
    GetNativeApi()->SendMessage(messageId, std::move(data), 0);
}

bool PlayerConnection::TrySend(const System::Guid& messageId, Ref<Bytes> data)
{
    CheckMessageId(messageId);
    return GetNativeApi()->TrySendMessage(messageId, std::move(data), 0);
}

// The handler of one wait: notes that its message came.
class MessageWaiter : public ScriptRuntime::Object
{
public:
    // The message content is ignored; its arrival is all that counts.
    void Heard(Ref<ConnectionMessageArgs>) { m_Received = true; }
    bool m_Received = false;
};

// Blocks the calling thread and polls without a pause until the message arrives or the time is up.
// m_Received is a plain bool, so the message has to be delivered on the thread that polls.
bool PlayerConnection::WaitForMessage(const System::Guid& messageId, int32_t timeoutInMilliseconds)
{
    Ref<MessageWaiter> waiter = ScriptRuntime::New<MessageWaiter>();
    // The same handler value is used to register and to unregister, so RemoveListener can find it
    // again.
    const MessageHandler handler(waiter, &MessageWaiter::Heard);
    RegisterMessageHandler(messageId, handler);
    // A steady clock, so a change of the system time neither shortens nor stretches the wait.
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Checked before polling, so a timeout of 0 or less returns false without a single Poll. A
        // message that arrives in the last poll still gives true, since the result comes from
        // m_Received and not from the time.
        if (elapsed >= timeoutInMilliseconds || waiter->m_Received)
        {
            // This is the loop's normal exit, and it takes the temporary handler back, so the
            // subscription count is again what it was before the wait.
            UnregisterMessageHandler(messageId, handler);
            return waiter->m_Received;
        }
        // A message that arrives goes through MessageCallbackInternal and DispatchMessage to
        // Heard, and the next pass sees the flag.
        GetNativeApi()->Poll();
    }
}

// The list of connected players is not touched here; players leave it through
// DisconnectedCallback.
void PlayerConnection::DisconnectAll()
{
    GetNativeApi()->DisconnectAll();
}

void PlayerConnection::MessageCallbackInternal(intptr_t data, uint64_t size, uint64_t playerId, Ref<System::String> messageId)
{
    Ref<Bytes> bytes;
    // For size 0 the array stays null, so handlers have to expect null data and not an empty
    // array.
    if (size != 0)
    {
        // Script arrays have int32_t lengths: a size of 2147483647 is still accepted, and
        // 2147483648 raises the exception before anything is allocated.
        if ((size >> 63) != 0 || size > static_cast<uint64_t>(INT32_MAX))
            ScriptRuntime::RaiseCorlibException("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
        bytes = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(size));
        // The bytes are copied into a script array, so handlers may keep the data after the
        // engine's buffer is gone.
        std::memcpy(bytes->Data(), reinterpret_cast<const void*>(data), static_cast<size_t>(size));
    }
    // The id arrives as text and is parsed back into a GUID for the comparison with the
    // subscriptions. The player id is narrowed from 64 to 32 bits.
    Singleton()->m_Events->DispatchMessage(System::Guid::Parse(messageId.Get()), std::move(bytes), static_cast<int32_t>(playerId));
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    Ref<PlayerConnection> connection = Singleton();
    // Added before the event is invoked, so handlers already find the player in the list.
    connection->m_ConnectedPlayerIds->Add(playerId);
    connection->m_Events->m_ConnectedEvent->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    Ref<PlayerConnection> connection = Singleton();
    // Removed first, so a connected handler that is added during the event is not told of the
    // player who has just left.
    connection->m_ConnectedPlayerIds->Remove(playerId);
    connection->m_Events->m_DisconnectedEvent->Invoke(playerId);
}
} // namespace NuvroEngine::Networking::PlayerConnection

namespace Connection = NuvroEngine::Networking::PlayerConnection;

// Fills in the assembly and namespace shared by most classes here. The body after each use
// describes the fields and methods through c.
#define NUVRO_CONNECTION_CLASS(Type, Parent, name) \
    NUVRO_SCRIPT_CLASS(Type, Parent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Networking.PlayerConnection", name)

NUVRO_CONNECTION_CLASS(Connection::ConnectionMessageArgs, ScriptRuntime::Object, "ConnectionMessageArgs")
{
    c.Field("playerId", &Connection::ConnectionMessageArgs::playerId);
    c.Field("data", &Connection::ConnectionMessageArgs::data);
}
NUVRO_CONNECTION_CLASS(Connection::MessageArrivedEvent, NuvroEngine::Events::NuvroEvent<ScriptRuntime::Ref<Connection::ConnectionMessageArgs>>, "MessageArrivedEvent") {}
NUVRO_CONNECTION_CLASS(Connection::ConnectionChangedEvent, NuvroEngine::Events::NuvroEvent<int32_t>, "ConnectionChangedEvent") {}
NUVRO_CONNECTION_CLASS(Connection::MessageSubscription, ScriptRuntime::Object, "MessageSubscription")
{
    // The message id is held as text in the registered field, while the code above compares it as
    // a GUID through MessageTypeId.
    c.Field("m_MessageTypeIdText", &Connection::MessageSubscription::m_MessageTypeIdText, ScriptRuntime::kFieldPrivate);
    c.Field("m_SubscriberCount", &Connection::MessageSubscription::m_SubscriberCount, ScriptRuntime::kFieldPrivate);
    c.Field("m_MessageEvent", &Connection::MessageSubscription::m_MessageEvent, ScriptRuntime::kFieldPrivate);
}
NUVRO_CONNECTION_CLASS(Connection::ConnectionEvents, ScriptRuntime::Object, "ConnectionEvents")
{
    c.Field("m_Subscriptions", &Connection::ConnectionEvents::m_Subscriptions, ScriptRuntime::kFieldPrivate);
    c.Field("m_ConnectedEvent", &Connection::ConnectionEvents::m_ConnectedEvent, ScriptRuntime::kFieldPrivate);
    c.Field("m_DisconnectedEvent", &Connection::ConnectionEvents::m_DisconnectedEvent, ScriptRuntime::kFieldPrivate);
}
// Registered like a class, so that PlayerConnectionInternal can name it as its parent.
NUVRO_CONNECTION_CLASS(Connection::IConnectionNativeApi, ScriptRuntime::Object, "IConnectionNativeApi") {}
NUVRO_CONNECTION_CLASS(Connection::MessageWaiter, ScriptRuntime::Object, "MessageWaiter") {}
// Spelled out without the short macro because its script namespace is NuvroEngine itself.
NUVRO_SCRIPT_CLASS(Connection::PlayerConnectionInternal, Connection::IConnectionNativeApi, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PlayerConnectionInternal") {}
NUVRO_CONNECTION_CLASS(Connection::PlayerConnection, NuvroEngine::ScriptableObject, "PlayerConnection")
{
    using Connection::PlayerConnection;
    c.Field("m_Events", &PlayerConnection::m_Events, ScriptRuntime::kFieldPrivate);
    c.Field("m_ConnectedPlayerIds", &PlayerConnection::m_ConnectedPlayerIds, ScriptRuntime::kFieldPrivate);
    c.Field("m_Initialized", &PlayerConnection::m_Initialized, ScriptRuntime::kFieldPrivate);
    // The strings are the names on the script side. Renaming a C++ method leaves them as they are,
    // but changing a string changes the name under which the method is registered.
    c.Method("OnEnable", &PlayerConnection::OnEnable);
    c.Method("MessageCallbackInternal", &PlayerConnection::MessageCallbackInternal);
    c.Method("ConnectedCallbackInternal", &PlayerConnection::ConnectedCallbackInternal);
    c.Method("DisconnectedCallback", &PlayerConnection::DisconnectedCallback);
}
