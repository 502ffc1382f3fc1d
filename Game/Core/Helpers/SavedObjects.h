#pragma once
// Objects kept as text: the Base64 of their binary object-graph stream, through the game's
// serializable classes (GameSerializableClasses).
//
// LoadObject<T> reads the text under a key of the save data and gives null for a key that
// holds nothing, without decoding anything; text that is not Base64, a stream that does
// not read, or an object of another class is logged and gives null. ObjectFromText<T>
// decodes a text it is handed and lets every error through: an object of another class
// raises System.InvalidCastException.

#include "Game/Core/Services/SaveData.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// The Base64 text of the object's stream; a class that is not serializable raises.
ScriptRuntime::Ref<System::String> ObjectToText(ScriptRuntime::Object* object);

namespace SavedObjectsDetail
{
// The object under the key, null for an empty or missing text; failures logged, null.
ScriptRuntime::Ref<ScriptRuntime::Object> LoadObject(const SaveData& data, const System::String* key, ScriptRuntime::Class* type);
// The object of the text; every failure raises.
ScriptRuntime::Ref<ScriptRuntime::Object> ObjectFromText(const System::String* text, ScriptRuntime::Class* type);
}

template<typename T>
ScriptRuntime::Ref<T> LoadObject(const SaveData& data, const System::String* key)
{
    return ScriptRuntime::StaticRefCast<T>(SavedObjectsDetail::LoadObject(data, key, ScriptRuntime::ClassOf<T>()));
}

template<typename T>
ScriptRuntime::Ref<T> ObjectFromText(const System::String* text)
{
    return ScriptRuntime::StaticRefCast<T>(SavedObjectsDetail::ObjectFromText(text, ScriptRuntime::ClassOf<T>()));
}
} // namespace Game::Core
