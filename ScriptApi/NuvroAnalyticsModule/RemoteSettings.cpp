/*
 * Looks up typed remote settings through engine calls and passes settings notifications on to
 * script handlers. A getter called with a key alone supplies a default and goes on to the overload
 * that makes the engine call. The static notifications each invoke an event that is created on
 * first use and shared by the whole process. A configuration object instead carries its own event
 * and a native pointer, which it releases through Dispose or its finaliser, whichever comes first.
 */
#include "ScriptApi/NuvroAnalyticsModule/RemoteSettings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteConfigSettingsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteSettingsCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<RemoteSettingsCalls::GetInt> s_GetInt;
ScriptCall<RemoteSettingsCalls::GetFloat> s_GetFloat;
ScriptCall<RemoteSettingsCalls::GetString> s_GetString;
ScriptCall<RemoteSettingsCalls::GetBool> s_GetBool;
ScriptCall<RemoteSettingsCalls::HasKey> s_HasKey;
ScriptCall<RemoteConfigSettingsCalls::Internal_Destroy> s_DestroyConfig;
} // namespace

// Created on the first call and never deleted, like the two events below, so handlers stay
// reachable however late in the process they are used.
ScriptRuntime::InterlockedEvent<>& RemoteSettings::SettingsUpdated()
{
    static auto* s_Event = new ScriptRuntime::InterlockedEvent<>();
    return *s_Event;
}

ScriptRuntime::Event<>& RemoteSettings::BeforeFetch()
{
    static auto* s_Event = new ScriptRuntime::Event<>();
    return *s_Event;
}

ScriptRuntime::Event<bool, bool, int32_t>& RemoteSettings::UpdateCompleted()
{
    static auto* s_Event = new ScriptRuntime::Event<bool, bool, int32_t>();
    return *s_Event;
}

// The flag stays unnamed because handlers of SettingsUpdated take no arguments; it is accepted
// only to match the registered method's signature.
void RemoteSettings::RemoteSettingsUpdated(bool)
{
    SettingsUpdated().Invoke();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    BeforeFetch().Invoke();
}

// Both flags are bools, so swapping them here or in a handler would still compile. The order is
// source first, then whether anything changed.
void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged, int32_t serverResponse)
{
    UpdateCompleted().Invoke(wasLastUpdatedFromServer, settingsChanged, serverResponse);
}

int32_t RemoteSettings::GetInt(Ref<System::String> key)
{
    // The second argument selects the other overload, so this is not a recursive call.
    return GetInt(key, 0);
}

int32_t RemoteSettings::GetInt(Ref<System::String> key, int32_t defaultValue)
{
    return s_GetInt(key.Get(), defaultValue);
}

float RemoteSettings::GetFloat(Ref<System::String> key)
{
    return GetFloat(key, 0.0f);
}

float RemoteSettings::GetFloat(Ref<System::String> key, float defaultValue)
{
    return s_GetFloat(key.Get(), defaultValue);
}

Ref<System::String> RemoteSettings::GetString(Ref<System::String> key)
{
    // The default is an empty string object and not a null reference.
    return GetString(key, System::String::Empty());
}

Ref<System::String> RemoteSettings::GetString(Ref<System::String> key, Ref<System::String> defaultValue)
{
    return Ref<System::String>(s_GetString(key.Get(), defaultValue.Get()));
}

bool RemoteSettings::GetBool(Ref<System::String> key)
{
    return GetBool(key, false);
}

bool RemoteSettings::GetBool(Ref<System::String> key, bool defaultValue)
{
    return s_GetBool(key.Get(), defaultValue);
}

// A getter answers the same for a missing key and for one set to the default value; this call
// tells the two apart.
bool RemoteSettings::HasKey(Ref<System::String> key)
{
    return s_HasKey(key.Get());
}

// Covers an object that was never disposed of. Exceptions stop here because one leaving a
// destructor, noexcept by default, would end the process.
RemoteConfigSettings::~RemoteConfigSettings()
{
    try
    {
        Destroy();
    }
    catch (...)
    {
    }
}

void RemoteConfigSettings::Destroy()
{
    if (m_NativePtr.m_value == nullptr)
        return;
    System::IntPtr held = m_NativePtr;
    // Cleared before the engine call, so a second Dispose, or the finaliser after a failed
    // release, finds null and does not release the pointer twice.
    m_NativePtr.m_value = nullptr;
    s_DestroyConfig(held);
}

void RemoteConfigSettings::Dispose()
{
    Destroy();
}

// Reaches only the handlers added to this object, unlike the static notifications of
// RemoteSettings.
void RemoteConfigSettings::RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer)
{
    ConfigUpdated.Invoke(wasLastUpdatedFromServer);
}

// Shows the runtime the references held by the handlers in ConfigUpdated, which lie inside a C++
// member. The cast relies on this function being registered for RemoteConfigSettings alone.
void RemoteConfigSettings::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<RemoteConfigSettings*>(object)->ConfigUpdated.VisitReferences(visitor);
}
} // namespace NuvroEngine

using NuvroEngine::RemoteConfigSettings;
using NuvroEngine::RemoteSettings;

NUVRO_SCRIPT_CLASS(RemoteSettings, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine", "RemoteSettings")
{
    c.Method("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated);
    c.Method("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer);
    c.Method("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted);
    // For each getter the cast selects the overload that takes a default, since the bare name
    // would be ambiguous.
    c.Method("GetInt", static_cast<int32_t (*)(ScriptRuntime::Ref<System::String>, int32_t)>(&RemoteSettings::GetInt));
    c.Method("GetFloat", static_cast<float (*)(ScriptRuntime::Ref<System::String>, float)>(&RemoteSettings::GetFloat));
    c.Method("GetString", static_cast<ScriptRuntime::Ref<System::String> (*)(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>)>(&RemoteSettings::GetString));
    c.Method("GetBool", static_cast<bool (*)(ScriptRuntime::Ref<System::String>, bool)>(&RemoteSettings::GetBool));
    c.Method("HasKey", &RemoteSettings::HasKey);
}

NUVRO_SCRIPT_CLASS(RemoteConfigSettings, ScriptRuntime::Object, "NuvroEngine.NuvroAnalyticsModule.dll", "NuvroEngine", "RemoteConfigSettings")
{
    c.Field("m_NativePtr", &RemoteConfigSettings::m_NativePtr);
    c.Method("Dispose", &RemoteConfigSettings::Dispose);
    c.Method("RemoteConfigSettingsUpdated", &RemoteConfigSettings::RemoteConfigSettingsUpdated);
    // ConfigUpdated is not registered as a field, so this is where its references are made known.
    c.Traverse(&RemoteConfigSettings::Traverse);
}
