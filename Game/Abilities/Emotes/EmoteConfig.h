#pragma once
// The battle emotes' configuration: the emotes (id, picture, sound, the bubble's animator
// state), the count of quick emotes at which the panel locks and the seconds in which the
// count drops by one.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Abilities
{
class EmoteDef : public ScriptRuntime::Object
{
public:
    int32_t Id;
    ScriptRuntime::Ref<System::String> SpriteName;
    ScriptRuntime::Ref<System::String> SoundName;
    // May be empty: the bubble then plays no state.
    ScriptRuntime::Ref<System::String> AnimState;
};

class EmoteConfig : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<EmoteDef>>;

    static constexpr int32_t kDefaultMaxSent = 4;
    static constexpr float kDefaultCooldown = 5.0f;

    void ctor();
    // The first entry with the id, or null.
    ScriptRuntime::Ref<EmoteDef> Find(int32_t id) const;

    int32_t MaxSent;
    float Cooldown;
    // The first entry is shown lowest in the panel.
    ScriptRuntime::Ref<EntryList> Entries;
};
} // namespace Game::Abilities
