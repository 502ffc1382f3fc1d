// The abilities' action settings the battle reads, written into the catalog's definitions
// (which the abilities' area wrote before this one): one line per ability of the
// manifest, "<id> <charge seconds> <charge uses> <uses per battle, -1 unlimited> <bonus
// kind, 0 none> <bonus value> <waits for its behaviour, 1 or 0>"; their targets, "<id>
// <scope: 0 the user, 1 one figure, 2 the team, 3 one figure with recoil> <side: 0 the
// user's, 1 the other>" (an ability without a line stays on its user); the sustains, "<id>
// <drain rate>" and one "<tick seconds>:<phase seconds>" per phase; and the battle's
// figures, "<path> <id> <sprite id> <base speed> <name>", with their markers "<path>
// <ability id> <position>".

#include <map>
#include <sstream>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Figures/FigureDefinition.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// Gives each ability listed under battle.ability-sustain its drain rate and phases. A line is
// parsed completely before the catalog is touched, so a malformed one leaves its definition as it
// was.
void WriteSustains(GameContentWriter& writer, const Ref<Game::Abilities::AbilityCatalog>& catalog)
{
    for (const std::string& line : writer.Manifest().List("battle.ability-sustain"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        float drainRate = 0.0f;
        std::vector<std::pair<float, float>> phases;
        bool read = static_cast<bool>(fields >> id >> drainRate);
        // Reads phases until the line ends or one fails to parse. Clearing the flag ends the loop
        // and also makes the check after it reject the whole line, so the half-read pair appended
        // last never reaches the definition.
        for (std::string phase; read && fields >> phase;)
        {
            std::istringstream parts(phase);
            float tick = 0.0f, duration = 0.0f;
            char colon = 0;
            std::string rest;
            // A phase must be two numbers joined by a colon with nothing after them: "0.5:3" gives
            // a tick of 0.5 and a duration of 3, while "0.5" has no colon to read and "0.5:3:1"
            // leaves ":1" in rest, so both are refused.
            read = static_cast<bool>(parts >> tick >> colon >> duration) && colon == ':' && !(parts >> rest);
            phases.emplace_back(tick, duration);
        }
        // A line with only an id and a drain rate parses, but is refused here because a sustain
        // needs at least one phase.
        if (!read || phases.empty())
        {
            writer.Fail("the manifest's battle.ability-sustain \"" + line + "\" is not \"<id> <drain rate> <tick seconds>:<phase seconds> ...\"");
            continue;
        }
        // With no catalog the lookup yields null, so the line is reported as naming an unknown
        // ability instead of dereferencing null.
        Ref<Game::Abilities::AbilityDefinition> definition = catalog.Get() != nullptr ? catalog->GetAbility(id) : nullptr;
        if (definition.Get() == nullptr)
        {
            writer.Fail("battle.ability-sustain names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        definition->m_Sustain->drainRate = drainRate;
        // Phases already in the definition are dropped first, so a second line for the same
        // ability replaces the first one's phases instead of extending them. The new ones keep the
        // order of the line.
        definition->m_Sustain->phases->Clear();
        for (const auto& [tick, duration] : phases)
        {
            Ref<Game::Abilities::SustainPhase> phase = ScriptRuntime::New<Game::Abilities::SustainPhase>();
            phase->tickInterval = tick;
            phase->duration = duration;
            definition->m_Sustain->phases->Add(phase);
        }
    }
}

void WriteTargets(GameContentWriter& writer, const Ref<Game::Abilities::AbilityCatalog>& catalog)
{
    for (const std::string& line : writer.Manifest().List("battle.ability-target"))
    {
        std::istringstream fields(line);
        int32_t id = 0, scope = -1, side = -1;
        std::string rest;
        // The fourth read succeeds only when there is surplus text. "12 1 1" passes as one figure
        // on the other side; "12 4 0" fails on its scope and "12 1 1 x" on the extra word.
        if (!(fields >> id >> scope >> side) || (fields >> rest) || scope < 0 || scope > 3 || side < 0 || side > 1)
        {
            writer.Fail("the manifest's battle.ability-target \"" + line + "\" is not \"<id> <scope 0-3> <side 0 or 1>\"");
            continue;
        }
        Ref<Game::Abilities::AbilityDefinition> definition = catalog.Get() != nullptr ? catalog->GetAbility(id) : nullptr;
        if (definition.Get() == nullptr)
        {
            writer.Fail("battle.ability-target names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        definition->m_TargetScope = scope;
        definition->m_TargetSide = side;
    }
}

// Works in two passes, figures first and their abilities second, so an ability line can name any
// figure written here, wherever the two kinds of line stand in the manifest.
void WriteBattleFigures(GameContentWriter& writer, const Ref<Game::Abilities::AbilityCatalog>& catalog)
{
    using Game::Figures::FigureDefinition;
    // The figures of this run by path. The second pass finds them by the exact text of the path,
    // so both kinds of line must spell it alike.
    std::map<std::string, Ref<FigureDefinition>> figures;
    for (const std::string& line : writer.Manifest().List("battle.figure"))
    {
        std::istringstream fields(line);
        std::string path, name;
        int32_t id = 0, sprite = 0, speed = 0;
        if (!(fields >> path >> id >> sprite >> speed >> name))
        {
            writer.Fail("the manifest's battle.figure \"" + line + "\" is not \"<path> <id> <sprite id> <base speed> <name>\"");
            continue;
        }
        Ref<FigureDefinition> definition = writer.NewAsset<FigureDefinition>(path);
        // A figure whose asset was not created stays out of the map, so its ability lines fail
        // below as naming an unwritten path.
        if (definition.Get() == nullptr)
            continue;
        definition->Id = id;
        definition->IconSpriteId = sprite;
        definition->BaseSpeed = speed;
        definition->Name = System::String::New(name);
        figures[path] = definition;
    }
    for (const std::string& line : writer.Manifest().List("battle.figure-ability"))
    {
        std::istringstream fields(line);
        std::string path;
        int32_t id = 0, position = 0;
        if (!(fields >> path >> id >> position))
        {
            writer.Fail("the manifest's battle.figure-ability \"" + line + "\" is not \"<path> <ability id> <position>\"");
            continue;
        }
        auto figure = figures.find(path);
        if (figure == figures.end())
        {
            writer.Fail("battle.figure-ability names " + path + ", which no battle.figure writes");
            continue;
        }
        // The entry stores only the ability's id, so the catalog is consulted just to keep a
        // figure from carrying an id that it does not list.
        if (catalog.Get() == nullptr || catalog->GetAbility(id).Get() == nullptr)
        {
            writer.Fail("battle.figure-ability names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        // Entries are appended in manifest order without a check for repeats: two lines with the
        // same figure and ability give two entries.
        figure->second->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(id, position));
    }
}
} // namespace

// Edits the catalog's definitions in place, so the catalog must already hold them. A bad line is
// reported and skipped, and the remaining lines are still applied.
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
        // All seven fields are required, even without a bonus: "12 1.5 0 -1 0 0 1" gives ability
        // 12 a charge of 1.5 seconds, no limit per battle, no bonus and a wait for its behaviour.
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
        // Kind 0 leaves the definition's extra alone: one that is already there is not cleared.
        if (bonusKind != 0)
        {
            // An existing extra is reused, so whatever else it holds survives; only its kind and
            // value are overwritten.
            if (definition->m_Extra.Get() == nullptr)
                definition->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
            definition->m_Extra->Kind = bonusKind;
            definition->m_Extra->Chance = bonusValue;
        }
    }
    // These three share only the catalog. The first two set different fields of its definitions
    // and the last one just looks abilities up, so their order affects nothing but the order of
    // reported failures.
    WriteTargets(writer, catalog);
    WriteSustains(writer, catalog);
    WriteBattleFigures(writer, catalog);
}
