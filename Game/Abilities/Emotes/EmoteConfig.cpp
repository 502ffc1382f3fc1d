/*
 * Gives a new emote configuration its default limits and an empty list, finds its entries by id
 * and makes both types known to the script runtime.
 */
#include "Game/Abilities/Emotes/EmoteConfig.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void EmoteConfig::ctor()
{
    MaxSent = kDefaultMaxSent;
    Cooldown = kDefaultCooldown;
    Entries = ScriptRuntime::New<EntryList>();
}

// Searches in list order, so with duplicate ids the earlier entry wins. Empty places in the list
// are skipped, and a missing list gives null just like an unknown id.
ScriptRuntime::Ref<EmoteDef> EmoteConfig::Find(int32_t id) const
{
    if (Entries == nullptr)
        return nullptr;
    for (const ScriptRuntime::Ref<EmoteDef>& entry : *Entries.Get())
        if (entry != nullptr && entry->Id == id)
            return entry;
    return nullptr;
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::EmoteDef, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "EmoteDef")
{
    using Game::Abilities::EmoteDef;
    // EmoteDef is a plain object, so it is marked serializable, while EmoteConfig derives from
    // ScriptableObject.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Id", &EmoteDef::Id);
    c.Field("SpriteName", &EmoteDef::SpriteName);
    c.Field("SoundName", &EmoteDef::SoundName);
    c.Field("AnimState", &EmoteDef::AnimState);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::EmoteConfig, NuvroEngine::ScriptableObject, "Game.Abilities.dll", "Game.Abilities", "EmoteConfig")
{
    using Game::Abilities::EmoteConfig;
    c.Field("MaxSent", &EmoteConfig::MaxSent);
    c.Field("Cooldown", &EmoteConfig::Cooldown);
    c.Field("Entries", &EmoteConfig::Entries);
    c.Method("ctor", &EmoteConfig::ctor);
    c.Method("Find", &EmoteConfig::Find);
}
