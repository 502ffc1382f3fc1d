#pragma once
// Events the shell hands to the engine from UIKit callbacks, deferred to a safe point:
// the display list, the application pause and resume, and the keyboard request. The
// flags are delivered by the player-loop system "EarlyUpdate/DeliverIosPlatformEvents"
// and by the shell's repaint (ProcessShellRequests), never inside the callback.

void MarkDisplayListChanged();
void MarkApplicationPausePending();
void MarkApplicationResumePending();
bool IsApplicationPausePending();
bool IsApplicationResumePending();
void RequestKeyboardShow();

// In this order, each flag cleared after its action: the display list to scripts, then
// "OnApplicationPause" with true, then with false.
void DeliverIosPlatformEvents();
// Shows the on-screen keyboard when a script asked for it since the last repaint.
void ProcessShellRequests();

// What the deliveries do. The display-list hand-off is the shell's (it installs it) and
// does nothing by default; the pause message goes to every active game object and the
// keyboard request to the keyboard controller, when there is one.
struct PlatformEventHandlers
{
    void (*displaysChanged)();
    void (*sendApplicationPause)(bool paused);
    void (*showKeyboard)();
};
// Null restores the defaults.
void SetPlatformEventHandlers(const PlatformEventHandlers* handlers);
const PlatformEventHandlers& GetPlatformEventHandlers();

// Puts DeliverIosPlatformEvents into its player-loop slot (null removes it).
void InstallPlatformEventsPlayerLoopCallback();
void RemovePlatformEventsPlayerLoopCallback();
// Clears every flag (tests, shut-down).
void ResetPlatformEvents();
