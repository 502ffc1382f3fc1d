#pragma once
// The friends service of online play as the battle and the map reach it: the presence
// state the player shows to friends (a session battle's end sets it to 2) and the chat
// client the map starts as the game launches. Installed by the online
// layer (a test installs its own); none is installed outside online play.

#include <cstdint>
#include <string>

namespace Game::Online
{
class FriendsChat
{
public:
    static constexpr int32_t kAfterSessionBattle = 2;

    virtual ~FriendsChat() = default;

    // The installed service, or null.
    static FriendsChat* Instance();
    // Installs the service (null removes it); the caller keeps ownership.
    static void Install(FriendsChat* chat);

    virtual void SetPresence(int32_t state) = 0;
    // Makes the chat client and connects it with the user id, unless there is one.
    virtual void StartClient(const std::string& userId) = 0;
};
} // namespace Game::Online
