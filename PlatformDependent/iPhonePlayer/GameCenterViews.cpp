/*
 * Presents Game Center screens on the key window's root view controller and reports each change of
 * the player's focus to the installed hook. Each of the two screens has a static slot owning a
 * record, which in turn owns the current controller and acts as its delegate. A show fills the
 * slot if it is empty, makes a new controller, sets it up and presents it; when the screen
 * finishes, the delegate call dismisses it and empties the slot. RunOnMainThread takes steps from
 * other threads to the main thread through the completion queue.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"

#include <atomic>
#include <memory>
#include <string>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GKGameCenterViewController.h"
#include "Platform/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Concurrency/Thread.h"

namespace
{
// Atomic so the hook can be set on one thread while another reads it; the slots below have no such
// guard and stay on the main thread.
std::atomic<GameCenterBridge::FocusHook> s_FocusHook{nullptr};

// The delegate of one of the framework's screens, kept while its screen may be up. The
// screen's controller is replaced on each show; when the user closes the screen the
// record lets go of itself, after the controller has been taken away.
class GameCenterViewRecord : public GKGameCenterControllerDelegate
{
public:
    explicit GameCenterViewRecord(std::unique_ptr<GameCenterViewRecord>* slot) : m_Slot(slot) {}

    // A new controller, null when the framework makes none.
    GKGameCenterViewController* MakeView()
    {
        // Without the framework its class is missing and nothing is made.
        m_View = GameCenterBridge::LoadGameKitClasses() ? GKGameCenterViewController::Create() : nullptr;
        // The record owns the controller, so this plain pointer to the delegate stays good for as
        // long as the controller lives.
        if (m_View)
            m_View->setGameCenterDelegate(this);
        return m_View.get();
    }

    void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) override
    {
        // Has to come before the slot is emptied, since the record owns the controller being
        // dismissed.
        GameCenterBridge::DismissGameCenterView(controller);
        // Last: this frees the record and the controller with it.
        m_Slot->reset();
    }

private:
    // Points back to the slot that owns this record; not owned here.
    std::unique_ptr<GameCenterViewRecord>* m_Slot;
    std::unique_ptr<GKGameCenterViewController> m_View;
};

std::unique_ptr<GameCenterViewRecord> s_AchievementsView;
std::unique_ptr<GameCenterViewRecord> s_LeaderboardView;

// The record is given its slot's address so that it can free itself later. A record already there
// is used again and only its controller changes.
GameCenterViewRecord& ViewRecord(std::unique_ptr<GameCenterViewRecord>& slot)
{
    if (!slot)
        slot = std::make_unique<GameCenterViewRecord>(&slot);
    return *slot;
}

void ShowLeaderboard(const std::string* identifier, int64_t timeScope)
{
    GKGameCenterViewController* view = ViewRecord(s_LeaderboardView).MakeView();
    if (view == nullptr)
        return;
    view->setViewState(GKGameCenterViewController::kViewStateLeaderboards);
    // A null pointer means no leaderboard is chosen and leaves the time scope untouched as well;
    // an empty string is a choice and gets set.
    if (identifier != nullptr)
    {
        if (view->respondsToLeaderboardIdentifier())
            view->setLeaderboardIdentifier(*identifier);
        else
            view->setLeaderboardCategory(*identifier);
        view->setLeaderboardTimeScope(timeScope);
    }
    GameCenterBridge::PresentGameCenterView(view);
}
} // namespace

namespace GameCenterBridge
{
void SetFocusHook(FocusHook hook)
{
    s_FocusHook = hook;
}

void ChangePlayerFocus(bool focused)
{
    // Read once into a local, so the hook that was tested is the one called even if it is replaced
    // in between.
    if (FocusHook hook = s_FocusHook.load())
        hook(focused, false);
}

void RunOnMainThread(std::function<void()> step)
{
    if (CurrentThreadIsMainThread())
    {
        step();
        return;
    }
    // The method name stays empty because the call carries a step to run, not a script method.
    GameCenterCompletion call{"", {}};
    call.mainThreadStep = std::move(step);
    QueueScriptCall(call);
}

void PresentGameCenterView(UIViewController* controller)
{
    UIWindow* window = UIWindow::keyWindow();
    if (UIViewController* root = window != nullptr ? window->rootViewController() : nullptr)
        root->presentViewController(controller);
    ChangePlayerFocus(false);
}

void DismissGameCenterView(UIViewController* controller)
{
    // A controller that nobody presents is left alone, and just the focus comes back.
    if (controller != nullptr && controller->presentingViewController() != nullptr)
        controller->presentingViewController()->dismissViewController();
    ChangePlayerFocus(true);
}

void ShowAchievementsUI()
{
    GKGameCenterViewController* view = ViewRecord(s_AchievementsView).MakeView();
    if (view == nullptr)
        return;
    view->setViewState(GKGameCenterViewController::kViewStateAchievements);
    PresentGameCenterView(view);
}

void ShowLeaderboardUI()
{
    ShowLeaderboard(nullptr, 2);
}

void ShowSpecificLeaderboardUI(const char* identifier, int64_t timeScope)
{
    // Null becomes an empty string, so ShowLeaderboard gets a real pointer and sets the identifier
    // and the time scope.
    const std::string chosen = identifier != nullptr ? identifier : "";
    ShowLeaderboard(&chosen, timeScope);
}

bool IsAchievementsViewKept()
{
    return s_AchievementsView != nullptr;
}

bool IsLeaderboardViewKept()
{
    return s_LeaderboardView != nullptr;
}

void ResetViewsForTests()
{
    s_AchievementsView.reset();
    s_LeaderboardView.reset();
    s_FocusHook = nullptr;
}
} // namespace GameCenterBridge
