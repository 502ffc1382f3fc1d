#pragma once
// The achievements of the Game Center framework as the engine reaches them: the local
// player's achievements with their progress, their load, report and reset. Achievements
// are values here: a report sends copies, and the framework keeps its own. Completions
// are called on the framework's own threads.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/GameKit/GameKit.h"

class GKAchievement
{
public:
    // The achievements, or null when the framework answered without a list, and the
    // error's localized description (null without an error).
    using LoadCompletion = std::function<void(const std::vector<GKAchievement>* achievements, const std::string* error)>;
    using ErrorCompletion = std::function<void(const std::string* error)>;

    GKAchievement() = default;
    explicit GKAchievement(std::string identifier) : m_Identifier(std::move(identifier)) {}

    const std::string& identifier() const { return m_Identifier; }
    double percentComplete() const { return m_PercentComplete; }
    void setPercentComplete(double percent) { m_PercentComplete = percent; }
    bool isCompleted() const { return m_PercentComplete >= 100.0; }
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    bool showsCompletionBanner() const { return m_ShowsCompletionBanner; }
    void setShowsCompletionBanner(bool shows) { m_ShowsCompletionBanner = shows; }
    // Seconds since 1970.
    double lastReportedDate() const { return m_LastReportedDate; }
    void setLastReportedDate(double seconds) { m_LastReportedDate = seconds; }

    static void loadAchievementsWithCompletionHandler(LoadCompletion completion);
    static void reportAchievements(std::vector<GKAchievement> achievements, ErrorCompletion completion);
    static void resetAchievementsWithCompletionHandler(ErrorCompletion completion);

private:
    std::string m_Identifier;
    double m_PercentComplete = 0.0;
    bool m_Hidden = false;
    bool m_ShowsCompletionBanner = false;
    double m_LastReportedDate = 0.0;
};

// What an achievement is: its texts (nil where the framework has none), whether it is
// hidden, its points, and its image, loaded on request.
class GKAchievementDescription
{
public:
    using LoadCompletion = std::function<void(const std::vector<GKAchievementDescription>* descriptions, const std::string* error)>;
    // The image (null when none came back), and the error's description.
    using ImageCompletion = std::function<void(const GKPhoto* image, const std::string* error)>;

    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    bool isHidden = false;
    int64_t maximumPoints = 0;

    static void loadAchievementDescriptionsWithCompletionHandler(LoadCompletion completion);
    void loadImageWithCompletionHandler(ImageCompletion completion) const;
};
