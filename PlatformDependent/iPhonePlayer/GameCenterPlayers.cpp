/*
 * Turns the player lists that GameKit delivers into script calls on the completion queue, and
 * reads the local player's profile. LoadFriends and LoadUsers wrap the script callback in a
 * completion and pass it down the loading steps; the step that ends the list, or finds nothing to
 * load, runs it to queue the answer. LoadUserIds resolves IDs to players and settles how
 * friendship is told, then ProcessUsers queues the clear, the players and their images. Each list
 * carries its completion and photo counter in its own callbacks, so the lists share nothing here
 * but the queue.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterPlayers.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitPlayers.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"

namespace
{
using GameCenterBridge::ScriptCallback;
using ListCompletion = std::function<void()>;
using FriendTest = std::function<bool(const GKPlayer&)>;

void QueueCount(const char* method, size_t count)
{
    GameCenterBridge::QueueScriptCall({method, {std::to_string(count)}});
}

// Hands the players to the scripts; the completion runs once this list's photos have
// all come back. Each list counts its own photos, so lists loading at once do not end
// each other early.
void ProcessUsers(const std::vector<GKPlayer>* users, bool friends, ListCompletion completion, FriendTest isFriend)
{
    // A null list counts as an empty one, so a friends load that brought nothing still queues a
    // clear with 0 and its answer.
    const size_t count = users != nullptr ? users->size() : 0;
    QueueCount(friends ? "ClearFriends" : "ClearUsers", count);
    if (count == 0)
    {
        completion();
        return;
    }
    // Shared because the photo callbacks outlive this function. The increment yields the new
    // value, so with three photos the callbacks see 1, 2 and 3 and just the last one runs the
    // completion.
    auto photosBack = std::make_shared<std::atomic<size_t>>(0);
    for (size_t i = 0; i < count; ++i)
    {
        const GKPlayer& user = (*users)[i];
        GameCenterCompletion set{friends ? "SetFriends" : "SetUser", {std::to_string(i)}};
        set.records = GameCenterUserProfileRecord{user.alias, user.playerID, isFriend(user) ? 1 : 0};
        GameCenterBridge::QueueScriptCall(set);
    }
    // A second loop, so each player's set call is queued before the first photo is asked for. An
    // image call then can't overtake its player, even when a photo comes back at once.
    for (size_t i = 0; i < count; ++i)
    {
        GameKitPlayers::LoadPhoto((*users)[i], 0, [friends, i, count, photosBack, completion](const GKPhoto* photo, const std::string* error) {
            GameCenterCompletion image{friends ? "SetFriendImage" : "SetUserImage", {std::to_string(i)}};
            image.records = GameCenterBridge::PhotoRecordOf(photo, error);
            GameCenterBridge::QueueScriptCall(image);
            if (++*photosBack == count)
                completion();
        });
    }
}

void LoadUserIds(const std::vector<std::string>* identifiers, bool friends, ListCompletion completion)
{
    if (identifiers == nullptr || identifiers->empty())
    {
        completion();
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(*identifiers, [friends, completion](const std::vector<GKPlayer>* players, const std::string* error) {
        // An error drops the list even when players came with it.
        if (error != nullptr || players == nullptr || players->empty())
        {
            completion();
            return;
        }
        if (friends)
        {
            ProcessUsers(players, true, completion, [](const GKPlayer&) { return true; });
            return;
        }
        if (GameKitPlayers::RespondsToLoadFriendPlayers())
        {
            // Copied because the users must last until the friends list arrives, after this
            // callback has returned.
            std::vector<GKPlayer> loaded = *players;
            // The error goes unread: without a friends list the ID list stays empty and every user
            // goes out as a stranger.
            GameKitPlayers::LoadFriendPlayers([loaded, completion](const std::vector<GKPlayer>* friendPlayers, const std::string*) {
                std::vector<std::string> friendIDs;
                if (friendPlayers != nullptr)
                    for (const GKPlayer& friendPlayer : *friendPlayers)
                        if (friendPlayer.playerID)
                            friendIDs.push_back(*friendPlayer.playerID);
                // The binary search below needs sorted IDs. A user without an ID is no friend.
                std::sort(friendIDs.begin(), friendIDs.end());
                ProcessUsers(&loaded, false, completion, [friendIDs](const GKPlayer& user) {
                    return user.playerID && std::binary_search(friendIDs.begin(), friendIDs.end(), *user.playerID);
                });
            });
            return;
        }
        ProcessUsers(players, false, completion, [](const GKPlayer& user) { return user.isFriend; });
    });
}
} // namespace

namespace GameCenterBridge
{
std::string GetLocalUserName()
{
    return GetState().supported ? GameKitPlayers::LocalAlias().value_or("") : "";
}

std::string GetLocalUserID()
{
    return GetState().supported ? GameKitPlayers::LocalPlayerID().value_or("") : "";
}

bool IsLocalUserUnderage()
{
    return GetState().supported && GameKitPlayers::LocalIsUnderage();
}

void LoadFriends(ScriptCallback callback)
{
    // Holds its own copy of the callback, which has to last until the final photo is back.
    ListCompletion completion = [callback] {
        GameCenterCompletion answer{"TriggerFriendsCallbackWrapper", {"1"}};
        answer.passesCallback = true;
        answer.callback = callback;
        QueueScriptCall(answer);
    };
    if (GameKitPlayers::RespondsToLoadFriendPlayers())
    {
        GameKitPlayers::LoadFriendPlayers([completion](const std::vector<GKPlayer>* players, const std::string*) {
            ProcessUsers(players, true, completion, [](const GKPlayer&) { return true; });
        });
        return;
    }
    // This way brings only IDs, so the players take a second look-up before they can be processed.
    GameKitPlayers::LoadFriendIDs([completion](const std::vector<std::string>* identifiers, const std::string*) { LoadUserIds(identifiers, true, completion); });
}

void LoadUsers(const std::vector<std::string>& identifiers, ScriptCallback callback)
{
    ListCompletion completion = [callback] {
        GameCenterCompletion answer{"TriggerUsersCallbackWrapper", {}};
        answer.passesCallback = true;
        answer.callback = callback;
        QueueScriptCall(answer);
    };
    LoadUserIds(&identifiers, false, completion);
}
} // namespace GameCenterBridge
