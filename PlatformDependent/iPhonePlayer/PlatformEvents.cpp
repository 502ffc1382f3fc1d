/*
 * Turns marks made in callbacks into handler calls made later, from the player loop or the
 * repaint. Each event is one atomic flag, so several marks before a delivery collapse into one
 * call. The delivering functions take and clear a flag in one step, then call through the handler
 * table, which starts as the defaults. The table is a plain struct without a lock, so it must not
 * be replaced while a delivery may be running.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include <atomic>

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace
{
void DoNothing()
{
}

void SendApplicationPauseToEveryone(bool paused)
{
    SendMessageToAllActiveGameObjects(GetOnApplicationPauseMessage(), &paused);
}

void ShowKeyboardThroughController()
{
    if (IKeyboardController* controller = GetKeyboardController())
        controller->Show();
}

constexpr PlatformEventHandlers kDefaultHandlers = {&DoNothing, &SendApplicationPauseToEveryone, &ShowKeyboardThroughController};
PlatformEventHandlers s_Handlers = kDefaultHandlers;

std::atomic<bool> s_DisplayListChanged{false};
std::atomic<bool> s_PausePending{false};
std::atomic<bool> s_ResumePending{false};
std::atomic<bool> s_KeyboardShowRequested{false};
}

void MarkDisplayListChanged()
{
    s_DisplayListChanged = true;
}

void MarkApplicationPausePending()
{
    s_PausePending = true;
}

void MarkApplicationResumePending()
{
    s_ResumePending = true;
}

bool IsApplicationPausePending()
{
    return s_PausePending;
}

bool IsApplicationResumePending()
{
    return s_ResumePending;
}

void RequestKeyboardShow()
{
    s_KeyboardShowRequested = true;
}

void DeliverIosPlatformEvents()
{
    // The exchange clears the flag before the handler runs, so a mark made by the handler itself
    // is kept: a new display change waits for the next call, while a pause marked here is still
    // sent in this one.
    if (s_DisplayListChanged.exchange(false))
        s_Handlers.displaysChanged();
    if (s_PausePending.exchange(false))
        s_Handlers.sendApplicationPause(true);
    if (s_ResumePending.exchange(false))
        s_Handlers.sendApplicationPause(false);
}

void ProcessShellRequests()
{
    if (s_KeyboardShowRequested.exchange(false))
        s_Handlers.showKeyboard();
}

void SetPlatformEventHandlers(const PlatformEventHandlers* handlers)
{
    s_Handlers = handlers != nullptr ? *handlers : kDefaultHandlers;
}

const PlatformEventHandlers& GetPlatformEventHandlers()
{
    return s_Handlers;
}

void InstallPlatformEventsPlayerLoopCallback()
{
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateDeliverIosPlatformEvents, &DeliverIosPlatformEvents);
}

void RemovePlatformEventsPlayerLoopCallback()
{
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateDeliverIosPlatformEvents, nullptr);
}

void ResetPlatformEvents()
{
    s_DisplayListChanged = false;
    s_PausePending = false;
    s_ResumePending = false;
    s_KeyboardShowRequested = false;
}
