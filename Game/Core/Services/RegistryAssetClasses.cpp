/*
 * Registers the configuration asset classes with the script runtime, tying each C++ class to its
 * base class, assembly, namespace and script name. The bodies are empty because the classes
 * declare no fields or methods yet. The ability catalog has no entry here, since the header only
 * gives another name to a class of the abilities.
 */
#include "Game/Core/Services/RegistryAssetClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

// The base named here has to agree with the one in the header. When a class gains fields that
// scripts or loading must see, they are listed in its body with c.Field, as the save record's
// registration does.
NUVRO_SCRIPT_CLASS(Game::Core::FigureCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "FigureCatalog") {}

NUVRO_SCRIPT_CLASS(Game::Core::MissionList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MissionList") {}

NUVRO_SCRIPT_CLASS(Game::Core::ShopCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "ShopCatalog") {}

NUVRO_SCRIPT_CLASS(Game::Core::ItemCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "ItemCatalog") {}

// The one class here based on the plain script object: it is a record held by a catalogue and not
// an asset of its own.
NUVRO_SCRIPT_CLASS(Game::Core::AccessoryItem, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AccessoryItem") {}


NUVRO_SCRIPT_CLASS(Game::Core::VersusRandomList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "VersusRandomList") {}

NUVRO_SCRIPT_CLASS(Game::Core::MapObjectSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapObjectSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::AchievementConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "AchievementConfig") {}

NUVRO_SCRIPT_CLASS(Game::Core::BlindBoxList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "BlindBoxList") {}

NUVRO_SCRIPT_CLASS(Game::Core::BlindBoxSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "BlindBoxSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::TeamSelectionConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "TeamSelectionConfig") {}

NUVRO_SCRIPT_CLASS(Game::Core::SkinCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "SkinCatalog") {}


NUVRO_SCRIPT_CLASS(Game::Core::DailyRewardConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "DailyRewardConfig") {}

NUVRO_SCRIPT_CLASS(Game::Core::MapPieceSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapPieceSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::MapConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapConfig") {}

NUVRO_SCRIPT_CLASS(Game::Core::StatusEffectCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "StatusEffectCatalog") {}



NUVRO_SCRIPT_CLASS(Game::Core::OnlineSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "OnlineSettings") {}
