/*
 * Turns the scripts' movie and activity indicator calls into engine types and hands them to the
 * shell. Start and stop go on as requests, while the indicator style is merely stored in the
 * player settings.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/HandheldCalls.h"

namespace
{
bool Handheld_PlayFullScreenMovie_Bindings_Injected(System::Ref<System::String> path, ColorRGBAf* background, int32_t controlMode, int32_t scalingMode)
{
    const std::string utf8 = System::String::Utf8Of(path.Get());
    // A null background means opaque black. The floats are then reduced to eight bits a channel,
    // so 0.5 becomes 128.
    const ColorRGBAf colour = background != nullptr ? *background : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    return Handheld::PlayFullScreenMovie(core::string(utf8.c_str(), utf8.size(), kMemString), ColorRGBA32::FromColorRGBAf(colour), controlMode, scalingMode);
}

void Handheld_StartActivityIndicator()
{
    RequestActivityIndicatorStart();
}

void Handheld_StopActivityIndicator()
{
    RequestActivityIndicatorStop();
}

void Handheld_SetActivityIndicatorStyleImpl_Bindings(int32_t style)
{
    // Without player settings the style is dropped, and a later start doesn't see it.
    if (PlayerSettings* settings = GetPlayerSettings())
        settings->m_IosShowActivityIndicatorOnLoading = style;
}

} // namespace

void RegisterHandheldInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(HandheldCalls, NUVRO_HANDHELD_CALLS);
}
