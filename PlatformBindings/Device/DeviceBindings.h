#pragma once
// The internal calls of the script classes that reach the device's own services:
//
//   "NuvroEngine.CrashReport::GetReports"          () -> string[]: the saved reports' names
//   "NuvroEngine.CrashReport::GetReportData"       (string name, out double time) -> string:
//       the report's text and its time in seconds since 1970, or null
//   "NuvroEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler"
//       (string type, string message, string stack trace): on the main thread, records the
//       texts for the crash report and stops the process at once
//   "NuvroEngine.Handheld::PlayFullScreenMovie_Bindings_Injected" (string path, ref Color
//       background, int control mode, int scaling mode) -> true: the colour to 8 bits a
//       component (clamped to 0-1, x 255, rounded half up), then the engine's movie request
//   "NuvroEngine.Handheld::StartActivityIndicator", "...::StopActivityIndicator" (): the
//       shell's indicator over the main view; "...::SetActivityIndicatorStyleImpl_Bindings"
//       (int style): the player setting iosShowActivityIndicatorOnLoading, read at the next start
//   "NuvroEngine.SystemInfo::GetOperatingSystem", "...::GetPhysicalMemoryMB",
//   "...::GetDeviceUniqueIdentifier", "...::GetDeviceName", "...::GetDeviceModel",
//   "...::GetOperatingSystemFamily" (always 0), "...::GetDeviceType" (always 1, hand-held),
//   "NuvroEngine.Application::get_systemLanguage", "...::get_internetReachability":
//       the device's facts; a fact it lacks reads as a null string
//   "NuvroEngine.Screen::get_width", "get_height", "get_dpi", "RequestOrientation",
//       "GetScreenOrientation", "set_sleepTimeout", "SetOrientationEnabled" (orientation bit,
//       bool), "get_currentResolution_Injected" (out resolution), "get_safeArea_Injected"
//       (out rectangle): the screen manager's answers, unchanged
//   "NuvroEngine.Display::GetSystemExtImpl", "...::GetRenderingExtImpl" (display handle,
//       out width, out height): the surface's system and rendering size for any non-null
//       handle, nothing written for a null one; "...::RelativeMouseAtImpl" (x, y, out x,
//       out y) -> 0 with both outputs 0
//   "NuvroEngine.iOS.NotificationHelper::DestroyLocal", "...::DestroyRemote" (record
//       address): the record's notification (and texts) released, then the record freed
//       under the "Default" label; 0 does nothing
//   "NuvroEngine.TouchScreenKeyboard::..."         the on-screen keyboard: a script keyboard
//       keeps the address of its native peer and passes it as its self pointer; a null self
//       pointer raises ArgumentNullException for "_nuvro_self"
//
// Main thread, as script code runs there.

#include <cstdint>

// The script keyboard's constructor arguments, passed by reference; the flags are 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
    int32_t characterLimit;
};

// Registers the calls above now; the registrar does it when the script runtime starts.
void RegisterDeviceInternalCalls();
void RegisterCrashReportInternalCalls();
void RegisterDisplayInternalCalls();
void RegisterHandheldInternalCalls();
void RegisterNotificationInternalCalls();
void RegisterScreenInternalCalls();
void RegisterSystemInfoInternalCalls();
void RegisterTouchScreenKeyboardInternalCalls();
void AddDeviceBindingsRegistrar();

// How the unhandled-exception call stops the process once the texts are recorded: a
// processor trap, which the crash reporter catches. Tests replace it; null restores the trap.
typedef void (*FatalExceptionTrap)();
void SetFatalExceptionTrap(FatalExceptionTrap trap);
