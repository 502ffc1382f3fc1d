/*
 * Turns script requests about achievements into GameKit calls and posts each result to the
 * completion queue as a named script call. The main shared state is the optional cache:
 * LoadAchievements replaces it, accepted reports update single entries, a successful reset drops
 * it, and ReportProgress consults it to choose between reporting, answering 0 and loading first.
 * Completions capture copies of the callback and identifier, since they can run after the request
 * has returned. The cache mutex is held just while the cache is read or changed; framework calls
 * and queue posts happen after it is released.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKitAchievements.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The achievements known by identifier; absent until the first successful load or
// report (and again after a reset).
std::mutex s_AchievementCacheMutex;
// Absent and empty mean different things: absent makes ReportProgress load first, while an empty
// map counts as known state, so an identifier not found in it is reported straight away.
std::optional<std::map<std::string, GKAchievement>> s_AchievementCache;
// Read when a report is built, which can be on a framework thread after a load, while another
// thread sets it; hence atomic.
std::atomic<bool> s_ShowDefaultAchievementBanner{false};

GameCenterCompletion CallbackAnswer(const char* method, GameCenterBridge::ScriptCallback callback)
{
    GameCenterCompletion answer{method, {}};
    // Set even when the callback is null: the null is then passed along as an argument instead of
    // being dropped.
    answer.passesCallback = true;
    answer.callback = std::move(callback);
    return answer;
}

// success is 1 for an accepted report and 0 for nothing to report, a failed load or a failed
// report; the script cannot tell these three apart.
void QueueProgressAnswer(const GameCenterBridge::ScriptCallback& callback, int success)
{
    GameCenterCompletion answer = CallbackAnswer("ProgressCallbackWrapper", callback);
    answer.arguments.push_back(std::to_string(success));
    GameCenterBridge::QueueScriptCall(answer);
}

// A null list and an empty one both give an empty map, not an absent cache. If an identifier
// occurs twice, the later entry wins.
std::map<std::string, GKAchievement> CacheOf(const std::vector<GKAchievement>* achievements)
{
    std::map<std::string, GKAchievement> cache;
    if (achievements != nullptr)
        for (const GKAchievement& achievement : *achievements)
            cache[achievement.identifier()] = achievement;
    return cache;
}

// Reports the new progress unless the cache says there is nothing to report: the
// achievement is complete, or the progress is not higher than the cached one.
void ReportProgressWithCache(double percent, const std::string& identifier, const GameCenterBridge::ScriptCallback& callback)
{
    // Filled under the lock but sent outside it; it stays empty when there is nothing to report.
    std::optional<GKAchievement> report;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        // ReportProgress released the lock after it saw or filled the cache, so a reset may have
        // dropped it in between. An empty map then lets the report go ahead as for an unknown
        // achievement.
        if (!s_AchievementCache)
            s_AchievementCache.emplace();
        auto found = s_AchievementCache->find(identifier);
        // With 40 cached, 60 is reported but 40 and 20 are not; with 100 cached, even 100.5 is
        // not. An identifier missing from the map is reported whatever its percent.
        if (found == s_AchievementCache->end())
            report.emplace(identifier);
        else if (found->second.percentComplete() < 100.0 && percent > found->second.percentComplete())
            report = found->second;
    }
    if (!report)
    {
        QueueProgressAnswer(callback, 0);
        return;
    }
    report->setPercentComplete(percent);
    report->setShowsCompletionBanner(s_ShowDefaultAchievementBanner.load());
    // Copied into the completion, so what gets cached is what was sent, although this function's
    // locals are gone by then.
    const GKAchievement reported = *report;
    GKAchievement::reportAchievements({reported}, [reported, callback](const std::string* error) {
        if (error == nullptr)
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            // A reset may have dropped the cache while the report was under way. A new map holding
            // just this achievement would pass for a full load, so the cache stays absent and the
            // next report loads again.
            if (s_AchievementCache)
                (*s_AchievementCache)[reported.identifier()] = reported;
        }
        QueueProgressAnswer(callback, error == nullptr ? 1 : 0);
    });
}

GameCenterAchievementDescriptionRecord DescriptionRecord(const GKAchievementDescription& description)
{
    // The source value is 64-bit and the record's is 32-bit: 1 << 40 becomes 2147483647 here,
    // where plain narrowing would leave 0.
    const int64_t points = std::clamp<int64_t>(description.maximumPoints, INT32_MIN, INT32_MAX);
    return {description.identifier,           description.title, description.achievedDescription,
            description.unachievedDescription, description.isHidden ? 1 : 0, static_cast<int32_t>(points)};
}
} // namespace

namespace GameCenterBridge
{
void LoadAchievementDescriptions(ScriptCallback callback)
{
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler([callback](const std::vector<GKAchievementDescription>* descriptions,
                                                                                           const std::string* error) {
        if (error != nullptr)
        {
            PrintConsole("Failed to load achievement descriptions %s\n", error->c_str());
            QueueScriptCall({"ClearAchievementDescriptions", {"0"}});
            QueueScriptCall(CallbackAnswer("TriggerAchievementDescriptionCallback", callback));
            return;
        }
        const size_t count = descriptions != nullptr ? descriptions->size() : 0;
        QueueScriptCall({"ClearAchievementDescriptions", {std::to_string(count)}});
        // With no images to wait for, no image completion would run to send the trigger, so it is
        // sent here.
        if (count == 0)
        {
            QueueScriptCall(CallbackAnswer("TriggerAchievementDescriptionCallback", callback));
            return;
        }
        // This load counts its own images, so loads running at once do not end each
        // other early.
        auto imagesBack = std::make_shared<std::atomic<size_t>>(0);
        for (size_t i = 0; i < count; ++i)
        {
            const GKAchievementDescription& description = (*descriptions)[i];
            GameCenterCompletion set{"SetAchievementDescription", {std::to_string(i)}};
            set.records = DescriptionRecord(description);
            // Posted before the image is asked for, so an image call cannot get ahead of the
            // description it belongs to.
            QueueScriptCall(set);
            description.loadImageWithCompletionHandler([i, count, imagesBack, callback](const GKPhoto* image, const std::string* imageError) {
                // A failed image sends nothing: the description keeps no image.
                if (imageError == nullptr)
                {
                    GameCenterCompletion setImage{"SetAchievementDescriptionImage", {std::to_string(i)}};
                    setImage.records = PhotoRecordOf(image, nullptr);
                    QueueScriptCall(setImage);
                }
                // Counted after the image call is queued, and for failed images too. With 3
                // descriptions the increments give 1, 2 and 3 once each, so one completion posts
                // the trigger, behind all the image calls.
                if (++*imagesBack == count)
                    QueueScriptCall(CallbackAnswer("TriggerAchievementDescriptionCallback", callback));
            });
        }
    });
}

void LoadAchievements(ScriptCallback callback)
{
    GKAchievement::loadAchievementsWithCompletionHandler([callback](const std::vector<GKAchievement>* achievements, const std::string* error) {
        std::vector<GameCenterAchievementRecord> records;
        if (error != nullptr)
        {
            PrintConsole("Failed to load achievements %s\n", error->c_str());
        }
        else
        {
            const size_t count = achievements != nullptr ? achievements->size() : 0;
            records.reserve(count);
            for (size_t i = 0; i < count; ++i)
            {
                const GKAchievement& achievement = (*achievements)[i];
                PrintConsole("Nr %d: %s - %d - %s\n", int(i), achievement.identifier().c_str(), achievement.isCompleted() ? 1 : 0,
                             GameCenterBridge::DescribeDate(achievement.lastReportedDate()).c_str());
                records.push_back({achievement.identifier(), achievement.percentComplete(), achievement.isCompleted() ? 1 : 0, achievement.isHidden() ? 1 : 0,
                                   GameCenterBridge::WholeSeconds(achievement.lastReportedDate())});
            }
            // The cache is in place before the answer is queued, so a report made from the
            // script's callback already finds it. A failed load skips this and keeps the former
            // cache.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache = CacheOf(achievements);
        }
        GameCenterCompletion answer = CallbackAnswer("AchievementCallbackWrapper", callback);
        answer.records = std::move(records);
        QueueScriptCall(answer);
    });
}

void ReportProgress(const char* identifier, double percent, ScriptCallback callback)
{
    // Copied because the load below can finish after the caller's string is gone.
    const std::string id = identifier != nullptr ? identifier : "";
    // Carried out of the locked block because ReportProgressWithCache takes the same non-recursive
    // mutex; calling it with the lock held would deadlock.
    bool cached;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        cached = s_AchievementCache.has_value();
    }
    if (cached)
    {
        ReportProgressWithCache(percent, id, callback);
        return;
    }
    GKAchievement::loadAchievementsWithCompletionHandler([id, percent, callback](const std::vector<GKAchievement>* achievements, const std::string* error) {
        if (error != nullptr)
        {
            // The cache stays absent, so the next report tries the load again.
            QueueProgressAnswer(callback, 0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            // Another load may have filled the cache meanwhile, and later reports may have updated
            // it; this snapshot must not overwrite them.
            if (!s_AchievementCache)
                s_AchievementCache = CacheOf(achievements);
        }
        ReportProgressWithCache(percent, id, callback);
    });
}

void ResetAllAchievements()
{
    GKAchievement::resetAchievementsWithCompletionHandler([](const std::string* error) {
        if (error == nullptr)
        {
            // Dropped before the answer is queued, so a report made in reply to the 1 loads fresh
            // state.
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache.reset();
        }
        QueueScriptCall({"TriggerResetAchievementCallback", {error == nullptr ? "1" : "0"}});
    });
}

void SetShowDefaultAchievementBanner(bool show)
{
    s_ShowDefaultAchievementBanner = show;
}

bool GetShowDefaultAchievementBanner()
{
    return s_ShowDefaultAchievementBanner;
}

void ResetAchievementsForTests()
{
    std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
    s_AchievementCache.reset();
    s_ShowDefaultAchievementBanner = false;
}
} // namespace GameCenterBridge
