#pragma once
// The native side of the scripts' Game Center platform: the framework loaded once on
// first use, the bridge state, the sign-in of the local player, and the two ways answers
// reach the script class GameCenterPlatform: at once on the calling thread (answers the
// platform gives synchronously) or through the Game Center completion queue, whose
// calls run on the main thread one per frame (answers from the framework's threads).

#include <cstdint>
#include <string>
#include <vector>

struct GameCenterCompletion;
struct GameCenterPhotoRecord;
struct GKPhoto;
class UIViewController;

namespace GameCenterBridge
{
struct State
{
    // The local player's class resolved; decided once, when the state is made.
    bool supported = false;
};

// Made on first use.
State& GetState();
// Loads the framework the first time only (a failed load is never tried again); true
// when its classes were resolved.
bool LoadGameKitClasses();

// Calls the script method at once on this thread.
void CallScript(const GameCenterCompletion& call);
// Appends the call to the completion queue; the player loop runs it later.
void QueueScriptCall(const GameCenterCompletion& call);
// Runs the oldest queued call (the player loop's per-frame step).
void ExecuteQueuedCallback();

// "AuthenticateCallbackWrapper"(result, error) with the error as a null string when
// there is none.
GameCenterCompletion AuthenticateAnswer(int result, const char* error);

// Signs the local player in. Unsupported: answers (0, "GameCenter is not supported") at
// once and installs nothing; already signed in: (1, null) at once; otherwise installs
// the handler, whose answers are queued.
void Authenticate();
// What the installed handler runs for each call the framework makes of it. A view
// controller is the framework's sign-in view: it is presented and the player loses
// focus until the next call without one. A signed-in player's small photo is loaded
// and becomes the user's image before the answer (1, null) is queued.
void HandleAuthenticateEvent(UIViewController* viewController, const std::string* error);
// False when unsupported, else the local player's state.
bool IsAuthenticated();
// Set while the framework's sign-in view is shown, cleared at the next handler call
// without one.
bool IsAuthenticationViewShown();

// An image or photo that came back (or not) as the record the script side turns into a
// texture.
GameCenterPhotoRecord PhotoRecordOf(const GKPhoto* photo, const std::string* error);

// A date (seconds since 1970) as the system describes it, "2024-01-31 12:00:00 +0000";
// "(null)" for no date.
std::string DescribeDate(double secondsSince1970);
// Whole seconds, truncated; 0 for a date outside the 32-bit range.
int32_t WholeSeconds(double secondsSince1970);

// Forgets the state and the framework load, for tests.
void ResetForTests();
} // namespace GameCenterBridge
