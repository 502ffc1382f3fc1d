#pragma once
// The engine's frame clock and the device's facts as scripts read them: static classes
// whose members each call one internal call. SystemInfo checks format enumerations
// itself: an undefined value raises ArgumentException before the engine is asked.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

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
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float maximumDeltaTime();
    static float smoothDeltaTime();
    static float timeScale();
    // A negative scale is refused by the engine (logged); the old scale stays.
    static void set_timeScale(float value);
    static int32_t frameCount();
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
