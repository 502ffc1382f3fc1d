#pragma once
// The engine's frame clock and the device's facts as scripts read them: static classes
// whose members each call one internal call. The time reads the engine marks as reads in
// place are inline, so that a behaviour's update reads its frame time with a few loads.
// SystemInfo checks format enumerations itself: an undefined value raises
// ArgumentException before the engine is asked.

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/Calls/CoreModule/TimeCalls.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

namespace TimeReads
{
extern ScriptRuntime::ScriptCall<TimeCalls::get_deltaTime> g_DeltaTime;
extern ScriptRuntime::ScriptCall<TimeCalls::get_unscaledDeltaTime> g_UnscaledDeltaTime;
extern ScriptRuntime::ScriptCall<TimeCalls::get_fixedDeltaTime> g_FixedDeltaTime;
extern ScriptRuntime::ScriptCall<TimeCalls::get_maximumDeltaTime> g_MaximumDeltaTime;
extern ScriptRuntime::ScriptCall<TimeCalls::get_smoothDeltaTime> g_SmoothDeltaTime;
extern ScriptRuntime::ScriptCall<TimeCalls::get_timeScale> g_TimeScale;
extern ScriptRuntime::ScriptCall<TimeCalls::get_frameCount> g_FrameCount;
} // namespace TimeReads

enum class OperatingSystemFamily : int32_t
{
    Other = 0,
    MacOSX = 1,
    Windows = 2,
    Linux = 3,
};
enum class DeviceType : int32_t
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};

class Time : public ScriptRuntime::Object
{
public:
    static float time();
    static float deltaTime() { return TimeReads::g_DeltaTime(); }
    static float unscaledTime();
    static float unscaledDeltaTime() { return TimeReads::g_UnscaledDeltaTime(); }
    static float fixedDeltaTime() { return TimeReads::g_FixedDeltaTime(); }
    static float maximumDeltaTime() { return TimeReads::g_MaximumDeltaTime(); }
    static float smoothDeltaTime() { return TimeReads::g_SmoothDeltaTime(); }
    static float timeScale() { return TimeReads::g_TimeScale(); }
    // A negative scale is refused by the engine (logged); the old scale stays.
    static void set_timeScale(float value);
    static int32_t frameCount() { return TimeReads::g_FrameCount(); }
    static float realtimeSinceStartup();
};

class SystemInfo : public ScriptRuntime::Object
{
public:
    static Ref<System::String> operatingSystem();
    static OperatingSystemFamily operatingSystemFamily();
    static int32_t systemMemorySize();
    static Ref<System::String> deviceUniqueIdentifier();
    static Ref<System::String> deviceName();
    static Ref<System::String> deviceModel();
    static DeviceType deviceType();
    static int32_t graphicsMemorySize();
    static Ref<System::String> graphicsDeviceName();
    static int32_t graphicsShaderLevel();
    static bool supportsImageEffects();
    static int32_t maxTextureSize();
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static bool SupportsTextureFormat(TextureFormat format);
    // No check of its own: the engine answers for any value.
    static bool IsFormatSupported(int32_t format, int32_t usage);
    // True when the boxed value is a defined member of its own enumeration; a null value
    // raises NullReferenceException.
    static bool IsValidEnumValue(Ref<ScriptRuntime::Object> value);
};
} // namespace NuvroEngine
