/*
 * Registers the application layer's asset classes with the script runtime and implements the skin
 * catalog's few methods. Classes with an empty registration body are known to the runtime by name
 * and base class but expose no fields here. The skin types nest: a catalog holds sets, and a set
 * holds sprites. OnEnable makes sure the catalog has a group list, and FindGroup looks sets up in
 * it by id.
 */
#include "Game/App/RegistryAssetClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ShopCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "ShopCatalog") {}

NUVRO_SCRIPT_CLASS(Game::Core::VersusRandomList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "VersusRandomList") {}

NUVRO_SCRIPT_CLASS(Game::Core::MapObjectSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapObjectSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::BlindBoxList, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "BlindBoxList") {}

NUVRO_SCRIPT_CLASS(Game::Core::BlindBoxSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "BlindBoxSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::TeamSelectionConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "TeamSelectionConfig") {}

namespace Game::Core
{
// A new set has an empty list, so skins can be added at once. Its Id stays -1 until one is
// assigned, and FindGroup(-1) would match such a set.
void SkinSet::ctor()
{
    Id = -1;
    SpriteName = System::String::New("");
    Skins = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<SkinSprite>>>();
}

// Creates the list only when there is none, so groups already present survive the catalog being
// enabled again.
void SkinCatalog::OnEnable()
{
    if (m_Groups == nullptr)
        m_Groups = ScriptRuntime::New<GroupList>();
}

// Walks the list in order and returns the first set with this id, so a later duplicate is never
// reached. Empty slots are skipped, and a catalog without a list gives null just as an unknown id
// does. The caller gets the catalog's own set, so changes to it show in the catalog.
ScriptRuntime::Ref<SkinSet> SkinCatalog::FindGroup(int32_t id)
{
    if (m_Groups == nullptr)
        return nullptr;
    for (const ScriptRuntime::Ref<SkinSet>& group : *m_Groups.Get())
        if (group != nullptr && group->Id == id)
            return group;
    return nullptr;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SkinSprite, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SkinSprite")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Core::SkinSprite;
    c.Field("SkinId", &SkinSprite::SkinId);
    c.Field("SpriteName", &SkinSprite::SpriteName);
    c.Field("SpareValue", &SkinSprite::SpareValue);
    c.Field("Offset", &SkinSprite::Offset);
}

NUVRO_SCRIPT_CLASS(Game::Core::SkinSet, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SkinSet")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    using Game::Core::SkinSet;
    c.Field("Id", &SkinSet::Id);
    c.Field("SpriteName", &SkinSet::SpriteName);
    c.Field("SpareReference", &SkinSet::SpareReference);
    c.Field("Skins", &SkinSet::Skins);
}

NUVRO_SCRIPT_CLASS(Game::Core::SkinCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "SkinCatalog")
{
    using Game::Core::SkinCatalog;
    // The runtime knows the field by the quoted name, which differs from the member's; renaming
    // the member must leave the string alone.
    c.Field("Groups", &SkinCatalog::m_Groups);
    c.Field("NextId", &SkinCatalog::m_NextId);
    c.Method("OnEnable", &SkinCatalog::OnEnable);
}


NUVRO_SCRIPT_CLASS(Game::Core::MapPieceSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapPieceSettings") {}

NUVRO_SCRIPT_CLASS(Game::Core::MapConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "MapConfig") {}

NUVRO_SCRIPT_CLASS(Game::Core::StatusEffectCatalog, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "StatusEffectCatalog") {}




NUVRO_SCRIPT_CLASS(Game::Core::PickupConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "PickupConfig")
{
    c.Field("ShowsBonus", &Game::Core::PickupConfig::ShowsBonus);
    c.Field("BonusAmount", &Game::Core::PickupConfig::BonusAmount);
}
