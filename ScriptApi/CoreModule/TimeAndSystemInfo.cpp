/*
 * Forwards script reads of the clock and of device facts to the engine's internal calls, then
 * registers both classes with the script runtime. Each accessor makes one call through a
 * ScriptCall object held at namespace scope; those in TimeReads are shared with the header's
 * inline getters. Only the two format queries look at their argument first: they box it, pass it
 * to IsValidEnumValue and raise ArgumentException when its number is not in the matching table.
 * The registration blocks at the end tie the names scripts use to the C++ members.
 */
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

#include <algorithm>
#include <iterator>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/SystemInfoCalls.h"
#include "ScriptApi/Calls/CoreModule/TimeCalls.h"

namespace NuvroEngine
{
namespace TimeReads
{
// Definitions behind the header's extern declarations, so they need external linkage: inline
// getters such as deltaTime() call through them from other translation units. constinit makes the
// compiler reject an initialiser that would need code at start-up, so no dynamic initialiser
// elsewhere can meet one of these before it is constructed.
constinit ScriptRuntime::ScriptCall<TimeCalls::get_deltaTime> g_DeltaTime;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_unscaledDeltaTime> g_UnscaledDeltaTime;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_fixedDeltaTime> g_FixedDeltaTime;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_maximumDeltaTime> g_MaximumDeltaTime;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_smoothDeltaTime> g_SmoothDeltaTime;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_timeScale> g_TimeScale;
constinit ScriptRuntime::ScriptCall<TimeCalls::get_frameCount> g_FrameCount;
} // namespace TimeReads

namespace
{
using ScriptRuntime::ScriptCall;
using TextResult = Ref<System::String>;

// Internal linkage is enough from here on, because the functions that use these objects are
// defined in this file. Moving one of those getters into the header would mean moving its object
// to TimeReads too.
ScriptCall<TimeCalls::get_time> s_Time;
ScriptCall<TimeCalls::get_unscaledTime> s_UnscaledTime;
ScriptCall<TimeCalls::set_timeScale> s_SetTimeScale;
ScriptCall<TimeCalls::get_realtimeSinceStartup> s_RealtimeSinceStartup;

ScriptCall<SystemInfoCalls::GetOperatingSystem> s_OperatingSystem;
ScriptCall<SystemInfoCalls::GetOperatingSystemFamily> s_OperatingSystemFamily;
ScriptCall<SystemInfoCalls::GetPhysicalMemoryMB> s_PhysicalMemoryMB;
ScriptCall<SystemInfoCalls::GetDeviceUniqueIdentifier> s_DeviceUniqueIdentifier;
ScriptCall<SystemInfoCalls::GetDeviceName> s_DeviceName;
ScriptCall<SystemInfoCalls::GetDeviceModel> s_DeviceModel;
ScriptCall<SystemInfoCalls::GetDeviceType> s_DeviceType;
ScriptCall<SystemInfoCalls::GetGraphicsMemorySize> s_GraphicsMemorySize;
ScriptCall<SystemInfoCalls::GetGraphicsDeviceName> s_GraphicsDeviceName;
ScriptCall<SystemInfoCalls::GetGraphicsShaderLevel> s_GraphicsShaderLevel;
ScriptCall<SystemInfoCalls::SupportsImageEffects> s_SupportsImageEffects;
ScriptCall<SystemInfoCalls::GetMaxTextureSize> s_MaxTextureSize;
ScriptCall<SystemInfoCalls::HasRenderTextureNative> s_HasRenderTextureNative;
ScriptCall<SystemInfoCalls::SupportsTextureFormatNative> s_SupportsTextureFormatNative;
ScriptCall<SystemInfoCalls::IsFormatSupported> s_IsFormatSupported;

// The defined members of the format enumerations, in ascending order.
constexpr int32_t kDefinedTextureFormats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                              23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                              51, 52, 53, 54, 55, 56, 57, 58, 59, 62, 63, 64, 65, 66};
// Runs from 0 to 28 without a gap, so -1 and 29 are refused. The texture table differs: it starts
// at 1 and skips 35 to 40 and 60 to 61, which is why a plain range check would not do there.
constexpr int32_t kDefinedRenderTextureFormats[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

// N is deduced from the array, so a table can grow without a count to keep in step. The binary
// search depends on ascending order: a member added out of place could be reported as undefined.
// For 35 in the texture table the search ends between 34 and 41 and answers false.
template<size_t N>
bool IsDefined(const int32_t (&defined)[N], int32_t value)
{
    return std::binary_search(std::begin(defined), std::end(defined), value);
}

// Turns a typed enumeration value into the object IsValidEnumValue takes. The class given to Box
// matters as much as the number, since it later decides which table the number is checked against.
template<typename Enum>
Ref<ScriptRuntime::Object> BoxEnum(Enum value)
{
    return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<Enum>(), &value));
}
} // namespace

float Time::time()
{
    return s_Time();
}
float Time::unscaledTime()
{
    return s_UnscaledTime();
}
void Time::set_timeScale(float value)
{
    s_SetTimeScale(value);
}
float Time::realtimeSinceStartup()
{
    return s_RealtimeSinceStartup();
}

Ref<System::String> SystemInfo::operatingSystem()
{
    return s_OperatingSystem();
}
// The engine's number is cast without a range check, so a number outside 0 to 3 would come out as
// an unnamed enumeration value. deviceType() does the same.
OperatingSystemFamily SystemInfo::operatingSystemFamily()
{
    return static_cast<OperatingSystemFamily>(s_OperatingSystemFamily());
}
int32_t SystemInfo::systemMemorySize()
{
    return s_PhysicalMemoryMB();
}
Ref<System::String> SystemInfo::deviceUniqueIdentifier()
{
    return s_DeviceUniqueIdentifier();
}
Ref<System::String> SystemInfo::deviceName()
{
    return s_DeviceName();
}
Ref<System::String> SystemInfo::deviceModel()
{
    return s_DeviceModel();
}
DeviceType SystemInfo::deviceType()
{
    return static_cast<DeviceType>(s_DeviceType());
}
int32_t SystemInfo::graphicsMemorySize()
{
    return s_GraphicsMemorySize();
}
Ref<System::String> SystemInfo::graphicsDeviceName()
{
    return s_GraphicsDeviceName();
}
int32_t SystemInfo::graphicsShaderLevel()
{
    return s_GraphicsShaderLevel();
}
bool SystemInfo::supportsImageEffects()
{
    return s_SupportsImageEffects();
}
int32_t SystemInfo::maxTextureSize()
{
    return s_MaxTextureSize();
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // This relies on RaiseCorlibException not returning: nothing else stops an undefined format
    // from reaching the native query below.
    if (!IsValidEnumValue(BoxEnum(format)))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return s_HasRenderTextureNative(static_cast<int32_t>(format));
}

bool SystemInfo::SupportsTextureFormat(TextureFormat format)
{
    // 0 and 35 raise here, while 34 and 41 go on to the engine as plain integers.
    if (!IsValidEnumValue(BoxEnum(format)))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Failed SupportsTextureFormat; format is not a valid TextureFormat");
    return s_SupportsTextureFormatNative(static_cast<int32_t>(format));
}

bool SystemInfo::IsFormatSupported(int32_t format, int32_t usage)
{
    return s_IsFormatSupported(format, usage);
}

// Works from the object's runtime class, so one function serves several enumerations. The same
// number can be valid for one and not for another: 0 is a defined RenderTextureFormat but not a
// defined TextureFormat.
bool SystemInfo::IsValidEnumValue(Ref<ScriptRuntime::Object> value)
{
    // The object is reached through operator->, the access that raises for a null Ref, so this has
    // to stay ahead of the Unbox line, which uses the raw pointer.
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value.operator->());
    const int32_t number = *static_cast<const int32_t*>(ScriptRuntime::Unbox(value.Get()));
    if (klass == ScriptRuntime::ClassOf<TextureFormat>())
        return IsDefined(kDefinedTextureFormats, number);
    if (klass == ScriptRuntime::ClassOf<RenderTextureFormat>())
        return IsDefined(kDefinedRenderTextureFormats, number);
    // This enumeration and DeviceType both run from 0 to 3 without gaps, so two comparisons
    // replace a table: 3 passes, 4 and -1 fail. A member added to either one needs its upper bound
    // raised here.
    if (klass == ScriptRuntime::ClassOf<OperatingSystemFamily>())
        return number >= 0 && number <= 3;
    if (klass == ScriptRuntime::ClassOf<DeviceType>())
        return number >= 0 && number <= 3;
    // A class not listed above gets false even for its defined members; a boxed
    // TouchScreenKeyboardType is one example.
    return false;
}
} // namespace NuvroEngine

using NuvroEngine::SystemInfo;
using NuvroEngine::Time;

// The body is empty because an enumeration has no fields or methods to bind; the registration only
// connects the C++ type to its script name.
NUVRO_SCRIPT_STRUCT(NuvroEngine::OperatingSystemFamily, "NuvroEngine.CoreModule.dll", "NuvroEngine", "OperatingSystemFamily") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::DeviceType, "NuvroEngine.CoreModule.dll", "NuvroEngine", "DeviceType") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Time, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Time")
{
    c.Method("get_time", &Time::time);
    // Taking the address of an inline getter is fine: the compiler emits a callable copy for it,
    // which reads through the same TimeReads object.
    c.Method("get_deltaTime", &Time::deltaTime);
    c.Method("get_unscaledTime", &Time::unscaledTime);
    c.Method("get_unscaledDeltaTime", &Time::unscaledDeltaTime);
    c.Method("get_fixedDeltaTime", &Time::fixedDeltaTime);
    c.Method("get_maximumDeltaTime", &Time::maximumDeltaTime);
    c.Method("get_smoothDeltaTime", &Time::smoothDeltaTime);
    c.Method("get_timeScale", &Time::timeScale);
    c.Method("set_timeScale", &Time::set_timeScale);
    c.Method("get_frameCount", &Time::frameCount);
    c.Method("get_realtimeSinceStartup", &Time::realtimeSinceStartup);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::SystemInfo, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SystemInfo")
{
    c.Method("get_operatingSystem", &SystemInfo::operatingSystem);
    c.Method("get_operatingSystemFamily", &SystemInfo::operatingSystemFamily);
    c.Method("get_systemMemorySize", &SystemInfo::systemMemorySize);
    c.Method("get_deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier);
    c.Method("get_deviceName", &SystemInfo::deviceName);
    c.Method("get_deviceModel", &SystemInfo::deviceModel);
    c.Method("get_deviceType", &SystemInfo::deviceType);
    c.Method("get_graphicsMemorySize", &SystemInfo::graphicsMemorySize);
    c.Method("get_graphicsDeviceName", &SystemInfo::graphicsDeviceName);
    c.Method("get_graphicsShaderLevel", &SystemInfo::graphicsShaderLevel);
    c.Method("get_supportsImageEffects", &SystemInfo::supportsImageEffects);
    c.Method("get_maxTextureSize", &SystemInfo::maxTextureSize);
    // Members that take arguments are bound under their plain names, while the properties above
    // carry the get_ prefix that their C++ names drop.
    c.Method("SupportsRenderTextureFormat", &SystemInfo::SupportsRenderTextureFormat);
    c.Method("SupportsTextureFormat", &SystemInfo::SupportsTextureFormat);
    c.Method("IsFormatSupported", &SystemInfo::IsFormatSupported);
    c.Method("IsValidEnumValue", &SystemInfo::IsValidEnumValue);
}
