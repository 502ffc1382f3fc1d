#pragma once
// The leaderboard side of the Game Center bridge: score reports, the top score of a
// leaderboard, and the native record behind a script GcLeaderboard, which loads a range
// of scores with filters and hands the scores, the local player's score, the range and
// the title to that object. Answers come from the framework's threads and go through
// the Game Center completion queue: "ScoreCallbackWrapper"(callback, success),
// "ScoreLoaderCallbackWrapper"(callback, scores) and, after the leaderboard object's
// data, "LeaderboardCallbackWrapper"(callback, success).

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"

namespace GameCenterBridge
{
struct NativeLeaderboard;

// A null identifier reports to the empty one.
void ReportScore(int64_t score, const char* identifier, ScriptCallback callback);
// The best score of all time (rank 1 only).
void LoadScores(const char* identifier, ScriptCallback callback);

// The record of one load for the script leaderboard object; freed by ReleaseLeaderboard.
NativeLeaderboard* CreateNativeLeaderboard(ScriptCallback leaderboardObject);
// Null user IDs load everyone's scores; with IDs the players are looked up first (a
// failed lookup is logged and the load goes on without the filter).
void StartLeaderboardLoad(NativeLeaderboard* record, const std::vector<std::string>* userIDs, const char* identifier, int32_t from, int32_t count,
                          int32_t playerScope, int32_t timeScope, ScriptCallback callback);
// False until the framework's leaderboard exists, then whether it loads.
bool IsLeaderboardLoading(const NativeLeaderboard* record);
// Frees the record. A load still running keeps what it needs and, when it completes,
// hands nothing to the scripts.
void ReleaseLeaderboard(NativeLeaderboard* record);
} // namespace GameCenterBridge
