// The figures' assets: one figure definition with its level table (an asset of its own,
// loaded first), its ability entries (ids of the ability catalog's abilities), its skin
// options and one variant, all from the manifest's figure lines; more definitions with
// their flags and paints sharing a long level table (upgrades by level and stat upgrades
// by type); the held items; the level milestone keys the player data grants. The figure
// widgets' texts are the localization's.

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/TraitItem.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// "-" stands for an empty text.
constexpr const char* kNoText = "-";

// The manifest's fields are split at white space, so an empty one could not hold its place in a
// line; the variant lines write "-" there, and this turns it back into an empty text.
std::string TextOrEmpty(const std::string& text)
{
    return text == kNoText ? std::string() : text;
}

// The long level table: "<path> <level count> <xp per level>", levels from 1 each
// spanning the same experience, then its upgrades "<id> <level> <kind>" and its stat
// upgrades "<id> <stat type> <amount>".
Ref<Game::Figures::LootTable> WriteLongLevels(GameContentWriter& writer)
{
    using namespace Game::Figures;
    ContentManifest& manifest = writer.Manifest();
    std::istringstream head(manifest.Text("figures.long-levels"));
    std::string path;
    int32_t count = 0, step = 0;
    // The order matters: count and step are compared only once all three fields have been read. A
    // count or step of 0 is refused, since it would give a table without levels or levels that
    // span no experience.
    if (!(head >> path >> count >> step) || count < 1 || step < 1)
    {
        writer.Fail("the manifest's figures.long-levels is not \"<path> <level count> <xp per level>\" with counts above 0");
        // A null table does not stop the caller: WriteMoreDefinitions still writes its
        // definitions, only with no progression to load first.
        return nullptr;
    }
    Ref<LootTable> table = writer.NewAsset<LootTable>(path);
    if (table.Get() == nullptr)
        return nullptr;
    table->UseLevelList = true;
    // The levels added below must be the only ones, so whatever list the new table starts with is
    // emptied first.
    table->Levels->Clear();
    for (int32_t level = 1; level <= count; ++level)
    {
        // Each level ends at the experience where the next one starts. With a step of 100, level 1
        // spans 0 to 100 and level 3 spans 200 to 300.
        Ref<LevelEntry> entry = ScriptRuntime::New<LevelEntry>((level - 1) * step, level * step);
        entry->Level = level;
        table->Levels->Add(entry);
    }
    for (const std::string& line : manifest.List("figures.upgrade"))
    {
        int32_t id = 0, level = 0, kind = 0;
        std::istringstream fields(line);
        // The level is looked up only if all three numbers were read, so a null entry covers both
        // a malformed line and a level the table lacks. The levels therefore have to be in the
        // table before this loop runs.
        Ref<LevelEntry> entry = fields >> id >> level >> kind ? table->GetLevel(level) : nullptr;
        if (entry.Get() == nullptr || kind < UnlockEntry::kStatUpgrade || kind > UnlockEntry::kSecondSlotUpgrade)
        {
            writer.Fail("the manifest's figures.upgrade \"" + line + "\" is not \"<id> <level of the table> <kind 0-3>\"");
            // A bad line is reported and left out, and the loop goes on, so the remaining lines
            // are still checked in the same run.
            continue;
        }
        Ref<FigureUpgrade> upgrade = ScriptRuntime::New<FigureUpgrade>(id, kind);
        upgrade->Enabled = true;
        entry->Unlocks->Add(upgrade);
    }
    for (const std::string& line : manifest.List("figures.stat-upgrade"))
    {
        int32_t id = 0, type = 0, amount = 0;
        std::istringstream fields(line);
        // Stat upgrades are kept in one list per stat type, not under a level, so the line names
        // no level. As above, null stands for both an unreadable line and a type without a list.
        Ref<LootTable::UnlockList> list = fields >> id >> type >> amount ? table->StatUpgrades(type) : nullptr;
        if (list.Get() == nullptr)
        {
            writer.Fail("the manifest's figures.stat-upgrade \"" + line + "\" is not \"<id> <stat type 0-4> <amount>\"");
            continue;
        }
        // The kind is not read from the line: whatever goes into these lists is a stat upgrade,
        // and the stat type and amount set below tell one from another.
        Ref<FigureUpgrade> upgrade = ScriptRuntime::New<FigureUpgrade>(id, UnlockEntry::kStatUpgrade);
        upgrade->Enabled = true;
        upgrade->StatType = type;
        upgrade->Amount = amount;
        list->Add(upgrade);
    }
    return table;
}

// The other definitions: "<path> <id> <sprite id> <element> <enabled> <in blind-box pool>
// <exclusive> <name>" (flags 1 or 0) on the long table, each with its paints "<path> <id>
// <sprite id> <icon name> <special>".
void WriteMoreDefinitions(GameContentWriter& writer, const Ref<Game::Figures::LootTable>& levels)
{
    using namespace Game::Figures;
    ContentManifest& manifest = writer.Manifest();
    // Remembers each definition under its manifest path, because the paint and ability lines below
    // name their owner by that path. A definition that could not be made is not entered, so lines
    // that name it fail too.
    std::vector<std::pair<std::string, Ref<FigureDefinition>>> written;
    for (const std::string& line : manifest.List("figures.more"))
    {
        std::string path, name;
        int32_t id = 0, sprite = 0, element = 0, enabled = 0, pool = 0, exclusive = 0;
        std::istringstream fields(line);
        // The name is read up to the next white space, so it has to be a single word.
        if (!(fields >> path >> id >> sprite >> element >> enabled >> pool >> exclusive >> name))
        {
            writer.Fail("the manifest's figures.more \"" + line +
                        "\" is not \"<path> <id> <sprite id> <element> <enabled> <in pool> <exclusive> <name>\"");
            continue;
        }
        Ref<FigureDefinition> definition = writer.NewAsset<FigureDefinition>(path);
        if (definition.Get() == nullptr)
            continue;
        definition->Id = id;
        definition->IconSpriteId = sprite;
        definition->Element = element;
        definition->IsEnabled = enabled != 0;
        definition->InBlindBoxPool = pool != 0;
        definition->IsExclusive = exclusive != 0;
        definition->Name = System::String::New(name);
        // The definitions all refer to the one table and hold no copies, so a change to it reaches
        // each of them.
        definition->Progression = levels;
        if (levels.Get() != nullptr)
            writer.LoadFirst(definition.Get(), levels.Get());
        written.emplace_back(path, definition);
    }
    for (const std::string& line : manifest.List("figures.paint"))
    {
        std::string path, icon;
        Ref<FigurePaint> paint = ScriptRuntime::New<FigurePaint>();
        int32_t special = 0;
        std::istringstream fields(line);
        // The numbers are read straight into the new paint, which is simply dropped if the line
        // turns out to be bad. The cast is needed because a stream converts to bool only
        // explicitly.
        const bool read = static_cast<bool>(fields >> path >> paint->PaintId >> paint->IconSpriteId >> icon >> special);
        // The path must match the one in the figures.more line exactly; the first definition with
        // that path takes the paint.
        auto owner = std::find_if(written.begin(), written.end(), [&](const auto& entry) { return entry.first == path; });
        if (!read || owner == written.end())
        {
            writer.Fail("the manifest's figures.paint \"" + line + "\" is not \"<figures.more path> <id> <sprite id> <icon name> <special>\"");
            continue;
        }
        paint->IconSpriteName = System::String::New(icon);
        paint->IsSpecial = special != 0;
        owner->second->Skins->Add(paint);
    }
    for (const std::string& line : manifest.List("figures.more-ability"))
    {
        std::istringstream fields(line);
        std::string path;
        int32_t id = 0, power = 0;
        // The second test refuses anything after the power. It asks for eof and not for success,
        // because reading a number at the very end of the line already sets eof, and skipping
        // white space after that may fail. A power of "12.5" is refused as well: 12 is read and
        // ".5" is left over.
        const bool read = static_cast<bool>(fields >> path >> id >> power) && (fields >> std::ws).eof();
        auto owner = std::find_if(written.begin(), written.end(), [&](const auto& entry) { return entry.first == path; });
        if (!read || owner == written.end())
        {
            writer.Fail("the manifest's figures.more-ability \"" + line + "\" is not \"<figures.more path> <ability id> <power>\"");
            continue;
        }
        owner->second->Abilities->Add(ScriptRuntime::New<FigureAbilityEntry>(id, power));
    }
}

// The held items' traits, "<item name> <trigger> <kind> <chance> <stat index> <target side>
// <amount> <value>", appended to the named item in the order of the lines.
void WriteTraits(GameContentWriter& writer, const std::vector<std::pair<std::string, Ref<Game::Items::TraitItem>>>& items)
{
    for (const std::string& line : writer.Manifest().List("figures.trait"))
    {
        std::istringstream fields(line);
        std::string name;
        Ref<Game::Items::TraitEntry> entry = ScriptRuntime::New<Game::Items::TraitEntry>();
        const bool read = static_cast<bool>(fields >> name >> entry->Trigger >> entry->Kind >> entry->Chance >> entry->StatIndex >> entry->TargetSide >>
                                            entry->Amount >> entry->Value) &&
                          (fields >> std::ws).eof();
        // The list is const, but its references still lead to the items themselves, so a trait can
        // be added to the one found.
        auto item = std::find_if(items.begin(), items.end(), [&](const auto& written) { return written.first == name; });
        if (!read || item == items.end())
        {
            writer.Fail("the manifest's figures.trait \"" + line +
                        "\" is not \"<held item name> <trigger> <kind> <chance> <stat index> <target side> <amount> <value>\"");
            continue;
        }
        item->second->Traits->Add(entry);
    }
}

// The held items, "<id> <name>", each its own asset under Items/Held/.
void WriteHeldItems(GameContentWriter& writer)
{
    // Holds only the items that were really made, by name, for the trait lines to look up.
    std::vector<std::pair<std::string, Ref<Game::Items::TraitItem>>> items;
    for (const std::string& line : writer.Manifest().List("figures.held-item"))
    {
        int32_t id = 0;
        std::string name;
        std::istringstream fields(line);
        if (!(fields >> id >> name))
        {
            writer.Fail("the manifest's figures.held-item \"" + line + "\" is not \"<id> <name>\"");
            continue;
        }
        // The name serves three times: as the end of the asset path, as the item's own name and as
        // the key in the trait lines. A line "7 Berry" gives the asset Items/Held/Berry.
        Ref<Game::Items::TraitItem> item = writer.NewAsset<Game::Items::TraitItem>("Items/Held/" + name);
        if (item.Get() == nullptr)
            continue;
        item->Id = id;
        item->Name = System::String::New(name);
        items.emplace_back(name, item);
    }
    // Runs after the loop, so a trait line can name any of the held items, whatever their order in
    // the manifest.
    WriteTraits(writer, items);
}

// The milestone keys the manifest names are the ones the player data grants at levels 5
// and 10, in that order.
void CheckMilestoneKeys(GameContentWriter& writer)
{
    // Writes nothing and only compares. The whole lists are compared, so a missing key, an extra
    // one or the two in swapped order all fail.
    const std::vector<std::string> keys = writer.Manifest().List("figures.milestone-key");
    const std::vector<std::string> granted = {Game::Figures::PlayerData::kFigureLevel5Key, Game::Figures::PlayerData::kFigureLevel10Key};
    if (keys != granted)
        writer.Fail("the manifest's figures.milestone-key lines are not the level-5 and level-10 keys " + granted[0] + " and " + granted[1]);
}
} // namespace

// Writes the main definition with its table first, then the further definitions and the held
// items, and checks the milestone keys last. Most bad lines only mark the writer as failed and the
// work goes on, but without the main table or definition nothing else here is written or checked.
void WriteFiguresContent(GameContentWriter& writer)
{
    using namespace Game::Figures;
    ContentManifest& manifest = writer.Manifest();
    const std::string definitionPath = manifest.Text("figures.definition-path");
    const std::string levelsPath = manifest.Text("figures.levels-path");

    Ref<LootTable> levels = writer.NewAsset<LootTable>(levelsPath);
    Ref<FigureDefinition> definition = writer.NewAsset<FigureDefinition>(definitionPath);
    if (levels.Get() == nullptr || definition.Get() == nullptr)
        return;
    // The definition refers to the table through its progression, so the table has to be loaded
    // before it.
    writer.LoadFirst(definition.Get(), levels.Get());

    std::istringstream head(manifest.Text("figures.definition"));
    std::string name;
    if (!(head >> definition->Id >> definition->IconSpriteId >> name))
        writer.Fail("the manifest's figures.definition is not \"<id> <sprite id> <name>\"");
    definition->Name = System::String::New(name);
    definition->Progression = levels;

    // The manifest's levels replace the new table's default one, numbered from 1.
    levels->Levels->Clear();
    for (const std::string& line : manifest.List("figures.level"))
    {
        Ref<LevelEntry> level = ScriptRuntime::New<LevelEntry>();
        // The count is taken before the level is added, so the first line gets level 1. A
        // malformed line is reported but its level is still added, which keeps the numbers of the
        // later ones in step with their lines.
        level->Level = levels->Levels->Count() + 1;
        std::istringstream fields(line);
        if (!(fields >> level->MinXp >> level->MaxXp))
            writer.Fail("the manifest's figures.level \"" + line + "\" is not \"<first xp> <next level's xp>\"");
        levels->Levels->Add(level);
    }
    for (const std::string& line : manifest.List("figures.ability"))
    {
        int32_t id = 0, power = 0;
        std::istringstream fields(line);
        if (!(fields >> id >> power))
        {
            writer.Fail("the manifest's figures.ability \"" + line + "\" is not \"<ability id> <power>\"");
            continue;
        }
        definition->Abilities->Add(ScriptRuntime::New<FigureAbilityEntry>(id, power));
    }
    for (const std::string& line : manifest.List("figures.skin"))
    {
        Ref<FigurePaint> skin = ScriptRuntime::New<FigurePaint>();
        std::string icon, texture;
        std::istringstream fields(line);
        int32_t special = 0;
        // A malformed skin is reported but still added with whatever was read. Unlike the paints
        // of the other definitions, a skin here also names a texture.
        if (!(fields >> skin->PaintId >> skin->IconSpriteId >> icon >> texture >> special))
            writer.Fail("the manifest's figures.skin \"" + line + "\" is not \"<id> <sprite id> <icon name> <texture path> <special>\"");
        skin->IsSpecial = special != 0;
        skin->IconSpriteName = System::String::New(icon);
        skin->TextureName = System::String::New(texture);
        definition->Skins->Add(skin);
    }
    for (const std::string& line : manifest.List("figures.variant"))
    {
        std::string key, battleModel, secondModel;
        std::istringstream fields(line);
        // The variant is added even when its line is malformed, so the ability lines below still
        // find a variant to belong to.
        if (!(fields >> key >> battleModel >> secondModel))
            writer.Fail("the manifest's figures.variant \"" + line + "\" is not \"<key> <battle model> <second-side model or ->\"");
        Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>(System::String::New(key));
        // Either model may be given as "-" and is then stored as an empty path; the key is stored
        // as it stands.
        variant->m_BattleModelPath = System::String::New(TextOrEmpty(battleModel));
        variant->m_SecondSideModelPath = System::String::New(TextOrEmpty(secondModel));
        definition->Variants->Add(variant);
    }
    // The last variant's own ability entries, "<ability id> <power>".
    for (const std::string& line : manifest.List("figures.variant-ability"))
    {
        int32_t id = 0, power = 0;
        std::istringstream fields(line);
        // Without a variant the index below would be -1, so such a line is refused.
        if (!(fields >> id >> power) || definition->Variants->Count() == 0)
        {
            writer.Fail("the manifest's figures.variant-ability \"" + line + "\" is not \"<ability id> <power>\" after a variant");
            continue;
        }
        // All variants have been read by now, so with variants A and B each of these entries goes
        // to B, whatever its place in the manifest.
        Ref<FigureVariant> variant = (*definition->Variants.Get())[definition->Variants->Count() - 1];
        variant->AbilityEntries()->Add(ScriptRuntime::New<FigureAbilityEntry>(id, power));
    }
    // The long table is written first, as the argument, and may be null.
    WriteMoreDefinitions(writer, WriteLongLevels(writer));
    WriteHeldItems(writer);
    CheckMilestoneKeys(writer);
}
