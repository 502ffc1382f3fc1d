#pragma once
// The configuration assets the asset registry hands out whose contents belong to the
// features that read them. Each is its class alone for now (the type a load asks for);
// the features fill in their fields here, or name their own class here (the ability
// catalog is the abilities' own, the item catalog the items', the figure catalog the figures'). The skin catalog lists, for each skinnable sprite
// name, its variant per skin. The rank table is the shared range table and
// the daily mission pool the table of named text pairs.

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/App/SharedConfig.h"
#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Model/MissionList.h"
#include "Game/Online/MatchmakingSettings.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Map/DailyRewardConfig.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Core
{
// The mission list is the missions' own.
using MissionList = Game::Missions::MissionList;
class ShopCatalog : public NuvroEngine::ScriptableObject
{
};
using AbilityCatalog = Game::Abilities::AbilityCatalog;
class VersusRandomList : public NuvroEngine::ScriptableObject
{
};
class MapObjectSettings : public NuvroEngine::ScriptableObject
{
};
// The achievements' configuration is the missions' own.
using AchievementConfig = Game::Missions::AchievementConfig;
class BlindBoxList : public NuvroEngine::ScriptableObject
{
};
class BlindBoxSettings : public NuvroEngine::ScriptableObject
{
};
class TeamSelectionConfig : public NuvroEngine::ScriptableObject
{
};
// A skin's variant of one skinnable sprite: the sprite of that name in its collection,
// drawn at the sprite's start position plus the offset.
class SkinSprite : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> SkinId;
    ScriptRuntime::Ref<System::String> SpriteName;
    int32_t SpareValue;
    NuvroEngine::Vector3 Offset;
    const Sprite2D::SpriteCollection* Collection;
};

// The variants of one skinnable sprite, by skin.
class SkinSet : public ScriptRuntime::Object
{
public:
    void ctor();

    int32_t Id;
    ScriptRuntime::Ref<System::String> SpriteName;
    ScriptRuntime::Ref<ScriptRuntime::Object> SpareReference;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<SkinSprite>>> Skins;
};

class SkinCatalog : public NuvroEngine::ScriptableObject
{
public:
    using GroupList = System::Collections::Generic::List<ScriptRuntime::Ref<SkinSet>>;

    void OnEnable();
    // The first group of the id, or null.
    ScriptRuntime::Ref<SkinSet> FindGroup(int32_t id);
    const ScriptRuntime::Ref<GroupList>& Groups() const { return m_Groups; }
    // Hands out the next group id.
    int32_t TakeNextId() { return m_NextId++; }

    ScriptRuntime::Ref<GroupList> m_Groups;
    int32_t m_NextId;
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
// The registry's online settings are the skill search's settings.
using OnlineSettings = Game::Online::MatchmakingSettings;
// The map's ticket pickups: whether a pickup shows and adds its bonus, and how much.
class PickupConfig : public NuvroEngine::ScriptableObject
{
public:
    bool ShowsBonus;
    float BonusAmount;
};
} // namespace Game::Core
