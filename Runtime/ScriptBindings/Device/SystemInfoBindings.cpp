/*
 * Answers the script-side SystemInfo and Application queries from the device and platform
 * services. Text answers are copied into new script strings, numbers are passed back as 32-bit
 * integers, and two answers are constants. The functions share no state, and the table at the end
 * makes them reachable once it is registered.
 */
#include "Runtime/ScriptBindings/Device/DeviceBindings.h"

#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// A fact the device does not know reads as a null string.
System::Ref<System::String> ScriptStringOrNull(const char* text)
{
    // The null test comes first because building a string_view from a null pointer is undefined
    // behaviour.
    return text != nullptr ? System::String::New(std::string_view(text)) : System::Ref<System::String>();
}

System::Ref<System::String> SystemInfo_GetOperatingSystem()
{
    // The local string owns the characters that the view points at, so it has to outlive the
    // creation of the script string.
    const core::string text = GetOperatingSystemString();
    return System::String::New(std::string_view(text.c_str(), text.size()));
}

int32_t SystemInfo_GetPhysicalMemoryMB()
{
    const uint64_t megabytes = NuvroGetPhysicalMemoryMB();
    // Sizes beyond the 32-bit range are capped instead of wrapping to a negative number: 8192
    // passes unchanged, while 3000000000 becomes 2147483647. The comparison is done in 64 bits,
    // before the narrowing cast.
    return megabytes > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(megabytes);
}

System::Ref<System::String> SystemInfo_GetDeviceUniqueIdentifier()
{
    // Scripts must be ready for a null result here, since the platform may have no identifier to
    // give.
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

// Rows for two script classes, SystemInfo and Application, share this table, so one registration
// covers both.
const InternalCallEntry kSystemInfoCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetOperatingSystem", SystemInfo_GetOperatingSystem),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetPhysicalMemoryMB", SystemInfo_GetPhysicalMemoryMB),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetDeviceUniqueIdentifier", SystemInfo_GetDeviceUniqueIdentifier),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetDeviceName", SystemInfo_GetDeviceName),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetDeviceModel", SystemInfo_GetDeviceModel),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetOperatingSystemFamily", SystemInfo_GetOperatingSystemFamily),
    NUVRO_INTERNAL_CALL("NuvroEngine.SystemInfo::GetDeviceType", SystemInfo_GetDeviceType),
    NUVRO_INTERNAL_CALL("NuvroEngine.Application::get_systemLanguage", Application_get_systemLanguage),
    NUVRO_INTERNAL_CALL("NuvroEngine.Application::get_internetReachability", Application_get_internetReachability),
};
} // namespace

void RegisterSystemInfoInternalCalls()
{
    RegisterInternalCalls(kSystemInfoCalls, sizeof(kSystemInfoCalls) / sizeof(kSystemInfoCalls[0]));
}
