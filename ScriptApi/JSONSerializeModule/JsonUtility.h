#pragma once
// The script class JsonUtility: script objects to JSON text and back. The text and the
// target are checked here; the native side writes and reads the fields.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class JsonUtility : public ScriptRuntime::Object
{
public:
    // "" for null, without the native side.
    static Ref<System::String> ToJson(Ref<ScriptRuntime::Object> obj);
    static Ref<System::String> ToJson(Ref<ScriptRuntime::Object> obj, bool prettyPrint);
    // A new object of the type filled from the text; null for a null or empty text.
    static Ref<ScriptRuntime::Object> FromJson(Ref<System::String> json, Ref<System::Type> type);
    template<typename T>
    static Ref<T> FromJson(Ref<System::String> json)
    {
        Ref<ScriptRuntime::Object> object = FromJson(json, Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<T>()))));
        return Ref<T>(static_cast<T*>(object.Get()));
    }
    // Fills the object's fields that the text holds; nothing for a null or empty text.
    static void FromJsonOverwrite(Ref<System::String> json, Ref<ScriptRuntime::Object> objectToOverwrite);
};
} // namespace NuvroEngine
