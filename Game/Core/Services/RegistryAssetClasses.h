#pragma once
// The configuration assets the asset registry hands out whose contents belong to the
// features that read them. Each is its class alone for now (the type a load asks for);
// the features fill in their fields here, or name their own class here (the ability
// catalog is the abilities' own). The rank table is the shared range table and
// the daily mission pool the table of named text pairs.

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Core/Services/SharedConfig.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class FigureCatalog : public NuvroEngine::ScriptableObject
{
};
class MissionList : public NuvroEngine::ScriptableObject
{
};
class ShopCatalog : public NuvroEngine::ScriptableObject
{
};
using AbilityCatalog = Game::Abilities::AbilityCatalog;
class ItemCatalog : public NuvroEngine::ScriptableObject
{
};
// The item catalogue's record of an accessory.
class AccessoryItem : public ScriptRuntime::Object
{
};
class VersusRandomList : public NuvroEngine::ScriptableObject
{
};
class MapObjectSettings : public NuvroEngine::ScriptableObject
{
};
class AchievementConfig : public NuvroEngine::ScriptableObject
{
};
class BlindBoxList : public NuvroEngine::ScriptableObject
{
};
class BlindBoxSettings : public NuvroEngine::ScriptableObject
{
};
class TeamSelectionConfig : public NuvroEngine::ScriptableObject
{
};
class SkinCatalog : public NuvroEngine::ScriptableObject
{
};
class DailyRewardConfig : public NuvroEngine::ScriptableObject
{
};
class MapPieceSettings : public NuvroEngine::ScriptableObject
{
};
class MapConfig : public NuvroEngine::ScriptableObject
{
};
class StatusEffectCatalog : public NuvroEngine::ScriptableObject
{
};
class OnlineSettings : public NuvroEngine::ScriptableObject
{
};
} // namespace Game::Core
