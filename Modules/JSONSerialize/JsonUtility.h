#pragma once
// Script objects to JSON text and back: the native side of the script class
// NuvroEngine.JsonUtility. Every call builds its own writer or reader and the op list of
// its kind, and frees them before it returns.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class JsonReadTransfer;

namespace JsonUtility
{
inline constexpr uint32_t kJsonUtilityOptions = 0x4000;

// The serialized fields of the object as JSON text; "" for null.
core::string ToJson(ScriptingObjectPtr object, bool prettyPrint);
// Fills the existing object, or a new object of the class when there is none; a text
// that does not parse, or whose root is no object, gives null and an argument exception
// in exception (the existing object untouched).
ScriptingObjectPtr FromJson(const core::string& text, ScriptingObjectPtr existing, ScriptingClassPtr klass, ScriptingExceptionPtr* exception);

// A reader over text (parsed in place, so changed), or null with the error text.
JsonReadTransfer* ParseForReading(core::string& text, core::string& error, uint32_t options);
void DestroyReader(JsonReadTransfer* reader);
ScriptingObjectPtr FromJsonNewObject(core::string& text, ScriptingClassPtr klass, core::string& error, uint32_t options);
bool FromJsonOverwrite(core::string& text, ScriptingObjectPtr object, core::string& error, uint32_t options);

// The parser's message for an error code: "Unknown error." above the last.
const char* ParseErrorText(int code);
} // namespace JsonUtility

// Registers "NuvroEngine.JsonUtility::ToJsonInternal" and "::FromJsonInternal".
void RegisterJsonUtilityInternalCalls();
