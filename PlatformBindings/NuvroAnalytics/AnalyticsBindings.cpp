/*
 * Implements the script calls for custom analytics events and remote settings over native objects.
 * A custom event's address goes back to script as an integer pointer; the Add calls receive the
 * script object, and EventOf reads the address out of it. Remote settings lookups keep no state
 * here: they ask the analytics service for its store at each lookup and pass the caller's default
 * along. A static registrar hands the registration function to the scripting layer during static
 * initialisation.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsBindings.h"

#include <cstdint>

#include "Modules/NuvroAnalytics/AnalyticsService.h"
#include "Modules/NuvroAnalytics/RemoteSettingsBinding.h"
#include "Modules/NuvroAnalytics/UserCustomEvent.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/CustomEventDataCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteConfigSettingsCalls.h"
#include "ScriptApi/Calls/NuvroAnalyticsModule/RemoteSettingsCalls.h"

namespace
{
// A script custom event keeps its native event's address in its first field.
UserCustomEvent& EventOf(ScriptRuntime::Object* self)
{
    // The address lies directly behind the object header, at offset sizeof(ScriptRuntime::Object),
    // so the script class has to keep that pointer as its first field; with another field in
    // front, unrelated bytes would be read as an event.
    UserCustomEvent* event = self != nullptr ? *reinterpret_cast<UserCustomEvent* const*>(reinterpret_cast<const char*>(self) + sizeof(ScriptRuntime::Object)) : nullptr;
    // A null object and a cleared field end the same way. The raise leaves by exception, so the
    // dereference below is reached only with an event.
    if (event == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *event;
}

System::IntPtr CustomEventData_Internal_Create(ScriptRuntime::Object*, System::String* name)
{
    // Nothing here remembers the address: the caller has to store it and give it back to
    // Internal_Destroy. Both ends name kMemDefault and must stay matched.
    return System::IntPtr{NuvroNew<UserCustomEvent>(kMemDefault, core::string_ref(ScriptStrings::ToCoreString(name)))};
}

void CustomEventData_Internal_Destroy(System::IntPtr event)
{
    // Receives the bare address, not the object, so the script object's field keeps its old value
    // until the caller clears it.
    NuvroDelete(static_cast<UserCustomEvent*>(event.m_value), kMemDefault);
}

bool CustomEventData_AddString(ScriptRuntime::Object* self, System::String* key, System::String* value)
{
    UserCustomEvent& event = EventOf(self);
    // The converted key is a temporary that lives until the end of the full expression, long
    // enough for the call; keeping its c_str() in a variable first would leave a dangling pointer.
    return event.AddString(ScriptStrings::ToCoreString(key).c_str(), ScriptStrings::ToCoreString(value));
}

bool CustomEventData_AddInt32(ScriptRuntime::Object* self, System::String* key, int32_t value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddInt32(ScriptStrings::ToCoreString(key).c_str(), value);
}

bool CustomEventData_AddUInt32(ScriptRuntime::Object* self, System::String* key, uint32_t value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddUInt32(ScriptStrings::ToCoreString(key).c_str(), value);
}

bool CustomEventData_AddInt64(ScriptRuntime::Object* self, System::String* key, int64_t value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddInt64(ScriptStrings::ToCoreString(key).c_str(), value);
}

bool CustomEventData_AddUInt64(ScriptRuntime::Object* self, System::String* key, uint64_t value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddUInt64(ScriptStrings::ToCoreString(key).c_str(), value);
}

bool CustomEventData_AddBool(ScriptRuntime::Object* self, System::String* key, bool value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddBool(ScriptStrings::ToCoreString(key).c_str(), value);
}

bool CustomEventData_AddDouble(ScriptRuntime::Object* self, System::String* key, double value)
{
    UserCustomEvent& event = EventOf(self);
    return event.AddDouble(ScriptStrings::ToCoreString(key).c_str(), value);
}

RemoteSettingsBinding* Settings()
{
    // Can be null while a service has no store, so the lookups below pass the store as an argument
    // to static functions instead of calling through it.
    return GetAnalyticsService().GetRemoteSettings();
}

// A null key is absent: its lookups answer the default.
int32_t RemoteSettings_GetInt(System::String* key, int32_t defaultValue)
{
    if (key == nullptr)
        return defaultValue;
    return RemoteSettingsBinding::GetInt(Settings(), ScriptStrings::ToCoreString(key).c_str(), defaultValue);
}

float RemoteSettings_GetFloat(System::String* key, float defaultValue)
{
    if (key == nullptr)
        return defaultValue;
    return RemoteSettingsBinding::GetFloat(Settings(), ScriptStrings::ToCoreString(key).c_str(), defaultValue);
}

bool RemoteSettings_GetBool(System::String* key, bool defaultValue)
{
    if (key == nullptr)
        return defaultValue;
    return RemoteSettingsBinding::GetBool(Settings(), ScriptStrings::ToCoreString(key).c_str(), defaultValue);
}

System::String* RemoteSettings_GetString(System::String* key, System::String* defaultValue)
{
    // Converted before the key is looked at, because both outcomes need it. A null default becomes
    // empty text, so script gets an empty string and not null.
    const core::string fallback = ScriptStrings::ToCoreString(defaultValue);
    const core::string text = key != nullptr ? RemoteSettingsBinding::GetString(Settings(), ScriptStrings::ToCoreString(key).c_str(), fallback) : fallback;
    return static_cast<System::String*>(Scripting::NewStringWithLength(text.c_str(), int(text.size())));
}

bool RemoteSettings_HasKey(System::String* key)
{
    return key != nullptr && RemoteSettingsBinding::HasKey(Settings(), ScriptStrings::ToCoreString(key).c_str());
}

void RemoteConfigSettings_Internal_Destroy(System::IntPtr settings)
{
    NuvroDelete(static_cast<RemoteConfigSettings*>(settings.m_value), kMemDefault);
}

struct AnalyticsCallsRegistrar
{
    AnalyticsCallsRegistrar() { AddInternalCallRegistrar(&RegisterAnalyticsInternalCalls); }
} s_AnalyticsCallsRegistrar;
} // namespace

void RegisterAnalyticsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(CustomEventDataCalls, NUVRO_CUSTOM_EVENT_DATA_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(RemoteSettingsCalls, NUVRO_REMOTE_SETTINGS_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(RemoteConfigSettingsCalls, NUVRO_REMOTE_CONFIG_SETTINGS_CALLS);
}
