#pragma once
// The realtime service's chat client: a connection of its own to the room server, beside
// the room client's, for channels, the user's own presence state, friends' presence and
// private messages.
//
// A sender worker owns the link: every send interval (50 ms) it wakes, runs the link's
// service call (a transport link's turn), sends every frame queued since the last pass and
// takes every frame that arrived. The queue, the arrived frames and the link are guarded by
// one mutex, so requests may come from any thread. Service, on the owner's thread, reads
// what the worker took and tells the listeners, in the order they were added.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Realtime/PropertyTable.h"
#include "Platform/Realtime/RealtimeLink.h"
#include "Platform/Realtime/RealtimeWire.h"

namespace Realtime
{
class ChatListener
{
public:
    virtual ~ChatListener() = default;
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    virtual void OnSubscribed(const std::vector<std::string>& channels) { (void)channels; }
    virtual void OnChannelMessage(const std::string& channel, const std::string& sender, const Bytes& body) { (void)channel, (void)sender, (void)body; }
    virtual void OnPrivateMessage(const std::string& sender, const Bytes& body) { (void)sender, (void)body; }
    virtual void OnStatusUpdate(const std::string& user, int32_t status, const std::string& message) { (void)user, (void)status, (void)message; }
};

class ChatClient
{
public:
    static constexpr std::chrono::milliseconds kSendInterval{50};

    explicit ChatClient(std::chrono::milliseconds sendInterval = kSendInterval);
    // Stops the worker and closes the link.
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // Connects over the link under the user id (authentication type 255); service runs on
    // the worker before every pass. False (nothing sent) while a link is held.
    bool Connect(std::shared_ptr<Link> link, std::string userId, std::string nickname, std::function<void()> service = {});
    void Disconnect();
    // Welcomed by the server and not disconnected since (the owner's view, after Service).
    bool IsConnected() const { return m_Connected; }
    const std::string& RefusedReason() const { return m_RefusedReason; }

    // Requests, queued for the worker's next pass; false when no link is held or the
    // request breaks the wire's limits (nothing queued then). Any thread.
    bool Subscribe(std::vector<std::string> channels);
    bool Unsubscribe(std::vector<std::string> channels);
    bool Publish(std::string channel, Bytes body);
    bool SendPrivateMessage(std::string user, Bytes body);
    // One of Wire::ChatStatus from invisible (1) to playing (6).
    bool SetOnlineStatus(int32_t status, std::string message);
    bool AddFriends(std::vector<std::string> ids);
    bool RemoveFriends(std::vector<std::string> ids);

    // The owner's view, as the server confirmed it: subscribed channels in the order they
    // were first subscribed, and the own state as last asked for.
    const std::vector<std::string>& Channels() const { return m_Channels; }
    int32_t OwnStatus() const { return m_OwnStatus.load(); }

    // Tells the listeners what the worker took since the last call.
    void Service();
    void AddListener(ChatListener* listener);
    void RemoveListener(ChatListener* listener);

    // Waits until a worker pass that begins after the call has ended; false when timeout
    // passed first.
    bool WaitForPass(std::chrono::milliseconds timeout);

private:
    template<typename M> bool Queue(const M& message);
    void WorkerLoop();
    void Handle(const Bytes& frame);

    const std::chrono::milliseconds m_SendInterval;

    // Guarded by m_Mutex.
    std::mutex m_Mutex;
    std::condition_variable m_PassEnded;
    std::condition_variable m_StopRequested;
    std::shared_ptr<Link> m_Link;
    std::function<void()> m_Service;
    std::deque<Bytes> m_Outgoing;
    std::deque<Bytes> m_Incoming;
    // Channels left since the last Service, for the owner's view.
    std::vector<std::string> m_Left;
    bool m_LinkLost = false;
    bool m_Stop = false;
    uint64_t m_PassesEnded = 0;
    // The owner's.
    bool m_Connected = false;
    std::string m_RefusedReason;
    std::vector<std::string> m_Channels;
    std::atomic<int32_t> m_OwnStatus{Wire::kChatOffline};
    std::vector<ChatListener*> m_Listeners;

    std::thread m_Worker;
};
} // namespace Realtime
