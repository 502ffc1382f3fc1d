/*
 * Runs a chat session over a Link with two threads. Callers' requests are checked, turned into
 * frames and queued; a worker sends the queue and collects received frames once per interval.
 * Service, called by the owner, takes those frames and passes them to the listeners on its own
 * thread. The mutex guards the link, both queues and the stop and loss flags, while the channel
 * list, own status and listeners are used without it and so belong to the thread that calls
 * Service.
 */
#include "Platform/Realtime/ChatClient.h"

#include <algorithm>

namespace Realtime
{
// The worker may lock the mutex as soon as it starts, so the members it uses have to be
// initialised before m_Worker.
ChatClient::ChatClient(std::chrono::milliseconds sendInterval) : m_SendInterval(sendInterval), m_Worker([this] { WorkerLoop(); }) {}

ChatClient::~ChatClient()
{
    {
        // The flag is set under the mutex so the worker cannot miss it between testing it and
        // going to sleep. The lock must be gone before the join, as the worker needs it to wake.
        // Frames still queued are not sent; Disconnect sends them.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        if (m_Link != nullptr)
            m_Link->Close();
    }
    m_StopRequested.notify_all();
    m_Worker.join();
}

// True means only that the hello is queued; the session counts as connected once a Welcome is
// handled. A lost link still occupies its place until Service or Disconnect drops it, and until
// then this returns false.
bool ChatClient::Connect(std::shared_ptr<Link> link, std::string userId, std::string nickname, std::function<void()> service)
{
    if (link == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Link != nullptr)
            return false;
        m_Link = std::move(link);
        m_Service = std::move(service);
        m_LinkLost = false;
        m_Outgoing.clear();
        m_Incoming.clear();
        Wire::ChatHello hello;
        hello.userId = std::move(userId);
        hello.nickname = std::move(nickname);
        // Queued under the same lock that sets the link, so the hello goes out ahead of any
        // request.
        m_Outgoing.push_back(Wire::ClientFrame(hello));
    }
    m_RefusedReason.clear();
    m_Channels.clear();
    m_OwnStatus = Wire::kChatOnline;
    return true;
}

void ChatClient::Disconnect()
{
    bool wasConnected = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Link == nullptr)
            return;
        // What was queued goes out first; the link lingers for it where it can.
        for (Bytes& frame : m_Outgoing)
            m_Link->Send(std::move(frame));
        m_Outgoing.clear();
        m_Link->Close();
        m_Link.reset();
        // Releases whatever the callback holds, and the worker has nothing to call until the next
        // Connect.
        m_Service = nullptr;
        m_Incoming.clear();
        wasConnected = m_Connected;
    }
    m_Connected = false;
    m_OwnStatus = Wire::kChatOffline;
    m_Channels.clear();
    // Only a session that was welcomed reports its end. The lock is released and the state reset
    // by now, so a listener may call Connect from here, and the copied list lets it remove itself.
    if (wasConnected)
        for (ChatListener* listener : std::vector<ChatListener*>(m_Listeners))
            listener->OnDisconnected();
}

// Requests are accepted before the Welcome arrives, but not once the worker has seen the link
// close.
template<typename M> bool ChatClient::Queue(const M& message)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Link == nullptr || m_LinkLost)
        return false;
    m_Outgoing.push_back(Wire::ClientFrame(message));
    return true;
}

namespace
{
// An empty list passes; an empty name does not. Lengths are counted in bytes.
bool FitsNames(const std::vector<std::string>& names, size_t countLimit)
{
    return names.size() <= countLimit &&
           std::all_of(names.begin(), names.end(), [](const std::string& name) { return !name.empty() && name.size() <= Wire::kMaxNameBytes; });
}
} // namespace

bool ChatClient::Subscribe(std::vector<std::string> channels)
{
    return FitsNames(channels, Wire::kMaxChannels) && Queue(Wire::Subscribe{std::move(channels)});
}

// The names are copied into the message because they are needed again below. Queue takes the mutex
// itself, so it must return before this method locks it. The channels leave the list at the next
// Service, without waiting for an answer.
bool ChatClient::Unsubscribe(std::vector<std::string> channels)
{
    if (!FitsNames(channels, Wire::kMaxChannels) || !Queue(Wire::Unsubscribe{channels}))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Left.insert(m_Left.end(), channels.begin(), channels.end());
    return true;
}

bool ChatClient::Publish(std::string channel, Bytes body)
{
    // The checks stand before Queue in the chain, so nothing is moved from until both have passed.
    return FitsNames({channel}, 1) && body.size() <= Wire::kMaxMessageBytes && Queue(Wire::Publish{std::move(channel), std::move(body)});
}

bool ChatClient::SendPrivateMessage(std::string user, Bytes body)
{
    return FitsNames({user}, 1) && body.size() <= Wire::kMaxMessageBytes && Queue(Wire::PrivateMessage{std::move(user), std::move(body)});
}

bool ChatClient::SetOnlineStatus(int32_t status, std::string message)
{
    if (status < Wire::kChatInvisible || status > Wire::kChatPlaying || message.size() > Wire::kMaxStatusBytes)
        return false;
    if (!Queue(Wire::SetStatus{status, std::move(message)}))
        return false;
    // Taken over once the request is queued, with no confirmation from the server.
    m_OwnStatus = status;
    return true;
}

bool ChatClient::AddFriends(std::vector<std::string> ids)
{
    return FitsNames(ids, Wire::kMaxFriendIds) && Queue(Wire::SetFriends{true, std::move(ids)});
}

bool ChatClient::RemoveFriends(std::vector<std::string> ids)
{
    return FitsNames(ids, Wire::kMaxFriendIds) && Queue(Wire::SetFriends{false, std::move(ids)});
}

void ChatClient::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop)
    {
        // The wait releases the mutex, which gives callers their chance to queue. Only a stop cuts
        // it short, so a new frame may sit for a whole interval.
        m_StopRequested.wait_for(lock, m_SendInterval, [this] { return m_Stop; });
        if (m_Stop)
            break;
        if (m_Link != nullptr && !m_LinkLost)
        {
            // Runs on the worker with the mutex held, so the callback must not call back into
            // methods that lock it, such as Publish.
            if (m_Service)
                m_Service();
            for (Bytes& frame : m_Outgoing)
                m_Link->Send(std::move(frame));
            m_Outgoing.clear();
            for (Bytes frame; m_Link->Receive(frame);)
                m_Incoming.push_back(std::move(frame));
            // Tested after the receive loop, so frames that came before the loss are already
            // stored and Service delivers them before it disconnects.
            if (!m_Link->IsOpen())
                m_LinkLost = true;
        }
        ++m_PassesEnded;
        m_PassEnded.notify_all();
    }
    // Wakes callers of WaitForPass at a stop, since the destructor notifies only the other
    // condition.
    ++m_PassesEnded;
    m_PassEnded.notify_all();
}

// With 7 passes ended at the call, it waits for the ninth. A timeout gives false, a stop gives
// true.
bool ChatClient::WaitForPass(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A pass under way when the call came may have missed what the caller did before it.
    const uint64_t until = m_PassesEnded + 2;
    return m_PassEnded.wait_for(lock, timeout, [&] { return m_PassesEnded >= until || m_Stop; });
}

void ChatClient::Service()
{
    std::deque<Bytes> frames;
    std::vector<std::string> left;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapping keeps the lock short and lets Handle run without it, so listeners may send from
        // their callbacks.
        frames.swap(m_Incoming);
        left.swap(m_Left);
        lost = m_LinkLost && m_Link != nullptr;
    }
    // Goes before the frames, so a Subscribed among them can put a channel back.
    for (const std::string& channel : left)
        m_Channels.erase(std::remove(m_Channels.begin(), m_Channels.end(), channel), m_Channels.end());
    for (const Bytes& frame : frames)
        Handle(frame);
    if (lost)
        Disconnect();
}

void ChatClient::Handle(const Bytes& frame)
{
    // Each frame opens with a kind byte and a 32-bit server time; the time is read only to reach
    // the body.
    Wire::Reader reader(frame.data(), frame.size());
    uint8_t kind = 0;
    uint32_t serverTime = 0;
    reader(kind);
    reader(serverTime);
    // A frame the server would not send is dropped.
    if (reader.Failed() || !Wire::IsServerKind(kind))
        return;
    // Callbacks may change m_Listeners while the copy is walked. A listener removed meanwhile is
    // still called for this frame, so it must outlive it.
    const std::vector<ChatListener*> listeners = m_Listeners;
    switch (static_cast<Wire::Kind>(kind))
    {
    case Wire::Kind::Welcome:
        // A repeated Welcome is ignored, so OnConnected comes once per session.
        if (Wire::Parse<Wire::Welcome>(reader) && !m_Connected)
        {
            m_Connected = true;
            for (ChatListener* listener : listeners)
                listener->OnConnected();
        }
        break;
    case Wire::Kind::Refused:
        if (auto message = Wire::Parse<Wire::Refused>(reader))
        {
            // Stored before Disconnect so that OnDisconnected can read it; it lasts until the next
            // successful Connect.
            m_RefusedReason = message->reason;
            Disconnect();
        }
        break;
    case Wire::Kind::Subscribed:
        if (auto message = Wire::Parse<Wire::Subscribed>(reader))
        {
            for (const std::string& channel : message->channels)
                if (std::find(m_Channels.begin(), m_Channels.end(), channel) == m_Channels.end())
                    m_Channels.push_back(channel);
            for (ChatListener* listener : listeners)
                listener->OnSubscribed(message->channels);
        }
        break;
    case Wire::Kind::ChannelMessage:
        if (auto message = Wire::Parse<Wire::ChannelMessage>(reader))
            for (ChatListener* listener : listeners)
                listener->OnChannelMessage(message->channel, message->sender, message->body);
        break;
    case Wire::Kind::PrivateMessageDelivered:
        if (auto message = Wire::Parse<Wire::PrivateMessageDelivered>(reader))
            for (ChatListener* listener : listeners)
                listener->OnPrivateMessage(message->sender, message->body);
        break;
    case Wire::Kind::StatusChanged:
        if (auto message = Wire::Parse<Wire::StatusChanged>(reader))
            for (ChatListener* listener : listeners)
                listener->OnStatusUpdate(message->user, message->status, message->message);
        break;
    default:
        break;
    }
}

void ChatClient::AddListener(ChatListener* listener)
{
    // Registering twice has no effect, so each listener hears an event once.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void ChatClient::RemoveListener(ChatListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}
} // namespace Realtime
