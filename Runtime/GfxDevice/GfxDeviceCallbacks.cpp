/*
 * Keeps the two lists in function-local statics, built on first use.
 */
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"

CallbackList<>& GfxDeviceStartupCallbacks()
{
    static CallbackList<> s_List;
    return s_List;
}

CallbackList<>& GfxDeviceCleanupCallbacks()
{
    static CallbackList<> s_List;
    return s_List;
}
