// The map area reads the pickup settings and the pickup controller's states from the
// manifest and refuses a bundle whose states lack the one the pickup plays, or whose
// settings do not parse; it refuses graph, ground and voice lines that do not name their
// nodes, kinds and lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteMapContent(GameContentWriter& writer);

namespace
{
// A graph, its ground and a sound table that the area takes.
const char* const kGraphLines = "map.graph-prefab = Map/G\nmap.node = A 0 0\nmap.node = B 4 0 stop\nmap.edge = A B\nmap.ground = Lawn 1 0 0 4 4\n"
                                "map.sound-table = Map/S\nmap.voice = 1 idle Hello\n";

// Each case builds a manifest text, runs WriteMapContent on a recording writer and then looks at
// one of two outcomes: the recorded paths and states when no failure is expected, or a single
// message when one is. The first case is the one place in these tests where the full lists of
// assets, prefabs and tap sounds are pinned down, so a change to what the area writes shows here
// first.
TEST(MapContent, ThePickupSettingsAndStatesComeFromTheManifestAndMustHoldThePickupState)
{
    // One script domain serves the whole table. It is opened before the first writer exists and
    // closed after the loop, so a new case needs no set-up of its own.
    ScriptRuntime::InitializeDomain("Map content tests");
    const struct
    {
        const char* what;
        // The flag and the bonus are kept as text, so that a case can hold a value such as "yes"
        // or "5 coins" that a bool or a number could not carry into the manifest.
        const char* shows;
        const char* bonus;
        // Each string becomes its own map.pickup-state line, in this order. The order matters to
        // the first case, which looks up its second state by index.
        std::vector<std::string> states;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", "1", "5", {"Idle 1", "Pickup 0.5 Idle"}, ""},
        {"no pickup state", "0", "5", {"Idle 1"}, "the ticket pickup plays the state Pickup, which map.pickup-state does not list"},
        {"a state that does not parse", "1", "5", {"Pickup soon"}, "\"Pickup soon\" is not \"<name> <seconds> [<next state>]\""},
        {"a flag that is no flag", "yes", "5", {"Pickup 0.5"}, "map.pickup-shows-bonus \"yes\" is not 1 or 0"},
        {"a bonus that is no number", "1", "5 coins", {"Pickup 0.5"}, "map.pickup-bonus \"5 coins\" is no number"},
    };
    for (const auto& c : cases)
    {
        // A new writer for each case keeps recorded paths and failures from carrying over, which
        // the exact lists and the count of one below depend on.
        RecordingContentWriter writer;
        // kGraphLines closes with a line break, so the state lines added after it start on a line
        // of their own. For the first case the text ends in "map.pickup-state = Idle 1" and
        // "map.pickup-state = Pickup 0.5 Idle".
        std::string text = std::string("map.pickup-shows-bonus = ") + c.shows + "\nmap.pickup-bonus = " + c.bonus +
                           "\nmap.pickup-prefab = Map/T\nmap.pickup-controller = Map/TC\n" + kGraphLines;
        for (const std::string& state : c.states)
            text += "map.pickup-state = " + state + "\n";
        std::string error;
        // The refused cases must get through Parse as well: "Pickup soon" is a well-formed
        // manifest line, and it is WriteMapContent that has to turn it down.
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteMapContent(writer);
        // This stands before the split into good and refused cases so that it covers both. A
        // return from the area on the first bad value, before the remaining keys were read, would
        // leave them listed here.
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        // The field is a character pointer, so it is wrapped in a string to test its content and
        // not its address.
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            EXPECT_EQ("Map/TC", writer.m_ControllerPath);
            // The size is asserted, not merely expected, because the next line indexes the second
            // state and must not run on a shorter list.
            ASSERT_EQ(2u, writer.m_States.size());
            // The third word of "Pickup 0.5 Idle" is the state that follows. "Idle 1" leaves that
            // word out, which is allowed.
            EXPECT_EQ("Idle", writer.m_States[1].next);
            // Whole lists are compared, so an extra path, a missing one or a different order fails
            // the test.
            EXPECT_EQ((std::vector<std::string>{"Config/PickupConfig", "Map/S"}), writer.m_AssetPaths);
            EXPECT_EQ((std::vector<std::string>{"Map/G", "Map/Avatars/AvatarRunner", "Map/Avatars/AvatarPainter", "Map/Avatars/AvatarSkater",
                                                "Map/Avatars/AvatarDrummer", "Map/Avatars/AvatarCaptain"}),
                      writer.m_PrefabPaths)
                << "the graph and one visual per avatar kind";
            // The count is 1 + 3 * 4 = 13. The voice line takes index 0 and the tap sounds take 1
            // to 12, so checking Street1 at 1 and Sand4 at 12 fixes both ends of that run.
            ASSERT_EQ(13u, writer.m_AudioClipPaths.size()) << "the voice line, then four tap sounds for each of three grounds";
            EXPECT_EQ("Hello", writer.m_AudioClipPaths[0]);
            EXPECT_EQ("Sounds/Map/Tap_Street1", writer.m_AudioClipPaths[1]);
            EXPECT_EQ("Sounds/Map/Tap_Sand4", writer.m_AudioClipPaths[12]);
            continue;
        }
        // Exactly one failure is wanted: a bad value must not bring further messages after it. The
        // assert also protects the index 0 used below.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        // The expected text is searched for within the message, so the area may put words around
        // it without breaking the case.
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}

// Some refused cases hold a second flaw on purpose or by brevity: "a node without place" also has
// an edge to B, which no line declares. One failure is still expected, the one for the node line,
// so nodes have to be judged before edges and the reading has to stop there.
TEST(MapContent, TheGraphAndSoundTableLinesMustNameTheirNodesKindsAndLists)
{
    ScriptRuntime::InitializeDomain("Map content tests");
    const struct
    {
        const char* what;
        // A ground line is a name, a kind, two numbers of place and two of size. The good case
        // uses kind 3, a negative place and a size of 0.5, while kind 4 and a size of 0 are
        // refused, so the cases sit on both sides of the limits.
        const char* lines;
        const char* failure; // empty: none
    } cases[] = {
        {"all well", "map.node = A 0 0\nmap.node = B 4 0 stop closed scene=Tower\nmap.edge = A B\nmap.ground = Lawn 3 -1 2 4 0.5\nmap.voice = 16 evening Night\n", ""},
        {"a node twice", "map.node = A 0 0\nmap.node = A 4 0\nmap.edge = A A\nmap.ground = Lawn 1 0 0 4 4\nmap.voice = 1 idle Hi\n", "map.node \"A 4 0\""},
        {"a node without place", "map.node = A 0\nmap.edge = A B\nmap.ground = Lawn 1 0 0 4 4\nmap.voice = 1 idle Hi\n", "map.node \"A 0\""},
        {"an unknown flag", "map.node = A 0 0 open\nmap.edge = A B\nmap.ground = Lawn 1 0 0 4 4\nmap.voice = 1 idle Hi\n", "has the flag open"},
        {"an edge to no node", "map.node = A 0 0\nmap.edge = A C\nmap.ground = Lawn 1 0 0 4 4\nmap.voice = 1 idle Hi\n", "map.edge \"A C\" does not name"},
        {"a ground kind out of range", "map.node = A 0 0\nmap.node = B 1 0\nmap.edge = A B\nmap.ground = Lawn 4 0 0 4 4\nmap.voice = 1 idle Hi\n", "map.ground \"Lawn 4 0 0 4 4\""},
        {"a ground without size", "map.node = A 0 0\nmap.node = B 1 0\nmap.edge = A B\nmap.ground = Lawn 1\nmap.voice = 1 idle Hi\n", "map.ground \"Lawn 1\""},
        {"a flat ground", "map.node = A 0 0\nmap.node = B 1 0\nmap.edge = A B\nmap.ground = Lawn 1 0 0 4 0\nmap.voice = 1 idle Hi\n", "of a positive size"},
        {"an unknown voice list", "map.node = A 0 0\nmap.node = B 1 0\nmap.edge = A B\nmap.ground = Lawn 1 0 0 4 4\nmap.voice = 1 shop Hi\n", "map.voice \"1 shop Hi\""},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        // kGraphLines is not used here, since its own node A would clash with the node A of the
        // cases, and a node declared twice is itself refused. The lines that stay the same are all
        // valid, which leaves the case's lines as the cause of a failure.
        const std::string text = std::string("map.pickup-shows-bonus = 1\nmap.pickup-bonus = 5\nmap.pickup-prefab = Map/T\nmap.pickup-controller = Map/TC\n"
                                             "map.pickup-state = Pickup 0.5\nmap.graph-prefab = Map/G\nmap.sound-table = Map/S\n") +
                                 c.lines;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteMapContent(writer);
        // This holds for refused cases too: after a bad node line, the edge, ground and voice keys
        // must still have been read.
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
// The voice lines name Hello in two lists and Night in one, so three lines must give two clips.
// The swipe sound is the one thing refused, and the voice clips are expected in spite of it.
TEST(MapContent, EachVoiceLineIsASilentClipAtItsNameOnceAndSwipeSoundsNeedTheSettings)
{
    ScriptRuntime::InitializeDomain("Map content tests");
    RecordingContentWriter writer;
    std::string error;
    // There are no node, edge or ground lines in this text, and the single failure expected below
    // means that the area accepts their absence.
    ASSERT_TRUE(writer.m_Manifest.Parse(std::string("map.pickup-shows-bonus = 1\nmap.pickup-bonus = 5\nmap.pickup-prefab = Map/T\nmap.pickup-controller = Map/TC\n"
                                                    "map.pickup-state = Pickup 0.5\nmap.graph-prefab = Map/G\nmap.sound-table = Map/S\n"
                                                    "map.voice = 1 idle Hello\nmap.voice = 2 idle Hello\nmap.voice = 2 evening Night\n"
                                                    "map.swipe-sound = Swoosh\n"),
                                        error))
        << error;
    WriteMapContent(writer);
    EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty());
    // Counting whole-path matches, and not just finding one, is what tells a clip written once
    // from a clip written twice.
    const auto clips = [&](const std::string& path) { return std::count(writer.m_AudioClipPaths.begin(), writer.m_AudioClipPaths.end(), path); };
    EXPECT_EQ(1, clips("Hello")) << "two lists, one clip";
    EXPECT_EQ(1, clips("Night"));
    // The recording writer holds no settings asset to write the names into.
    EXPECT_EQ(0, clips(std::string(Game::Map::MapPathfinder::kTapSoundPrefix) + "Swoosh"));
    // The swipe sounds must fail once, and nothing else in the manifest may add a failure of its
    // own.
    ASSERT_EQ(1u, writer.m_Failures.size());
    EXPECT_NE(std::string::npos, writer.m_Failures[0].find("the swipe sounds have no game settings")) << writer.m_Failures[0];
    ScriptRuntime::Shutdown();
}

TEST(MapContent, TheZoneMusicTableNamesItsTracksAndEachTrackIsASilentClipUnderItsFolder)
{
    ScriptRuntime::InitializeDomain("Map content tests");
    const struct
    {
        const char* what;
        const char* lines;
        // The expected clips are in the order they are recorded, which is alphabetical and without
        // repeats. Streets is both the default and a track of zone 2 yet appears once, and it
        // comes after MarketNight although its line names it first. The prefix goes straight
        // before the name, so without one the clip is plain "Streets".
        std::vector<std::string> clips;
        const char* failure; // empty: none
    } cases[] = {
        {"two zones and the default",
         "map.zone-music-prefix = Music/\nmap.zone-music-default = Streets\nmap.zone-music = 1 HarbourDay HarbourNight\nmap.zone-music = 2 Streets MarketNight\n",
         {"Music/HarbourDay", "Music/HarbourNight", "Music/MarketNight", "Music/Streets"},
         ""},
        {"no folder", "map.zone-music-default = Streets\n", {"Streets"}, ""},
        {"no zone music", "", {}, ""},
        {"the zone of no zone", "map.zone-music-default = Streets\nmap.zone-music = 0 Day Night\n", {}, "map.zone-music \"0 Day Night\""},
        {"one track only", "map.zone-music-default = Streets\nmap.zone-music = 3 Day\n", {}, "map.zone-music \"3 Day\""},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        const std::string text = std::string("map.pickup-shows-bonus = 1\nmap.pickup-bonus = 5\nmap.pickup-prefab = Map/T\nmap.pickup-controller = Map/TC\n"
                                             "map.pickup-state = Pickup 0.5\n") +
                                 kGraphLines + c.lines;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteMapContent(writer);
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            // The tap sounds and the sound table's voice line aside.
            std::vector<std::string> clips;
            // Searching backwards from position 0 can match only at the start, so this drops paths
            // that begin with the tap prefix. "Hello" is the voice line from kGraphLines; a track
            // of that name in a new case would be dropped as well.
            for (const std::string& path : writer.m_AudioClipPaths)
                if (path.rfind(Game::Map::MapPathfinder::kTapSoundPrefix, 0) != 0 && path != "Hello")
                    clips.push_back(path);
            EXPECT_EQ(c.clips, clips) << c.what;
            const bool table = std::find(writer.m_AssetPaths.begin(), writer.m_AssetPaths.end(), Game::Core::AssetRegistry::kZoneMusicTablePath) != writer.m_AssetPaths.end();
            // The check works both ways: the table asset must be there when a case has tracks, and
            // must be missing when the manifest names no zone music.
            EXPECT_EQ(!c.clips.empty(), table) << c.what;
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << c.what << ": " << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}

// Apart from the case with no scene, each case declares a start node and a camera and then varies
// one thing. Whether a scene was recorded is checked for refused cases as well as good ones.
TEST(MapContent, TheMapScenesLinesMustGiveACameraTiltAndDistanceAndZonesOfAnIdAndASize)
{
    ScriptRuntime::InitializeDomain("Map content tests");
    const struct
    {
        const char* what;
        // Pads show a rule of order: the first needs a destination as its third word, as in "1 2
        // A", while the second may be just "3 4". A third pad is refused whatever it holds.
        const char* lines;
        bool scene;
        const char* failure; // empty: none
    } cases[] = {
        {"a camera and two zones", "map.scene-start-node = A\nmap.scene-camera = 50 12\nmap.scene-zone = 1 0 0 4 4\nmap.scene-zone = 2 1 1 2 2\n", true, ""},
        {"no scene", "", false, ""},
        {"a camera of one number", "map.scene-start-node = A\nmap.scene-camera = 50\n", false, "map.scene-camera \"50\""},
        {"a camera looking up", "map.scene-start-node = A\nmap.scene-camera = -10 12\n", false, "map.scene-camera \"-10 12\""},
        {"the zone of no zone", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-zone = 0 0 0 4 4\n", false, "map.scene-zone \"0 0 0 4 4\""},
        {"a zone of no size", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-zone = 3 0 0 0 4\n", false, "map.scene-zone \"3 0 0 0 4\""},
        {"pad A without its destination", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-pad = 1 2\n", false, "map.scene-pad \"1 2\""},
        {"a third pad", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-pad = 1 2 A\nmap.scene-pad = 3 4\nmap.scene-pad = 5 6\n", false,
         "map.scene-pad \"5 6\""},
        {"a bad node line", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.node = A 0\n", false, "map.node \"A 0\""},
        {"a background of three numbers", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-background = 1 1 1\n", false,
         "map.scene-background \"1 1 1\""},
        {"a ground colour of kind 4", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-ground-colour = 4 1 1 1 1\n", false,
         "map.scene-ground-colour \"4 1 1 1 1\""},
        {"a ground kind coloured twice", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-ground-colour = 1 1 1 1 1\nmap.scene-ground-colour = 1 0 0 0 1\n",
         false, "map.scene-ground-colour \"1 0 0 0 1\""},
        {"an avatar colour with a fifth number", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-avatar-colour = 1 0 0 1 1\n", false,
         "map.scene-avatar-colour \"1 0 0 1 1\""},
        {"a node colour of three numbers", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-node-colour = 1 1 1\n", false,
         "map.scene-node-colour \"1 1 1\""},
        {"a sun without its intensity", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-light = 50 -30 1 1 1\n", false,
         "map.scene-light \"50 -30 1 1 1\""},
        {"a sun shining up", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-light = -50 0 1 1 1 1\n", false,
         "map.scene-light \"-50 0 1 1 1 1\""},
        {"a sun of no intensity", "map.scene-start-node = A\nmap.scene-camera = 50 1\nmap.scene-light = 50 0 1 1 1 0\n", false,
         "map.scene-light \"50 0 1 1 1 0\""},
    };
    // The scene's look, which a case's own line of the same key replaces.
    const std::vector<std::pair<std::string, std::string>> look = {
        {"map.scene-background", "0.5 0.7 0.9 1"}, {"map.scene-block-mesh", "Map/Block"}, {"map.scene-shader", "Standard"},
        {"map.scene-ground-colour", "1 0.3 0.7 0.3 1"}, {"map.scene-avatar-colour", "0.9 0.3 0.2 1"}, {"map.scene-node-colour", "1 1 1 1"},
        {"map.scene-light", "50 -30 1 1 1 1"}};
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string text = std::string("map.pickup-shows-bonus = 1\nmap.pickup-bonus = 5\nmap.pickup-prefab = Map/T\nmap.pickup-controller = Map/TC\n"
                                             "map.pickup-state = Pickup 0.5\nmap.graph-prefab = Map/G\nmap.sound-table = Map/S\n") +
                                 c.lines;
        std::string lookText;
        // The look is added only for a case that declares a scene, so the case without one really
        // has no scene keys. A key that the case sets itself is skipped: with its own
        // map.scene-light line, the sun "-50 0 1 1 1 1" is the only one in the text. The " =" in
        // the search makes it match the whole end of the key.
        if (std::string(c.lines).find("map.scene-start-node") != std::string::npos)
            for (const auto& [key, value] : look)
                if (std::string(c.lines).find(key + " =") == std::string::npos)
                    lookText += key + " = " + value + "\n";
        text += lookText;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteMapContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        // One name or an empty list is expected, so a refused line must leave no scene behind.
        // Both arms spell out the vector type because a bare braced list cannot stand in a
        // conditional expression.
        EXPECT_EQ(c.scene ? std::vector<std::string>{Game::Map::GameContext::kMapSceneName} : std::vector<std::string>{}, writer.m_SceneNames) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            continue;
        }
        // A bad node line fails the graph prefab's lines and the scene's alike.
        ASSERT_FALSE(writer.m_Failures.empty()) << c.what;
        // The number of failures is left open here, so the last one is searched. The assert above
        // keeps back() from being called on an empty list.
        EXPECT_NE(std::string::npos, writer.m_Failures.back().find(c.failure)) << c.what << ": " << writer.m_Failures.back();
    }
    ScriptRuntime::Shutdown();
}
} // namespace
