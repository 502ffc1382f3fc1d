#pragma once
// The achievement side of the Game Center bridge: the local player's achievements
// loaded, progress reported through a cache of the achievements known, all of them
// reset, and the completion banner switch. Every answer comes from a completion on the
// framework's threads and goes through the Game Center completion queue, so it reaches
// the scripts on the main thread:
// "AchievementCallbackWrapper"(callback, records), "ProgressCallbackWrapper"(callback,
// success) and "TriggerResetAchievementCallback"(success).

#include <memory>

namespace GameCenterBridge
{
// The script callback object a request hands back with its answer (may be null).
using ScriptCallback = std::shared_ptr<void>;

// The descriptions arrive as "ClearAchievementDescriptions"(count), one
// "SetAchievementDescription" per description, one "SetAchievementDescriptionImage" per
// image that came back, and "TriggerAchievementDescriptionCallback"(callback) once this
// load's images have all come back; a failed load as the clear with 0 and the trigger.
void LoadAchievementDescriptions(ScriptCallback callback);
void LoadAchievements(ScriptCallback callback);
// A null identifier reports the empty one. The cache takes the new progress only once
// the framework has accepted the report.
void ReportProgress(const char* identifier, double percent, ScriptCallback callback);
// A successful reset empties the cache, so the next report starts from the framework's
// state again.
void ResetAllAchievements();
// Applies to every achievement reported afterwards.
void SetShowDefaultAchievementBanner(bool show);
bool GetShowDefaultAchievementBanner();

// Forgets the cache and the banner flag, for tests.
void ResetAchievementsForTests();
} // namespace GameCenterBridge
