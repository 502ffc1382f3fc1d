#pragma once
// The keys of the text editor's operations, parsed once from key strings into a table
// keyed by event equality.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
class Event;

// The operation bound to the event's key and modifiers, -1 when none is.
int32_t FindTextEditOperation(Ref<Event> event);
} // namespace NuvroEngine
