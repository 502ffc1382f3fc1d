#include "ScriptApi/CoreModule/Handheld.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;

InternalCall<bool(Ref<System::String>, ColorRGBAf*, int32_t, int32_t)> s_HandheldPlayMovie(
    "NuvroEngine.Handheld::PlayFullScreenMovie_Bindings_Injected(System.String,NuvroEngine.Color&,NuvroEngine.FullScreenMovieControlMode,"
    "NuvroEngine.FullScreenMovieScalingMode)");
InternalCall<void(int32_t)> s_HandheldSetIndicatorStyle("NuvroEngine.Handheld::SetActivityIndicatorStyleImpl_Bindings(System.Int32)");
InternalCall<void()> s_HandheldStartIndicator("NuvroEngine.Handheld::StartActivityIndicator()");
InternalCall<void()> s_HandheldStopIndicator("NuvroEngine.Handheld::StopActivityIndicator()");

InternalCall<void(bool)> s_CursorSetVisible("NuvroEngine.Cursor::set_visible(System.Boolean)");
InternalCall<int32_t()> s_CursorGetLockState("NuvroEngine.Cursor::get_lockState()");
InternalCall<void(int32_t)> s_CursorSetLockState("NuvroEngine.Cursor::set_lockState(NuvroEngine.CursorLockMode)");
} // namespace

bool Handheld::PlayFullScreenMovie(Ref<System::String> path, Color bgColor, FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode scalingMode)
{
    return s_HandheldPlayMovie(std::move(path), AsEngine<ColorRGBAf>(&bgColor), static_cast<int32_t>(controlMode), static_cast<int32_t>(scalingMode));
}

void Handheld::SetActivityIndicatorStyle(int32_t style) { s_HandheldSetIndicatorStyle(style); }
void Handheld::StartActivityIndicator() { s_HandheldStartIndicator(); }
void Handheld::StopActivityIndicator() { s_HandheldStopIndicator(); }

void Cursor::set_visible(bool value) { s_CursorSetVisible(value); }
CursorLockMode Cursor::lockState() { return static_cast<CursorLockMode>(s_CursorGetLockState()); }
void Cursor::set_lockState(CursorLockMode value) { s_CursorSetLockState(static_cast<int32_t>(value)); }
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::FullScreenMovieControlMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "FullScreenMovieControlMode") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::FullScreenMovieScalingMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "FullScreenMovieScalingMode") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::CursorLockMode, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CursorLockMode") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Handheld, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Handheld") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::Cursor, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Cursor") {}
