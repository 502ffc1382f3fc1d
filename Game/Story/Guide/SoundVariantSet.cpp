/*
 * Looks up sound names in a set: by kind through a fixed switch, or by chance from the list. The
 * constructor fills each field, so a new set has empty names and an empty list rather than null
 * ones, and both lookups answer with an empty name when they find no match.
 */
#include "Game/Story/Guide/SoundVariantSet.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

void SoundVariantSet::ctor()
{
    variantId = -1;
    soundForKind3 = System::String::New("");
    soundForKind2 = System::String::New("");
    soundForKind1 = System::String::New("");
    randomSounds = ScriptRuntime::New<NameList>();
}

Ref<System::String> SoundVariantSet::GetSound(int32_t kind) const
{
    switch (kind)
    {
        case 1: return soundForKind1;
        case 2: return soundForKind2;
        case 3: return soundForKind3;
        default: return System::String::New("");
    }
}

Ref<System::String> SoundVariantSet::GetRandomSound() const
{
    // Testing for a null or empty list first keeps the index below valid.
    if (randomSounds.Get() == nullptr || randomSounds->Count() == 0)
        return System::String::New("");
    // The upper bound is excluded: with three names the index is 0, 1 or 2.
    return (*randomSounds.Get())[NuvroEngine::Random::Range(0, randomSounds->Count())];
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::SoundVariantSet, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "SoundVariantSet")
{
    c.Field("variantId", &Game::Story::SoundVariantSet::variantId);
    c.Field("soundForKind3", &Game::Story::SoundVariantSet::soundForKind3);
    c.Field("soundForKind2", &Game::Story::SoundVariantSet::soundForKind2);
    c.Field("soundForKind1", &Game::Story::SoundVariantSet::soundForKind1);
    c.Field("randomSounds", &Game::Story::SoundVariantSet::randomSounds);
    c.Method("ctor", &Game::Story::SoundVariantSet::ctor);
    c.Method("GetSound", &Game::Story::SoundVariantSet::GetSound);
    c.Method("GetRandomSound", &Game::Story::SoundVariantSet::GetRandomSound);
}
