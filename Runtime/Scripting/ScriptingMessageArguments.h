#pragma once
// Engine messages whose argument is not an engine object: the module that sends such a
// message registers, for its parameter type, how the argument becomes the script object a
// handler receives (a collision record becomes the script's collision object). The script
// host asks here before it passes an argument.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct TypeRecord;

typedef ScriptingObjectPtr (*ScriptingMessageArgumentConverter)(const void* data);

// Null removes the type's converter.
void SetScriptingMessageArgumentConverter(const TypeRecord* type, ScriptingMessageArgumentConverter converter);
// Null when the type has none.
ScriptingMessageArgumentConverter GetScriptingMessageArgumentConverter(const TypeRecord* type);
