/*
 * Runs the life of one chat client and sends tokens and records through it. Connect makes the
 * client, Update services it once a frame, and its notifications come back through the listener. A
 * disconnect only sets a flag, which Update acts on once the client's call is over. Without a
 * client the sending methods quietly do nothing.
 */
#include "Game/Online/FriendsChat.h"

#include <algorithm>

#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/ChatClient.h"

namespace Game::Online
{
namespace
{
// Not owned, and not reset by the destructor, so the installer calls Install(nullptr) before
// destroying the service.
FriendsChat* s_InstalledFriendsChat = nullptr;
} // namespace

// The chat client's notifications, handed to the service on the owner's thread.
class FriendsChat::ClientListener final : public Realtime::ChatListener
{
public:
    explicit ClientListener(FriendsChat& chat) : m_Chat(chat) {}
    void OnConnected() override { m_Chat.OnChatConnected(); }
    void OnDisconnected() override { m_Chat.OnChatDisconnected(); }
    void OnPrivateMessage(const std::string& sender, const Realtime::Bytes& body) override { m_Chat.OnPrivateMessage(sender, body); }
    void OnStatusUpdate(const std::string& user, int32_t status, const std::string& message) override
    {
        (void)message;
        m_Chat.OnFriendStatus(user, status);
    }

private:
    FriendsChat& m_Chat;
};

FriendsChat::FriendsChat() = default;

FriendsChat::~FriendsChat()
{
    // Taken out first, so the client's own teardown cannot call into a service that is being
    // destroyed.
    if (m_Client != nullptr)
        m_Client->RemoveListener(m_Listener.get());
}

FriendsChat* FriendsChat::Instance()
{
    return s_InstalledFriendsChat;
}

void FriendsChat::Install(FriendsChat* chat)
{
    s_InstalledFriendsChat = chat;
}

MatchSession* FriendsChat::Session() const
{
    // The current session is looked up on each call, so a change of session is followed unless one
    // was set.
    return m_Session != nullptr ? m_Session : MatchSession::Current();
}

void FriendsChat::Connect(const std::string& userId)
{
    // A disconnected client still counts until Update drops it, so connecting again before then
    // has no effect.
    if (m_Client != nullptr || !ChatLinks)
        return;
    if (m_Listener == nullptr)
        m_Listener = std::make_unique<ClientListener>(*this);
    m_Client = std::make_unique<Realtime::ChatClient>(SendInterval);
    // Added before connecting, so that no notification is missed.
    m_Client->AddListener(m_Listener.get());
    m_UserId = userId;
    m_DropClient = false;
    m_Client->Connect(ChatLinks(), userId, userId);
}

void FriendsChat::Disconnect()
{
    // The client object stays until its disconnect notification has come and Update has run.
    if (m_Client != nullptr)
        m_Client->Disconnect();
}

void FriendsChat::Update()
{
    if (m_Client == nullptr)
        return;
    m_Client->Service();
    // Dropped only here, after the client's own call has returned.
    if (m_DropClient)
    {
        m_Client->RemoveListener(m_Listener.get());
        m_Client.reset();
        m_UserId.clear();
        m_DropClient = false;
    }
}

void FriendsChat::OnChatDisconnected()
{
    Log("Chat disconnected");
    m_DropClient = true;
}

void FriendsChat::SetPresence(int32_t state)
{
    // Unlike the sends below, this needs a client but does not ask whether it is connected.
    if (m_Client != nullptr)
        m_Client->SetOnlineStatus(state, std::string());
}

void FriendsChat::SendToken(const std::string& userId, const std::string& token)
{
    if (m_Client == nullptr || !m_Client->IsConnected())
        return;
    m_Client->SendPrivateMessage(userId, TokenMessage(token));
    Log("Sent " + token + " to " + userId);
}

void FriendsChat::SendRecord(const std::string& userId, ScriptRuntime::Object* record)
{
    if (m_Client == nullptr || !m_Client->IsConnected() || record == nullptr)
        return;
    m_Client->SendPrivateMessage(userId, RecordMessage(record));
    Log("Sent a record to " + userId);
}

void FriendsChat::AddChatFriends(const std::vector<std::string>& ids)
{
    if (m_Client == nullptr)
        return;
    // The service takes at most 1024 ids a call.
    constexpr size_t kIdsPerCall = 1024;
    // With 2500 ids the calls take 0 to 1023, 1024 to 2047 and 2048 to 2499; min keeps the last
    // slice inside the list, and an empty list makes no call.
    for (size_t start = 0; start < ids.size(); start += kIdsPerCall)
        m_Client->AddFriends(std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                                      ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + kIdsPerCall))));
}

void FriendsChat::RemoveChatFriend(const std::string& id)
{
    if (m_Client != nullptr)
        m_Client->RemoveFriends({id});
}

std::string FriendsChat::OwnChatUserId() const
{
    return m_Client != nullptr ? m_UserId : std::string();
}
} // namespace Game::Online
