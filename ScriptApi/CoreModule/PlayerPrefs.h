#pragma once
// Small values kept between runs under text keys: ints, floats and strings in the
// platform's preference store. A read of another kind than the one stored gives the
// default; a refused write raises PlayerPrefsException (the store on this platform
// refuses none).

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class PlayerPrefsException : public System::Exception
{
};

class PlayerPrefs : public ScriptRuntime::Object
{
public:
    static bool TrySetInt(Ref<System::String> key, int32_t value);
    static bool TrySetFloat(Ref<System::String> key, float value);
    static bool TrySetSetString(Ref<System::String> key, Ref<System::String> value);
    static void SetInt(Ref<System::String> key, int32_t value);
    static int32_t GetInt(Ref<System::String> key, int32_t defaultValue);
    static int32_t GetInt(Ref<System::String> key) { return GetInt(key, 0); }
    static void SetFloat(Ref<System::String> key, float value);
    static float GetFloat(Ref<System::String> key, float defaultValue);
    static void SetString(Ref<System::String> key, Ref<System::String> value);
    static Ref<System::String> GetString(Ref<System::String> key, Ref<System::String> defaultValue);
    static Ref<System::String> GetString(Ref<System::String> key);
    static bool HasKey(Ref<System::String> key);
    static void DeleteKey(Ref<System::String> key);
    static void DeleteAll();
    static void Save();
};
} // namespace NuvroEngine
