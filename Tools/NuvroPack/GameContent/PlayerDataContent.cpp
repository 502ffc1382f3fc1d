// The player data's content: the item catalog (with two items of one id, the earlier of
// which look-ups find), a prepared player profile, the figure level table at its
// defaults and one that takes its levels from its list, the versus settings with the
// versus level table, the mission list with its timed events, and a collection of
// starter figures.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Figures/LootTable.h"
#include "Game/Figures/PresetProfile.h"
#include "Game/Figures/VersusSettings.h"
#include "Game/Items/ItemCatalog.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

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
        catalog->LastId = std::max(catalog->LastId, id);
        writer.LoadFirst(catalog.Get(), item.Get());
    }
}

void WritePlayerDataLevels(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    writer.NewAsset<Game::Figures::LootTable>(manifest.Text("playerdata.default-levels-path"));
    Ref<Game::Figures::LootTable> listed = writer.NewAsset<Game::Figures::LootTable>(manifest.Text("playerdata.listed-levels-path"));
    if (listed.Get() == nullptr)
        return;
    listed->UseLevelList = true;
    listed->Levels->Clear();
    for (const std::string& line : manifest.List("playerdata.listed-level"))
    {
        Ref<Game::Figures::LevelEntry> level = ScriptRuntime::New<Game::Figures::LevelEntry>();
        std::istringstream fields(line);
        if (!(fields >> level->MinXp >> level->MaxXp))
            writer.Fail("the manifest's playerdata.listed-level \"" + line + "\" is not \"<first xp> <next level's xp>\"");
        level->Level = listed->Levels->Count() + 1;
        listed->Levels->Add(level);
    }
}

void WritePlayerDataVersus(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Figures::VersusSettings> versus = writer.NewAsset<Game::Figures::VersusSettings>(manifest.Text("playerdata.versus-path"));
    if (versus.Get() != nullptr)
    {
        std::istringstream fields(manifest.Text("playerdata.versus"));
        if (!(fields >> versus->StreakXpPerWin >> versus->StreakCap >> versus->LeavePenalty >> versus->MinRating >> versus->MaxRating))
            writer.Fail("the manifest's playerdata.versus is not \"<streak xp> <streak cap> <leave penalty> <min rating> <max rating>\"");
    }
    Ref<Game::Figures::VersusLevelTable> levels = writer.NewAsset<Game::Figures::VersusLevelTable>(manifest.Text("playerdata.versus-levels-path"));
    if (levels.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("playerdata.versus-level"))
    {
        std::istringstream fields(line);
        int32_t xp = 0;
        if (!(fields >> xp) || xp <= 0)
            writer.Fail("the manifest's playerdata.versus-level \"" + line + "\" is not a positive experience");
        levels->Rows->Add(ScriptRuntime::New<Game::Figures::VersusLevelRow>(xp));
    }
}

void WritePlayerDataMissions(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> events = manifest.List("playerdata.timed-event");
    Ref<Game::Core::MissionList> missions = writer.NewAsset<Game::Core::MissionList>(Game::Core::AssetRegistry::kMissionListPath);
    if (missions.Get() == nullptr)
        return;
    missions->TimedEvents = ScriptRuntime::New<Game::Core::MissionList::TimedEventList>();
    for (const std::string& line : events)
    {
        Ref<Game::Missions::TimedEventDefinition> event = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> event->Id >> event->StartDay >> event->WindowDays >> name))
            writer.Fail("the manifest's playerdata.timed-event \"" + line + "\" is not \"<id> <start day> <window days> <name>\"");
        event->Name = System::String::New(name);
        missions->TimedEvents->Add(event);
    }
}

void WritePlayerDataProfiles(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Figures::PresetProfile> preset = writer.NewAsset<Game::Figures::PresetProfile>(manifest.Text("playerdata.preset-path"));
    if (preset.Get() != nullptr)
    {
        std::istringstream fields(manifest.Text("playerdata.preset-serial"));
        if (!(fields >> preset->NextFigureSerial))
            writer.Fail("the manifest's playerdata.preset-serial is not a number");
        preset->SaveData = ScriptRuntime::New<Game::Core::SaveData>();
    }
    Ref<Game::Core::FigureCatalog> starters = writer.NewAsset<Game::Core::FigureCatalog>(manifest.Text("playerdata.starters-path"));
    if (starters.Get() == nullptr)
        return;
    starters->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
    for (const std::string& line : manifest.List("playerdata.starter"))
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string name;
        if (!(fields >> id >> name))
        {
            writer.Fail("the manifest's playerdata.starter \"" + line + "\" is not \"<id> <name>\"");
            continue;
        }
        Ref<Game::Figures::FigureDefinition> figure = writer.NewAsset<Game::Figures::FigureDefinition>("Figures/Starters/" + name);
        if (figure.Get() == nullptr)
            continue;
        figure->Id = id;
        figure->Name = System::String::New(name);
        figure->CountsForCollection = true;
        starters->Figures->Add(figure);
        writer.LoadFirst(starters.Get(), figure.Get());
    }
}
} // namespace

void WritePlayerDataContent(GameContentWriter& writer)
{
    WritePlayerDataItems(writer);
    WritePlayerDataLevels(writer);
    WritePlayerDataVersus(writer);
    WritePlayerDataMissions(writer);
    WritePlayerDataProfiles(writer);
}
