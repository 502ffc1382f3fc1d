// The abilities' action settings the battle reads, written into the catalog's definitions
// (which the abilities' area wrote before this one): one line per ability of the
// manifest, "<id> <charge seconds> <charge uses> <uses per battle, -1 unlimited> <bonus
// kind, 0 none> <bonus value> <waits for its behaviour, 1 or 0>".

#include <sstream>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/App/AssetRegistry.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

void WriteBattleActionsContent(GameContentWriter& writer)
{
    using Game::Abilities::AbilityDefinition;
    using ScriptRuntime::Ref;
    Ref<Game::Abilities::AbilityCatalog> catalog = writer.AssetAt<Game::Abilities::AbilityCatalog>(Game::Core::AssetRegistry::kAbilityCatalogPath);
    for (const std::string& line : writer.Manifest().List("battle.ability-action"))
    {
        std::istringstream fields(line);
        int32_t id = 0, chargeUses = 0, perBattle = 0, bonusKind = 0, waits = 0;
        float chargeSeconds = 0.0f, bonusValue = 0.0f;
        std::string rest;
        if (!(fields >> id >> chargeSeconds >> chargeUses >> perBattle >> bonusKind >> bonusValue >> waits) || (fields >> rest))
        {
            writer.Fail("the manifest's battle.ability-action \"" + line +
                        "\" is not \"<id> <charge seconds> <charge uses> <uses per battle> <bonus kind> <bonus value> <waits 1 or 0>\"");
            continue;
        }
        Ref<AbilityDefinition> definition = catalog.Get() != nullptr ? catalog->GetAbility(id) : nullptr;
        if (definition.Get() == nullptr)
        {
            writer.Fail("battle.ability-action names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        definition->m_CastTime = chargeSeconds;
        definition->m_UseLimit = chargeUses;
        definition->m_BattleUseLimit = perBattle;
        definition->m_WaitForBehaviour = waits != 0;
        if (bonusKind != 0)
        {
            if (definition->m_Extra.Get() == nullptr)
                definition->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
            definition->m_Extra->Kind = bonusKind;
            definition->m_Extra->Chance = bonusValue;
        }
    }
}
