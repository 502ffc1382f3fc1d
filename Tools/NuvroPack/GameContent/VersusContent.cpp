// The versus hub's assets: the battle mode catalog at its class's defaults with the
// manifest's modes ("<id> <key> <title to the end of the line>", each mode an asset of its
// own loaded before the catalog), the team bonus catalog with the manifest's bonuses
// ("<id> <stat kind> <priority> <figure id> <figure id> [<figure id>]"), and the computer
// figures' 20-level table ("<path> <xp per level>"). The names the computer team builder
// and the team screens hold as fixed texts are listed in the manifest once and checked
// against them here.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/ComputerTeamBuilder.h"
#include "Game/Collection/TeamBonusDisplay.h"
#include "Game/Figures/BattleModeCatalog.h"
#include "Game/Figures/LootTable.h"
#include "Game/Figures/TeamBonusCatalog.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int32_t kCpuLevelCount = 20;

// Makes the catalog first, even when there are no mode lines, then adds the modes in the
// manifest's order; a bad line is reported and the rest still go in.
void WriteBattleModes(GameContentWriter& writer)
{
    using Game::Figures::BattleMode;
    Ref<Game::Figures::BattleModeCatalog> catalog = writer.NewAsset<Game::Figures::BattleModeCatalog>(Game::Core::AssetRegistry::kBattleModeCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    // Called by hand, and before the loop below counts and fills Modes.
    catalog->OnEnable();
    for (const std::string& line : writer.Manifest().List("versus.mode"))
    {
        int32_t id = 0, key = 0;
        std::string title;
        std::istringstream fields(line);
        // The title is the rest of the line, so its inner spaces stay: "3 1 Ranked Battle" gives
        // id 3, key 1 and "Ranked Battle". A line that ends after the key fails at getline.
        if (!(fields >> id >> key) || !std::getline(fields >> std::ws, title) || title.empty())
        {
            writer.Fail("the manifest's versus.mode \"" + line + "\" is not \"<id> <key> <title>\"");
            continue;
        }
        // The count of modes so far is part of the path, so two modes with the same id still get
        // different assets: id 3 as the first mode is Mode3_0, and again as the fifth Mode3_4.
        Ref<BattleMode> mode = writer.NewAsset<BattleMode>("Config/BattleModes/Mode" + std::to_string(id) + "_" + std::to_string(catalog->Modes->Count()));
        if (mode.Get() == nullptr)
            continue;
        mode->m_Id = id;
        mode->m_ModeKey = key;
        // Taken before the mode is added, so it is the mode's own index in the list; refused lines
        // leave no gap.
        mode->m_Order = catalog->Modes->Count();
        mode->m_Title = System::String::New(title);
        catalog->Modes->Add(mode);
        writer.LoadFirst(catalog.Get(), mode.Get());
    }
}

// Unlike the modes, the bonuses are no assets of their own: they are plain objects held in the
// catalog's list.
void WriteTeamBonuses(GameContentWriter& writer)
{
    using Game::Figures::TeamBonus;
    Ref<Game::Figures::TeamBonusCatalog> catalog = writer.NewAsset<Game::Figures::TeamBonusCatalog>(Game::Core::AssetRegistry::kTeamBonusCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    catalog->OnEnable();
    for (const std::string& line : writer.Manifest().List("versus.team-bonus"))
    {
        // Made before the line is checked because the numbers are read straight into it; on a
        // refused line it is simply not added.
        Ref<TeamBonus> bonus = ScriptRuntime::New<TeamBonus>();
        int32_t id = 0;
        std::istringstream fields(line);
        fields >> id >> bonus->StatKind >> bonus->Priority;
        // Reads figure ids until a read fails. If one of the first three numbers was bad, the
        // stream has already failed, no id is added and the count check below refuses the line.
        for (int32_t member = 0; fields >> member;)
            bonus->FigureIds->Add(member);
        // The end of the line is the normal way out of the loop; a word such as "x" stops it
        // earlier, without eof, and the line is refused.
        if (fields.bad() || !fields.eof() || bonus->FigureIds->Count() < 2 || bonus->FigureIds->Count() > 3)
        {
            writer.Fail("the manifest's versus.team-bonus \"" + line + "\" is not \"<id> <stat kind> <priority> <two or three figure ids>\"");
            continue;
        }
        bonus->m_Id = id;
        bonus->m_NameKey = System::String::New("TeamBonus_Name_" + std::to_string(id));
        catalog->m_Bonuses->Add(bonus);
        // Keeps the highest id whatever the order of the lines: 4, 9, 7 raise it to 9 and leave it
        // there.
        catalog->LastId = std::max(catalog->LastId, id);
    }
}

void WriteCpuLevels(GameContentWriter& writer)
{
    using namespace Game::Figures;
    std::istringstream head(writer.Manifest().Text("versus.cpu-levels"));
    std::string path;
    int32_t step = 0;
    // A step of 0 or less would give levels that span nothing or run backwards.
    if (!(head >> path >> step) || step < 1)
    {
        writer.Fail("the manifest's versus.cpu-levels is not \"<path> <xp per level>\" with a step above 0");
        return;
    }
    Ref<LootTable> table = writer.NewAsset<LootTable>(path);
    if (table.Get() == nullptr)
        return;
    table->UseLevelList = true;
    // Emptied first, so that the table holds the rows written below and no others.
    table->Levels->Clear();
    for (int32_t level = 1; level <= kCpuLevelCount; ++level)
    {
        // Each level ends where the next begins: with a step of 50, level 1 runs from 0 to 50,
        // level 2 from 50 to 100 and level 20 from 950 to 1000.
        Ref<LevelEntry> entry = ScriptRuntime::New<LevelEntry>((level - 1) * step, level * step);
        entry->Level = level;
        table->Levels->Add(entry);
    }
}

// Turns a table of C strings into comparable strings and drops null places, so {"a", null, "b"}
// needs two manifest lines, not three.
template<typename Texts>
std::vector<std::string> Listed(const Texts& texts)
{
    std::vector<std::string> listed;
    for (const char* text : texts)
        if (text != nullptr)
            listed.emplace_back(text);
    return listed;
}

// The manifest's lines of the key are the code's texts, in its order.
void CheckTexts(GameContentWriter& writer, const std::string& key, const std::vector<std::string>& texts)
{
    // The comparison is exact in count, order and spelling, and a difference gives one failure for
    // the whole key.
    if (writer.Manifest().List(key) != texts)
        writer.Fail("the manifest's " + key + " lines are not the game's " + std::to_string(texts.size()) + " texts in their order");
}

// Writes no asset: the texts in the code are the measure, and the manifest's lines are held
// against them.
void CheckFixedTexts(GameContentWriter& writer)
{
    using Game::Core::ComputerTeamBuilder;
    using Game::Collection::TeamBonusDisplay;
    CheckTexts(writer, "versus.special-name", Listed(ComputerTeamBuilder::SpecialNames));
    std::vector<std::string> rules;
    for (const ComputerTeamBuilder::NameRule& rule : ComputerTeamBuilder::NameRules)
        rules.push_back(std::to_string(rule.key) + " " + rule.name);
    // The fragment rule comes after the named ones and stands between asterisks, so the manifest
    // must list it last: key 9 with the fragment "xyz" is "9 *xyz*".
    rules.push_back(std::to_string(ComputerTeamBuilder::kNameFragmentKey) + " *" + ComputerTeamBuilder::kNameFragment + "*");
    CheckTexts(writer, "versus.name-rule", rules);
    CheckTexts(writer, "versus.excluded-figure", {ComputerTeamBuilder::kExcludedName});
    CheckTexts(writer, "versus.excluded-opponent", Listed(ComputerTeamBuilder::ExcludedOpponentNames));
    CheckTexts(writer, "versus.bonus-icon", Listed(TeamBonusDisplay::kStatIcons));
    CheckTexts(writer, "versus.bonus-sound", {TeamBonusDisplay::kBonusSound});
}
} // namespace

void WriteVersusContent(GameContentWriter& writer)
{
    // The four steps do not depend on one another; one that fails notes it and returns, and the
    // next still runs.
    WriteBattleModes(writer);
    WriteTeamBonuses(writer);
    WriteCpuLevels(writer);
    CheckFixedTexts(writer);
}
