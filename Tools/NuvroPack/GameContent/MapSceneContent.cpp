// The district map scene's calendar configuration and its animator controllers:
// - the daily reward calendar's configuration at the asset registry's path, one entry per
//   day of the calendar's cycle: its kind (0 an amount, any other a figure pack) and its
//   amount;
// - the controllers of the hub's sliding panel, its banner, the calendar's panel, a
//   calendar slot and the day and night overlay: one layer of states without clips each,
//   which must hold every state the map's code plays or tests.
//
// Manifest lines: map.daily-reward "<kind> <amount>", one per day; for each controller X
// of hub-panel, hub-banner, calendar-panel, calendar-slot and day-night: map.X-controller
// (a path) and map.X-state "<name> <seconds> [<next state>]", one per state, the first
// the default.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/DailyReward/DailyRewardPopup.h"
#include "Game/Map/DailyRewardConfig.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameEvents.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

// The slot states the calendar's slots name in the map scene.
constexpr const char* kCalendarSlotStates[] = {"SlotIdle", "SlotFilled", "SlotFill"};

void WriteDailyRewardConfig(GameContentWriter& writer)
{
    const std::vector<std::string> lines = writer.Manifest().List("map.daily-reward");
    if (static_cast<int32_t>(lines.size()) != Game::Core::DailyRewardConfig::kSlotCount)
    {
        writer.Fail("the manifest lists " + std::to_string(lines.size()) + " map.daily-reward lines; the calendar has " +
                    std::to_string(Game::Core::DailyRewardConfig::kSlotCount) + " days");
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> entries;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        int32_t kind = 0;
        int32_t amount = 0;
        std::string extra;
        if (!(fields >> kind >> amount) || fields >> extra)
        {
            writer.Fail("the manifest's map.daily-reward \"" + line + "\" is not \"<kind> <amount>\"");
            return;
        }
        entries.emplace_back(kind, amount);
    }
    Ref<Game::Core::DailyRewardConfig> config = writer.NewAsset<Game::Core::DailyRewardConfig>(Game::Core::AssetRegistry::kDailyRewardConfigPath);
    if (config == nullptr)
        return;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        Ref<Game::Core::DailyRewardEntry> entry = (*config->Entries)[static_cast<int32_t>(i)];
        entry->Kind = entries[i].first;
        entry->Amount = entries[i].second;
    }
}

void WriteController(GameContentWriter& writer, const std::string& name, const std::vector<std::string>& played)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("map." + name + "-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : manifest.List("map." + name + "-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's map." + name + "-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return;
        }
        states.push_back(state);
    }
    for (const std::string& wanted : played)
    {
        bool listed = false;
        for (const GameContentWriter::AnimatorState& state : states)
            listed = listed || state.name == wanted;
        if (!listed)
        {
            writer.Fail("the map plays the state " + wanted + ", which map." + name + "-state does not list");
            return;
        }
    }
    writer.NewAnimatorController(path, states);
}
} // namespace

void WriteMapSceneContent(GameContentWriter& writer)
{
    using Game::Map::GameEvents;
    WriteDailyRewardConfig(writer);
    WriteController(writer, "hub-panel", {GameEvents::kPanelClosedState, GameEvents::kPanelPeekState, GameEvents::kPanelOpenState, GameEvents::kPanelBusyState});
    WriteController(writer, "hub-banner", {GameEvents::kBannerShownState});
    WriteController(writer, "calendar-panel", {Game::Map::DailyRewardPopup::kClosedState, Game::Map::DailyRewardPopup::kOpenState});
    WriteController(writer, "calendar-slot", {kCalendarSlotStates[0], kCalendarSlotStates[1], kCalendarSlotStates[2]});
    WriteController(writer, "day-night", {Game::Map::DayNightSwitcher::kTransitionState});
}
