/*
 * Sends scores to Game Center and loads them back, turning each framework answer into a queued
 * script call. A score report or top-score load is a single request whose completion handler
 * carries the script callback. A leaderboard load may first look players up, then configures a
 * GKLeaderboard, publishes it in a shared state and starts the score load. That state, not the
 * record, is what the handlers hold, so ReleaseLeaderboard can delete the record at any stage and
 * the handlers learn of it through the released flag.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterLeaderboards.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKitLeaderboards.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Logging/LogAssert.h"

namespace GameCenterBridge
{
// The record's state is shared with a load in flight, so that a release during the
// load leaves the completion something to find.
struct LeaderboardLoadState
{
    // Guards the leaderboard pointer, which a completion handler may set while
    // IsLeaderboardLoading reads it. The released flag is atomic and is read without this lock.
    std::mutex mutex;
    // Null until the leaderboard is fully configured; during a player lookup it is still null.
    std::shared_ptr<GKLeaderboard> leaderboard;
    std::atomic<bool> released{false};
};

// Owned by the caller from CreateNativeLeaderboard to ReleaseLeaderboard. The leaderboardObject
// handle is moved out when a load starts, so a record can supply it to one load only.
struct NativeLeaderboard
{
    std::shared_ptr<LeaderboardLoadState> state = std::make_shared<LeaderboardLoadState>();
    ScriptCallback leaderboardObject;
};
} // namespace GameCenterBridge

namespace
{
using GameCenterBridge::ScriptCallback;

// For log lines only; the records keep a missing text as missing.
std::string DescribeText(const std::optional<std::string>& text)
{
    return text ? *text : "(null)";
}

GameCenterScoreRecord FillScoreData(const GKScore& score)
{
    GameCenterScoreRecord record;
    record.leaderboardID = score.leaderboardIdentifier;
    // The value goes through unsigned types so that the shift brings in no sign bits. 4294967301,
    // which is 2^32 + 5, gives low 5 and high 1; -1 gives -1 in both halves. A low half with its
    // top bit set comes out negative, so whoever joins the halves must read it as unsigned.
    const uint64_t bits = static_cast<uint64_t>(score.value);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(bits));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    record.date = GameCenterBridge::WholeSeconds(score.date);
    record.formattedValue = score.formattedValue;
    record.playerID = score.playerID;
    record.rank = static_cast<int32_t>(score.rank);
    return record;
}

// The success flag is the sole entry in the arguments; the callback travels separately and comes
// before it in the script call. A null callback is still passed, as null.
GameCenterCompletion ScoreAnswer(const char* method, ScriptCallback callback, int success)
{
    GameCenterCompletion answer{method, {std::to_string(success)}};
    answer.passesCallback = true;
    answer.callback = std::move(callback);
    return answer;
}

// The scores as records, one log line each; empty (with the failure logged) on an error.
std::vector<GameCenterScoreRecord> ScoreRecords(const std::vector<GKScore>* scores, const std::string* error)
{
    std::vector<GameCenterScoreRecord> records;
    if (error != nullptr)
    {
        PrintConsole("Failed to load scores %s\n", error->c_str());
        return records;
    }
    // A null list without an error counts as no scores.
    const size_t count = scores != nullptr ? scores->size() : 0;
    for (size_t i = 0; i < count; ++i)
    {
        const GKScore& score = (*scores)[i];
        // Numbers start at 0 and follow the order of the list, not the rank, for example "Nr 0:
        // G:1 - 70 points - 1970-01-02 00:00:00 +0000".
        PrintConsole("Nr %d: %s - %s - %s\n", int(i), DescribeText(score.playerID).c_str(), DescribeText(score.formattedValue).c_str(),
                     GameCenterBridge::DescribeDate(score.date).c_str());
        records.push_back(FillScoreData(score));
    }
    return records;
}

// Expects the state to hold a configured leaderboard already, since the pointer is used without a
// null check.
void LoadLeaderboardScores(const std::shared_ptr<GameCenterBridge::LeaderboardLoadState>& state, ScriptCallback leaderboardObject, ScriptCallback callback)
{
    std::shared_ptr<GKLeaderboard> leaderboard;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // Copied under the lock and used after it, so the mutex is not held while the framework is
        // called.
        leaderboard = state->leaderboard;
    }
    // The handler holds the leaderboard itself because it reads the local score, range and title
    // from it after the load.
    leaderboard->loadScoresWithCompletionHandler([state, leaderboard, leaderboardObject, callback](const std::vector<GKScore>* scores, const std::string* error) {
        // A release during the score load ends here, before anything is logged or queued.
        if (state->released.load())
            return;
        // Runs ahead of the error check because it is also what logs the failure.
        std::vector<GameCenterScoreRecord> records = ScoreRecords(scores, error);
        if (error != nullptr)
        {
            GameCenterBridge::QueueScriptCall(ScoreAnswer("LeaderboardCallbackWrapper", callback, 0));
            return;
        }
        GameCenterLeaderboardDetails details;
        details.leaderboardObject = leaderboardObject;
        details.scores = std::move(records);
        // Without a score of the local player the field stays empty, while the range and title are
        // still delivered.
        if (std::optional<GKScore> local = leaderboard->localPlayerScore())
            details.localScore = FillScoreData(*local);
        details.maxRange = leaderboard->maxRange();
        details.title = leaderboard->title().value_or("");
        GameCenterCompletion answer = ScoreAnswer("LeaderboardCallbackWrapper", callback, 1);
        // Details and success flag travel in one completion, so the scripts cannot see the flag
        // without the data.
        answer.records = std::move(details);
        GameCenterBridge::QueueScriptCall(answer);
    });
}
} // namespace

namespace GameCenterBridge
{
// The null check is needed because a std::string must not be built from a null pointer. The
// outcome is 1 when the framework passes no error, else 0.
void ReportScore(int64_t score, const char* identifier, ScriptCallback callback)
{
    GKScore report(identifier != nullptr ? identifier : "");
    report.value = score;
    GKScore::reportScores({report}, [callback](const std::string* error) { QueueScriptCall(ScoreAnswer("ScoreCallbackWrapper", callback, error == nullptr ? 1 : 0)); });
}

void LoadScores(const char* identifier, ScriptCallback callback)
{
    std::shared_ptr<GKLeaderboard> leaderboard = GKLeaderboard::init();
    leaderboard->setIdentifier(identifier != nullptr ? identifier : "");
    leaderboard->setTimeScope(2);
    // Location 1 and length 1: one entry, starting at rank 1.
    leaderboard->setRange({1, 1});
    leaderboard->loadScoresWithCompletionHandler([leaderboard, callback](const std::vector<GKScore>* scores, const std::string* error) {
        GameCenterCompletion answer{"ScoreLoaderCallbackWrapper", {}};
        answer.passesCallback = true;
        answer.callback = callback;
        // On an error this is an empty list, and the call is queued all the same. It has no
        // success flag, so the script callback hears of each completed load but sees a failure
        // just as it sees no scores.
        answer.records = ScoreRecords(scores, error);
        QueueScriptCall(answer);
    });
}

NativeLeaderboard* CreateNativeLeaderboard(ScriptCallback leaderboardObject)
{
    NativeLeaderboard* record = new NativeLeaderboard();
    record->leaderboardObject = std::move(leaderboardObject);
    return record;
}

void StartLeaderboardLoad(NativeLeaderboard* record, const std::vector<std::string>* userIDs, const char* identifier, int32_t from, int32_t count,
                          int32_t playerScope, int32_t timeScope, ScriptCallback callback)
{
    std::shared_ptr<LeaderboardLoadState> state = record->state;
    // The load holds the script object until its answer has run; the record itself keeps
    // no hold, so the object (which owns the record) can still be collected.
    ScriptCallback leaderboardObject = std::move(record->leaderboardObject);
    // Copied because the player lookup may finish after the caller's string is gone.
    const std::string id = identifier != nullptr ? identifier : "";
    // The lambda captures the state and plain values but never the record, which may be deleted
    // before it runs.
    auto configureAndLoad = [state, leaderboardObject, callback, id, from, count, playerScope, timeScope](std::shared_ptr<GKLeaderboard> leaderboard) {
        // Catches a release during the player lookup, so no score load is started for it.
        if (state->released.load())
            return;
        leaderboard->setIdentifier(id);
        leaderboard->setTimeScope(timeScope);
        leaderboard->setPlayerScope(playerScope);
        leaderboard->setRange({from, count});
        {
            // The block must end before LoadLeaderboardScores, which locks the same non-recursive
            // mutex. The pointer is stored only after the setters above, so a reader never gets a
            // half-configured leaderboard.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->leaderboard = leaderboard;
        }
        LoadLeaderboardScores(state, leaderboardObject, callback);
    };
    if (userIDs == nullptr)
    {
        configureAndLoad(GKLeaderboard::init());
        return;
    }
    GKPlayer::loadPlayersForIdentifiers(*userIDs, [configureAndLoad](const std::vector<GKPlayer>* players, const std::string* error) {
        if (error != nullptr)
        {
            PrintConsole("Failed to init leaderboard with player ids %s\n", error->c_str());
            configureAndLoad(GKLeaderboard::init());
            return;
        }
        // The filter consists of the players the lookup returned, which can be fewer than the IDs
        // asked for.
        configureAndLoad(GKLeaderboard::initWithPlayers(players != nullptr ? *players : std::vector<GKPlayer>()));
    });
}

bool IsLeaderboardLoading(const NativeLeaderboard* record)
{
    std::lock_guard<std::mutex> lock(record->state->mutex);
    // The lock covers both the null test and the call, so the pointer cannot change between them.
    return record->state->leaderboard != nullptr && record->state->leaderboard->isLoading();
}

void ReleaseLeaderboard(NativeLeaderboard* record)
{
    // Set before the delete so that handlers still to run find it; they reach it through their own
    // share of the state. The record must not be used afterwards.
    record->state->released = true;
    delete record;
}
} // namespace GameCenterBridge
