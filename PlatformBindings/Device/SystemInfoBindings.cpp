/*
 * Answers the scripts' questions about the device by passing on what the platform services report,
 * converted to script strings and 32-bit integers. Nothing is cached here, so a change in those
 * services shows at the next call.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/Calls/CoreModule/SystemInfoCalls.h"

namespace
{
// A fact the device does not know reads as a null string.
System::Ref<System::String> ScriptStringOrNull(const char* text)
{
    return text != nullptr ? System::String::New(std::string_view(text)) : System::Ref<System::String>();
}

System::Ref<System::String> SystemInfo_GetOperatingSystem()
{
    // The string is kept in a local because the view below points into it and must not outlive it.
    const core::string text = GetOperatingSystemString();
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

int32_t SystemInfo_GetPhysicalMemoryMB()
{
    const uint64_t megabytes = NuvroGetPhysicalMemoryMB();
    // Held at the largest int32_t, since a plain cast of a larger count could turn negative:
    // 3000000000 gives 2147483647.
    return megabytes > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(megabytes);
}

System::Ref<System::String> SystemInfo_GetDeviceUniqueIdentifier()
{
    // Identifier, name and model may be unknown and go through the null check; the operating
    // system text above is always a string.
    return ScriptStringOrNull(NuvroGetVendorIdentifier());
}

System::Ref<System::String> SystemInfo_GetDeviceName()
{
    return ScriptStringOrNull(NuvroGetDeviceName());
}

System::Ref<System::String> SystemInfo_GetDeviceModel()
{
    return ScriptStringOrNull(NuvroGetDeviceModel());
}

// Fixed answers of this platform: the operating-system family "other" (0) and a
// hand-held device (1).
int32_t SystemInfo_GetOperatingSystemFamily()
{
    return 0;
}

int32_t SystemInfo_GetDeviceType()
{
    return 1;
}

int32_t Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

int32_t Application_get_internetReachability()
{
    return NuvroGetInternetReachability();
}

} // namespace

void RegisterSystemInfoInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(SystemInfoCalls, NUVRO_SYSTEM_INFO_SYSTEM_INFO_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ApplicationCalls, NUVRO_APPLICATION_SYSTEM_INFO_CALLS);
}
