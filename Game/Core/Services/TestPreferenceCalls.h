#pragma once
// Test support: the engine's player preferences as fakes that keep nothing. A write
// succeeds, a read answers the default it is given, and a save does nothing, so the
// sound player and the screens that read their settings start from their defaults.

#include "Platform/ScriptRuntime/FakeInternalCalls.h"

namespace Game::Core
{
inline void AddDefaultPreferenceCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    using ScriptRuntime::Object;
    fakes.Add<bool(Object*, int32_t)>("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", [](Object*, int32_t) { return true; }).Static();
    fakes.Add<bool(Object*, float)>("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", [](Object*, float) { return true; }).Static();
    fakes.Add<int32_t(Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)", [](Object*, int32_t fallback) { return fallback; }).Static();
    fakes.Add<float(Object*, float)>("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)", [](Object*, float fallback) { return fallback; }).Static();
    fakes.Add<void()>("NuvroEngine.PlayerPrefs::Save()", [] {}).Static();
}
} // namespace Game::Core
