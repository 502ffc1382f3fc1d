// The district map scene's calendar configuration and its animator controllers:
// - the daily reward calendar's configuration at the asset registry's path, one entry per
//   day of the calendar's cycle: its kind (0 an amount, any other a figure pack) and its
//   amount;
// - the controllers of the hub's sliding panel, its banner, the calendar's panel, a
//   calendar slot and the day and night overlay: one layer of states without clips each,
//   which must hold every state the map's code plays or tests;
// - the day and night variants of the swapped textures for each platform, named as the
//   day and night switcher loads them, and its day and night overlay collections.
//
// Manifest lines: map.daily-reward "<kind> <amount>", one per day; for each controller X
// of hub-panel, hub-banner, calendar-panel, calendar-slot and day-night: map.X-controller
// (a path) and map.X-state "<name> <seconds> [<next state>]", one per state, the first
// the default; map.texture-platform (platform names, one a line) and map.variant-texture
// "<base name> <size> <day red green blue> <night red green blue>";
// map.day-overlay-collection and map.night-overlay-collection "<path> <texture name>
// <size in pixels>".

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/DailyReward/DailyRewardPopup.h"
#include "Game/Map/DailyRewardConfig.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameEvents.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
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

// The day and night variants of the swapped textures, at the switcher's folder under
// base + (night marker by night) + separator + platform name: a checker of the colour
// and its half, the base size at 1x and twice or four times it at 2x and 4x.
void WriteVariantTextures(GameContentWriter& writer)
{
    using Game::Map::DayNightSwitcher;
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> platforms = manifest.List("map.texture-platform");
    for (const std::string& line : manifest.List("map.variant-texture"))
    {
        std::istringstream fields(line);
        std::string base;
        int32_t size = 0;
        float colours[2][3] = {};
        std::string extra;
        if (!(fields >> base >> size) || size < 1 || !(fields >> colours[0][0] >> colours[0][1] >> colours[0][2] >> colours[1][0] >> colours[1][1] >> colours[1][2]) ||
            fields >> extra)
        {
            writer.Fail("the manifest's map.variant-texture \"" + line + "\" is not \"<base name> <size> <day red green blue> <night red green blue>\"");
            continue;
        }
        if (DayNightSwitcher::BaseName(base) != base)
        {
            writer.Fail("the map.variant-texture " + base + " holds a marker the switcher removes from base names");
            continue;
        }
        for (const std::string& platform : platforms)
        {
            const int32_t scale = platform == "1x" ? 1 : platform == "2x" ? 2 : platform == "4x" ? 4 : 0;
            if (scale == 0)
            {
                writer.Fail("the manifest's map.texture-platform " + platform + " is none of 1x, 2x and 4x");
                return;
            }
            for (const bool night : {false, true})
            {
                const float* colour = colours[night ? 1 : 0];
                const int32_t side = size * scale;
                std::vector<NuvroEngine::Color32> pixels(size_t(side) * size_t(side));
                for (int32_t y = 0; y < side; ++y)
                    for (int32_t x = 0; x < side; ++x)
                    {
                        const float shade = ((x / scale + y / scale) & 1) != 0 ? 0.5f : 1.0f;
                        pixels[size_t(y) * size_t(side) + size_t(x)] = NuvroEngine::Color32::op_Implicit(
                            NuvroEngine::Color{colour[0] * shade, colour[1] * shade, colour[2] * shade, 1.0f});
                    }
                const std::string name = base + (night ? DayNightSwitcher::kNightMarker : "") + DayNightSwitcher::kPlatformSeparator + platform;
                writer.NewTexture(DayNightSwitcher::kVariantFolder + name, side, side, pixels);
            }
        }
    }
}

// The day and the night overlay collections the switcher shows its overlay sprite from:
// one sprite over the whole of the collection's one texture each.
void WriteOverlayCollections(GameContentWriter& writer)
{
    using Game::Map::DayNightSwitcher;
    ContentManifest& manifest = writer.Manifest();
    const struct
    {
        const char* key;
        const char* sprite;
    } overlays[] = {{"map.day-overlay-collection", DayNightSwitcher::kDayOverlaySprite}, {"map.night-overlay-collection", DayNightSwitcher::kNightOverlaySprite}};
    for (const auto& overlay : overlays)
    {
        std::istringstream fields(manifest.Text(overlay.key));
        std::string path, texture;
        float side = 0.0f;
        std::string extra;
        if (!(fields >> path >> texture >> side) || !(side > 0.0f) || fields >> extra)
        {
            writer.Fail(std::string("the manifest's ") + overlay.key + " is not \"<path> <texture name> <size in pixels>\"");
            continue;
        }
        Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
        if (collection == nullptr)
            continue;
        collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
        (*collection->TextureNames)[0] = System::String::New(texture);
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New(overlay.sprite);
        sprite->Texture = 0;
        sprite->U = 0.0f;
        sprite->V = 0.0f;
        sprite->Width = 1.0f;
        sprite->Height = 1.0f;
        sprite->PixelWidth = side;
        sprite->PixelHeight = side;
        collection->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(1);
        (*collection->Sprites)[0] = sprite;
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
    WriteVariantTextures(writer);
    WriteOverlayCollections(writer);
}
