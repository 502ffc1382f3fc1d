/*
 * Queues achievement requests by kind and lets the feed complete them later. A request stores its
 * completion under the shared mutex, drops the lock and then asks the fixture to answer. A
 * Complete function takes an entry out under the same mutex and calls it, unlocked, on a separate
 * thread that has finished by the time it returns. Requests of a kind are completed oldest first,
 * except description images, which are picked by index.
 */
#include "Platform/GameKit/GameKitAchievements.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/GameKit/GameKitFeed.h"
#include "Platform/GameKit/GameKitFixture.h"

namespace
{
struct PendingReport
{
    std::vector<GKAchievement> achievements;
    GKAchievement::ErrorCompletion completion;
};

struct AchievementRequests
{
    std::mutex mutex;
    std::deque<GKAchievement::LoadCompletion> loads;
    std::deque<PendingReport> reports;
    std::deque<GKAchievement::ErrorCompletion> resets;
    std::deque<GKAchievementDescription::LoadCompletion> descriptionLoads;
    std::deque<GKAchievementDescription::ImageCompletion> descriptionImages;
};

// Built on first use and shared by requests and feed alike; its one mutex guards all five queues.
AchievementRequests& Requests()
{
    static AchievementRequests requests;
    return requests;
}

template<typename Completion>
Completion TakeOldest(std::deque<Completion>& pending)
{
    // The entry is moved out under the lock but called by the caller after it is released, so a
    // completion may make a new request without deadlocking. An empty function means that nothing
    // was pending.
    std::lock_guard<std::mutex> lock(Requests().mutex);
    if (pending.empty())
        return Completion();
    Completion oldest = std::move(pending.front());
    pending.pop_front();
    return oldest;
}

// Runs the call on a thread of its own, finished when this returns.
template<typename Call>
void OnFrameworkThread(Call call)
{
    std::thread worker(call);
    // Joining keeps the caller's locals alive while the completion runs, which the lambdas need
    // because they capture by reference. It also means a completion must not wait for the thread
    // that called the feed.
    worker.join();
}
} // namespace

void GKAchievement::loadAchievementsWithCompletionHandler(LoadCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        Requests().loads.push_back(std::move(completion));
    }
    // Outside the lock, because an answer given right away goes through a Complete function that
    // locks the same mutex.
    GameKitFixture::Answer(GameKitFixture::Request::AchievementLoad);
}

void GKAchievement::reportAchievements(std::vector<GKAchievement> achievements, ErrorCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        Requests().reports.push_back({std::move(achievements), std::move(completion)});
    }
    GameKitFixture::Answer(GameKitFixture::Request::AchievementReport);
}

void GKAchievement::resetAchievementsWithCompletionHandler(ErrorCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        Requests().resets.push_back(std::move(completion));
    }
    GameKitFixture::Answer(GameKitFixture::Request::AchievementReset);
}

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(LoadCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        Requests().descriptionLoads.push_back(std::move(completion));
    }
    GameKitFixture::Answer(GameKitFixture::Request::DescriptionLoad);
}

void GKAchievementDescription::loadImageWithCompletionHandler(ImageCompletion completion) const
{
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        // Only the completion is stored, not which description asked, so the position in the queue
        // is all that tells image requests apart.
        Requests().descriptionImages.push_back(std::move(completion));
    }
    GameKitFixture::Answer(GameKitFixture::Request::DescriptionImage);
}

namespace GameKitFeed
{
void ResetAchievements()
{
    // Pending completions are dropped without being called.
    std::lock_guard<std::mutex> lock(Requests().mutex);
    Requests().loads.clear();
    Requests().reports.clear();
    Requests().resets.clear();
    Requests().descriptionLoads.clear();
    Requests().descriptionImages.clear();
}

size_t PendingDescriptionLoads()
{
    std::lock_guard<std::mutex> lock(Requests().mutex);
    return Requests().descriptionLoads.size();
}

bool CompleteDescriptionLoad(const std::vector<GKAchievementDescription>* descriptions, const char* error)
{
    GKAchievementDescription::LoadCompletion completion = TakeOldest(Requests().descriptionLoads);
    if (!completion)
        return false;
    // The completion gets a pointer to this local string, or null when there was no error, so it
    // must copy the text if it wants to keep it.
    std::string text = error != nullptr ? error : "";
    OnFrameworkThread([&] { completion(descriptions, error != nullptr ? &text : nullptr); });
    return true;
}

size_t PendingDescriptionImages()
{
    std::lock_guard<std::mutex> lock(Requests().mutex);
    return Requests().descriptionImages.size();
}

bool CompleteDescriptionImage(size_t index, const GKPhoto* image, const char* error)
{
    GKAchievementDescription::ImageCompletion completion;
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        std::deque<GKAchievementDescription::ImageCompletion>& images = Requests().descriptionImages;
        if (index >= images.size())
            return false;
        completion = std::move(images[index]);
        // Later requests move down by one: after completing index 0 of three, the former index 1
        // is the new 0.
        images.erase(images.begin() + std::ptrdiff_t(index));
    }
    std::string text = error != nullptr ? error : "";
    OnFrameworkThread([&] { completion(image, error != nullptr ? &text : nullptr); });
    return true;
}

size_t PendingAchievementLoads()
{
    std::lock_guard<std::mutex> lock(Requests().mutex);
    return Requests().loads.size();
}

size_t PendingAchievementReports()
{
    std::lock_guard<std::mutex> lock(Requests().mutex);
    return Requests().reports.size();
}

size_t PendingAchievementResets()
{
    std::lock_guard<std::mutex> lock(Requests().mutex);
    return Requests().resets.size();
}

bool CompleteAchievementLoad(const std::vector<GKAchievement>* achievements, const char* error)
{
    GKAchievement::LoadCompletion completion = TakeOldest(Requests().loads);
    if (!completion)
        return false;
    std::string text = error != nullptr ? error : "";
    OnFrameworkThread([&] { completion(achievements, error != nullptr ? &text : nullptr); });
    return true;
}

bool CompleteAchievementReport(const char* error, std::vector<GKAchievement>* reported)
{
    PendingReport report;
    {
        std::lock_guard<std::mutex> lock(Requests().mutex);
        if (Requests().reports.empty())
            return false;
        // Done by hand and not through TakeOldest, since a report carries its achievements along
        // with the completion.
        report = std::move(Requests().reports.front());
        Requests().reports.pop_front();
    }
    // Filled before the completion runs, so the caller's list is already set if the completion
    // looks at it. It stays untouched when no report was pending.
    if (reported != nullptr)
        *reported = report.achievements;
    std::string text = error != nullptr ? error : "";
    OnFrameworkThread([&] { report.completion(error != nullptr ? &text : nullptr); });
    return true;
}

bool CompleteAchievementReset(const char* error)
{
    // A reset hands back only success or an error; no stored achievements are changed here.
    GKAchievement::ErrorCompletion completion = TakeOldest(Requests().resets);
    if (!completion)
        return false;
    std::string text = error != nullptr ? error : "";
    OnFrameworkThread([&] { completion(error != nullptr ? &text : nullptr); });
    return true;
}
} // namespace GameKitFeed
