#include "Game/Items/AccessoryItem.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::AccessoryItem, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AccessoryItem") {}
