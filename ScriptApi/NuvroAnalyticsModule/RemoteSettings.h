#pragma once
// Settings delivered from the analytics service (namespace NuvroEngine): typed lookups
// that answer the default for a missing key, and the notifications of a fetch.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class RemoteSettings : public ScriptRuntime::Object
{
public:
    // Safe to add to and remove from on any thread.
    static ScriptRuntime::InterlockedEvent<>& SettingsUpdated();
    static ScriptRuntime::Event<>& BeforeFetch();
    static ScriptRuntime::Event<bool, bool, int32_t>& UpdateCompleted();

    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged, int32_t serverResponse);

    static int32_t GetInt(Ref<System::String> key);
    static int32_t GetInt(Ref<System::String> key, int32_t defaultValue);
    static float GetFloat(Ref<System::String> key);
    static float GetFloat(Ref<System::String> key, float defaultValue);
    static Ref<System::String> GetString(Ref<System::String> key);
    static Ref<System::String> GetString(Ref<System::String> key, Ref<System::String> defaultValue);
    static bool GetBool(Ref<System::String> key);
    static bool GetBool(Ref<System::String> key, bool defaultValue);
    static bool HasKey(Ref<System::String> key);
};

// A configuration the engine makes and keeps up to date; scripts do not create one.
class RemoteConfigSettings : public ScriptRuntime::Object
{
public:
    ~RemoteConfigSettings() override;
    void Dispose();
    // Called by the engine on the object when its settings changed.
    void RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer);
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    System::IntPtr m_NativePtr;
    ScriptRuntime::Event<bool> ConfigUpdated;

private:
    void Destroy();
};
} // namespace NuvroEngine
