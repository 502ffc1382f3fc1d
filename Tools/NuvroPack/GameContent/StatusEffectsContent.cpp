// The status effects' content: the status settings of the abilities that apply a status
// effect (each ability listed among the definitions, found here by its id), and the story's
// two chains of mission ids.
//
// A settings line is "id status-kind count variant magnitude secondary-magnitude
// primary-minimum primary-maximum flag [b-minimum b-maximum c-minimum c-maximum d-minimum
// d-maximum]": the status kind (the effect family the ability applies), then the record's
// fields, the three further ranges only for the families that read them (left out, they
// stay (0, 0)). A chain line is the mission ids in story order.

#include <sstream>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/AbilityEffects/SmallRecords.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::Abilities::StatusEffectSettings;
using ScriptRuntime::Ref;

bool ReadChain(GameContentWriter& writer, const std::string& key, Ref<ScriptRuntime::Array<int32_t>>& chain)
{
    std::istringstream fields(writer.Manifest().Text(key));
    std::vector<int32_t> ids;
    int32_t id = 0;
    while (fields >> id)
        ids.push_back(id);
    if (!fields.eof() || ids.empty())
    {
        writer.Fail(key + " is not a list of mission ids");
        return false;
    }
    chain = ScriptRuntime::NewArray<int32_t>(static_cast<int64_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        (*chain)[static_cast<int64_t>(i)] = ids[i];
    return true;
}
} // namespace

// Called by the abilities' area once its catalog holds the definitions.
void WriteStatusEffectSettings(GameContentWriter& writer, Game::Abilities::AbilityCatalog& catalog)
{
    for (const std::string& line : writer.Manifest().List("status-effects.settings"))
    {
        std::istringstream fields(line);
        int32_t id = 0, kind = 0, count = 0, variant = 0, flag = 0;
        float magnitude = 0.0f, secondary = 0.0f, minimum = 0.0f, maximum = 0.0f;
        float further[6] = {};
        bool read = static_cast<bool>(fields >> id >> kind >> count >> variant >> magnitude >> secondary >> minimum >> maximum >> flag);
        if (read && !(fields >> std::ws).eof())
            for (float& value : further)
                read = read && static_cast<bool>(fields >> value);
        if (!read || !(fields >> std::ws).eof())
        {
            writer.Fail("status-effects.settings \"" + line +
                        "\" is not \"id status-kind count variant magnitude secondary-magnitude primary-minimum primary-maximum flag\" with, when "
                        "given, the six bounds of three further ranges");
            continue;
        }
        Ref<Game::Abilities::AbilityDefinition> definition = catalog.GetAbility(id);
        if (definition.Get() == nullptr)
        {
            writer.Fail("status-effects.settings names the ability " + std::to_string(id) + ", which no abilities.definition lists");
            continue;
        }
        Ref<StatusEffectSettings> settings = ScriptRuntime::New<StatusEffectSettings>();
        settings->Value = count;
        settings->Mode = variant;
        settings->Duration = magnitude;
        settings->Strength = secondary;
        settings->Range1 = Game::Abilities::FloatRange(minimum, maximum);
        settings->Range2 = Game::Abilities::FloatRange(further[0], further[1]);
        settings->Range3 = Game::Abilities::FloatRange(further[2], further[3]);
        settings->Range4 = Game::Abilities::FloatRange(further[4], further[5]);
        settings->Flag = flag != 0;
        definition->m_StatusKind = kind;
        definition->m_SecondaryObject = settings;
    }
}

void WriteStatusEffectsContent(GameContentWriter& writer)
{
    Ref<Game::AbilityEffects::StoryChainConfig> chains = writer.NewAsset<Game::AbilityEffects::StoryChainConfig>(Game::AbilityEffects::StoryChainConfig::kResourcePath);
    if (chains.Get() == nullptr)
        return;
    ReadChain(writer, "status-effects.story-chain-a", chains->ChainA);
    ReadChain(writer, "status-effects.story-chain-b", chains->ChainB);
}
