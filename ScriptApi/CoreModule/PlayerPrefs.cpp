/*
 * Passes the scripts' preference reads and writes on to the engine through one call object per
 * operation, keeping no values itself. The writes come in two layers: the TrySet methods return
 * the engine's answer as a bool, and the Set methods go through them and turn false into a
 * PlayerPrefsException. Reads hand the caller's default along, so the engine decides when it
 * applies. The registration at the end binds the C++ methods to the names scripts call.
 */
#include "ScriptApi/CoreModule/PlayerPrefs.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/PlayerPrefsCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using TextPointer = ScriptRuntime::Object*;

ScriptCall<PlayerPrefsCalls::TrySetInt> s_TrySetInt;
ScriptCall<PlayerPrefsCalls::TrySetFloat> s_TrySetFloat;
ScriptCall<PlayerPrefsCalls::TrySetSetString> s_TrySetSetString;
ScriptCall<PlayerPrefsCalls::GetInt> s_GetInt;
ScriptCall<PlayerPrefsCalls::GetFloat> s_GetFloat;
ScriptCall<PlayerPrefsCalls::GetString> s_GetString;
ScriptCall<PlayerPrefsCalls::HasKey> s_HasKey;
ScriptCall<PlayerPrefsCalls::DeleteKey> s_DeleteKey;
ScriptCall<PlayerPrefsCalls::DeleteAll> s_DeleteAll;
ScriptCall<PlayerPrefsCalls::Save> s_Save;

// Shared by the three Set methods, so a refusal looks the same whatever the value's kind. The text
// names neither key nor value. The tests receive it as a ScriptRuntime::ScriptException that
// carries the script object.
void RaiseRefusedWrite()
{
    ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<PlayerPrefsException>(), "Could not store preference value").Get());
}
} // namespace

bool PlayerPrefs::TrySetInt(Ref<System::String> key, int32_t value)
{
    return s_TrySetInt(key.Get(), value);
}

bool PlayerPrefs::TrySetFloat(Ref<System::String> key, float value)
{
    return s_TrySetFloat(key.Get(), value);
}

bool PlayerPrefs::TrySetSetString(Ref<System::String> key, Ref<System::String> value)
{
    return s_TrySetSetString(key.Get(), value.Get());
}

void PlayerPrefs::SetInt(Ref<System::String> key, int32_t value)
{
    // Goes through TrySetInt rather than the call object, so both ways of writing send the engine
    // the same request. One call is made even when it is refused; nothing is retried.
    if (!TrySetInt(key, value))
        RaiseRefusedWrite();
}

int32_t PlayerPrefs::GetInt(Ref<System::String> key, int32_t defaultValue)
{
    return s_GetInt(key.Get(), defaultValue);
}

void PlayerPrefs::SetFloat(Ref<System::String> key, float value)
{
    if (!TrySetFloat(key, value))
        RaiseRefusedWrite();
}

float PlayerPrefs::GetFloat(Ref<System::String> key, float defaultValue)
{
    return s_GetFloat(key.Get(), defaultValue);
}

void PlayerPrefs::SetString(Ref<System::String> key, Ref<System::String> value)
{
    if (!TrySetSetString(key, value))
        RaiseRefusedWrite();
}

Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key, Ref<System::String> defaultValue)
{
    // The call hands back a plain object reference, so the cast relies on the engine answering
    // with a string.
    return ScriptRuntime::StaticRefCast<System::String>(s_GetString(key.Get(), defaultValue.Get()));
}

Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key)
{
    // Passes a new empty string instead of a null reference, so the engine gets a real string
    // object as the default.
    return GetString(key, System::String::New(""));
}

bool PlayerPrefs::HasKey(Ref<System::String> key)
{
    return s_HasKey(key.Get());
}

void PlayerPrefs::DeleteKey(Ref<System::String> key)
{
    s_DeleteKey(key.Get());
}

void PlayerPrefs::DeleteAll()
{
    s_DeleteAll();
}

void PlayerPrefs::Save()
{
    s_Save();
}
} // namespace NuvroEngine

// The empty body registers the class without members of its own; the class must still be known,
// because RaiseRefusedWrite looks it up with ClassOf.
NUVRO_SCRIPT_CLASS(NuvroEngine::PlayerPrefsException, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PlayerPrefsException") {}
NUVRO_SCRIPT_CLASS(NuvroEngine::PlayerPrefs, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "PlayerPrefs")
{
    c.Method("TrySetInt", &NuvroEngine::PlayerPrefs::TrySetInt);
    c.Method("TrySetFloat", &NuvroEngine::PlayerPrefs::TrySetFloat);
    c.Method("TrySetSetString", &NuvroEngine::PlayerPrefs::TrySetSetString);
    c.Method("SetInt", &NuvroEngine::PlayerPrefs::SetInt);
    c.Method("SetFloat", &NuvroEngine::PlayerPrefs::SetFloat);
    c.Method("GetFloat", &NuvroEngine::PlayerPrefs::GetFloat);
    c.Method("SetString", &NuvroEngine::PlayerPrefs::SetString);
    c.Method("HasKey", &NuvroEngine::PlayerPrefs::HasKey);
    c.Method("DeleteKey", &NuvroEngine::PlayerPrefs::DeleteKey);
    c.Method("DeleteAll", &NuvroEngine::PlayerPrefs::DeleteAll);
    c.Method("Save", &NuvroEngine::PlayerPrefs::Save);
}
