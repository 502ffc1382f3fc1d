/*
 * Connects GameKit sign-in to the scripts and holds helpers shared by the Game Center code.
 * GetState keeps whether the framework loaded, which Authenticate and IsAuthenticated check before
 * they touch the local player. Authenticate answers at once when the outcome is already known;
 * otherwise it installs a handler, and HandleAuthenticateEvent then shows the sign-in view or
 * queues an answer for ExecuteQueuedCallback to deliver.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKit.h"
#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"

namespace
{
// Guards the two load flags and the state pointer; the view flag is atomic and does without it.
std::mutex s_GameCenterBridgeMutex;
// Kept apart from the result, so a failed load is remembered and not tried again.
bool s_GameKitLoadDone = false;
bool s_GameKitClassesResolved = false;
std::unique_ptr<GameCenterBridge::State> s_GameCenterState;
std::atomic<bool> s_AuthenticationViewShown{false};
} // namespace

namespace GameCenterBridge
{
bool LoadGameKitClasses()
{
    std::lock_guard<std::mutex> lock(s_GameCenterBridgeMutex);
    if (!s_GameKitLoadDone)
    {
        s_GameKitClassesResolved = GameKitFrameworkLoad();
        s_GameKitLoadDone = true;
    }
    return s_GameKitClassesResolved;
}

State& GetState()
{
    // Called before the lock is taken, because it locks the same non-recursive mutex itself.
    bool supported = LoadGameKitClasses();
    std::lock_guard<std::mutex> lock(s_GameCenterBridgeMutex);
    if (!s_GameCenterState)
    {
        s_GameCenterState = std::make_unique<State>();
        s_GameCenterState->supported = supported;
    }
    // The reference is used after the lock is gone; it stays valid until ResetForTests destroys
    // the state.
    return *s_GameCenterState;
}

void CallScript(const GameCenterCompletion& call)
{
    GetGameCenterCallbackQueue().InvokeAtOnce(call);
}

void QueueScriptCall(const GameCenterCompletion& call)
{
    GetGameCenterCallbackQueue().Post(call);
}

void ExecuteQueuedCallback()
{
    GetGameCenterCallbackQueue().ExecuteNext();
}

GameCenterCompletion AuthenticateAnswer(int result, const char* error)
{
    GameCenterCompletion answer{"AuthenticateCallbackWrapper", {std::to_string(result), error != nullptr ? error : ""}};
    // Index 1 is the error argument. It is listed as text, and a null error is listed in
    // nullArguments too, which keeps it distinct from an error without text.
    answer.textArguments.push_back(1);
    if (error == nullptr)
        answer.nullArguments.push_back(1);
    return answer;
}

void Authenticate()
{
    if (!GetState().supported)
    {
        CallScript(AuthenticateAnswer(0, "GameCenter is not supported"));
        return;
    }
    GKLocalPlayer& player = GKLocalPlayer::localPlayer();
    if (player.isAuthenticated())
    {
        CallScript(AuthenticateAnswer(1, nullptr));
        return;
    }
    player.setAuthenticateHandler([](UIViewController* viewController, const std::string* error) { HandleAuthenticateEvent(viewController, error); });
}

void HandleAuthenticateEvent(UIViewController* viewController, const std::string* error)
{
    if (viewController != nullptr)
    {
        // The framework's sign-in view is up until its next call without one.
        s_AuthenticationViewShown.store(true, std::memory_order_release);
        RunOnMainThread([viewController] { PresentGameCenterView(viewController); });
        return;
    }
    // The exchange reads and clears the flag in one step, so focus is given back once per shown
    // view, and not at all if no view was up.
    if (s_AuthenticationViewShown.exchange(false, std::memory_order_acq_rel))
        RunOnMainThread([] { ChangePlayerFocus(true); });
    GKLocalPlayer& player = GKLocalPlayer::localPlayer();
    if (player.isAuthenticated())
    {
        // The answer waits for the small photo, which is then the user's image.
        player.loadPhotoForSize(0, [](const GKPhoto* photo, const std::string* photoError) {
            // Sign-in counts as successful even if the photo failed; the photo's error shows just
            // in the record.
            GameCenterCompletion answer = AuthenticateAnswer(1, nullptr);
            answer.records = GameCenterLocalPlayerPhoto{PhotoRecordOf(photo, photoError)};
            QueueScriptCall(answer);
        });
        return;
    }
    // No error and no sign-in still gives an answer: result 0 with a null error.
    QueueScriptCall(AuthenticateAnswer(0, error != nullptr ? error->c_str() : nullptr));
}

bool IsAuthenticated()
{
    // The support check comes first, so the local player is not asked for when the framework did
    // not load.
    return GetState().supported && GKLocalPlayer::localPlayer().isAuthenticated();
}

bool IsAuthenticationViewShown()
{
    return s_AuthenticationViewShown.load(std::memory_order_acquire);
}

GameCenterPhotoRecord PhotoRecordOf(const GKPhoto* photo, const std::string* error)
{
    GameCenterPhotoRecord record;
    record.hasPhoto = photo != nullptr;
    record.hasError = error != nullptr;
    // Without a photo the size and image data keep the record's defaults.
    if (photo != nullptr)
    {
        record.width = photo->width;
        record.height = photo->height;
        record.png = photo->png;
    }
    return record;
}

std::string DescribeDate(double secondsSince1970)
{
    if (!std::isfinite(secondsSince1970))
        return "(null)";
    // The cast drops the fraction: 86400.9 gives 1970-01-02 00:00:00 +0000.
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

int32_t WholeSeconds(double secondsSince1970)
{
    // Dates outside the 32-bit range (or not numbers) have no whole-second value to give.
    if (!(secondsSince1970 > -2147483649.0 && secondsSince1970 < 2147483648.0))
        return 0;
    // The cast cuts toward zero, so -2147483648.9 still fits as -2147483648; that is why the lower
    // bound is one below the 32-bit minimum. A NaN fails both comparisons and gives 0.
    return static_cast<int32_t>(secondsSince1970);
}

void ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_GameCenterBridgeMutex);
    s_GameKitLoadDone = false;
    s_GameKitClassesResolved = false;
    s_GameCenterState.reset();
    s_AuthenticationViewShown = false;
}
} // namespace GameCenterBridge
