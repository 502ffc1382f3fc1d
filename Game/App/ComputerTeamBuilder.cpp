/*
 * Builds the computer's side of a battle: the opponent's names and texts from the shared
 * configuration, and a team of figures drawn from the figure catalog. The first and second battle
 * use fixed opponents and a team drawn at random, while the counter team answers a given team
 * element by element. Both kinds of team pass their candidates through the same eligibility rules,
 * which depend on the player's records, and make their figures in CreateFigure. The restricted
 * flag travels from the entry points down to CreateFigure, where it fixes the level and ability
 * count and rolls extra health and strength. Missing configuration is logged and gives a partial
 * or empty result.
 */
#include "Game/App/ComputerTeamBuilder.h"

#include <string>
#include <string_view>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Core/Helpers/ListExtensions.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/PlayerData.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

// A figure with one of these names is eligible only if the player has that figure, looked up by
// its definition id.
const std::array<const char*, 11> ComputerTeamBuilder::SpecialNames = {
    "Ember Queen", "Frost Warden", "Storm Herald", "Tide Caller", "Stone Regent", "Gale Dancer",
    "Night Lantern", "Sun Keeper", "Iron Matron", "Moss King", "Glass Oracle",
};

// Each name needs a record in the player's data under the key beside it. Several names may share a
// key: a record under 37 admits Copper Crab, Bramble Fox and Drift Seal together.
const std::array<ComputerTeamBuilder::NameRule, 9> ComputerTeamBuilder::NameRules = {{
    {"Pip Sprout", 8},
    {"Rusty Bolt", 13},
    {"Cinder Pup", 18},
    {"Marble Owl", 20},
    {"Velvet Moth", 36},
    {"Copper Crab", 37},
    {"Bramble Fox", 37},
    {"Lumen Ray", 36},
    {"Drift Seal", 37},
}};

// Entries of the shared configuration that PickOpponentEntry must not return. The match is exact,
// case included.
const std::array<const char*, 3> ComputerTeamBuilder::ExcludedOpponentNames = {"Narrator", "Shopkeeper", "Mystery Guest"};

namespace
{

// The computer figures' ranges of the battle mode catalog; a new catalog's without one.
struct CpuRanges
{
    // The End values are exclusive, as Random::Range is for integers: the defaults give 50 to 89
    // extra health, 5 to 9 extra strength and levels 8 to 12.
    int32_t healthMin = 50;
    int32_t healthEnd = 90;
    int32_t strengthMin = 5;
    int32_t strengthEnd = 10;
    int32_t levelMin = 8;
    int32_t levelEnd = 13;
};

// Reads the catalog anew on each call, so the ranges follow the asset; without one, the defaults
// above stay. The values are assigned by position and must keep the order of the struct's fields.
CpuRanges Settings()
{
    CpuRanges ranges;
    const Ref<Game::Figures::BattleModeCatalog> settings = AssetRegistry::Instance()->BattleModeCatalog();
    if (settings.Get() != nullptr)
        ranges = {settings->CpuHealthExtraMin, settings->CpuHealthExtraMax, settings->CpuStrengthExtraMin,
                  settings->CpuStrengthExtraMax, settings->CpuLevelMin, settings->CpuLevelMax};
    return ranges;
}

void LogNoFigure(const std::string& filter)
{
    NuvroEngine::Debug::LogError(System::String::New(std::string(ComputerTeamBuilder::kNoCounterFigureLog) + filter));
}

bool HasText(const Ref<System::String>& text)
{
    return text.Get() != nullptr && text->Length() > 0;
}

// Always returns a setup with a second team. If the configuration or the entry is missing, that is
// logged and the opponent fields stay as the constructor left them.
Ref<Game::Battle::BattleSetup> BuildBattle(int32_t entryId, bool restricted)
{
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(ComputerTeamBuilder::kBattleKind);
    const Ref<SharedConfig> config = AssetRegistry::Instance()->SharedConfig();
    const Ref<SharedConfigEntry> entry = config.Get() != nullptr ? config->GetEntry(entryId) : nullptr;
    if (entry.Get() == nullptr)
        NuvroEngine::Debug::LogError(System::String::New(std::string(ComputerTeamBuilder::kMissingOpponentLog) + std::to_string(entryId)));
    else
    {
        // The display name is the localized text when the entry has a key, else the raw name; the
        // opponent name below stays raw in both cases.
        setup->m_OpponentDisplayName = HasText(entry->displayNameKey)
                                          ? System::String::New(LocalizationService::GetText(entry->displayNameKey->ToUtf8()))
                                          : entry->name;
        setup->m_OpponentName = entry->name;
        setup->m_OpponentText = HasText(entry->secondaryText) ? entry->secondaryText : entry->primaryText;
        setup->m_OpponentId = entry->number;
    }
    setup->m_SecondTeam = ComputerTeamBuilder::BuildCpuTeam(restricted);
    return setup;
}

// The names are plain ASCII, so they compare with the UTF-16 text unit by unit, which
// spares a conversion of every definition's name the filters look at.
bool SameText(std::u16string_view text, const char* wanted)
{
    size_t i = 0;
    // The bounds test comes first, so a text shorter than the wanted name ends as a mismatch and
    // is not read past its end. The cast through unsigned char keeps a byte above 127 from being
    // sign-extended.
    for (; wanted[i] != '\0'; ++i)
        if (i >= text.size() || text[i] != char16_t(static_cast<unsigned char>(wanted[i])))
            return false;
    // Refuses a longer text that merely begins with the name: "Moss King II" matches all 9
    // characters of "Moss King" but has 12.
    return i == text.size();
}

bool ContainsText(std::u16string_view text, const char* wanted)
{
    const size_t length = std::char_traits<char>::length(wanted);
    // Adding to start, not subtracting from the size, avoids unsigned wrap-around when the text is
    // shorter than the wanted part. A 5-unit text and a 3-character part give the starts 0, 1 and
    // 2.
    for (size_t start = 0; start + length <= text.size(); ++start)
        if (SameText(text.substr(start, length), wanted))
            return true;
    return false;
}

bool IsSpecialText(std::u16string_view name)
{
    for (const char* special : ComputerTeamBuilder::SpecialNames)
        if (SameText(name, special))
            return true;
    return false;
}

bool Picked(const std::vector<int32_t>& picked, int32_t id)
{
    for (int32_t seen : picked)
        if (seen == id)
            return true;
    return false;
}

// The eligibility rules against the player's records.
bool IsEligibleFor(const FigureDefinition& definition, const Game::Figures::PlayerData* player)
{
    // A definition without a name is treated as empty text, so it matches none of the names in the
    // two tables.
    const std::u16string_view name = definition.Name.Get() != nullptr ? definition.Name->View() : std::u16string_view();
    // Without player data nothing counts as reached, so every figure tied to a key is refused.
    auto reached = [&](int32_t key) { return player != nullptr && player->FindOwned(key).Get() != nullptr; };
    for (const ComputerTeamBuilder::NameRule& rule : ComputerTeamBuilder::NameRules)
        if (SameText(name, rule.name) && !reached(rule.key))
            return false;
    if (ContainsText(name, ComputerTeamBuilder::kNameFragment) && !reached(ComputerTeamBuilder::kNameFragmentKey))
        return false;
    // Special names ask for the figure itself by definition id, not for a record under a rule's
    // key.
    if (IsSpecialText(name) && (player == nullptr || !player->HasFigure(definition.Id)))
        return false;
    // This last name is refused whatever the player has.
    return !SameText(name, ComputerTeamBuilder::kExcludedName);
}
} // namespace

bool ComputerTeamBuilder::IsSpecialName(const Ref<System::String>& name)
{
    return name.Get() != nullptr && IsSpecialText(name->View());
}

bool ComputerTeamBuilder::IsEligible(const Ref<FigureDefinition>& definition)
{
    return definition.Get() != nullptr && IsEligibleDefinition(*definition.Get());
}

// Fetches the player data on every call. BuildCounterTeam skips this wrapper and passes its own
// reference to the rules, since it tests many candidates in a row.
bool ComputerTeamBuilder::IsEligibleDefinition(const FigureDefinition& definition)
{
    return IsEligibleFor(definition, Game::Figures::PlayerData::Instance().Get());
}

Ref<Game::Battle::BattleSetup> ComputerTeamBuilder::BuildFirstBattle()
{
    return BuildBattle(kFirstOpponentId, false);
}

// The only fixed battle with a restricted team; the first battle uses the ordinary level range.
Ref<Game::Battle::BattleSetup> ComputerTeamBuilder::BuildSecondBattle()
{
    return BuildBattle(kSecondOpponentId, true);
}

bool ComputerTeamBuilder::IsAllowedOpponent(const Ref<SharedConfigEntry>& entry)
{
    if (entry.Get() == nullptr)
        return false;
    const std::string name = System::String::Utf8Of(entry->name);
    for (const char* excluded : ExcludedOpponentNames)
        if (name == excluded)
            return false;
    return true;
}

Ref<SharedConfigEntry> ComputerTeamBuilder::PickOpponentEntry()
{
    const Ref<SharedConfig> config = AssetRegistry::Instance()->SharedConfig();
    // Draws repeat until an entry qualifies; with none that can, the pick ends at once.
    bool anyAllowed = false;
    // Makes sure that the endless loop below can finish: it is entered only when at least one
    // entry qualifies.
    if (config.Get() != nullptr && config->entries.Get() != nullptr)
        for (const Ref<SharedConfigEntry>& entry : *config->entries.Get())
            anyAllowed = anyAllowed || IsAllowedOpponent(entry);
    if (!anyAllowed)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoOpponentLog));
        return nullptr;
    }
    // Drawing again after a refused entry leaves every allowed entry equally likely. Empty slots
    // are refused as well.
    for (;;)
    {
        const Ref<SharedConfigEntry> entry = (*config->entries.Get())[NuvroEngine::Random::Range(0, config->entries->Count())];
        if (IsAllowedOpponent(entry))
            return entry;
    }
}

// Needs a definition with a progression table, as both are dereferenced without a test. The level
// counts only for an unrestricted figure; a restricted one is made at kRestrictedLevel.
Ref<FigureInstance> ComputerTeamBuilder::CreateFigure(const Ref<FigureDefinition>& definition, int32_t level, bool restricted)
{
    using Game::Figures::FigureFactory;
    const CpuRanges settings = restricted ? Settings() : CpuRanges{};
    // The roll's index of the table's upgrades serves the figure rebuilt from its record
    // right after it: nothing runs between the two that could change the table.
    Game::Figures::UnlockIndex upgrades(*definition->Progression.Get());
    Ref<Game::Figures::FigureSaveData> record = restricted ? FigureFactory::CreateFigureWeighted(definition, -1, definition->Id, kRestrictedLevel, true, upgrades)
                                                           : FigureFactory::CreateFigure(definition, -1, definition->Id, level, upgrades);
    // Defaults only, then the record, as the figure made from a record is built.
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(Ref<Game::Figures::FigureSaveData>());
    // The record is moved into the figure and must not be used after this line.
    figure->LoadFrom(std::move(record), upgrades);
    if (!restricted)
        return figure;
    // These values are set after the record is loaded, so they replace or add to what the record
    // gave the figure.
    figure->SetUnlockedAbilityCount(kRestrictedAbilityCount);
    figure->HealthExtra = NuvroEngine::Random::Range(settings.healthMin, settings.healthEnd);
    figure->StrengthExtra = NuvroEngine::Random::Range(settings.strengthMin, settings.strengthEnd);
    return figure;
}

// Draws kTeamSize figures, and the same definition may be drawn more than once. With no eligible
// definition the team comes back empty and the case is logged.
Ref<ComputerTeamBuilder::FigureList> ComputerTeamBuilder::BuildCpuTeam(bool restricted)
{
    Ref<FigureList> team = ScriptRuntime::New<FigureList>();
    const Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
    const CpuRanges settings = Settings();
    // Draws repeat until a definition qualifies; one that cannot ever be met ends the build.
    bool anyEligible = false;
    // Stops at the first eligible definition; one is enough for the draw loop below to end.
    if (catalog.Get() != nullptr)
        for (int32_t i = 0; i < catalog->Count() && !anyEligible; ++i)
            anyEligible = IsEligible((*catalog->Figures.Get())[i]);
    if (!anyEligible)
    {
        NuvroEngine::Debug::LogError(System::String::New(kNoCpuFigureLog));
        return team;
    }
    // Counts the figures added, not the draws, so a refused draw costs only another turn.
    while (team->Count() < kTeamSize)
    {
        const Ref<FigureDefinition> definition = (*catalog->Figures.Get())[NuvroEngine::Random::Range(0, catalog->Count())];
        if (!IsEligible(definition))
            continue;
        const int32_t level = restricted ? kRestrictedLevel : NuvroEngine::Random::Range(settings.levelMin, settings.levelEnd);
        team->Add(CreateFigure(definition, level, restricted));
    }
    return team;
}

// Makes one pick for each figure of the given team, then fills up to kTeamSize with figures of any
// element. Unlike BuildCpuTeam it also asks for InBlindBoxPool and uses no definition twice.
Ref<ComputerTeamBuilder::FigureList> ComputerTeamBuilder::BuildCounterTeam(const Ref<FigureList>& team, bool restricted)
{
    Ref<FigureList> answer = ScriptRuntime::New<FigureList>();
    const Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
    if (catalog.Get() == nullptr)
    {
        LogNoFigure("no figure catalog");
        return answer;
    }
    std::vector<int32_t> picked;
    // Picks one definition of the element (any element for -1) and appends its figure;
    // false, logged, when none qualifies.
    auto pick = [&](int32_t element) {
        // The player's records, asked for once a pick at its first candidate that reaches
        // the name rules, instead of a counted reference taken for every candidate.
        Ref<Game::Figures::PlayerData> player;
        const Ref<FigureDefinition> definition = catalog->PickRandomFigure([&](const FigureDefinition& candidate) {
            // The cheap tests run first, so the name rules and the player data are reached only by
            // candidates of the right element that are in the pool and not yet picked.
            if (!(element < 0 || candidate.Element == element) || !candidate.InBlindBoxPool || Picked(picked, candidate.Id))
                return false;
            if (player.Get() == nullptr)
                player = Game::Figures::PlayerData::Instance();
            return IsEligibleFor(candidate, player.Get());
        });
        if (definition.Get() == nullptr)
        {
            LogNoFigure(element < 0 ? std::string("any figure") : "element " + std::to_string(element));
            return false;
        }
        picked.push_back(definition->Id);
        // The level is drawn even for a restricted figure, which ignores it, so both modes take
        // this number from the random sequence.
        answer->Add(CreateFigure(definition, NuvroEngine::Random::Range(kCounterLevelMin, kCounterLevelEnd), restricted));
        return true;
    };
    if (team.Get() != nullptr)
        for (int32_t i = 0; i < team->Count(); ++i)
        {
            const Ref<FigureInstance>& figure = (*team.Get())[i];
            // An empty slot or a figure without a definition counts as neutral and is answered
            // with any element.
            const int32_t element = figure.Get() != nullptr && figure->Definition.Get() != nullptr ? figure->Definition->Element : kNeutralElement;
            int32_t wanted = -1;
            // Only the first two places are countered: the first by the next element in the cycle,
            // the second by the previous one. Later places and neutral figures keep -1, which
            // means any element.
            if (element != kNeutralElement && i == 0)
                wanted = ElementCycle::Next(element);
            else if (element != kNeutralElement && i == 1)
                wanted = ElementCycle::Previous(element);
            // The result is ignored on purpose of the loop below: a place whose element has no
            // candidate is filled there with any element.
            pick(wanted);
        }
    // Ends at the first failed pick, as another try would face the same candidates; the team can
    // then be shorter than kTeamSize.
    while (answer->Count() < kTeamSize)
        if (!pick(-1))
            break;
    // Until here the order follows the given team, so the shuffle hides which figure answers
    // which.
    ListExtensions::Shuffle(answer);
    return answer;
}
} // namespace Game::Core
