// The map story objects' shared base: which state a list selects, what selecting applies
// and announces, the first-application flag, each condition group's table and the
// subscriptions an object keeps while enabled.

#include "Game/Story/Map/MapStoryObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace MapStoryObjectTests
{
// A kind that records what the base asks of it.
class RecordingStoryObject : public Game::Story::MapStoryObject
{
public:
    void ctor()
    {
        // The base ctor is hidden by this one, not overridden, so it has to be called by hand to
        // set currentIndex to -1.
        MapStoryObject::ctor();
        // The list must exist before Initialise, whose Refresh throws on a null one.
        states = ScriptRuntime::New<StateList>();
    }
    void ApplyState(ScriptRuntime::Ref<Game::Story::MapStoryState> state) override
    {
        // Reads the flag during the call, so the log shows the value a real kind would see at that
        // moment: "apply early first" for the first state, "apply middle" for a later one.
        calls.push_back("apply " + state->label->ToUtf8() + (get_FirstApplication() ? " first" : ""));
    }
    void ApplyNoState() override { calls.push_back("none"); }
    ScriptRuntime::Ref<StateList> GetStates() override { return states; }

    ScriptRuntime::Ref<StateList> states;
    // In call order, so a test can compare the whole sequence; tests clear it between steps.
    std::vector<std::string> calls;
};

// Counts how often StateChanged is raised, which can be more often than a state is applied. It is
// a script object because it serves as a handler's target.
class ChangeCounter : public ScriptRuntime::Object
{
public:
    void OnChanged(ScriptRuntime::Ref<Game::Story::MapStoryObject>) { ++changes; }
    int changes = 0;
};
} // namespace MapStoryObjectTests

NUVRO_SCRIPT_CLASS(MapStoryObjectTests::RecordingStoryObject, Game::Story::MapStoryObject, "ScriptLoop.Tests.dll", "MapStoryObjectTests", "RecordingStoryObject")
{
    // The list is registered because it refers to script objects; the plain strings in calls need
    // no entry.
    c.Field("states", &MapStoryObjectTests::RecordingStoryObject::states);
    c.Method("ApplyState", &MapStoryObjectTests::RecordingStoryObject::ApplyState).Virtual();
    c.Method("ApplyNoState", &MapStoryObjectTests::RecordingStoryObject::ApplyNoState).Virtual();
    c.Method("GetStates", &MapStoryObjectTests::RecordingStoryObject::GetStates).Virtual();
}
NUVRO_SCRIPT_CLASS(MapStoryObjectTests::ChangeCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "MapStoryObjectTests", "ChangeCounter") {}

namespace
{
using Game::Story::MapStoryObject;
using Game::Story::MapStoryState;
using MapStoryObjectTests::RecordingStoryObject;
using ScriptRuntime::Ref;

// Gives every test fresh shared state for the player, hub, context, avatar and guide, which story
// objects read and subscribe to, and destroys the game objects made through Make.
class MapStoryObjectTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so that the list of images is complete when that runs.
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ResetStatics();
    }
    void TearDown() override
    {
        // The order matters: let go of the story object, destroy the game objects, drop the
        // statics they were subscribed to, and shut down the base fixture last.
        m_Object = nullptr;
        // Newest first, so a story object made after its hub goes before the hub does. The
        // liveness test is needed because a test may already have destroyed one of them, as the
        // saved-object check does.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_Figures.Clear();
        ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Run at both ends of a test, so neither leftovers from an earlier test nor this one's own
    // reach the next.
    static void ResetStatics()
    {
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Story::ConversationManager::ResetStatics();
    }
    Ref<NuvroEngine::GameObject> Make(const std::string& name)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        // Remembered for TearDown; objects made without this helper would have to be destroyed by
        // the test.
        m_Made.push_back(made);
        return made;
    }
    // The story object with states of these labels (all enabled, no condition), not yet
    // initialised.
    Ref<RecordingStoryObject> MakeObject(std::vector<std::string> labels)
    {
        // Left uninitialised so that a test can first change the states or add listeners:
        // Initialise selects a state at once.
        m_Object = Make("story")->AddComponent<RecordingStoryObject>();
        for (const std::string& label : labels)
            m_Object->states->Add(ScriptRuntime::New<MapStoryState>(System::String::New(label)));
        return m_Object;
    }
    // The map's hub, made current without showing its screen (whose badge it lacks).
    Ref<Game::Map::GameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> holder = Make("hub");
        // Inactive before the component is added, so the engine does not run its start-up methods;
        // Awake is then called by hand.
        holder->SetActive(false);
        Ref<Game::Map::GameEvents> hub = holder->AddComponent<Game::Map::GameEvents>();
        hub->Awake();
        return hub;
    }
    // Reads m_Object, so MakeObject has to come first.
    Ref<MapStoryState> StateAt(int32_t index) { return (*m_Object->states)[index]; }
    Game::Figures::PlayerData& Player() { return *Game::Figures::PlayerData::Instance().Get(); }
    // Asks about the conditions alone and selects nothing, so the log and the current index stay
    // as they were. The object must be initialised, since the check reads its player data.
    bool Holds(const Ref<MapStoryState>& state) { return m_Object->ConditionsMet(state); }

    Game::Figures::TestSaveSystem m_Saves;
    Game::Figures::TestFigures m_Figures;
    Ref<RecordingStoryObject> m_Object;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(MapStoryObjectTest, TheLastEnabledMatchingStateIsAppliedAndTheFirstApplicationFlagLastsOneApplication)
{
    MakeObject({"early", "middle", "late"});
    // The middle state waits for an unlock and the last is disabled. The last has no conditions,
    // so it would win if the enabled flag were not looked at.
    StateAt(1)->useUnlock = true;
    StateAt(1)->unlockKey = System::String::New("Bridge");
    StateAt(2)->enabled = false;
    // Subscribes and refreshes: index 2 is disabled, index 1 is locked, so index 0 is applied as
    // the first.
    m_Object->Initialise();
    EXPECT_EQ((std::vector<std::string>{"apply early first"}), m_Object->calls) << "a state without conditions holds";
    EXPECT_EQ(0, m_Object->get_CurrentIndex());
    m_Object->calls.clear();
    // No Refresh is called here: the unlock itself has to reach the object through its player-data
    // subscription. It is the second state applied, so the log entry has no "first".
    Player().AddUnlock("Bridge");
    EXPECT_EQ((std::vector<std::string>{"apply middle"}), m_Object->calls) << "the later state wins; first application is over";
    EXPECT_EQ(1, m_Object->get_CurrentIndex());
    m_Object->calls.clear();
    // Index 1 is found again and equals the current one, so ApplyState is not called.
    m_Object->Refresh();
    EXPECT_TRUE(m_Object->calls.empty()) << "the same state is not applied again";
}

TEST_F(MapStoryObjectTest, WithoutAMatchNoStateIsAppliedEveryTimeAndAnEmptyListChangesNothing)
{
    Ref<MapStoryObjectTests::ChangeCounter> counter = ScriptRuntime::New<MapStoryObjectTests::ChangeCounter>();
    MakeObject({"only"});
    StateAt(0)->enabled = false;
    // Added before Initialise so that the very first announcement is counted too.
    m_Object->add_StateChanged(MapStoryObject::ChangedEvent::Handler(counter.Get(), &MapStoryObjectTests::ChangeCounter::OnChanged));
    m_Object->Initialise();
    // Both refreshes select -1, and the no-state look is repeated each time, unlike a state that
    // is already shown.
    m_Object->Refresh();
    EXPECT_EQ((std::vector<std::string>{"none", "none"}), m_Object->calls) << "the only match is disabled";
    EXPECT_EQ(-1, m_Object->get_CurrentIndex());
    EXPECT_EQ(nullptr, m_Object->get_CurrentState());
    EXPECT_EQ(2, counter->changes) << "announced after each selection";

    // The list is empty but not null: a null one would throw instead of changing nothing.
    m_Object->states->Clear();
    m_Object->calls.clear();
    m_Object->Refresh();
    EXPECT_TRUE(m_Object->calls.empty());
    EXPECT_EQ(2, counter->changes) << "an empty list raises nothing";

    // The earlier no-state selections did not count as applications, so this state still gets
    // "first".
    m_Object->states->Add(ScriptRuntime::New<MapStoryState>(System::String::New("again")));
    m_Object->Refresh();
    // The second refresh finds index 0 again: one entry in the log, but two announcements, taking
    // the counter from 2 to 4.
    m_Object->Refresh();
    EXPECT_EQ((std::vector<std::string>{"apply again first"}), m_Object->calls) << "the first state applied";
    EXPECT_EQ(4, counter->changes) << "a refresh that changes nothing still announces";
    // The list has one state, so 5 is out of range; the selected state stays and the event is
    // raised a fifth time.
    m_Object->SelectState(5);
    EXPECT_EQ(1u, m_Object->calls.size()) << "an index past the list applies nothing";
    EXPECT_EQ(5, counter->changes);
}

TEST_F(MapStoryObjectTest, ComparisonsByTheirNumber)
{
    struct Case
    {
        int32_t actual, comparison, value;
        bool holds;
    };
    // In these rows 0 is equal, 1 greater, 2 less, 3 at least and 4 at most. Comparing 3 with 3
    // tells 1 from 3 and 2 from 4. The last two rows, 5 and -1, hold whatever the numbers are.
    const Case cases[] = {
        {3, 0, 3, true},  {4, 0, 3, false}, {4, 1, 3, true},  {3, 1, 3, false}, {2, 2, 3, true}, {3, 2, 3, false},
        {3, 3, 3, true},  {2, 3, 3, false}, {3, 4, 3, true},  {4, 4, 3, false}, {0, 5, 3, true}, {9, -1, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, Game::Story::CompareStoryCount(c.actual, c.comparison, c.value)) << c.actual << " op " << c.comparison << " " << c.value;
}

// Calls the static helper directly, so owned and recorded can be combined freely without building
// up a player.
TEST_F(MapStoryObjectTest, OwnedMissionsByFlagAndMode)
{
    struct Case
    {
        bool flag;
        int32_t mode;
        bool owned, recorded;
        int32_t dayCounter;
        bool holds;
    };
    // Finished on day 10 with a minimum of 3 days where it matters.
    const Case cases[] = {
        {true, 0, true, false, 0, true},    {true, 0, false, true, 0, true},    {true, 0, false, false, 0, false},
        {true, 1, false, false, 0, true},   {true, 1, true, true, 0, false},    {true, 2, false, true, 0, true},
        {true, 2, true, false, 0, false},   {false, 0, false, false, 0, true},  {false, 0, true, false, 0, false},
        {false, 0, false, true, 0, false},  {false, 1, false, true, 0, true},   {false, 1, true, false, 0, false},
        {false, 2, true, false, 13, true},  {false, 2, true, false, 12, false}, {false, 2, false, false, 99, false},
        {true, 3, false, false, 0, true},   {false, 7, true, true, 0, true},
    };
    for (const Case& c : cases)
    {
        Game::Story::OwnedCondition condition;
        condition.flag = c.flag;
        condition.mode = c.mode;
        condition.minimumDays = 3;
        // The owned day is 10 in every row. With flag false and mode 2, day 13 reaches 10 + 3 and
        // holds, day 12 does not, and day 99 is of no use when the mission is not owned. Modes 3
        // and 7 hold as unknown ones.
        EXPECT_EQ(c.holds, MapStoryObject::OwnedHolds(condition, c.owned, c.recorded, c.dayCounter, 10))
            << c.flag << " mode " << c.mode << " owned " << c.owned << " recorded " << c.recorded << " day " << c.dayCounter;
    }
}

TEST_F(MapStoryObjectTest, TimedEventsByFlagAndMode)
{
    struct Case
    {
        int32_t id;
        bool flag;
        int32_t mode;
        bool running, done;
        bool holds;
    };
    // The first row would fail with a valid id, since the event is not running; only the negative
    // id makes it hold. The last two rows show that modes 5 and 9 behave like mode 0.
    const Case cases[] = {
        {-1, true, 0, false, false, true}, {4, true, 0, true, false, true},   {4, true, 0, true, true, false},
        {4, true, 1, false, false, true},  {4, true, 2, true, false, false},  {4, false, 0, false, false, true},
        {4, false, 0, false, true, false}, {4, false, 1, false, true, true},  {4, false, 2, false, false, false},
        {4, true, 5, true, false, true},   {4, false, 9, true, false, false},
    };
    for (const Case& c : cases)
    {
        Game::Story::TimedEventCondition condition;
        condition.id = c.id;
        condition.flag = c.flag;
        condition.mode = c.mode;
        EXPECT_EQ(c.holds, MapStoryObject::TimedEventHolds(condition, c.running, c.done))
            << c.id << " " << c.flag << " mode " << c.mode << " running " << c.running << " done " << c.done;
    }
}

TEST_F(MapStoryObjectTest, AvatarMasks)
{
    struct Case
    {
        int32_t mask, avatar;
        bool holds;
    };
    // Mask 6 admits 2 and 4. It refuses 8 and 0 but lets 32 through, which is not a listed avatar.
    // Masks 0 and -1 admit anyone, even avatar 0, and 31 contains all five bits.
    const Case cases[] = {{6, 8, false}, {6, 32, true}, {6, 0, false}, {6, 2, true}, {6, 4, true}, {0, 8, true}, {-1, 0, true}, {31, 16, true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, MapStoryObject::AvatarAllowed(c.mask, c.avatar)) << c.mask << " " << c.avatar;
}

TEST_F(MapStoryObjectTest, TheTimeOfDayFollowsTheHubsDayFlag)
{
    // Has to exist before Initialise, which takes the current hub once. Without one the
    // time-of-day group would be skipped and the false rows would not fail.
    Ref<Game::Map::GameEvents> hub = MakeHub();
    MakeObject({"state"});
    m_Object->Initialise();
    Ref<MapStoryState> state = StateAt(0);
    state->useTimeOfDay = true;
    struct Case
    {
        int32_t timeOfDay;
        bool day;
        bool holds;
    };
    // Values 0 and 3 set no limit, tried once by night and once by day.
    for (const Case& c : {Case{1, true, true}, Case{1, false, false}, Case{2, true, false}, Case{2, false, true}, Case{0, false, true}, Case{3, true, true}})
    {
        state->timeOfDay = c.timeOfDay;
        hub->SetDay(c.day);
        EXPECT_EQ(c.holds, Holds(state)) << c.timeOfDay << " day " << c.day;
    }
}

TEST_F(MapStoryObjectTest, FigureCountsByKindOnEitherCollection)
{
    // Two knights and an archer with levels 5, 1 and 9. The counts below follow from that: two of
    // definition 7, two with the tag, and two at level 5 or more.
    Ref<Game::Figures::FigureDefinition> knight = m_Figures.Definition(7);
    knight->Tags = ScriptRuntime::New<Game::Figures::FigureDefinition::TagList>();
    knight->Tags->Add(System::String::New("Armoured"));
    Ref<Game::Figures::FigureDefinition> archer = m_Figures.Definition(8);
    Ref<Game::Figures::FigureInstance> knightA = m_Figures.Owned(knight, 1, 5);
    Ref<Game::Figures::FigureInstance> knightB = m_Figures.Owned(knight, 2, 1);
    Ref<Game::Figures::FigureInstance> archerB = m_Figures.Owned(archer, 3, 9);
    // The second knight's count is not set here, so "2 or more" finds the first knight and the
    // archer.
    knightA->UnlockedAbilityCount = 2;
    archerB->UnlockedAbilityCount = 4;
    Player().CollectionB()->Add(knightA);
    // An empty entry counts for no kind.
    Player().CollectionB()->Add(nullptr);
    Player().CollectionB()->Add(knightB);
    Player().CollectionB()->Add(archerB);
    // Only the first knight is in this collection, so the same condition gives 1 here and 2 on the
    // other one. That shows which collection was read.
    Player().get_CollectionA()->Add(knightA);
    MakeObject({"state"});
    m_Object->Initialise();
    Ref<MapStoryState> state = StateAt(0);
    state->useFigureCounts = true;
    struct Case
    {
        const char* name;
        int32_t kind;
        bool collectionA;
        int32_t count;
        bool holds;
    };
    // Each counts with "equal" against the count.
    const Case cases[] = {
        {"definition 7 owned", 0, false, 2, true},  {"definition 7 in the team", 0, true, 1, true}, {"tag owned", 1, false, 2, true},
        {"level 5 or more owned", 2, false, 2, true}, {"level 5 or more in the team", 2, true, 1, true}, {"abilities 2 or more owned", 3, false, 2, true},
        {"abilities 2 or more, wrong count", 9, false, 3, false},
    };
    for (const Case& c : cases)
    {
        // Every condition in the list must hold, so one left from the previous row would affect
        // this one.
        state->figureCounts->Clear();
        Ref<Game::Story::FigureCountCondition> condition = ScriptRuntime::New<Game::Story::FigureCountCondition>();
        condition->kind = c.kind;
        // Equality makes each row check the exact count, so a figure too many fails as well as one
        // too few.
        condition->comparison = 0;
        condition->count = c.count;
        condition->figureId = 7;
        // Level 5 for kind 2, two abilities for the others. The last row uses kind 9, which counts
        // abilities like kind 3: it finds 2, not the 3 asked for.
        condition->minimumValue = c.kind == 2 ? 5 : 2;
        condition->tag = System::String::New("Armoured");
        condition->useCollectionA = c.collectionA;
        state->figureCounts->Add(condition);
        EXPECT_EQ(c.holds, Holds(state)) << c.name;
    }
}

// Tries the groups one at a time on one state and switches each off before the next, so a result
// depends on just the group in use.
TEST_F(MapStoryObjectTest, ThePlayersProgressGroups)
{
    MakeObject({"state"});
    // The entry-key group below searches for this key; the condition itself carries only the
    // entry's id.
    m_Object->objectKey = System::String::New("Fountain");
    m_Object->Initialise();
    Ref<MapStoryState> state = StateAt(0);
    Game::Figures::PlayerData& player = Player();

    state->useCurrency = true;
    state->currency = ScriptRuntime::New<Game::Story::CountComparison>();
    // Any id but 0 selects the second currency; comparison 3 is "at least", so exactly 50 is
    // enough.
    state->currency->id = 1;
    state->currency->comparison = 3;
    state->currency->value = 50;
    EXPECT_FALSE(Holds(state)) << "no second currency yet";
    player.AddSecondCurrencyQuietly(50);
    EXPECT_TRUE(Holds(state));
    state->useCurrency = false;

    state->useDoneKeys = true;
    state->doneKeys = ScriptRuntime::New<MapStoryState::List<Game::Story::FlagCondition>>();
    Ref<Game::Story::FlagCondition> beaten = ScriptRuntime::New<Game::Story::FlagCondition>();
    beaten->key = System::String::New("Rival");
    state->doneKeys->Add(beaten);
    EXPECT_FALSE(Holds(state));
    player.MarkKey("Rival");
    EXPECT_TRUE(Holds(state));
    // Nothing about the player changes, only the condition is turned round, so the key that made
    // it hold now makes it fail.
    beaten->mustBeAbsent = true;
    EXPECT_FALSE(Holds(state));
    state->useDoneKeys = false;

    state->useEntryKeys = true;
    state->entryKeys = ScriptRuntime::New<MapStoryState::List<Game::Story::EntryKeyCondition>>();
    Ref<Game::Story::EntryKeyCondition> visited = ScriptRuntime::New<Game::Story::EntryKeyCondition>();
    visited->entryId = 40;
    state->entryKeys->Add(visited);
    EXPECT_FALSE(Holds(state)) << "no progress entry";
    // Starting the mission creates the entry, which moves the failure from "no entry" to "key not
    // in the entry".
    player.StartMission(40, false);
    EXPECT_FALSE(Holds(state)) << "the entry does not hold the object's key";
    player.FindEntry(40)->GetVisitedKeys()->Add(System::String::New("Fountain"));
    EXPECT_TRUE(Holds(state));
    state->useEntryKeys = false;

    state->useSavedObject = true;
    // The object's name is the key its saved value is read under.
    state->savedObject = Make("HarbourGate");
    EXPECT_FALSE(Holds(state)) << "nothing saved under the object's name";
    Game::Figures::SaveSystem::SetInt("HarbourGate", 1);
    EXPECT_TRUE(Holds(state));
    NuvroEngine::Object::DestroyImmediate(state->savedObject.Get());
    // A live object with a saved 0 would fail the condition, so a result of true can only come
    // from the group being skipped.
    Game::Figures::SaveSystem::SetInt("HarbourGate", 0);
    EXPECT_TRUE(Holds(state)) << "a destroyed object counts as unset";
    state->useSavedObject = false;

    state->useSteps = true;
    state->steps = ScriptRuntime::New<MapStoryState::List<Game::Story::StepCondition>>();
    Ref<Game::Story::StepCondition> step = ScriptRuntime::New<Game::Story::StepCondition>();
    step->step = static_cast<int32_t>(Game::Story::ConversationStep::MapTour);
    state->steps->Add(step);
    EXPECT_FALSE(Holds(state));
    // A step counts as done through the value saved under its key, so writing that value stands
    // for finishing the step.
    Game::Figures::SaveSystem::SetInt(Game::Story::ConversationManager::StepKey(Game::Story::ConversationStep::MapTour), 1);
    EXPECT_TRUE(Holds(state));
    step->mustNotBeDone = true;
    EXPECT_FALSE(Holds(state));
}

TEST_F(MapStoryObjectTest, SubscriptionsAreMadeOnceInitialisedAndUndoneAlike)
{
    // The hub and the guide have to be there before Initialise, because Subscribe passes over
    // those it does not find.
    Ref<Game::Map::GameEvents> hub = MakeHub();
    Ref<Game::Story::ConversationManager> guide = Make("guide")->AddComponent<Game::Story::ConversationManager>();
    Game::Figures::PlayerData& player = Player();
    MakeObject({"state"});
    // Eight events taken from all the sources an object listens to: three of the hub's, one each
    // of the guide and the avatar, and three of the player's twelve.
    auto counts = [&] {
        return std::vector<size_t>{hub->m_ScreenEvent.Count(), hub->m_StateEvent.Count(), hub->m_TimedEventStarted.Count(), guide->m_StepCompleted.Count(),
                                   Game::Map::MapAvatar::ChangedHandlerCount(), player.m_CollectionChanged.Count(), player.m_KeyUnlocked.Count(),
                                   player.m_MissionStarted.Count()};
    };
    const std::vector<size_t> none(8, 0);
    const std::vector<size_t> one(8, 1);
    // Has to return without adding a handler or selecting a state, since the hub and the player
    // data have not been taken yet.
    m_Object->Subscribe();
    EXPECT_EQ(none, counts()) << "nothing before initialising";
    EXPECT_TRUE(m_Object->calls.empty());
    m_Object->Initialise();
    EXPECT_EQ(one, counts());
    EXPECT_EQ(1u, m_Object->calls.size()) << "one refresh";
    // Repeated because a handler that was not removed would add up: a count of 2 after Subscribe
    // or 1 after Unsubscribe would show it.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        m_Object->Unsubscribe();
        EXPECT_EQ(none, counts()) << cycle;
        m_Object->Subscribe();
        EXPECT_EQ(one, counts()) << cycle;
    }
    // Raised directly to run the handlers. Together with the refreshes of the three cycles they
    // find the same state each time, so the log keeps its single entry.
    hub->m_StateEvent.Invoke();
    Game::Map::MapAvatar::SetCurrent(4);
    EXPECT_EQ(1u, m_Object->calls.size()) << "refreshes that change nothing apply nothing";
    // Takes the handlers off while the hub, the guide and the player still exist.
    m_Object->Unsubscribe();
}
} // namespace
