/*
 * Supplies the lookup in the mission chains, the switching off of a pair of objects, and the
 * registration that makes the small record types known to the script runtime by name. The records
 * mostly just carry data; the two functions defined here read only their own object's references
 * and cope with unset ones.
 */
#include "Game/AbilityEffects/SmallRecords.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
// Scans from the front and answers with the entry after the first match. In a chain of 10, 11, 12
// the id 10 gives 11.
int32_t StoryChainConfig::NextAfter(int32_t missionId, bool first) const
{
    const ScriptRuntime::Ref<IdArray>& chain = first ? ChainA : ChainB;
    if (chain == nullptr)
        return -1;
    const int64_t count = chain->Length();
    // Stops one short of the end, so reading i + 1 stays inside the array. The last id is never
    // compared and falls through to -1, as does an array with one entry or none.
    for (int64_t i = 0; i + 1 < count; ++i)
        if ((*chain)[i] == missionId)
            return (*chain)[i + 1];
    return -1;
}

void PairDeactivator::Deactivate()
{
    // The braces copy both references before the loop starts, so whatever runs while the first
    // object is switched off cannot change which second object follows.
    for (const ScriptRuntime::Ref<NuvroEngine::Component>& component : {First, Second})
        if (component != nullptr)
            component->gameObject()->SetActive(false);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TextEventArgs, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TextEventArgs")
{
    using Game::AbilityEffects::TextEventArgs;
    c.Field("Text", &TextEventArgs::Text);
    c.Method("ctor", &TextEventArgs::ctor);
    c.Method("get_Text", &TextEventArgs::get_Text);
    c.Method("set_Text", &TextEventArgs::set_Text);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ObjectFlagEventArgs, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ObjectFlagEventArgs")
{
    using Game::AbilityEffects::ObjectFlagEventArgs;
    c.Field("Reference", &ObjectFlagEventArgs::Reference);
    c.Field("Flag", &ObjectFlagEventArgs::Flag);
    c.Method("ctor", &ObjectFlagEventArgs::ctor);
}

// A value type, hence the struct form of the registration; its weights are five separate fields,
// not an array.
NUVRO_SCRIPT_STRUCT(Game::AbilityEffects::RarityWeights, "Game.AbilityEffects.dll", "Game.AbilityEffects", "RarityWeights")
{
    using Game::AbilityEffects::RarityWeights;
    c.Field("Weight0", &RarityWeights::Weight0);
    c.Field("Weight1", &RarityWeights::Weight1);
    c.Field("Weight2", &RarityWeights::Weight2);
    c.Field("Weight3", &RarityWeights::Weight3);
    c.Field("Weight4", &RarityWeights::Weight4);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::StoryChainConfig, NuvroEngine::ScriptableObject, "Game.AbilityEffects.dll", "Game.AbilityEffects", "StoryChainConfig")
{
    using Game::AbilityEffects::StoryChainConfig;
    c.Field("ChainA", &StoryChainConfig::ChainA);
    c.Field("ChainB", &StoryChainConfig::ChainB);
    c.Method("get_ChainA", &StoryChainConfig::get_ChainA);
    c.Method("get_ChainB", &StoryChainConfig::get_ChainB);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PairDeactivator, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "PairDeactivator")
{
    using Game::AbilityEffects::PairDeactivator;
    c.Field("First", &PairDeactivator::First);
    c.Field("Second", &PairDeactivator::Second);
    c.Method("Deactivate", &PairDeactivator::Deactivate);
}
