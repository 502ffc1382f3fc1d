/*
 * Holds one function pointer per request and calls it when it is set; passing null to a setter
 * turns that request back into a no-op.
 */
#include "Runtime/Input/PlatformInputHooks.h"

namespace
{
PlatformInputFunction s_ResetTouches = nullptr;
PlatformInputFunction s_CloseKeyboard = nullptr;
} // namespace

void SetResetTouchesHook(PlatformInputFunction resetTouches)
{
    s_ResetTouches = resetTouches;
}

void SetCloseKeyboardHook(PlatformInputFunction closeKeyboard)
{
    s_CloseKeyboard = closeKeyboard;
}

void ResetPlatformTouches()
{
    if (s_ResetTouches != nullptr)
        s_ResetTouches();
}

void ClosePlatformKeyboard()
{
    if (s_CloseKeyboard != nullptr)
        s_CloseKeyboard();
}
