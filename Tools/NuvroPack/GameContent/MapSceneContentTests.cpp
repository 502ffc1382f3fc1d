// The map scene area reads the calendar's days and its controllers' states from the
// manifest and refuses a bundle whose days are not the calendar's five, whose day does
// not parse, or whose controller lacks a state the map plays; it names the day and night
// textures as the switcher loads them and refuses a platform or base name it cannot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteMapSceneContent(GameContentWriter& writer);

namespace
{
const std::string kOverlayLines = "map.day-overlay-collection = C/Day day 64\nmap.night-overlay-collection = C/Night night 64\n";

std::string TextureLines(const std::string& platform, const std::string& base)
{
    return "map.texture-platform = 1x\nmap.texture-platform = " + platform + "\nmap.variant-texture = " + base + " 4 1 1 1 0 0 0.5\n";
}

std::string ControllerLines(const std::string& dayNightStates, const std::string& textures = TextureLines("4x", "Harbour"))
{
    return "map.hub-panel-controller = Map/HubPanel\n"
           "map.hub-panel-state = PanelClosed 0.3\nmap.hub-panel-state = PanelPeek 0.3\n"
           "map.hub-panel-state = PanelOpen 0.3\nmap.hub-panel-state = PanelSlide 0.3 PanelOpen\n"
           "map.hub-banner-controller = Map/HubBanner\nmap.hub-banner-state = BannerShown 0.5\n"
           "map.calendar-panel-controller = Map/CalendarPanel\n"
           "map.calendar-panel-state = CalendarClosed 0.4\nmap.calendar-panel-state = CalendarOpen 0.4\n"
           "map.calendar-slot-controller = Map/CalendarSlot\n"
           "map.calendar-slot-state = SlotIdle 1\nmap.calendar-slot-state = SlotFilled 1\nmap.calendar-slot-state = SlotFill 0.8 SlotFilled\n"
           "map.day-night-controller = Map/DayNight\n" +
           dayNightStates + textures + kOverlayLines;
}

TEST(MapSceneContent, TheCalendarDaysAndTheControllersComeFromTheManifest)
{
    ScriptRuntime::InitializeDomain("Map scene content tests");
    const std::string fiveDays = "map.daily-reward = 0 50\nmap.daily-reward = 0 100\nmap.daily-reward = 0 150\nmap.daily-reward = 0 200\nmap.daily-reward = 1 1\n";
    const std::string transition = "map.day-night-state = Idle 1\nmap.day-night-state = DayNightTransition 2 Idle\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", fiveDays + ControllerLines(transition), ""},
        {"four days", "map.daily-reward = 0 50\nmap.daily-reward = 0 100\nmap.daily-reward = 0 150\nmap.daily-reward = 1 1\n" + ControllerLines(transition),
         "lists 4 map.daily-reward lines; the calendar has 5 days"},
        {"a day that does not parse", "map.daily-reward = pack\n" + fiveDays.substr(fiveDays.find('\n') + 1) + ControllerLines(transition),
         "map.daily-reward \"pack\" is not \"<kind> <amount>\""},
        {"no transition state", fiveDays + ControllerLines("map.day-night-state = Idle 1\n"),
         "the map plays the state DayNightTransition, which map.day-night-state does not list"},
        {"a platform the switcher has no name for", fiveDays + ControllerLines(transition, TextureLines("3x", "Harbour")),
         "the manifest's map.texture-platform 3x is none of 1x, 2x and 4x"},
        {"a base name holding a marker", fiveDays + ControllerLines(transition, TextureLines("2x", "Harbour_2x")),
         "the map.variant-texture Harbour_2x holds a marker the switcher removes from base names"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(c.text, error)) << error;
        WriteMapSceneContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            EXPECT_EQ((std::vector<std::string>{"Config/DailyRewardConfig", "C/Day", "C/Night"}), writer.m_AssetPaths);
            EXPECT_EQ("Map/DayNight", writer.m_ControllerPath) << "the last controller written";
            // Day and night at each platform, named as the switcher loads them, each side
            // the base size times the platform's scale.
            const struct
            {
                const char* path;
                int32_t side;
            } textures[] = {{"MapTextures/Harbour_1x", 4}, {"MapTextures/Harbour_night_1x", 4}, {"MapTextures/Harbour_4x", 16}, {"MapTextures/Harbour_night_4x", 16}};
            ASSERT_EQ(std::size(textures), writer.m_Textures.size());
            for (size_t i = 0; i < std::size(textures); ++i)
            {
                EXPECT_EQ(textures[i].path, writer.m_Textures[i].path);
                EXPECT_EQ(textures[i].side, writer.m_Textures[i].width);
                EXPECT_EQ(textures[i].side, writer.m_Textures[i].height);
            }
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace
