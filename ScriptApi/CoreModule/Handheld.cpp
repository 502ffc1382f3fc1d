/*
 * Passes the movie, activity indicator and cursor calls straight to the engine through one call
 * object per engine function. Script enums cross as their 32-bit value and are cast back on
 * return, with no range check on this side.
 */
#include "ScriptApi/CoreModule/Handheld.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/CursorCalls.h"
#include "ScriptApi/Calls/CoreModule/HandheldCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<HandheldCalls::PlayFullScreenMovie_Bindings_Injected> s_HandheldPlayMovie;
ScriptCall<HandheldCalls::SetActivityIndicatorStyleImpl_Bindings> s_HandheldSetIndicatorStyle;
ScriptCall<HandheldCalls::StartActivityIndicator> s_HandheldStartIndicator;
ScriptCall<HandheldCalls::StopActivityIndicator> s_HandheldStopIndicator;

ScriptCall<CursorCalls::set_visible> s_CursorSetVisible;
ScriptCall<CursorCalls::get_lockState> s_CursorGetLockState;
ScriptCall<CursorCalls::set_lockState> s_CursorSetLockState;
} // namespace

bool Handheld::PlayFullScreenMovie(Ref<System::String> path, Color bgColor, FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode scalingMode)
{
    // The path is this function's own reference, so it is moved on and must not be used
    // afterwards. Control mode goes before scaling mode; both are plain integers by then, so the
    // compiler would not notice a swap.
    return s_HandheldPlayMovie(std::move(path), AsEngine<ColorRGBAf>(&bgColor), static_cast<int32_t>(controlMode), static_cast<int32_t>(scalingMode));
}

void Handheld::SetActivityIndicatorStyle(int32_t style) { s_HandheldSetIndicatorStyle(style); }
void Handheld::StartActivityIndicator() { s_HandheldStartIndicator(); }
void Handheld::StopActivityIndicator() { s_HandheldStopIndicator(); }

void Cursor::set_visible(bool value) { s_CursorSetVisible(value); }
// The cast accepts any number: 1 becomes Locked, while a value outside 0 to 2 would come back as a
// CursorLockMode without an enumerator.
CursorLockMode Cursor::lockState() { return static_cast<CursorLockMode>(s_CursorGetLockState()); }
void Cursor::set_lockState(CursorLockMode value) { s_CursorSetLockState(static_cast<int32_t>(value)); }
} // namespace NuvroEngine

// The struct macro serves enums too. With empty bodies the three types are registered without
// their enumerator names.
NUVRO_SCRIPT_STRUCT(NuvroEngine::FullScreenMovieControlMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "FullScreenMovieControlMode") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::FullScreenMovieScalingMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "FullScreenMovieScalingMode") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::CursorLockMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CursorLockMode") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Handheld, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Handheld") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Cursor, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Cursor") {}
