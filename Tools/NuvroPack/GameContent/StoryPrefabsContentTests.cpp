// The tutorial widgets' area reads the controller's states from the manifest and refuses a
// bundle whose states lack one the widgets play, or whose state lines do not parse; the
// tutorial overlay's prefabs, the map story's prefabs, the guide's widgets and the dialogue
// screen go to the paths the game loads them from, and the sounds the story plays by name
// are in it, or the bundle is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteStoryPrefabsContent(GameContentWriter& writer);

namespace
{
// The states read "<name> <seconds> [<next state>]": "Tap 0.6 Tap" names itself as its next state,
// "Press 0.2 Hold" passes on to Hold, and "Hold 1" has no third field. This list is the default of
// WidgetManifest, so tests that look at other parts of the bundle rely on it being accepted as it
// stands.
const std::vector<std::string> kGestureStates = {"Tap 0.6 Tap", "Press 0.2 Hold", "Hold 1", "Release 0.2", "MarkerA 1", "MarkerB 1", "MarkerC 1"};
const std::vector<std::string> kDialogueStates = {"DialogueHidden 0.3", "DialogueShown 0.3", "DialogueChoice 0.3"};
// The list serves twice: WidgetManifest writes these names into the manifest, and the sound test
// looks for the same names among the clips asked for. A further sound that the area requires has
// to be added here too, or the cases that expect no failure start to fail. The typing sound is not
// among them because it has a key of its own, story.dialogue-typing-sound.
const std::vector<std::string> kStorySounds = {"Sfx_DialogueOpen",   "Sfx_DialogueClose", "Sfx_DialogueTapLeft",   "Sfx_DialogueTapRight", "Sfx_DialogueOption",
                                               "Sfx_MapBuildingTap", "Sfx_CharacterTap",  "Sfx_LandmarkFirstOpen", "Sfx_LandmarkOpen"};

// Builds the text of a whole manifest, with defaults that the area accepts, so that a test changes
// the one part it is about and a failure can be traced to that part. The arguments go by position:
// a test that changes a late one has to repeat the defaults before it. A key the area newly
// requires belongs in this text, or the accepted cases of the tests below are refused.
std::string WidgetManifest(const std::vector<std::string>& states, const std::string& badgePath = "Map/LandmarkBadge",
                           const std::vector<std::string>& dialogueStates = kDialogueStates, const std::string& dialoguePath = "Dialogue/DialoguePlayer",
                           const std::string& guideCalloutPath = "Guide/Callout", const std::string& overlayLabelPath = "Tutorial/Overlay/TutorialLabel",
                           const std::vector<std::string>& gestureStates = kGestureStates)
{
    // A path passed in ends its line without a newline, so the literal that follows it has to
    // begin with one; without it the next key would run into the path's value.
    std::string text = "story.overlay-hint-prefab = Tutorial/Overlay/TutorialGestureHint\nstory.overlay-label-prefab = " + overlayLabelPath +
                       "\nstory.overlay-caption-prefab = Tutorial/Overlay/TutorialCaption\n"
                       "story.pointer-prefab = Tutorial/P\nstory.callout-prefab = Tutorial/C\nstory.wipe-prefab = Tutorial/W\n"
                       "story.widget-controller = Tutorial/Widgets\n"
                       "story.landmark-callout-prefab = Tutorial/LandmarkCallout\nstory.landmark-badge-prefab = " +
                       badgePath + "\nstory.highlight-prefab = Map/TimedEventHighlight\n"
                       "story.guide-prompt-icon-prefab = Guide/PromptIcon\nstory.guide-callout-prefab = " + guideCalloutPath +
                       "\nstory.guide-shop-callout-prefab = Guide/ShopCallout\n";
    // A list is written as the same key repeated, one line for each entry and in the order given.
    // The widget test relies on that order when it reads Hide at index 1.
    for (const std::string& state : states)
        text += "story.widget-state = " + state + "\n";
    text += "story.gesture-controller = Tutorial/Gestures\n";
    for (const std::string& state : gestureStates)
        text += "story.gesture-state = " + state + "\n";
    text += "story.dialogue-prefab = " + dialoguePath +
            "\nstory.dialogue-typing-sound = Sfx_DialogueTyping\nstory.dialogue-box-collection = SpriteCollections/SpeechBoxes SpeechBoxes 64\n"
            "story.dialogue-controller = Dialogue/Screen\n";
    for (const std::string& state : dialogueStates)
        text += "story.dialogue-state = " + state + "\n";
    // Each sound ends with its own newline, and the sound test cuts out one such line as a whole.
    // A change to this format has to be made there too.
    for (const std::string& sound : kStorySounds)
        text += "story.named-sound = " + sound + "\n";
    return text;
}

// Runs the area once for each list of widget states. An accepted list has to reach the writer
// split into name, seconds and next state; a refused one has to leave exactly one failure and
// still let the other two controllers through.
TEST(StoryPrefabsContent, TheWidgetStatesComeFromTheManifestAndMustHoldThoseTheWidgetsPlay)
{
    ScriptRuntime::InitializeDomain("Story prefab content tests");
    const std::vector<std::string> played = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    // Hide loses its next state along with the Away entry, so that nothing in the list still
    // refers to Away and the missing state is the one thing wrong with it.
    std::vector<std::string> withoutAway = {"Show 0.25", "Hide 0.5", "Wipe 2"};
    const struct
    {
        const char* what;
        std::vector<std::string> states;
        // The text is searched for within the recorded failure, so a part of the message is
        // enough, as in the case with a field too many.
        const char* failure; // empty: none
    } cases[] = {
        {"every played state", played, ""},
        {"no Away", withoutAway, "the tutorial widgets play the state Away, which story.widget-state does not list"},
        {"seconds that are no number", {"Show soon", "Hide 0.5", "Away 1", "Wipe 2"}, "\"Show soon\" is not \"<name> <seconds> [<next state>]\""},
        {"a field too many", {"Show 0.25 Hide Away", "Hide 0.5", "Away 1", "Wipe 2"}, "\"Show 0.25 Hide Away\" is not"},
    };
    for (const auto& c : cases)
    {
        // The writer collects failures, paths and states, so each case gets a new one; otherwise
        // the counts below would include what earlier cases left behind.
        RecordingContentWriter writer;
        std::string error;
        // Parsing has to succeed for the malformed states as well: to the manifest "Show soon" is
        // just a value. The area is what judges its form, and the complaint lands in m_Failures
        // while the manifest's own errors stay empty.
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(c.states), error)) << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            EXPECT_EQ("Tutorial/Widgets", writer.m_ControllerPath);
            // Four is the widgets' list alone. The same run also handles three dialogue states and
            // seven gesture states, and these must not be counted in here.
            ASSERT_EQ(4u, writer.m_States.size());
            // "Hide 0.5 Away" arrives as the name Hide, 0.5 seconds and the next state Away, while
            // "Show 0.25", which has no third field, arrives with an empty next state.
            EXPECT_EQ("Hide", writer.m_States[1].name);
            EXPECT_FLOAT_EQ(0.5f, writer.m_States[1].seconds);
            EXPECT_EQ("Away", writer.m_States[1].next);
            EXPECT_EQ("", writer.m_States[0].next);
            continue;
        }
        // One failure and no more: with "Show soon" the list also has no usable Show, yet that
        // must not be reported a second time as a missing state. The assertion also guards the
        // index 0 used below.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
        // The whole list is compared, so the order counts too: the dialogue's controller comes
        // before the gestures'. The extra parentheses keep the macro from taking the comma inside
        // the braces as the end of its argument.
        EXPECT_EQ((std::vector<std::string>{"Dialogue/Screen", "Tutorial/Gestures"}), writer.m_ControllerPaths)
            << c.what << ": the widgets' controller is not asked for";
    }
    ScriptRuntime::Shutdown();
}

// The hands' and markers' controller holds every state the prompt icon and the gesture
// hint play; one missing refuses the bundle and the controller is not asked for.
TEST(StoryPrefabsContent, TheGestureStatesMustHoldThoseTheHandsAndMarkersPlay)
{
    ScriptRuntime::InitializeDomain("Story gesture content tests");
    // The widgets' list is a good one throughout, so a failure recorded in this test comes from
    // the gesture states.
    const std::vector<std::string> widgets = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    const struct
    {
        const char* what;
        std::vector<std::string> states;
        const char* failure;  // empty: none
    } cases[] = {
        {"every played state", kGestureStates, ""},
        {"no hold", {"Tap 0.6 Tap", "Press 0.2", "Release 0.2", "MarkerA 1", "MarkerB 1", "MarkerC 1"},
         "the tutorial's hands and markers play the state Hold, which story.gesture-state does not list"},
        {"no third marker", {"Tap 0.6 Tap", "Press 0.2 Hold", "Hold 1", "Release 0.2", "MarkerA 1", "MarkerB 1"},
         "play the state MarkerC, which story.gesture-state does not list"},
        {"seconds that are no number", {"Tap often"}, "story.gesture-state \"Tap often\" is not"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        // The gesture states are the last parameter, so the defaults before them are spelled out
        // unchanged.
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(widgets, "Map/LandmarkBadge", kDialogueStates, "Dialogue/DialoguePlayer", "Guide/Callout",
                                                           "Tutorial/Overlay/TutorialLabel", c.states),
                                            error))
            << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        // Looks for this one path and leaves the others alone, since the widgets' and the
        // dialogue's controllers are asked for in the same run.
        const bool asked = std::find(writer.m_ControllerPaths.begin(), writer.m_ControllerPaths.end(), "Tutorial/Gestures") != writer.m_ControllerPaths.end();
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            EXPECT_TRUE(asked) << c.what;
            continue;
        }
        // The list with just "Tap often" lacks the other states as well, but the line that does
        // not parse is the single failure expected.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
        EXPECT_FALSE(asked) << c.what;
    }
    ScriptRuntime::Shutdown();
}

// The dialogue screen's prefab stands where the map pools it from, and its animator has the
// three states the screen plays; the recording writer makes no controller, so the prefab
// itself is not asked for.
TEST(StoryPrefabsContent, TheDialogueScreensStatesAndPathAreTheOnesTheGameUses)
{
    ScriptRuntime::InitializeDomain("Story dialogue prefab content tests");
    const std::vector<std::string> played = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    // The cases vary the states and the prefab's path separately. The further state, Bounce,
    // stands between the required ones, which shows that the list may hold more than the three and
    // that they need not be adjacent.
    const struct
    {
        const char* what;
        std::vector<std::string> states;
        std::string path;
        const char* failure;  // empty: none
    } cases[] = {
        {"the three states", kDialogueStates, "Dialogue/DialoguePlayer", ""},
        {"a further state", {"DialogueHidden 0.3", "DialogueShown 0.3", "Bounce 1 DialogueShown", "DialogueChoice 0.3"}, "Dialogue/DialoguePlayer", ""},
        {"no choice state", {"DialogueHidden 0.3", "DialogueShown 0.3"}, "Dialogue/DialoguePlayer",
         "the dialogue screen's animator play the state DialogueChoice, which story.dialogue-state does not list"},
        {"seconds that are no number", {"DialogueHidden soon", "DialogueShown 0.3", "DialogueChoice 0.3"}, "Dialogue/DialoguePlayer",
         "story.dialogue-state \"DialogueHidden soon\" is not"},
        {"another path", kDialogueStates, "Dialogue/Other", "from Dialogue/DialoguePlayer, the manifest records Dialogue/Other"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(played, "Map/LandmarkBadge", c.states, c.path), error)) << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        // The controller's path is checked for the accepted cases; for the refused ones the test
        // looks at the failure alone.
        const bool asked = std::find(writer.m_ControllerPaths.begin(), writer.m_ControllerPaths.end(), "Dialogue/Screen") != writer.m_ControllerPaths.end();
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            EXPECT_TRUE(asked) << c.what;
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}

// Runs the area twice, with the full list of sounds and with one taken out. The first run must ask
// for a clip under each name, the second must name the missing sound in its failure.
TEST(StoryPrefabsContent, EverySoundTheStoryPlaysByNameIsASilentClipOrTheBundleIsRefused)
{
    ScriptRuntime::InitializeDomain("Story sound content tests");
    const std::vector<std::string> played = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(played), error)) << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Failures.empty()) << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
        // Each name is looked up by itself, so the clips may come in another order and further
        // ones may be among them.
        for (const std::string& sound : kStorySounds)
            EXPECT_NE(std::find(writer.m_AudioClipPaths.begin(), writer.m_AudioClipPaths.end(), sound), writer.m_AudioClipPaths.end()) << sound;
    }
    {
        RecordingContentWriter writer;
        std::string text = WidgetManifest(played);
        const std::string line = "story.named-sound = Sfx_CharacterTap\n";
        // The line must match what WidgetManifest writes to the character: if it were not found,
        // erase would get npos as its start and throw. Taking the newline along leaves the
        // neighbouring entries intact.
        text.erase(text.find(line), line.size());
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(text, error)) << error;
        WriteStoryPrefabsContent(writer);
        // Unlike the other tests, this one allows further failures after the first, but compares
        // the first as a whole message.
        ASSERT_FALSE(writer.m_Failures.empty());
        EXPECT_EQ("the manifest's story.named-sound lacks Sfx_CharacterTap, which the story plays", writer.m_Failures[0]);
    }
    ScriptRuntime::Shutdown();
}

// The recording writer makes no controller, so of the prefabs only those without an
// animator are asked for: the tutorial overlay's three, then the map story's.
TEST(StoryPrefabsContent, TheMapStorysPrefabsGoToThePathsTheGameLoadsThemFrom)
{
    ScriptRuntime::InitializeDomain("Story map prefab content tests");
    const std::vector<std::string> played = {"Show 0.25", "Hide 0.5 Away", "Away 1", "Wipe 2"};
    const std::string hint = "Tutorial/Overlay/TutorialGestureHint", label = "Tutorial/Overlay/TutorialLabel", caption = "Tutorial/Overlay/TutorialCaption";
    const struct
    {
        const char* what;
        std::string badgePath;
        std::string guideCalloutPath;
        std::string overlayLabelPath;
        // The paths expected in the order they are asked for. A prefab with a wrong path drops out
        // and the rest stay: with Map/Badge the list goes from five to four. A wrong path for the
        // guide's callout leaves all five, as that prefab is not among those this writer is asked
        // for.
        std::vector<std::string> prefabs;
        const char* failure;  // empty: none
    } cases[] = {
        {"the game's paths", "Map/LandmarkBadge", "Guide/Callout", label, {hint, label, caption, "Map/LandmarkBadge", "Map/TimedEventHighlight"}, ""},
        {"another badge path", "Map/Badge", "Guide/Callout", label, {hint, label, caption, "Map/TimedEventHighlight"},
         "from Map/LandmarkBadge, the manifest records Map/Badge"},
        {"another path of the guide's callout", "Map/LandmarkBadge", "Guide/Bubble", label, {hint, label, caption, "Map/LandmarkBadge", "Map/TimedEventHighlight"},
         "from Guide/Callout, the manifest records Guide/Bubble"},
        {"another path of the overlay's label", "Map/LandmarkBadge", "Guide/Callout", "Tutorial/Label", {hint, caption, "Map/LandmarkBadge", "Map/TimedEventHighlight"},
         "from Tutorial/Overlay/TutorialLabel, the manifest records Tutorial/Label"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(WidgetManifest(played, c.badgePath, kDialogueStates, "Dialogue/DialoguePlayer", c.guideCalloutPath, c.overlayLabelPath), error))
            << error;
        WriteStoryPrefabsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what;
        // Compares the full list before the cases part ways, so a refused bundle is also held to
        // the prefabs that should still be asked for, with none extra and none out of order.
        EXPECT_EQ(c.prefabs, writer.m_PrefabPaths) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace
