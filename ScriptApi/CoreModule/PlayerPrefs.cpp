#include "ScriptApi/CoreModule/PlayerPrefs.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using TextPointer = ScriptRuntime::Object*;

InternalCall<bool(TextPointer, int32_t)> s_TrySetInt("NuvroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
InternalCall<bool(TextPointer, float)> s_TrySetFloat("NuvroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
InternalCall<bool(TextPointer, TextPointer)> s_TrySetSetString("NuvroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
InternalCall<int32_t(TextPointer, int32_t)> s_GetInt("NuvroEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
InternalCall<float(TextPointer, float)> s_GetFloat("NuvroEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
InternalCall<Ref<ScriptRuntime::Object>(TextPointer, TextPointer)> s_GetString("NuvroEngine.PlayerPrefs::GetString(System.String,System.String)");
InternalCall<bool(TextPointer)> s_HasKey("NuvroEngine.PlayerPrefs::HasKey(System.String)");
InternalCall<void(TextPointer)> s_DeleteKey("NuvroEngine.PlayerPrefs::DeleteKey(System.String)");
InternalCall<void()> s_DeleteAll("NuvroEngine.PlayerPrefs::DeleteAll()");
InternalCall<void()> s_Save("NuvroEngine.PlayerPrefs::Save()");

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
    return ScriptRuntime::StaticRefCast<System::String>(s_GetString(key.Get(), defaultValue.Get()));
}

Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key)
{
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
