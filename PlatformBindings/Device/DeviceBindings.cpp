/*
 * Gathers the registrations of the device calls into one function and adds it to the registrars,
 * so the script runtime needs only a single entry.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include "Runtime/Scripting/ScriptingInternalCalls.h"

void RegisterDeviceInternalCalls()
{
    RegisterCrashReportInternalCalls();
    RegisterDisplayInternalCalls();
    RegisterHandheldInternalCalls();
    RegisterNotificationInternalCalls();
    RegisterScreenInternalCalls();
    RegisterSystemInfoInternalCalls();
    RegisterTouchScreenKeyboardInternalCalls();
}

void AddDeviceBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterDeviceInternalCalls);
}
