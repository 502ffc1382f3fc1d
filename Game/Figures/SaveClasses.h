#pragma once
// Every class the save files and stored objects may hold: the save record with its
// entries, the player's save record with the records inside it, and the lists of them.
// Every decode of saved bytes reads through this one list, by class name alone, so a
// stream naming any other class is refused.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"

namespace Game::Figures
{
const ScriptRuntime::SerializableClassList& SaveClasses();

// The stream of the object (empty, with the error, when it holds a class not listed).
std::vector<uint8_t> EncodeSaveObject(ScriptRuntime::Object* object, std::string* error);
// The object the bytes hold, or null with the error.
ScriptRuntime::Ref<ScriptRuntime::Object> DecodeSaveObject(std::span<const uint8_t> bytes, std::string* error);
} // namespace Game::Figures
