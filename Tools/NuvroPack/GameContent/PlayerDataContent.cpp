// The player data's content: the item catalog (with two items of one id, the earlier of
// which look-ups find), a prepared player profile, the figure level table at its
// defaults and one that takes its levels from its list, the versus settings with the
// versus level table at the asset registry's paths (where the player data's sources find
// them), the mission list with its missions (each of its district) and its timed events
// (the district map's timed tasks), the figure catalog of the manifest's
// figures (the fixed ids 0 and 80 among them) with their shop prices by level, the
// collection of starter figures the game settings point at, and the shops: the shop list
// with a default stock of three rows at its fixed path.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/GameSettings.h"
#include "Game/Figures/LootTable.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Figures/PresetProfile.h"
#include "Game/Figures/VersusSettings.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Missions/Model/StoryPathResumer.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// The asset name is appended straight to this, so the trailing slash is part of the path: "Ember"
// becomes "Config/Figures/Ember".
constexpr const char* kFigureFolder = "Config/Figures/";
// The player data treats figure 0 and figure 80 (its own unlock key) apart.
constexpr int32_t kFixedFigureIds[] = {0, 80};
// A figure's coin and run-tally prices, one per level.
constexpr int32_t kPriceLevels = 10;

// The figure's two price tables: a first price and a step per level, for coins and for
// the run tally.
void WriteFigurePrices(GameContentWriter& writer, const Ref<Game::Core::FigureCatalog>& catalog)
{
    // The catalog must already hold its figures, as each line is matched to one by id. A figure
    // without a line keeps the price tables its definition came with.
    for (const std::string& line : writer.Manifest().List("playerdata.figure-prices"))
    {
        std::istringstream fields(line);
        int32_t id = 0, coins = 0, coinStep = 0, tally = 0, tallyStep = 0;
        if (!(fields >> id >> coins >> coinStep >> tally >> tallyStep))
        {
            writer.Fail("the manifest's playerdata.figure-prices \"" + line + "\" is not \"<id> <coins> <coin step> <tally> <tally step>\"");
            continue;
        }
        Ref<Game::Figures::FigureDefinition> figure = catalog->GetFigure(id);
        if (figure.Get() == nullptr)
        {
            writer.Fail("the manifest's playerdata.figure-prices \"" + line + "\" is no figure of playerdata.figure");
            continue;
        }
        // Both tables are made new, so a second line for the same id replaces the first line's
        // prices instead of adding to them.
        figure->LevelValuesA = ScriptRuntime::NewArray<int32_t>(kPriceLevels);
        figure->LevelValuesB = ScriptRuntime::NewArray<int32_t>(kPriceLevels);
        // Index 0 is level 1, so the step counts from the second level on. With 250 coins and a
        // step of 100, level 3 sits at index 2 and costs 250 + 100 * 2 = 450.
        for (int32_t level = 0; level < kPriceLevels; ++level)
        {
            (*figure->LevelValuesA)[level] = coins + coinStep * level;
            (*figure->LevelValuesB)[level] = tally + tallyStep * level;
        }
    }
}

// The shop list, each shop of the manifest with its code and kind and the default stock:
// one row per line, a slot of one level-1 box per figure id of the line.
void WritePlayerDataShops(GameContentWriter& writer, const Ref<Game::Core::FigureCatalog>& catalog)
{
    using namespace Game::Figures::Shop;
    ContentManifest& manifest = writer.Manifest();
    Ref<ShelfStock> stock = writer.NewAsset<ShelfStock>(manifest.Text("playerdata.default-stock-path"));
    Ref<ShopList> shops = writer.NewAsset<ShopList>(manifest.Text("playerdata.shop-list-path"));
    // The catalog is null when its own asset could not be made. Stopping here keeps the loops
    // below free of null checks on all three.
    if (stock.Get() == nullptr || shops.Get() == nullptr || catalog.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("playerdata.stock-row"))
    {
        Ref<ShelfRow> row = ScriptRuntime::New<ShelfRow>();
        std::istringstream fields(line);
        // The loop's condition does the reading: each id extracted makes one slot, and the failed
        // read at the line's end stops it.
        for (int32_t id = 0; fields >> id;)
        {
            // An unknown id is reported without leaving the loop, so the row still has one slot
            // for each id read and the later slots keep their positions.
            if (catalog->GetFigure(id).Get() == nullptr)
                writer.Fail("the manifest's playerdata.stock-row \"" + line + "\" names " + std::to_string(id) + ", no figure of playerdata.figure");
            Ref<BoxEntry> box = ScriptRuntime::New<BoxEntry>();
            // Only the figure is set; the box's level stays at the default of its class.
            box->figureId = id;
            Ref<ShelfSlot> slot = ScriptRuntime::New<ShelfSlot>();
            slot->boxes->Add(box);
            row->slots->Add(slot);
        }
        if (row->slots->Count() == 0)
            writer.Fail("the manifest's playerdata.stock-row \"" + line + "\" holds no figure ids");
        stock->rows->Add(row);
    }
    for (const std::string& line : manifest.List("playerdata.shop"))
    {
        std::istringstream fields(line);
        std::string name;
        int32_t code = 0, kind = 0;
        if (!(fields >> code >> kind >> name))
        {
            writer.Fail("the manifest's playerdata.shop \"" + line + "\" is not \"<code> <kind> <name>\"");
            continue;
        }
        // The name is read up to the next blank, so it is a single word, and it doubles as the
        // last part of the asset's path.
        Ref<ShopEntry> shop = writer.NewAsset<ShopEntry>("Config/Shops/" + name);
        if (shop.Get() == nullptr)
            continue;
        shop->code = code;
        shop->kind = kind;
        // The shops share this one stock object rather than holding copies, so a change to its
        // rows shows in every shop written here.
        shop->defaultStock = stock;
        // LoadFirst takes the asset that holds the reference, then the asset it refers to. Here
        // that makes a chain: the shop list needs its shops, and each shop needs the stock.
        writer.LoadFirst(shop.Get(), stock.Get());
        shops->shops->Add(shop);
        writer.LoadFirst(shops.Get(), shop.Get());
    }
}

// Fills the item catalog in the order of the manifest's lines. Repeated ids are not filtered out,
// so the order of the lines decides which of two items with one id comes first.
void WritePlayerDataItems(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Core::ItemCatalog> catalog = writer.NewAsset<Game::Core::ItemCatalog>(Game::Core::AssetRegistry::kItemCatalogPath);
    if (catalog.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("playerdata.item"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string name;
        if (!(fields >> id >> name))
        {
            writer.Fail("the manifest's playerdata.item \"" + line + "\" is not \"<id> <name>\"");
            continue;
        }
        Ref<Game::Items::TraitItem> item = writer.NewAsset<Game::Items::TraitItem>("Items/" + name);
        if (item.Get() == nullptr)
            continue;
        item->Id = id;
        item->Name = System::String::New(name);
        catalog->Items->Add(item);
        // LastId ends as the highest id whatever the order of the lines: 5 followed by 3 leaves 5.
        // The catalog hands out new ids past it, so it has to cover every item added.
        catalog->LastId = std::max(catalog->LastId, id);
        writer.LoadFirst(catalog.Get(), item.Get());
    }
}

// Writes two level tables of the same class: one left exactly as constructed, and one switched to
// an explicit list that replaces whatever levels the class starts with.
void WritePlayerDataLevels(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    // The result is dropped on purpose: creating the asset is enough, since this table is meant to
    // keep its class's defaults.
    writer.NewAsset<Game::Figures::LootTable>(manifest.Text("playerdata.default-levels-path"));
    Ref<Game::Figures::LootTable> listed = writer.NewAsset<Game::Figures::LootTable>(manifest.Text("playerdata.listed-levels-path"));
    if (listed.Get() == nullptr)
        return;
    listed->UseLevelList = true;
    // The list has to be empty before the loop, because each level takes its number from the count
    // of those already in it.
    listed->Levels->Clear();
    for (const std::string& line : manifest.List("playerdata.listed-level"))
    {
        Ref<Game::Figures::LevelEntry> level = ScriptRuntime::New<Game::Figures::LevelEntry>();
        std::istringstream fields(line);
        // The values are read straight into the new entry. A bad line is reported but its level is
        // still added, so the levels after it keep their numbers.
        if (!(fields >> level->MinXp >> level->MaxXp))
            writer.Fail("the manifest's playerdata.listed-level \"" + line + "\" is not \"<first xp> <next level's xp>\"");
        // The number comes from the line's position and must be taken before the Add below: the
        // first line sees a count of 0 and becomes level 1, the third sees 2 and becomes level 3.
        level->Level = listed->Levels->Count() + 1;
        listed->Levels->Add(level);
    }
}

// Writes the versus settings and the versus level table. The two are independent, so settings that
// could not be made do not keep the table from being written.
void WritePlayerDataVersus(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Figures::VersusSettings> versus = writer.NewAsset<Game::Figures::VersusSettings>(Game::Core::AssetRegistry::kVersusSettingsPath);
    if (versus.Get() != nullptr)
    {
        std::istringstream fields(manifest.Text("playerdata.versus"));
        if (!(fields >> versus->StreakXpPerWin >> versus->StreakCap >> versus->LeavePenalty >> versus->MinRating >> versus->MaxRating))
            writer.Fail("the manifest's playerdata.versus is not \"<streak xp> <streak cap> <leave penalty> <min rating> <max rating>\"");
        std::istringstream win(manifest.Text("playerdata.versus-win"));
        // The field names differ from the manifest's terms: WinValue takes the session points and
        // WinPoints the win experience. A line of "3 40 20 25" gives 3 session points, 40
        // experience, 20 more for the host and a host's rating gain of 25.
        if (!(win >> versus->WinValue >> versus->WinPoints >> versus->HostWinBonus >> versus->RatingGain))
            writer.Fail("the manifest's playerdata.versus-win is not \"<session points> <win xp> <host's bonus xp> <host's rating gain>\"");
    }
    Ref<Game::Figures::VersusLevelTable> levels = writer.NewAsset<Game::Figures::VersusLevelTable>(Game::Core::AssetRegistry::kVersusLevelTablePath);
    if (levels.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("playerdata.versus-level"))
    {
        std::istringstream fields(line);
        int32_t xp = 0;
        // The number is what a player needs to get from this level to the next, hence the demand
        // that it be above 0.
        if (!(fields >> xp) || xp <= 0)
            writer.Fail("the manifest's playerdata.versus-level \"" + line + "\" is not a positive experience");
        // A row's position is its level, the first being level 1. With rows of 100 and 150, a
        // player at level 1 who gains 200 spends 100 on the climb and stays in level 2 with 100 of
        // its 150.
        levels->Rows->Add(ScriptRuntime::New<Game::Figures::VersusLevelRow>(xp));
    }
}

// Reads the rest of the stream as ids, starting wherever the caller left it, so a caller can take
// a leading field first. The array returned is not null even without ids; it then has length 0.
Ref<ScriptRuntime::Array<int32_t>> ReadIds(GameContentWriter& writer, const std::string& key, std::istringstream& fields)
{
    std::vector<int32_t> ids;
    int32_t id = 0;
    while (fields >> id)
        ids.push_back(id);
    // The loop above ends on a failed read either way; the end-of-file flag tells the two causes
    // apart. "98 101" fails at the end of the text and passes, while "98 x" fails at the x with
    // text left and is reported.
    if (!fields.eof())
        writer.Fail("the manifest's " + key + " holds something that is no mission id");
    Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = ids[i];
    return array;
}

// A timed event of the map's clock, its texts the keys of its id: "<id> <start time>
// <duration> <name> <required mission> <days after> <district> <place or -1> <restart
// days> <repeat days or -1>". A place makes the task name it; repeat days of -1 make it
// run once.
bool ReadTimedEvent(const std::string& line, Game::Missions::TimedEventDefinition& event)
{
    std::istringstream fields(line);
    std::string name;
    // The event has no field of its own for these two raw numbers, so they are read into locals
    // and turned into several fields further down.
    int32_t place = -1;
    int32_t repeatDays = -1;
    // The outcome is kept instead of acted on at once, so that the name is set even for a line
    // that is turned down.
    const bool read = static_cast<bool>(fields >> event.Id >> event.StartDay >> event.WindowDays >> name >> event.RequiredMissionId >> event.DelayDays >>
                                        event.Track >> place >> event.RunLength >> repeatDays);
    event.Name = System::String::New(name);
    // After the ten fields only blanks may follow, so an eleventh word fails the line. The test is
    // on eof() and not on the stream's state, because skipping blanks on a stream already at its
    // end can set the fail flag as well. Events take the districts 0 to 2, one fewer than missions
    // do.
    if (!read || !(fields >> std::ws).eof() || event.Track < 0 || event.Track > 2 || event.WindowDays < 0 || place < -1 || repeatDays < -1)
        return false;
    // An event of id 4 gets the keys "task_4_title" and "task_4_text".
    const std::string keys = "task_" + std::to_string(event.Id);
    event.TitleKey = System::String::New(keys + "_title");
    event.DescriptionKey = System::String::New(keys + "_text");
    // Place 0 is a real place, so ShopKind alone cannot tell it from no place at all: both store 0
    // there. RewardMode makes the difference, 1 with a place and 0 without.
    event.RewardMode = place >= 0 ? 1 : 0;
    event.ShopKind = place >= 0 ? place : 0;
    // A repeat of 0 days still counts as repeatable. Only -1 turns repeating off, and its length
    // is then stored as 0 so that the -1 does not reach the event.
    event.Repeatable = repeatDays >= 0;
    event.RepeatLength = std::max(repeatDays, 0);
    return true;
}

// The authored missions: "<id> <kind> <category> <target> <next id> <progress key or -> <title>",
// then per mission its requirements, tasks, listed ids and hand-in location.
void WriteMissionDefinitions(GameContentWriter& writer, Game::Missions::MissionList& list)
{
    using Game::Missions::MissionDefinition;
    ContentManifest& manifest = writer.Manifest();
    // Only the missions are replaced; the timed events the caller has already put in the same list
    // stay as they are.
    list.missions = ScriptRuntime::New<Game::Missions::MissionList::MissionDefinitionList>();
    // All missions are created before any of the loops below, which look them up by id. The
    // details may therefore name missions in any order.
    for (const std::string& line : manifest.List("missions.mission"))
    {
        std::istringstream fields(line);
        int32_t id = -1;
        int32_t kind = 0;
        int32_t category = 0;
        int32_t target = 0;
        int32_t next = -1;
        std::string key;
        std::string title;
        if (!(fields >> id >> kind >> category >> target >> next >> key >> title))
        {
            writer.Fail("the manifest's missions.mission \"" + line + "\" is not \"<id> <kind> <category> <target> <next id> <key> <title>\"");
            continue;
        }
        Ref<MissionDefinition> mission = writer.NewAsset<MissionDefinition>("Missions/" + title);
        if (mission.Get() == nullptr)
            continue;
        mission->id = id;
        mission->kind = kind;
        mission->category = category;
        mission->targetCount = target;
        // The successor is stored as a bare id and not looked up, so a mission can name one that
        // is listed after it.
        mission->nextMissionId = next;
        // A dash stands for no key, since reading by blanks cannot yield an empty field. The
        // mission's key then keeps its default.
        if (key != "-")
            mission->progressKey = System::String::New(key);
        mission->title = System::String::New(title);
        list.missions->Add(mission);
        writer.LoadFirst(&list, mission.Get());
    }
    // Takes the leading mission id off the stream and returns that mission, leaving the stream at
    // the line's next field for the caller. It reports an unreadable or unlisted id itself, so a
    // caller that gets null just skips the line.
    auto missionOf = [&writer, &list](const std::string& key, const std::string& line, std::istringstream& fields) -> Ref<MissionDefinition> {
        int32_t id = -1;
        Ref<MissionDefinition> mission = (fields >> id) ? list.GetMission(id) : nullptr;
        if (mission.Get() == nullptr)
            writer.Fail("the manifest's " + key + " \"" + line + "\" names no listed mission");
        return mission;
    };
    for (const std::string& line : manifest.List("missions.requirement"))
    {
        std::istringstream fields(line);
        Ref<MissionDefinition> mission = missionOf("missions.requirement", line, fields);
        // Made before the check because the condition below reads directly into its fields. The
        // null test stands first there, so nothing more is read for a mission that was not found.
        Ref<Game::Missions::MissionRequirement> requirement = ScriptRuntime::New<Game::Missions::MissionRequirement>();
        if (mission.Get() == nullptr || !(fields >> requirement->requirementKind >> requirement->requiredCount >> requirement->itemId))
            continue;
        // A negative item id means that no particular item is asked for.
        requirement->specificItem = requirement->itemId >= 0;
        const int32_t count = mission->RequirementCount();
        // The array has a fixed length, so adding one requirement means copying into an array one
        // longer. With two present, indexes 0 and 1 are copied and the new one goes to index 2,
        // which keeps the order of the manifest's lines. At a count of 0 the old array is not
        // touched.
        Ref<MissionDefinition::RequirementArray> grown = ScriptRuntime::NewArray<Ref<Game::Missions::MissionRequirement>>(count + 1);
        for (int32_t i = 0; i < count; ++i)
            (*grown)[i] = (*mission->requirements)[i];
        (*grown)[count] = requirement;
        mission->requirements = grown;
    }
    for (const std::string& line : manifest.List("missions.task"))
    {
        std::istringstream fields(line);
        Ref<MissionDefinition> mission = missionOf("missions.task", line, fields);
        Ref<Game::Missions::MissionTask> task = ScriptRuntime::New<Game::Missions::MissionTask>();
        if (mission.Get() == nullptr || !(fields >> task->taskKind >> task->requiredCount))
            continue;
        const int32_t count = mission->TaskCount();
        // Grown in the same way as the requirements, one longer for each line, so a mission's
        // tasks also stand in the order of their lines.
        Ref<MissionDefinition::TaskArray> grown = ScriptRuntime::NewArray<Ref<Game::Missions::MissionTask>>(count + 1);
        for (int32_t i = 0; i < count; ++i)
            (*grown)[i] = (*mission->tasks)[i];
        (*grown)[count] = task;
        mission->tasks = grown;
    }
    for (const std::string& line : manifest.List("missions.ids"))
    {
        std::istringstream fields(line);
        Ref<MissionDefinition> mission = missionOf("missions.ids", line, fields);
        if (mission.Get() == nullptr)
            continue;
        // The mission's own id is already off the stream, so only the ids after it are read: "123
        // 94 98" gives mission 123 the ids 94 and 98. They are added to its list, so further lines
        // for the same mission extend it.
        const Ref<ScriptRuntime::Array<int32_t>> ids = ReadIds(writer, "missions.ids", fields);
        for (int32_t i = 0; i < ids->Length(); ++i)
            mission->idList->Add((*ids)[i]);
    }
    for (const std::string& line : manifest.List("missions.location"))
    {
        std::istringstream fields(line);
        Ref<MissionDefinition> mission = missionOf("missions.location", line, fields);
        std::string location;
        // The location is a single word, and a later line for the same mission replaces the
        // earlier one.
        if (mission.Get() != nullptr && fields >> location)
            mission->locationKey = System::String::New(location);
    }
    // A mission without a district line keeps the definition's every-district default.
    for (const std::string& line : manifest.List("missions.district"))
    {
        std::istringstream fields(line);
        Ref<MissionDefinition> mission = missionOf("missions.district", line, fields);
        int32_t district = -1;
        if (mission.Get() == nullptr)
            continue;
        // The line must hold exactly two numbers. One that fails is reported and leaves the
        // mission's district at its default.
        if (!(fields >> district) || !(fields >> std::ws).eof() || district < 0 || district > 3)
        {
            writer.Fail("the manifest's missions.district \"" + line + "\" is not \"<mission> <district 0 to 3>\"");
            continue;
        }
        mission->district = district;
    }
}

// The story's two paths; their missions must be listed, and the path key the manifest
// names must be the one the game reads.
void WriteStoryMissionPaths(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    // Compared with the game's own constant so that a change of the key on one side alone shows up
    // when the content is written. A mismatch is reported and the paths are still written.
    if (manifest.Text("missions.first-path-key") != Game::Missions::StoryPathResumer::kFirstPathKey)
        writer.Fail("the manifest's missions.first-path-key is not the key the story paths read");
    Ref<Game::Missions::StoryMissionPaths> paths = writer.NewAsset<Game::Missions::StoryMissionPaths>(Game::Core::AssetRegistry::kStoryMissionPathsPath);
    if (paths.Get() == nullptr)
        return;
    // ReadIds takes its stream by non-const reference, which a temporary cannot bind to, so each
    // path needs a named stream.
    std::istringstream first(manifest.Text("missions.first-path"));
    paths->FirstPath = ReadIds(writer, "missions.first-path", first);
    std::istringstream second(manifest.Text("missions.second-path"));
    paths->SecondPath = ReadIds(writer, "missions.second-path", second);
}

// Builds the mission list asset in two steps, timed events here and missions in
// WriteMissionDefinitions, and then the story paths, which are an asset of their own.
void WritePlayerDataMissions(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> events = manifest.List("playerdata.timed-event");
    Ref<Game::Core::MissionList> missions = writer.NewAsset<Game::Core::MissionList>(Game::Core::AssetRegistry::kMissionListPath);
    if (missions.Get() == nullptr)
        return;
    // The list is made here, before the first Add, and it exists even when the manifest has no
    // timed events.
    missions->TimedEvents = ScriptRuntime::New<Game::Core::MissionList::TimedEventList>();
    for (const std::string& line : events)
    {
        Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        if (!ReadTimedEvent(line, *event.Get()))
            writer.Fail("the manifest's playerdata.timed-event \"" + line +
                        "\" is not \"<id> <start time> <duration> <name> <required mission> <days after> <district 0 to 2> <place or -1> <restart days> "
                        "<repeat days or -1>\"");
        missions->TimedEvents->Add(event);
    }
    WriteMissionDefinitions(writer, *missions.Get());
    WriteStoryMissionPaths(writer);
}

// Writes the one prepared profile, with the serial its next figure will get and a new, unfilled
// save.
void WritePlayerDataProfiles(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Figures::PresetProfile> preset = writer.NewAsset<Game::Figures::PresetProfile>(manifest.Text("playerdata.preset-path"));
    if (preset.Get() != nullptr)
    {
        std::istringstream fields(manifest.Text("playerdata.preset-serial"));
        // This is the first serial to be handed out, not the last one used: with 7 here, the
        // profile gives 7 and then 8.
        if (!(fields >> preset->NextFigureSerial))
            writer.Fail("the manifest's playerdata.preset-serial is not a number");
        preset->SaveData = ScriptRuntime::New<Game::Core::SaveData>();
    }
}

// The figure catalog at the registry's path, each figure an asset of its own loaded with
// it; the figures of fixed ids the player data treats apart must be there.
Ref<Game::Core::FigureCatalog> WritePlayerDataFigures(GameContentWriter& writer)
{
    const std::vector<std::string> lines = writer.Manifest().List("playerdata.figure");
    Ref<Game::Core::FigureCatalog> catalog = writer.NewAsset<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
    // The null result tells the caller that there is no catalog, and the steps that look figures
    // up are then skipped.
    if (catalog.Get() == nullptr)
        return nullptr;
    catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string name;
        if (!(fields >> id >> name))
        {
            writer.Fail("the manifest's playerdata.figure \"" + line + "\" is not \"<id> <name>\"");
            continue;
        }
        Ref<Game::Figures::FigureDefinition> figure = writer.NewAsset<Game::Figures::FigureDefinition>(kFigureFolder + name);
        if (figure.Get() == nullptr)
            continue;
        figure->Id = id;
        figure->Name = System::String::New(name);
        figure->IsEnabled = true;
        catalog->Figures->Add(figure);
        writer.LoadFirst(catalog.Get(), figure.Get());
    }
    // Checked only after the whole list is read, so the fixed figures can stand on any of its
    // lines.
    for (int32_t fixed : kFixedFigureIds)
        if (catalog->GetFigure(fixed).Get() == nullptr)
            writer.Fail("the player data treats the figure " + std::to_string(fixed) + " apart, which playerdata.figure does not list");
    return catalog;
}

// The starter collection: a figure catalog of the catalog's figures the ids name, which
// the game settings point at.
void WritePlayerDataStarters(GameContentWriter& writer, const Ref<Game::Core::FigureCatalog>& catalog)
{
    Ref<Game::Core::FigureCatalog> starters = writer.NewAsset<Game::Core::FigureCatalog>(writer.Manifest().Text("playerdata.starters-path"));
    const std::vector<std::string> lines = writer.Manifest().List("playerdata.starter");
    if (starters.Get() == nullptr || catalog.Get() == nullptr)
        return;
    starters->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        int32_t id = 0;
        // The shift binds tighter than the conditional, so the test is whether the id could be
        // read. An unreadable line and an unknown id both end as null and share the report below.
        Ref<Game::Figures::FigureDefinition> figure = fields >> id ? catalog->GetFigure(id) : nullptr;
        if (figure.Get() == nullptr)
        {
            writer.Fail("the manifest's playerdata.starter \"" + line + "\" is no figure of playerdata.figure");
            continue;
        }
        // The starter is the catalog's own figure object and not a copy, so both collections refer
        // to one asset with the same prices.
        starters->Figures->Add(figure);
        writer.LoadFirst(starters.Get(), figure.Get());
    }
    // AssetAt looks the settings up instead of creating them, so they must have been written
    // before this content is.
    Ref<Game::Core::GameSettings> settings = writer.AssetAt<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
    if (settings.Get() == nullptr)
    {
        writer.Fail("the starter collection has no game settings at " + std::string(Game::Core::AssetRegistry::kGameSettingsPath) + " to point at it");
        return;
    }
    settings->m_StarterCollection = starters;
    writer.LoadFirst(settings.Get(), starters.Get());
}
} // namespace

// Writes all of the player data. The first five steps do not use each other's results, but the
// figures must come before the prices, starters and shops, which look ids up in the catalog
// returned. The game settings asset must exist before the call, as the starters are attached to
// it.
void WritePlayerDataContent(GameContentWriter& writer)
{
    WritePlayerDataItems(writer);
    WritePlayerDataLevels(writer);
    WritePlayerDataVersus(writer);
    WritePlayerDataMissions(writer);
    WritePlayerDataProfiles(writer);
    Ref<Game::Core::FigureCatalog> figures = WritePlayerDataFigures(writer);
    // WriteFigurePrices uses the catalog without a check of its own, so the null is caught here.
    // The starters and shops test for it themselves, after asking for their own assets.
    if (figures.Get() != nullptr)
        WriteFigurePrices(writer, figures);
    WritePlayerDataStarters(writer, figures);
    WritePlayerDataShops(writer, figures);
}
