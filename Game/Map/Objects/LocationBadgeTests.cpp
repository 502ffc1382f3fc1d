// The badge's five looks, its text in the current language, and the day mode that hides
// it in one half of the day and shows an icon in the other; and the preset record's
// defaults.

#include "Game/Map/Objects/LocationBadge.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Objects/EntryPresetRecord.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::LocationBadge;
using ScriptRuntime::Ref;

// Puts a badge in a scene with a title manager, two language tables and a fake for the renderer's
// enabled call. Tests change the state, language or clock and read back the recorded text and
// renderer switches.
class LocationBadgeTest : public Game::Map::MapSceneTest
{
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override
    {
        MapSceneTest::SetUp();
        // The entry keys must equal kClosedTextKey and kLockedTextKey; the two languages use
        // different words so that a redraw is visible in the label.
        m_Host.AddTable("EN", "Common", "<texts><entry key='map_location_closed'>Closed</entry><entry key='map_location_locked'>Locked</entry></texts>");
        m_Host.AddTable("FR", "Common", "<texts><entry key='map_location_closed'>Ferme</entry><entry key='map_location_locked'>Verrouille</entry></texts>");
        m_Host.AddTable("FR", "Battle", "<texts/>");
        // Made before any badge, because a badge looks the manager up when it is enabled in order
        // to subscribe.
        m_Titles = std::make_unique<Game::FrontEnd::TestTitleTransitionManager>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Records the last value set for each renderer, so the icons can be checked without real
        // rendering.
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                         [this](ScriptRuntime::Object* renderer, bool enabled) { m_Enabled[renderer] = enabled; });
    }
    void TearDown() override
    {
        m_Badge = nullptr;
        m_Hub = nullptr;
        MapSceneTest::TearDown();
        // The manager and the fakes outlast the scene's teardown, so a badge disabled during it
        // can still reach them.
        m_Titles.reset();
        m_Fakes.reset();
    }

    // A badge under an inactive object, so that the test sets its fields before it enables.
    Ref<LocationBadge> MakeBadge(bool followsClock, int32_t dayMode)
    {
        Ref<NuvroEngine::GameObject> object = Make("Badge");
        object->SetActive(false);
        m_Badge = object->AddComponent<LocationBadge>();
        // The root is a child of the badge's object: hiding it leaves the badge itself enabled,
        // with its subscriptions and coroutines in place.
        m_Badge->Root = Make("Badge Root", object);
        m_Badge->Label = Make("Badge Label", m_Badge->Root)->AddComponent<RichText::RecordingRichText>();
        m_Badge->Icon = Make("Badge Icon", m_Badge->Root)->transform();
        m_Badge->DayOnlyIcon = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_Badge->NightOnlyIcon = NuvroEngine::NewFakeEngineObject<NuvroEngine::Renderer>();
        m_Badge->FollowsClock = followsClock;
        m_Badge->DayMode = dayMode;
        // Runs OnEnable with the fields already set; FollowsClock in particular is read there to
        // decide whether the clock check starts.
        object->SetActive(true);
        return m_Badge;
    }
    // The scene context and a hub in the half of the day given.
    void MakeClock(bool firstHalf)
    {
        MakeContext();
        m_Hub = MakeInactiveHub();
        // The clock is set while the hub is still inactive, so it comes up already in the wanted
        // half of the day.
        if (!firstHalf)
            m_Hub->SetNightClock();
        m_Hub->gameObject()->SetActive(true);
    }
    // The cast holds because MakeBadge puts a RecordingRichText on the label.
    std::string LabelText() { return static_cast<RichText::RecordingRichText*>(m_Badge->Label.Get())->Recorded().text; }
    // Indexing the map adds false for a renderer with no record, so an icon that was never
    // switched reads as off.
    bool DayIconOn() { return m_Enabled[m_Badge->DayOnlyIcon.Get()]; }
    bool NightIconOn() { return m_Enabled[m_Badge->NightOnlyIcon.Get()]; }

    std::unique_ptr<Game::FrontEnd::TestTitleTransitionManager> m_Titles;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<ScriptRuntime::Object*, bool> m_Enabled;
    Ref<LocationBadge> m_Badge;
    Ref<Game::Map::TestGameEvents> m_Hub;
};

TEST_F(LocationBadgeTest, EachStateShowsItsLookAndOthersHideTheRootKeepingTheState)
{
    MakeBadge(false, 0);
    // The order of the rows matters: states 2 and 3 expect the text that state 1 left on the
    // label.
    const struct
    {
        int32_t state;
        bool label;
        bool icon;
        bool dayIcon;
        bool nightIcon;
        const char* text;
    } cases[] = {
        {1, true, false, false, false, "Closed"},
        {2, false, true, true, false, "Closed"},
        {3, false, true, false, true, "Closed"},
        {4, true, false, false, false, "Locked"},
    };
    for (const auto& c : cases)
    {
        // Hidden before each case, so that an active root proves SetState showed it.
        m_Badge->Root->SetActive(false);
        m_Badge->SetState(c.state);
        EXPECT_TRUE(m_Badge->Root->activeSelf()) << c.state;
        EXPECT_EQ(c.label, m_Badge->Label->gameObject()->activeSelf()) << c.state;
        EXPECT_EQ(c.icon, m_Badge->Icon->gameObject()->activeSelf()) << c.state;
        EXPECT_EQ(c.dayIcon, DayIconOn()) << c.state;
        EXPECT_EQ(c.nightIcon, NightIconOn()) << c.state;
        EXPECT_EQ(c.text, LabelText()) << c.state << ": the icons leave the last text";
        EXPECT_EQ(c.state, m_Badge->get_State());
    }
    // The loop above ended in state 4, which shows the label; that is why the label is still
    // expected to be active here.
    for (int32_t hidden : {0, 5, -1})
    {
        m_Badge->set_State(hidden);
        EXPECT_FALSE(m_Badge->Root->activeSelf()) << hidden;
        EXPECT_EQ(hidden, m_Badge->State);
        EXPECT_TRUE(m_Badge->Label->gameObject()->activeSelf()) << "a hidden state leaves the parts as they were";
    }
    // Writing the field changes nothing on screen, so the look seen after Reapply comes from the
    // stored state.
    m_Badge->State = 2;
    m_Badge->Reapply();
    EXPECT_TRUE(m_Badge->Root->activeSelf());
    EXPECT_TRUE(DayIconOn());
}

TEST_F(LocationBadgeTest, ALanguageChangeRedrawsOnlyTheTextStates)
{
    MakeBadge(false, 0);
    EXPECT_EQ(1u, m_Titles->LanguageChangedHandlerCount());
    m_Badge->SetState(4);
    ASSERT_EQ("Locked", LabelText());
    ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(Game::Core::GameLanguage::FR));
    // Setting the language does not touch the label; the badge redraws when the manager raises
    // this event.
    m_Titles->RaiseLanguageChanged();
    EXPECT_EQ("Verrouille", LabelText());

    m_Badge->SetState(1);
    EXPECT_EQ("Ferme", LabelText());
    // State 3 keeps the key of state 1 but deactivates the label, so the next language change
    // returns early in RefreshText.
    m_Badge->SetState(3);
    ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(Game::Core::GameLanguage::EN));
    m_Titles->RaiseLanguageChanged();
    EXPECT_EQ("Ferme", LabelText()) << "an icon state hides the label, which keeps its text";

    m_Badge->gameObject()->SetActive(false);
    EXPECT_EQ(0u, m_Titles->LanguageChangedHandlerCount());
    m_Badge->gameObject()->SetActive(true);
    EXPECT_EQ(1u, m_Titles->LanguageChangedHandlerCount()) << "enabled again, it listens once";
}

// Mode 1 hides the badge in the first half and shows the day-only icon in the second;
// mode 2 the other way round; mode 0 only listens to the clock. The given state stays.
TEST_F(LocationBadgeTest, TheDayModeFollowsTheHalvesOfTheDay)
{
    // The two icon columns are compared after the switch to the second half, so the row for mode 2
    // expects the night-only icon although the first half hides the badge's root in mode 1 alone.
    const struct
    {
        int32_t dayMode;
        bool firstHalfShown;
        bool secondHalfShown;
        bool dayIcon;
        bool nightIcon;
    } cases[] = {
        {1, false, true, true, false},
        {2, true, false, false, true},
        {0, true, true, false, false},
    };
    for (const auto& c : cases)
    {
        // The context and hub come before the badge, whose first clock check needs both to
        // subscribe.
        MakeClock(true);
        MakeBadge(true, c.dayMode);
        // The text look is applied before the first frame ends, so the clock check that follows
        // has something to cover or, in mode 0, to leave.
        m_Badge->SetState(4);
        // Drops the switches made so far, by this SetState and by earlier cases, so that what is
        // read later comes from the clock checks.
        m_Enabled.clear();
        m_Loop.Frame(kFrame);
        EXPECT_EQ(c.firstHalfShown, m_Badge->Root->activeSelf()) << c.dayMode;
        EXPECT_TRUE(m_Badge->SubscribedToClock);

        m_Hub->SetNightClock();
        // Changing the clock does not update the badge by itself; the event starts the check,
        // which takes effect at the end of the next frame.
        m_Hub->m_StateEvent.Invoke();
        m_Loop.Frame(kFrame);
        EXPECT_EQ(c.secondHalfShown, m_Badge->Root->activeSelf()) << c.dayMode;
        EXPECT_EQ(c.dayIcon, DayIconOn()) << c.dayMode;
        EXPECT_EQ(c.nightIcon, NightIconOn()) << c.dayMode;
        EXPECT_EQ(4, m_Badge->State) << "the clock's looks leave the state";

        m_Hub->IsFirstHalf = true;
        // The way back uses the other event, so both subscriptions are exercised.
        m_Hub->m_ScreenEvent.Invoke();
        m_Loop.Frame(kFrame);
        EXPECT_EQ(c.firstHalfShown, m_Badge->Root->activeSelf()) << c.dayMode << ": a new day";

        // Disabled while the hub and context still exist, since OnDisable needs them to take the
        // handlers out.
        m_Badge->gameObject()->SetActive(false);
        EXPECT_FALSE(m_Badge->SubscribedToClock);
        EXPECT_TRUE(m_Hub->m_ScreenEvent.IsEmpty());
        EXPECT_TRUE(m_Hub->m_StateEvent.IsEmpty());
        NuvroEngine::Object::DestroyImmediate(m_Hub->gameObject().Get());
        m_Hub = nullptr;
        // Clears the shared instance so that the next row starts with its own context and hub.
        Game::Map::GameContext::SetInstance(nullptr);
    }
}

TEST_F(LocationBadgeTest, WithoutASceneContextTheDayModeChangesNothing)
{
    // No MakeClock here, so the context is null: the check stops before it reads the half of the
    // day and mode 1 cannot hide the root.
    MakeBadge(true, 1);
    m_Loop.Frame(kFrame);
    EXPECT_TRUE(m_Badge->Root->activeSelf());
    EXPECT_TRUE(m_Badge->SubscribedToClock);
    m_Badge->gameObject()->SetActive(false);
    EXPECT_TRUE(m_Badge->SubscribedToClock) << "nothing was added, so nothing is taken out";
}

using EntryPresetRecordTest = Game::Map::MapSceneTest;

TEST_F(EntryPresetRecordTest, ANewRecordHasNoMarkersMiddleValuesAndEmptyLists)
{
    // New is expected to run ctor, so the values below are those a fresh record carries; the Count
    // calls also show that the lists are not null.
    Ref<Game::Map::EntryPresetRecord> record = ScriptRuntime::New<Game::Map::EntryPresetRecord>();
    for (int32_t marker : {record->MarkerA, record->MarkerB, record->MarkerC, record->MarkerD})
        EXPECT_EQ(-1, marker);
    for (int32_t value : {record->ValueA, record->ValueB, record->ValueC, record->ValueD, record->ValueE})
        EXPECT_EQ(50, value);
    EXPECT_EQ("", record->Label->ToUtf8());
    EXPECT_EQ(0, record->Entries->Count());
    EXPECT_EQ(0, record->SlotListA->Count());
    EXPECT_EQ(0, record->SlotListB->Count());
    EXPECT_EQ(0, record->SlotListC->Count());
    EXPECT_EQ(0, record->ExtraList->Count());
}
} // namespace
