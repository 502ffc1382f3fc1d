#pragma once
// Test support: the engine's player preferences as fakes. The default calls keep nothing:
// a write succeeds, a read answers the default it is given, and a save does nothing, so the
// sound player and the screens that read their settings start from their defaults. The
// stored calls keep the whole-number preferences in the caller's map.

#include <cstdint>
#include <map>
#include <string>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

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

// The calls as the default ones, but with the whole-number preferences read from and
// written to ints; each write also counts in writes when it is given.
inline void AddStoredPreferenceCalls(ScriptRuntime::FakeInternalCalls& fakes, std::map<std::string, int32_t>& ints, int* writes = nullptr)
{
    using ScriptRuntime::Object;
    fakes.Add<int32_t(Object*, int32_t)>("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)", [&ints](Object* key, int32_t fallback) {
             auto found = ints.find(static_cast<System::String*>(key)->ToUtf8());
             return found != ints.end() ? found->second : fallback;
         }).Static();
    fakes.Add<bool(Object*, int32_t)>("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", [&ints, writes](Object* key, int32_t value) {
             ints[static_cast<System::String*>(key)->ToUtf8()] = value;
             if (writes != nullptr)
                 ++*writes;
             return true;
         }).Static();
    fakes.Add<bool(Object*, float)>("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", [](Object*, float) { return true; }).Static();
    fakes.Add<float(Object*, float)>("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)", [](Object*, float fallback) { return fallback; }).Static();
    fakes.Add<void()>("NuvroEngine.PlayerPrefs::Save()", [] {}).Static();
}
} // namespace Game::Core
