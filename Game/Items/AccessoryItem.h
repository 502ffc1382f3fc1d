#pragma once
// The item catalogue's record of an accessory, as a battle's accessory gauge holds it. It
// keeps the script namespace of the catalogue that lists it.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class AccessoryItem : public ScriptRuntime::Object
{
};
} // namespace Game::Core
