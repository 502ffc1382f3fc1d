// The map hub's item reveal (its order of steps, its wait for the hub's display, the item's
// texts with and without a linked record), the delayed refresh and rebuild, and the
// missions' part of the hub's start with and without a title transition.

#include "Game/Missions/MapHub/MapHubSequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/TestMapHubDisplay.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/Model/TestMissionList.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Missions::MapHubSequences;
using Game::Missions::UnlockItemRecord;
using ScriptRuntime::Ref;

// At 30 frames a second, 30 frames make one second and 15 make half a second; the frame counts in
// the tests rest on this.
constexpr double kHubFrame = 1.0 / 30.0;

// Records which callback ran and in what order. The list is static because the handlers are plain
// static functions with no object to write to.
struct Callbacks
{
    static void First() { calls.push_back("first"); }
    static void Second() { calls.push_back("second"); }
    static inline std::vector<std::string> calls;
};

// Builds a map scene with one MapHubSequences, an installed test mission list and both callbacks
// bound to the recorder. The animators and panels stay unset, so each test adds those it looks at.
class MapHubSequencesTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        // Added before the base set-up runs, so that the set-up sees the extra image name.
        m_MoreImages.push_back("Game.Missions.dll");
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Missions = std::make_unique<Game::Missions::TestMissionList>();
        // The list outlives a test, so it is emptied before each one.
        Callbacks::calls.clear();
        Ref<NuvroEngine::GameObject> object = Make("Hub Sequences");
        m_Sequences = object->AddComponent<MapHubSequences>();
        m_Sequences->firstCallback.Add(MapHubSequences::Callback::Handler(&Callbacks::First));
        m_Sequences->secondCallback.Add(MapHubSequences::Callback::Handler(&Callbacks::Second));
    }
    void TearDown() override
    {
        m_Sequences = nullptr;
        // The tracker is a static that the start sequence may have made; it is dropped while the
        // mission list still exists.
        Game::Missions::MissionTracker::ResetStatics();
        m_Missions.reset();
        MapSceneTest::TearDown();
    }
    // Adds the record to the installed list as well, so that other items can link to it by id. A
    // link id of 0 or more makes a link; the default of -1 makes none.
    Ref<UnlockItemRecord> Item(int32_t id, const char* name, const char* description, int32_t linkId = -1)
    {
        Ref<UnlockItemRecord> item = ScriptRuntime::New<UnlockItemRecord>();
        item->id = id;
        item->name = System::String::New(name);
        item->description = System::String::New(description);
        item->hasLinkedRecord = linkId >= 0;
        item->linkId = linkId;
        m_Missions->list->unlockItems->Add(item);
        return item;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Loop.Frame(kHubFrame);
    }
    // Reduces the recorded plays to state names, in the order they were asked for.
    std::vector<std::string> Plays(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> names;
        for (const auto& play : PlaysOf(animator))
            names.push_back(play.stateName);
        return names;
    }

    std::unique_ptr<Game::Missions::TestMissionList> m_Missions;
    Ref<MapHubSequences> m_Sequences;
};

TEST_F(MapHubSequencesTest, AnItemRevealOpensThePanelWaitsForTheDisplayThenWritesTheInfo)
{
    Game::Core::TestMapHubDisplay display;
    // The display answers busy three times and is free on the fourth question.
    display.busyAnswers = 3;
    m_Sequences->hubAnimator = AnimatorIn("HubIdle");
    m_Sequences->itemPanel = Make("Item Panel");
    m_Sequences->itemPanel->SetActive(false);
    m_Sequences->itemPanelAnimator = AnimatorIn("ItemPanelClosed");
    m_Sequences->itemBackdrop = Make("Backdrop");
    m_Sequences->bannerAnimator = AnimatorIn(Game::Map::GameEvents::kBannerShownState);
    m_Sequences->infoPanel = Make("Info Panel");
    m_Sequences->infoPanel->SetActive(false);
    // Starts from the second idle state, so the idle check has to look past the first entry of its
    // list.
    m_Sequences->infoAnimator = AnimatorIn(MapHubSequences::kInfoIdleStates[1]);
    Ref<RichText::RecordingRichText> title = Make("Info Title")->AddComponent<RichText::RecordingRichText>();
    Ref<RichText::RecordingRichText> description = Make("Info Text")->AddComponent<RichText::RecordingRichText>();
    m_Sequences->infoTitle = title;
    m_Sequences->infoDescription = description;
    Ref<UnlockItemRecord> item = Item(3, "Lantern", "Lights the way");

    m_Sequences->StartCoroutine(m_Sequences->ShowNewItem(item, true));
    // No frame has run yet: these checks cover what the coroutine does before its first wait.
    ASSERT_EQ(1, m_Sequences->shownItems->Count());
    EXPECT_TRUE(m_Sequences->busy);
    EXPECT_TRUE(m_Sequences->itemPanel->activeSelf());
    EXPECT_FALSE(m_Sequences->itemBackdrop->activeSelf());
    EXPECT_EQ(std::vector<std::string>{MapHubSequences::kHubRevealState}, Plays(m_Sequences->hubAnimator));
    EXPECT_EQ(std::vector<std::string>{MapHubSequences::kPanelOpenState}, Plays(m_Sequences->itemPanelAnimator));

    // The pause of a second asks nothing of the display.
    Frames(29);
    // After 29 frames about 0.97 seconds have passed, just short of the pause.
    EXPECT_EQ(0, display.busyQuestions);
    Frames(2);
    // By frame 31 the pause is over and the first busy answer has been given.
    EXPECT_EQ(1, display.busyQuestions);
    // Busy three times: the panel's show state waits for the fourth answer.
    Frames(2);
    // Frame 33 brings the third busy answer, so the panel is still only open.
    EXPECT_EQ(std::vector<std::string>{MapHubSequences::kPanelOpenState}, Plays(m_Sequences->itemPanelAnimator));
    Frames(1);
    // The fourth question, in frame 34, is answered free and the show state plays at once.
    EXPECT_EQ((std::vector<std::string>{MapHubSequences::kPanelOpenState, MapHubSequences::kPanelShowState}), Plays(m_Sequences->itemPanelAnimator));
    EXPECT_TRUE(m_Sequences->busy) << "one frame before the info";
    Frames(1);
    EXPECT_EQ(std::vector<std::string>{MapHubSequences::kBannerHideState}, Plays(m_Sequences->bannerAnimator));
    // Both info states appear in the same frame: the animator here does not hold the coroutine in
    // the opening state.
    EXPECT_EQ((std::vector<std::string>{MapHubSequences::kInfoOpenState, MapHubSequences::kInfoShownState}), Plays(m_Sequences->infoAnimator));
    EXPECT_EQ("Lantern", System::String::Utf8Of(title->text()));
    EXPECT_EQ("Lights the way", System::String::Utf8Of(description->text()));
    EXPECT_FALSE(m_Sequences->busy);
    EXPECT_TRUE(m_Sequences->infoPanel->activeSelf());
    EXPECT_EQ(std::vector<std::string>{"ResetDistrictWidget"}, display.calls);
}

// Covers an item without a link, one whose link is found and one whose link leads nowhere.
TEST_F(MapHubSequencesTest, ADescriptionNamesItsLinkedRecordOrNothingWhenTheRecordIsMissing)
{
    // This item has id 1 and the name "Key"; it is the record the third item links to.
    Item(1, "Key", "Opens {0}, only {0}");
    // Has a placeholder but no link, so the placeholder must come through unchanged.
    Ref<UnlockItemRecord> plain = Item(2, "Map", "Shows the way {0}");
    Ref<UnlockItemRecord> linked = Item(3, "Key", "Opens {0}, only {0}", 1);
    // No item has id 40, so the lookup fails, the name is empty and the warning is logged.
    Ref<UnlockItemRecord> dangling = Item(4, "Charm", "Guards {0}.", 40);
    struct Case
    {
        Ref<UnlockItemRecord> item;
        const char* expected;
        bool warned;
    };
    const Case cases[] = {
        {plain, "Shows the way {0}", false},
        {linked, "Opens Key, only Key", false},
        {dangling, "Guards .", true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.expected, MapHubSequences::ItemDescription(*c.item));
        // The warning ends with the name and id of the item that holds the link, not with the id
        // that was looked for.
        EXPECT_EQ(c.warned, log.Contains(std::string(MapHubSequences::kMissingLinkLog) + "Charm 4")) << c.expected;
    }
}

TEST_F(MapHubSequencesTest, TheDelayedRefreshAndRebuildRunHalfASecondLaterWithTheirCallback)
{
    Game::Core::TestMapHubDisplay display;
    m_Sequences->StartCoroutine(m_Sequences->DelayedRefresh());
    m_Sequences->StartCoroutine(m_Sequences->DelayedRebuild());
    Frames(14);
    // 14 frames are about 0.47 seconds, less than the delay of 0.5; the two frames below bring it
    // to about 0.53.
    EXPECT_TRUE(display.calls.empty());
    EXPECT_TRUE(Callbacks::calls.empty());
    Frames(2);
    // Both delays end together, and the coroutines go on in the order they were started.
    EXPECT_EQ((std::vector<std::string>{"RefreshItems true", "RebuildItemObjects false"}), display.calls);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), Callbacks::calls);
}

TEST_F(MapHubSequencesTest, TheStartRefreshesTheHubAtTheFirstFramesEndOrOnceTheTransitionEnds)
{
    // The display, the title manager and the log capture are made anew in each pass, so nothing
    // recorded in the first reaches the second.
    for (const bool transition : {false, true})
    {
        SCOPED_TRACE(transition ? "transition" : "no transition");
        Game::Core::TestMapHubDisplay display;
        Game::FrontEnd::TestTitleTransitionManager titles;
        titles.SetTransitioning(transition);
        Callbacks::calls.clear();
        LogCapture log;
        m_Sequences->StartCoroutine(m_Sequences->StartSequence());
        EXPECT_TRUE(log.Contains(MapHubSequences::kTrackerReadyLog)) << "the start makes the tracker";
        EXPECT_EQ(std::vector<std::string>{"first"}, Callbacks::calls) << "no hub: the first half of the day";
        // Even without a transition the refresh waits for the end of a frame, so the start alone
        // calls nothing.
        EXPECT_TRUE(display.calls.empty());
        Frames(3);
        if (transition)
        {
            EXPECT_TRUE(display.calls.empty()) << "held while the transition runs";
            titles.SetTransitioning(false);
            // One frame after the transition ends is enough, since the wait asks once a frame.
            Frames(1);
        }
        EXPECT_EQ((std::vector<std::string>{"RefreshHub true", "RefreshItems true"}), display.calls);
        // The second pass starts without a tracker too, so its log check again covers the making
        // of one.
        Game::Missions::MissionTracker::ResetStatics();
    }
}
} // namespace
