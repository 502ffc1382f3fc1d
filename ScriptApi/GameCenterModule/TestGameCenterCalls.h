#pragma once
// Test support: the native Game Center backend as fakes of the call table. By default
// the platform is missing, as on a device without Game Center: signing in answers result
// 0 with "GameCenter is not supported". SignIn makes a signed-in player with a name, an id
// and friends. Answers are queued as the backend queues them and handed to the script
// side one per RunNextAnswer (one frame); the queue takes posts from any thread. New
// textures are fake engine objects.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/GameCenterModule/GameCenterPlatform.h"

namespace NuvroEngine::SocialPlatforms::GameCenter
{
class TestGameCenterCalls
{
public:
    struct Player
    {
        std::string name;
        std::string id;
        bool underage = false;
    };
    struct LeaderboardLoad
    {
        std::string board;
        int32_t from = 0;
        int32_t count = 0;
        // Empty when the load asked for everyone.
        std::vector<std::string> userIDs;
        bool userFilterNull = true;
        int32_t playerScope = 0;
        int32_t timeScope = 0;
        bool loading = true;
        int releases = 0;
    };

    // Registers the calls (after the runtime has started); the table belongs to this object.
    TestGameCenterCalls();
    ~TestGameCenterCalls();

    // The platform is present with this player; signing in succeeds.
    void SignIn(Player player, std::vector<Player> friends = {});
    // The player signed in without a request of the script side (at start-up).
    void MarkSignedIn() { m_SignedIn = true; }
    // What report and load requests answer (the backend's real outcome).
    bool m_Outcome = true;
    // The scores a load of a board answers with: value, rank.
    std::vector<std::pair<int64_t, int32_t>> m_Scores;

    // Hands the oldest queued answer to the script side; false when none was queued.
    bool RunNextAnswer();
    // Runs answers until none is left, at most frameBudget of them; gives the number run.
    int RunAnswers(int frameBudget = 100);
    size_t QueuedAnswers() const;
    void Post(std::function<void()> answer);

    const std::map<intptr_t, LeaderboardLoad>& Loads() const { return m_Loads; }
    ScriptRuntime::FakeInternalCalls& Fakes() { return *m_Fakes; }

private:
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    mutable std::mutex m_QueueMutex;
    std::deque<std::function<void()>> m_Answers;
    bool m_Supported = false;
    bool m_SignedIn = false;
    Player m_Player;
    std::vector<Player> m_Friends;
    std::map<intptr_t, LeaderboardLoad> m_Loads;
    intptr_t m_NextLoad = 1;
};
} // namespace NuvroEngine::SocialPlatforms::GameCenter
