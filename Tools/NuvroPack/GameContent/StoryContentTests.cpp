// The story area refuses a bundle whose manifest records other step names or another key
// suffix than the game's, or other tutorial keys: they are save keys, never renamed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteStoryContent(GameContentWriter& writer);

namespace
{
// Copies the game's hub keys into a vector, so that a case can rename or drop one. As they come
// from the game's own constant, a rename there is not noticed through this list, but through the
// literal HC1 that a case expects in its message.
std::vector<std::string> GameHubKeys()
{
    return std::vector<std::string>(Game::Story::kHubSheetKeys.begin(), Game::Story::kHubSheetKeys.end());
}

// Builds the manifest text the tests start from; with the game's steps and step suffix, the
// defaults make one the area accepts. The twelve tutorial keys are spelled out instead of read
// from the game, so renaming one in the game makes the accepted case fail.
std::string StoryManifest(const std::string& suffix, const std::vector<std::string>& steps, const std::string& tutorialSuffix = "_Done",
                          std::vector<std::string> tutorialKeys = {"A1", "A2", "B1", "B2", "B3", "B4", "B5", "C1", "F1", "F2", "F3", "F4"},
                          std::vector<std::string> hubKeys = GameHubKeys())
{
    // The greeting and avatar entries are the same in each case, so a refusal comes from what the
    // case varies. The suffix here belongs to the conversation steps; the tutorial has its own
    // further down.
    std::string text = "story.greeting-path = Conversations/Greeting\nstory.greeting-speakers = 1 2\nstory.greeting-line = Hi\n"
                       "story.avatar-path = Conversations/Avatar\nstory.avatar-variant = 1 Hi\nstory.step-key-suffix = " +
                       suffix + "\n";
    // One line per step, in the vector's order. The order matters, because the check compares by
    // position and reports the index.
    for (const std::string& step : steps)
        text += "story.step = " + step + "\n";
    text += "story.tutorial-suffix = " + tutorialSuffix + "\nstory.tutorial-negation = !\nstory.tutorial-loading-scene = Loading\n";
    for (const std::string& key : tutorialKeys)
        text += "story.tutorial-key = " + key + "\n";
    for (const std::string& key : hubKeys)
        text += "story.tutorial-hub-key = " + key + "\n";
    return text;
}

// Each case differs from the accepted manifest in one thing and must cause one failure that names
// it. The messages quote the game's value, not the manifest's: with CityTour at index 20, the text
// looked for is "step 20 is MapTour".
TEST(StoryContent, RenamedStepsOrAnotherSuffixStopTheBundle)
{
    // The script domain is started before the first writer exists. The writers live inside the
    // loop body, so they are all destroyed before the shutdown at the end of the test.
    ScriptRuntime::InitializeDomain("Story content tests");
    std::vector<std::string> names(Game::Story::kConversationStepNames.begin(), Game::Story::kConversationStepNames.end());
    std::vector<std::string> renamed = names;
    // The index counts from zero, so this is the 21st step. The number of steps stays right, which
    // leaves the name as the only difference.
    renamed[20] = "CityTour";
    std::vector<std::string> shorter = names;
    // Dropping the last step keeps the others at their positions, so only the count is wrong: the
    // game's 23 names become the 22 of the expected message.
    shorter.pop_back();
    // Needed only because the hub keys are the last parameter: a case that passes its own hub keys
    // must also pass the tutorial keys before them, and these must be the game's to add no second
    // failure.
    const std::vector<std::string> tutorialKeys(Game::Story::kTutorialSheetKeys.begin(), Game::Story::kTutorialSheetKeys.end());
    std::vector<std::string> renamedHubKey = GameHubKeys();
    // C1 is a key of the other tutorial sheet, so the case also shows that a known key does not
    // pass in the wrong list.
    renamedHubKey[7] = "C1";
    std::vector<std::string> shorterHubKeys = GameHubKeys();
    // Leaves 17 of the game's 18 hub keys, the count the message reports.
    shorterHubKeys.pop_back();
    // The step suffix differs from the tutorial's "_Done". That is why "_Done" serves as the wrong
    // step suffix in one case, while it is the right tutorial suffix by default.
    const std::string suffix = Game::Story::ConversationManager::kStepKeySuffix;
    const struct
    {
        const char* what;
        std::string manifest;
        const char* failure;  // empty: none
    } cases[] = {
        {"the game's own", StoryManifest(suffix, names), ""},
        {"a renamed step", StoryManifest(suffix, renamed), "step 20 is MapTour"},
        {"a missing step", StoryManifest(suffix, shorter), "has 22 steps"},
        {"another suffix", StoryManifest("_Done", names), "suffix"},
        {"another tutorial suffix", StoryManifest(suffix, names, "_Finished"), "story.tutorial-suffix"},
        {"a renamed sheet key", StoryManifest(suffix, names, "_Done", {"A1", "A2", "B1", "B2", "B3", "B4", "B5", "C1", "F1", "F2", "F3", "G4"}), "key 11 is F4"},
        {"a renamed hub key", StoryManifest(suffix, names, "_Done", tutorialKeys, renamedHubKey), "hub lessons' sheet key 7 is HC1"},
        {"a missing hub key", StoryManifest(suffix, names, "_Done", tutorialKeys, shorterHubKeys), "hub lessons' sheet has 17 keys"},
    };
    for (const auto& c : cases)
    {
        // A new writer for each case, since failures pile up in it and the checks below count
        // them.
        RecordingContentWriter writer;
        std::string error;
        // The text must parse even in the refused cases, so that the refusal comes from the story
        // area and not from the manifest's syntax.
        ASSERT_TRUE(writer.m_Manifest.Parse(c.manifest, error)) << error;
        WriteStoryContent(writer);
        // Checked after the area has read its entries. A wrong value is to be noted as a failure
        // of the writer, not as an error of the manifest.
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            continue;
        }
        // Exactly one failure: a second would mean that one wrong entry sets off other checks.
        // This has to stop the test when it does not hold, because the next line reads the first
        // element.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace

namespace
{
// A lesson line holds a class, an asset path, scenes joined by commas and, optionally, unlocks
// joined by commas. A lesson's own unlock is the last part of its path with the tutorial suffix:
// Tutorial/Steps/Gift gives Gift_Done, which a lesson further down may ask for. FigureLevel
// unlocks need no earlier lesson, and a leading "!" is accepted.
TEST(StoryContent, LessonStepsAreWrittenOfTheirClassesOrTheEntryIsRefused)
{
    ScriptRuntime::InitializeDomain("Story lesson content tests");
    std::vector<std::string> names(Game::Story::kConversationStepNames.begin(), Game::Story::kConversationStepNames.end());
    const std::string base = StoryManifest(Game::Story::ConversationManager::kStepKeySuffix, names);
    // Three numbers per offset; the bad offset case gives two. These two are enough for the battle
    // lessons, while the hub and menu lessons need further ones.
    const std::string offsets = "story.lesson-hub-button-offset = 0 20 0\nstory.lesson-gate-offset = 0 -15 0\n";
    const std::string hubOffsets = offsets + "story.lesson-figure-offset = 0 25 0\nstory.lesson-display-offset = 0 -20 0\n";
    // Adds the unlock First_Done. Placed before another lesson it satisfies that unlock; placed
    // after it, as in the later lesson case, it does not.
    const std::string first = "story.lesson = FirstBattleLessons Tutorial/Steps/First Map,Battle\n";
    const struct
    {
        const char* what;
        std::string lines;
        // The lesson assets expected in manifest order, also for refused bundles. A line with an
        // unknown class, missing scenes or missing offsets writes no asset, whereas a lesson with
        // an unmet unlock is still written and only the failure is noted.
        std::vector<std::string> paths;
        const char* failure;  // empty: none
    } cases[] = {
        {"two lessons", offsets + "story.lesson = FirstBattleLessons Tutorial/Steps/First Map,Battle\nstory.lesson = TeamPickPairLesson Tutorial/Steps/Pair VersusLobby\n",
         {"Tutorial/Steps/First", "Tutorial/Steps/Pair"}, ""},
        {"an unknown class", offsets + "story.lesson = NoLesson Tutorial/Steps/None Map\n", {}, "NoLesson"},
        {"no scenes", offsets + "story.lesson = PvpItemLesson Tutorial/Steps/Items\n", {}, "PvpItemLesson"},
        {"a bad offset", "story.lesson-hub-button-offset = 0 20\nstory.lesson-gate-offset = 0 -15 0\nstory.lesson = MapToHubLesson Tutorial/Steps/Hub Map\n", {},
         "hub-button-offset"},
        {"hub lessons after earlier ones and figure levels",
         hubOffsets + first + "story.lesson = HubGiftPointerLesson Tutorial/Steps/Gift Map,LoadoutHub First_Done,FigureLevel5\n"
                              "story.lesson = HubSlotPointerLesson Tutorial/Steps/Slot LoadoutHub Gift_Done,!FigureLevel10\n"
                              "story.lesson = LoadoutAbilityLesson Tutorial/Steps/Ability Map FigureLevel10\n",
         {"Tutorial/Steps/First", "Tutorial/Steps/Gift", "Tutorial/Steps/Slot", "Tutorial/Steps/Ability"}, ""},
        {"an unlock no lesson adds", hubOffsets + first + "story.lesson = HubSlotPointerLesson Tutorial/Steps/Slot LoadoutHub Gift_Done\n",
         {"Tutorial/Steps/First", "Tutorial/Steps/Slot"}, "needs the unlock Gift_Done"},
        {"an unlock of a later lesson",
         hubOffsets + "story.lesson = HubSlotPointerLesson Tutorial/Steps/Slot LoadoutHub First_Done\n" + first, {"Tutorial/Steps/Slot", "Tutorial/Steps/First"},
         "needs the unlock First_Done"},
        {"a hub lesson without its offsets", offsets + first + "story.lesson = HubGiftPointerLesson Tutorial/Steps/Gift Map FigureLevel5\n",
         {"Tutorial/Steps/First"}, "figure-offset"},
        {"a field too many", offsets + "story.lesson = FirstBattleLessons Tutorial/Steps/First Map FigureLevel5 more\n", {}, "FirstBattleLessons"},
        {"the map's lessons with the menu's offsets",
         offsets + "story.lesson-menu-button-offset = 0 20 0\nstory.lesson-menu-panel-offset = 0 -25 0\nstory.lesson-menu-detail-offset = 0 25 0\n" + first +
             "story.lesson = HubButtonGuideLesson Tutorial/Steps/Guide Map First_Done\n"
             "story.lesson = HubButtonPointerLesson Tutorial/Steps/Pointer Map Guide_Done,FigureLevel5\n"
             "story.lesson = MapMenuLesson Tutorial/Steps/Menu Map Pointer_Done\n",
         {"Tutorial/Steps/First", "Tutorial/Steps/Guide", "Tutorial/Steps/Pointer", "Tutorial/Steps/Menu"}, ""},
        {"the menu's lesson without its detail offset",
         offsets + "story.lesson-menu-button-offset = 0 20 0\nstory.lesson-menu-panel-offset = 0 -25 0\nstory.lesson = MapMenuLesson Tutorial/Steps/Menu Map\n", {},
         "menu-detail-offset"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(base + c.lines, error)) << error;
        WriteStoryContent(writer);
        std::vector<std::string> lessons;
        // The area may write other assets too, so only paths that begin with "Tutorial/" are kept;
        // rfind from position 0 is a prefix test.
        for (const std::string& path : writer.m_AssetPaths)
            if (path.rfind("Tutorial/", 0) == 0)
                lessons.push_back(path);
        // Compared before the failure branch, so that refused cases are held to their paths as
        // well.
        EXPECT_EQ(c.paths, lessons) << c.what;
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace

namespace
{
// With the tutorial's sheet among the localization tables, each text the tutorial shows
// needs its English line; the sheet's two unlock keys need none, and a bundle without the
// sheet is not asked for any.
TEST(StoryContent, TheTutorialsSheetHoldsAnEnglishLineForEachShownText)
{
    ScriptRuntime::InitializeDomain("Story text content tests");
    std::vector<std::string> names(Game::Story::kConversationStepNames.begin(), Game::Story::kConversationStepNames.end());
    const std::string base = StoryManifest(Game::Story::ConversationManager::kStepKeySuffix, names);
    // Ten of the twelve tutorial keys: A2 and B5 are the unlock keys left out.
    std::vector<std::string> shown = {"A1", "B1", "B2", "B3", "B4", "C1", "F1", "F2", "F3", "F4"};
    shown.insert(shown.end(), Game::Story::kHubSheetKeys.begin(), Game::Story::kHubSheetKeys.end());
    // These names are literals, so a prompt the area newly asks for must be added here too, or the
    // case with every text fails.
    for (const char* prompt : {"MapToHubButtonPrompt", "MapToHubGatePrompt", "MapToHubItemPrompt", "MapToHubEquipPrompt", "MapToHubLastItemPrompt",
                               "PvpItemSlotPrompt", "PvpItemPrompt", "SpecialMeterPrompt", "SpecialTapPrompt", "TeamPickSelectLabel", "TeamPickEntryLabel",
                               "ChargeBarFirst", "ChargeBarSecond", "AbilityResultFirst", "AbilityResultSecond", "PickupTapPrompt", "WalkthroughInfo",
                               "WalkthroughDrag", "WalkthroughBonus", "SwapPrompt", "SwapMeterPrompt", "ShopTapLabel"})
        shown.push_back(prompt);
    // Gives each shown key an English line except the one named; an empty name leaves out none.
    // The French line for PvpItemPrompt is present throughout, so leaving out that key's English
    // line shows that another language does not count.
    auto texts = [&shown](const std::string& missing) {
        std::string lines = "localization.table = Common\nlocalization.table = Tutorial\nlocalization.text = FR Tutorial PvpItemPrompt Choisis\n";
        for (const std::string& key : shown)
            if (key != missing)
                lines += "localization.text = EN Tutorial " + key + " Text of " + key + "\n";
        return lines;
    };
    const struct
    {
        const char* what;
        std::string lines;
        const char* failure;  // empty: none
    } cases[] = {
        {"every shown text", texts(""), ""},
        {"no sheet", "localization.table = Common\n", ""},
        {"a prompt only in French", texts("PvpItemPrompt"), "text PvpItemPrompt"},
        {"a hub caption missing", texts("HC4"), "text HC4"},
        {"a battle lesson's text missing", texts("WalkthroughDrag"), "text WalkthroughDrag"},
        {"the shop's tap label missing", texts("ShopTapLabel"), "text ShopTapLabel"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(base + c.lines, error)) << error;
        WriteStoryContent(writer);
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

namespace
{
// The map dialogue's conversations: the game's fixed ones must all be listed, each line
// names a listed conversation and reads as its kind asks, and a listed conversation with
// nothing wrong passes.
TEST(StoryContent, TheDialoguesConversationsHoldTheGamesFixedOnesAndWellFormedLines)
{
    using Game::Story::DialogueManager;
    ScriptRuntime::InitializeDomain("Story conversation content tests");
    std::vector<std::string> names(Game::Story::kConversationStepNames.begin(), Game::Story::kConversationStepNames.end());
    const std::string base = StoryManifest(Game::Story::ConversationManager::kStepKeySuffix, names);
    std::vector<std::string> fixed = {Game::Story::kFewFiguresConversation, DialogueManager::kModeLockedConversation, DialogueManager::kPausedConversation};
    // The cases below write their lines for Conversations/Arrival, so that name has to be among
    // the conversations gathered here.
    fixed.insert(fixed.end(), std::begin(DialogueManager::kSequenceConversations), std::end(DialogueManager::kSequenceConversations));
    fixed.insert(fixed.end(), std::begin(DialogueManager::kSeenConversations), std::end(DialogueManager::kSeenConversations));
    // Lists the fixed conversations with two speakers each, without the one named; an empty name
    // keeps them all.
    auto listed = [&fixed](const std::string& left) {
        std::string lines;
        for (const std::string& name : fixed)
            if (name != left)
                lines += "story.conversation = " + name + " 3 12\n";
        return lines;
    };
    // With all the fixed ones listed, the line a case appends is the only thing that can be
    // refused. Sides are 0 or 1, a reward has three numbers such as 0:0:100, and a conversation
    // needs both its speakers.
    const std::string all = listed("");
    const struct
    {
        const char* what;
        std::string lines;
        const char* failure;  // empty: none
    } cases[] = {
        {"each kind of line",
         all + "story.conversation-line = Conversations/Arrival speech 0 Hello\n"
               "story.conversation-line = Conversations/Arrival rewards 1 0:0:100,1:2:5 Take these\n"
               "story.conversation-line = Conversations/Arrival offer 0 3 0 50 A job\n"
               "story.conversation-line = Conversations/Arrival action 1 5 SomeKey Done\n",
         ""},
        {"a fixed one missing", listed(DialogueManager::kSequenceConversations[2]), DialogueManager::kSequenceConversations[2]},
        {"a line of no conversation", all + "story.conversation-line = Conversations/Elsewhere speech 0 Hello\n", "names no story.conversation"},
        {"another kind", all + "story.conversation-line = Conversations/Arrival song 0 La\n", "Conversations/Arrival song"},
        {"a third side", all + "story.conversation-line = Conversations/Arrival speech 2 Hello\n", "speech 2"},
        {"a reward without its count", all + "story.conversation-line = Conversations/Arrival rewards 0 0:0 Take\n", "rewards 0 0:0"},
        {"an offer without its price", all + "story.conversation-line = Conversations/Arrival offer 0 3\n", "offer 0 3"},
        {"speakers missing", all + "story.conversation = Conversations/Odd 3\n", "Conversations/Odd 3"},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(base + c.lines, error)) << error;
        WriteStoryContent(writer);
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what << ": " << (writer.m_Failures.empty() ? "" : writer.m_Failures[0]);
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        // The expected text mostly quotes the start of the refused line, which shows that the
        // message points to the right entry.
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
    }
    ScriptRuntime::Shutdown();
}
} // namespace
