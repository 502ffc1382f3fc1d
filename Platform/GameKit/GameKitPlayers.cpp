#include "Platform/GameKit/GameKitPlayers.h"

#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitFixture.h"

namespace
{
struct PendingPhoto
{
    std::optional<std::string> playerID;
    GameKitPlayers::PhotoCompletion completion;
};

struct PlayerRequests
{
    std::mutex mutex;
    std::optional<std::string> alias;
    std::optional<std::string> playerID;
    bool underage = false;
    bool newerFriendsList = true;
    std::deque<GKPlayer::LoadCompletion> friendPlayerLoads;
    std::deque<GameKitPlayers::FriendIDsCompletion> friendIDLoads;
    std::deque<PendingPhoto> photos;
};

PlayerRequests& PlayerRequestQueue()
{
    static PlayerRequests requests;
    return requests;
}

template<typename Call>
void RunOnPlayerThread(Call call)
{
    std::thread worker(call);
    worker.join();
}
} // namespace

namespace GameKitPlayers
{
std::optional<std::string> LocalAlias()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    return PlayerRequestQueue().alias;
}

std::optional<std::string> LocalPlayerID()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    return PlayerRequestQueue().playerID;
}

bool LocalIsUnderage()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    return PlayerRequestQueue().underage;
}

bool RespondsToLoadFriendPlayers()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    return PlayerRequestQueue().newerFriendsList;
}

void LoadFriendPlayers(GKPlayer::LoadCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        PlayerRequestQueue().friendPlayerLoads.push_back(std::move(completion));
    }
    GameKitFixture::Answer(GameKitFixture::Request::FriendPlayers);
}

void LoadFriendIDs(FriendIDsCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        PlayerRequestQueue().friendIDLoads.push_back(std::move(completion));
    }
    GameKitFixture::Answer(GameKitFixture::Request::FriendIDs);
}

void LoadPhoto(const GKPlayer& player, int, PhotoCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        PlayerRequestQueue().photos.push_back({player.playerID, std::move(completion)});
    }
    GameKitFixture::Answer(GameKitFixture::Request::PlayerPhoto);
}
} // namespace GameKitPlayers

namespace GameKitFeed
{
void ResetPlayers()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    PlayerRequests& requests = PlayerRequestQueue();
    requests.alias.reset();
    requests.playerID.reset();
    requests.underage = false;
    requests.newerFriendsList = true;
    requests.friendPlayerLoads.clear();
    requests.friendIDLoads.clear();
    requests.photos.clear();
}

void SetLocalProfile(std::optional<std::string> alias, std::optional<std::string> playerID, bool underage)
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    PlayerRequestQueue().alias = std::move(alias);
    PlayerRequestQueue().playerID = std::move(playerID);
    PlayerRequestQueue().underage = underage;
}

void SetNewerFriendsList(bool offered)
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    PlayerRequestQueue().newerFriendsList = offered;
}

bool CompleteFriendPlayersLoad(const std::vector<GKPlayer>* players, const char* error)
{
    GKPlayer::LoadCompletion completion;
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        if (PlayerRequestQueue().friendPlayerLoads.empty())
            return false;
        completion = std::move(PlayerRequestQueue().friendPlayerLoads.front());
        PlayerRequestQueue().friendPlayerLoads.pop_front();
    }
    std::string text = error != nullptr ? error : "";
    RunOnPlayerThread([&] { completion(players, error != nullptr ? &text : nullptr); });
    return true;
}

bool CompleteFriendIDsLoad(const std::vector<std::string>* identifiers, const char* error)
{
    GameKitPlayers::FriendIDsCompletion completion;
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        if (PlayerRequestQueue().friendIDLoads.empty())
            return false;
        completion = std::move(PlayerRequestQueue().friendIDLoads.front());
        PlayerRequestQueue().friendIDLoads.pop_front();
    }
    std::string text = error != nullptr ? error : "";
    RunOnPlayerThread([&] { completion(identifiers, error != nullptr ? &text : nullptr); });
    return true;
}

size_t PendingPhotos()
{
    std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
    return PlayerRequestQueue().photos.size();
}

bool CompletePlayerPhoto(size_t index, const GKPhoto* photo, const char* error)
{
    PendingPhoto pending;
    {
        std::lock_guard<std::mutex> lock(PlayerRequestQueue().mutex);
        std::deque<PendingPhoto>& photos = PlayerRequestQueue().photos;
        if (index >= photos.size())
            return false;
        pending = std::move(photos[index]);
        photos.erase(photos.begin() + static_cast<std::ptrdiff_t>(index));
    }
    std::string text = error != nullptr ? error : "";
    RunOnPlayerThread([&] { pending.completion(photo, error != nullptr ? &text : nullptr); });
    return true;
}
} // namespace GameKitFeed
