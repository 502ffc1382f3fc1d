#pragma once
// The framework's own screens (achievements, leaderboards) as one view controller: the
// engine makes it, sets what it shows and a delegate, and presents it; the user closing
// it tells the delegate, on the main thread. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UIViewController.h"

class GKGameCenterViewController;

class GKGameCenterControllerDelegate
{
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) = 0;
};

class GKGameCenterViewController : public UIViewController
{
public:
    // The view states the engine asks for.
    static constexpr int64_t kViewStateLeaderboards = 0;
    static constexpr int64_t kViewStateAchievements = 1;

    // Null when the framework makes none (GameKitFeed::SetGameCenterViewsOffered).
    static std::unique_ptr<GKGameCenterViewController> Create();

    GKGameCenterControllerDelegate* gameCenterDelegate() const { return m_Delegate; }
    void setGameCenterDelegate(GKGameCenterControllerDelegate* delegate) { m_Delegate = delegate; }
    int64_t viewState() const { return m_ViewState; }
    void setViewState(int64_t state) { m_ViewState = state; }

    // Newer systems choose a leaderboard by identifier, older ones by category.
    bool respondsToLeaderboardIdentifier() const { return m_RespondsToLeaderboardIdentifier; }
    const std::optional<std::string>& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    void setLeaderboardIdentifier(std::string identifier) { m_LeaderboardIdentifier = std::move(identifier); }
    const std::optional<std::string>& leaderboardCategory() const { return m_LeaderboardCategory; }
    void setLeaderboardCategory(std::string category) { m_LeaderboardCategory = std::move(category); }
    std::optional<int64_t> leaderboardTimeScope() const { return m_LeaderboardTimeScope; }
    void setLeaderboardTimeScope(int64_t scope) { m_LeaderboardTimeScope = scope; }

    // The user closes the view: the delegate hears of it (nothing without one).
    void Finish();

private:
    explicit GKGameCenterViewController(bool respondsToLeaderboardIdentifier) : m_RespondsToLeaderboardIdentifier(respondsToLeaderboardIdentifier) {}

    GKGameCenterControllerDelegate* m_Delegate = nullptr;
    int64_t m_ViewState = -1;
    bool m_RespondsToLeaderboardIdentifier;
    std::optional<std::string> m_LeaderboardIdentifier;
    std::optional<std::string> m_LeaderboardCategory;
    std::optional<int64_t> m_LeaderboardTimeScope;
};
