// The story prop: its objects and collider per state, the actions that run on apply and
// those that wait for a tap, the animator action's jump on the first showing, the
// record-this-object action, the reward items shown in turn, the requests it publishes,
// the tap message (none while the map is dragged) and the event list that invokes nothing
// when it names an unknown method.

#include "Game/Story/Map/MapStoryProp.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Game/Missions/TestMissionRewardPopup.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Story/Map/MapStoryTestSupport.h"
#include "Game/Story/Map/TestShopEntries.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace MapStoryPropTests
{
// The map scene's side: what it heard on the message hub.
class StoryListener : public ScriptRuntime::Object
{
public:
    // Handlers turn a message into a short text, so a test can compare kind, payload and order in
    // one vector.
    void OnProp(ScriptRuntime::Ref<Game::Story::PropTappedMessage>) { heard.push_back("prop"); }
    void OnConversation(ScriptRuntime::Ref<Game::Story::ConversationRequest>) { heard.push_back("conversation"); }
    void OnScreen(ScriptRuntime::Ref<Game::Story::ScreenRequest> request)
    {
        // Just the name is kept; an unset name leaves "screen " with its trailing space, which one
        // test relies on.
        heard.push_back("screen " + (System::String::Utf8Of(request->name)));
    }
    void OnLocation(ScriptRuntime::Ref<Game::Story::LocationRequest> request) { heard.push_back(std::string("location ") + (request->flag ? "true" : "false")); }
    void OnOpen(ScriptRuntime::Ref<Game::Story::OpenRequest>) { heard.push_back("open"); }
    void OnShop(ScriptRuntime::Ref<Game::Story::ShopRequest> request)
    {
        // Records whether an entry was found and the number passed along, for example "shop entry
        // 0" or "shop none 0".
        heard.push_back(std::string("shop ") + (request->entry.Get() != nullptr ? "entry " : "none ") + std::to_string(request->number));
    }
    // Shared by all the handlers, so the order of the texts is the order in which messages of
    // different types arrived.
    std::vector<std::string> heard;
};

// A target of the prop's event lists.
class EventTarget : public NuvroEngine::NovaBehaviour
{
public:
    void Ping() { ++pings; }
    // Has no initialiser; the expected count of 1 after one call depends on the runtime creating
    // the object with zeroed fields.
    int32_t pings;
};
} // namespace MapStoryPropTests

// The body is empty because the handlers are passed to Hear as member pointers and need no lookup
// by name.
NUVRO_SCRIPT_CLASS(MapStoryPropTests::StoryListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "MapStoryPropTests", "StoryListener") {}
NUVRO_SCRIPT_CLASS(MapStoryPropTests::EventTarget, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "MapStoryPropTests", "EventTarget")
{
    // Makes "Ping" findable by name for an event list. No "DeleteSave" is registered, and the
    // unknown-method test depends on that.
    c.Method("Ping", &MapStoryPropTests::EventTarget::Ping);
}

namespace
{
using Game::Story::MapPropState;
using Game::Story::MapStoryAction;
using Game::Story::MapStoryProp;
using MapStoryPropTests::StoryListener;
using ScriptRuntime::Ref;

// Adds to the shared map fixture a listener for the six request and tap messages, and helpers that
// build a prop with its states and actions. The usual order in a test is MakeProp, AddState,
// activate the holder, then Start.
class MapStoryPropTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
        MapStoryObjectFixture::SetUp();
        m_Listener = ScriptRuntime::New<StoryListener>();
        Hear<Game::Story::PropTappedMessage>(m_Listener, &StoryListener::OnProp);
        Hear<Game::Story::ConversationRequest>(m_Listener, &StoryListener::OnConversation);
        Hear<Game::Story::ScreenRequest>(m_Listener, &StoryListener::OnScreen);
        Hear<Game::Story::LocationRequest>(m_Listener, &StoryListener::OnLocation);
        Hear<Game::Story::OpenRequest>(m_Listener, &StoryListener::OnOpen);
        Hear<Game::Story::ShopRequest>(m_Listener, &StoryListener::OnShop);
    }
    void TearDown() override
    {
        // The references are dropped before the base fixture is torn down, so this class no longer
        // holds script objects at that point.
        m_Prop = nullptr;
        m_Listener = nullptr;
        MapStoryObjectFixture::TearDown();
    }
    // A prop with two objects and a collider, not yet started.
    Ref<MapStoryProp> MakeProp()
    {
        // The holder starts inactive, which leaves a test time to add states and actions before it
        // activates the prop.
        Ref<NuvroEngine::GameObject> holder = Make("prop", false);
        m_Prop = holder->AddComponent<MapStoryProp>();
        m_Prop->objectKey = System::String::New("Well");
        // Assigned in advance, so Awake keeps it. Its enabled changes show up in m_ColliderCalls,
        // where the tests read them.
        m_Prop->collider = NuvroEngine::NewFakeEngineObject<NuvroEngine::Collider>();
        m_Kept.push_back(m_Prop->collider);
        // Fixes the indexes used by the flags and by ObjectActive: 0 is the lamp, 1 is the sign.
        for (const char* name : {"lamp", "sign"})
            m_Prop->objects->Add(Make(name));
        return m_Prop;
    }
    // Needs MakeProp first, since it adds to m_Prop. Order matters: the tests count on a later
    // enabled state being chosen over an earlier one.
    Ref<MapPropState> AddState(std::vector<bool> flags)
    {
        Ref<MapPropState> state = ScriptRuntime::New<MapPropState>(System::String::New("state"));
        for (bool flag : flags)
            state->activeFlags->Add(flag);
        m_Prop->states->Add(state);
        return state;
    }
    // Sets just the kind and the moment; a test fills in the fields its kind reads. A "when" of 0
    // makes the action wait for a tap.
    static Ref<MapStoryAction> Action(int32_t kind, int32_t when)
    {
        Ref<MapStoryAction> action = ScriptRuntime::New<MapStoryAction>();
        action->kind = kind;
        action->when = when;
        return action;
    }
    // Reads the object's own switch, which is the one ApplyState sets.
    bool ObjectActive(int32_t index) { return (*m_Prop->objects)[index]->activeSelf(); }
    Game::Figures::PlayerData& Player() { return *Game::Figures::PlayerData::Instance().Get(); }

    Ref<StoryListener> m_Listener;
    Ref<MapStoryProp> m_Prop;
};

// Goes through three situations on one prop: a state whose actions all run on apply, a state with
// one action left for a tap, and no enabled state at all.
TEST_F(MapStoryPropTest, TheStateSwitchesTheObjectsAndOnlyATapActionMakesThePropTappable)
{
    MakeProp();
    // Lamp off, sign on.
    Ref<MapPropState> state = AddState({false, true});
    state->entryAction = Action(MapStoryAction::kUnlock, MapStoryAction::kOnApply);
    state->entryAction->unlockKey = System::String::New("WellSeen");
    state->actions->Add(Action(MapStoryAction::kScreen, MapStoryAction::kOnApply));
    (*state->actions)[0]->requestName = System::String::New("Shop");
    state->actions->Add(Action(MapStoryAction::kLocation, MapStoryAction::kOnApply));
    m_Prop->gameObject()->SetActive(true);
    // Called directly, so the state is applied here and the checks need no frame to pass.
    m_Prop->Start();
    EXPECT_FALSE(ObjectActive(0));
    EXPECT_TRUE(ObjectActive(1));
    EXPECT_TRUE(Player().IsUnlocked("WellSeen")) << "the entry action ran on apply";
    EXPECT_EQ((std::vector<std::string>{"screen Shop", "location true"}), m_Listener->heard);
    // Comparing the whole vector also proves that the collider was set exactly once during the
    // application.
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderCalls) << "every action ran on apply: nothing to tap";

    // The same list with one action that waits for a tap.
    m_ColliderCalls.clear();
    m_Listener->heard.clear();
    // Added after the first state and enabled like it, so Refresh moves on to this one.
    Ref<MapPropState> tappable = AddState({true, true});
    tappable->entryAction = Action(MapStoryAction::kUnlock, MapStoryAction::kOnApply);
    tappable->entryAction->unlockKey = System::String::New("WellSeen");
    tappable->actions->Add(Action(MapStoryAction::kScreen, MapStoryAction::kOnApply));
    // This one action turns the collider on again, although the entry action before it made the
    // prop untappable.
    tappable->actions->Add(Action(MapStoryAction::kLocation, 0));
    m_Prop->Refresh();
    EXPECT_EQ(std::vector<bool>{true}, m_ColliderCalls);
    EXPECT_EQ((std::vector<std::string>{"screen "}), m_Listener->heard) << "the tap action waits";
    // The screen action has run on apply and is passed over, so just the location request is
    // added.
    m_Prop->RunTapActions();
    EXPECT_EQ((std::vector<std::string>{"screen ", "location true"}), m_Listener->heard);

    m_ColliderCalls.clear();
    // With both states off, Refresh ends in ApplyNoState: one call turning the collider off, and
    // both objects hidden although the last flags were {true, true}.
    tappable->enabled = false;
    state->enabled = false;
    m_Prop->Refresh();
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderCalls) << "no state: the collider off";
    EXPECT_FALSE(ObjectActive(0));
    EXPECT_FALSE(ObjectActive(1));
}

// Two states share one animator and ask for the same jump, so the difference between the two
// recorded plays comes from the first application alone.
TEST_F(MapStoryPropTest, TheAnimatorJumpsToItsEndOnlyOnTheFirstShowing)
{
    MakeProp();
    Ref<NuvroEngine::Animator> animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
    m_Kept.push_back(animator);
    // RunAction calls Update straight after Play, so the fake engine needs an entry for it; the
    // test does not look at its result.
    m_Fakes->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
    for (int i = 0; i < 2; ++i)
    {
        Ref<MapPropState> state = AddState({true, true});
        Ref<MapStoryAction> action = Action(MapStoryAction::kAnimation, MapStoryAction::kOnApply);
        action->animator = animator;
        action->animatorState = System::String::New("Open");
        action->jumpToEndOnFirstShow = true;
        state->actions->Add(action);
    }
    (*m_Prop->states)[1]->enabled = false;
    // State 1 is disabled at this point, so Start applies state 0 and causes the first play.
    // Enabling state 1 and refreshing causes the second.
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    (*m_Prop->states)[1]->enabled = true;
    m_Prop->Refresh();
    const auto& plays = m_Animators->Of(animator.Get()).plays;
    // An assertion that stops the test, because the lines after it index both plays.
    ASSERT_EQ(2u, plays.size());
    EXPECT_EQ("Open", plays[0].stateName);
    EXPECT_EQ(0, plays[0].layer);
    EXPECT_FLOAT_EQ(1.0f, plays[0].normalizedTime) << "the first showing jumps to the end";
    EXPECT_FLOAT_EQ(0.0f, plays[1].normalizedTime) << "the second application plays from the start";
}

// Runs the same action three times: without an entry, with a fresh entry, and with the key already
// recorded.
TEST_F(MapStoryPropTest, RecordingTheObjectInAProgressEntryHappensOnce)
{
    MakeProp();
    AddState({true, true});
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    // Given straight to RunAction, which ignores "when", so the 0 has no effect here.
    Ref<MapStoryAction> record = Action(MapStoryAction::kRecordObject, 0);
    record->entryId = 12;
    LogCapture log;
    m_Prop->RunAction(record);
    EXPECT_EQ(0, log.Count(MapStoryProp::kRecordedText)) << "no entry: nothing";
    // Creates entry 12, which the action then finds by its id.
    Player().StartMission(12, false);
    m_Prop->RunAction(record);
    // Finds "Well" in the visited list and returns before logging, hence one log line and one key.
    m_Prop->RunAction(record);
    EXPECT_EQ(1, log.Count(std::string(MapStoryProp::kRecordedText) + "Well"));
    ASSERT_EQ(1, Player().FindEntry(12)->GetVisitedKeys()->Count());
    EXPECT_EQ("Well", (*Player().FindEntry(12)->GetVisitedKeys())[0]->ToUtf8());
}

// Calls RunAction directly for the kinds that create, complete and open, and for the conversation
// request, without applying them through a state.
TEST_F(MapStoryPropTest, EntriesOpeningAndRequestsOfTheActions)
{
    MakeProp();
    AddState({true, true});
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    Ref<MapStoryAction> create = Action(MapStoryAction::kCreateEntry, 0);
    create->entryId = 30;
    m_Prop->RunAction(create);
    // The second run finds entry 30 and keeps it, so the count of active missions stays at 1.
    m_Prop->RunAction(create);
    EXPECT_EQ(1, Player().get_ActiveMissions()->Count()) << "made once";
    Ref<MapStoryAction> complete = Action(MapStoryAction::kCompleteEntry, 0);
    complete->entryId = 30;
    m_Prop->RunAction(complete);
    // Completing through this action marks the entry as met and leaves IsCompleted false.
    EXPECT_TRUE(Player().FindEntry(30)->IsMet);
    EXPECT_FALSE(Player().FindEntry(30)->IsCompleted);

    m_Prop->RunAction(Action(MapStoryAction::kOpen, 0));
    EXPECT_TRUE(m_Listener->heard.empty()) << "five figures or fewer: the fallback conversation, which the resources lack here";
    // Six figures pass the limit of five, so the same open action now publishes its request.
    for (int i = 0; i < 6; ++i)
        Player().CollectionB()->Add(ScriptRuntime::New<Game::Figures::FigureInstance>(i));
    m_Prop->RunAction(Action(MapStoryAction::kOpen, 0));
    m_Prop->RunAction(Action(MapStoryAction::kConversation, 0));
    // A number without a case in RunAction; the listener must hear nothing from it.
    m_Prop->RunAction(Action(99, 0));
    EXPECT_EQ((std::vector<std::string>{"open", "conversation"}), m_Listener->heard) << "an unknown kind does nothing";
}

TEST_F(MapStoryPropTest, TheShopAndMissionProgressActions)
{
    Game::Story::TestShopEntries shop;
    // Just id 40 has an entry; for 41 the request is still published, but without one. The test
    // checks no more than presence, so any script object will do as the entry.
    shop.entries[40] = ScriptRuntime::New<StoryListener>();
    Game::Missions::TestMissionServices missions;
    MakeProp();
    AddState({true, true});
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    for (int32_t id : {40, 41})
    {
        Ref<MapStoryAction> open = Action(MapStoryAction::kShop, 0);
        open->shopEntryId = id;
        m_Prop->RunAction(open);
    }
    EXPECT_EQ((std::vector<std::string>{"shop entry 0", "shop none 0"}), m_Listener->heard);
    Ref<MapStoryAction> progress = Action(MapStoryAction::kMissionProgress, 0);
    progress->missionKey = System::String::New("VisitWell");
    m_Prop->RunAction(progress);
    // The trailing 1 is the amount RunAction reports for each run.
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), "progress VisitWell 1"));
}

// Calls OnTap directly, as the prop has no touch component here. The state's actions play no part:
// the message is all that a tap causes by itself.
TEST_F(MapStoryPropTest, ATapIsAnnouncedUnlessTheMapIsDragged)
{
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    Ref<Game::Map::GameContext> context = Make("context")->AddComponent<Game::Map::GameContext>();
    // The context and its camera are set before the prop is made, because the test never hands the
    // camera to the prop itself.
    context->TouchCamera = camera;
    Game::Map::GameContext::SetInstance(context);
    MakeProp();
    AddState({true, true});
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    m_Prop->OnTap();
    // From here the second tap is dropped, so "prop" is heard once and not twice.
    camera->IsDragging = true;
    m_Prop->OnTap();
    EXPECT_EQ(std::vector<std::string>{"prop"}, m_Listener->heard);
}

TEST_F(MapStoryPropTest, AnEventListNamingAnUnknownMethodInvokesNothing)
{
    Ref<MapStoryPropTests::EventTarget> target = Make("target")->AddComponent<MapStoryPropTests::EventTarget>();
    // Builds a stored listener on the shared target that calls the named method without an
    // argument.
    auto listenerFor = [&](const char* method) {
        Ref<NuvroEngine::Events::PersistentListener> listener = ScriptRuntime::New<NuvroEngine::Events::PersistentListener>();
        listener->m_TargetObject = target;
        listener->m_MethodName = System::String::New(method);
        listener->m_ArgumentMode = NuvroEngine::Events::ListenerArgumentMode::NoArgument;
        return listener;
    };
    Ref<NuvroEngine::Events::NuvroEvent<>> known = ScriptRuntime::New<NuvroEngine::Events::NuvroEvent<>>();
    known->PersistentListeners().m_Entries->Add(listenerFor("Ping"));
    // The entries were added by hand and not loaded, so the step that follows loading is called by
    // hand too.
    known->OnAfterDeserialize();
    MapStoryProp::InvokeEventList(known);
    EXPECT_EQ(1, target->pings);

    Ref<NuvroEngine::Events::NuvroEvent<>> unknown = ScriptRuntime::New<NuvroEngine::Events::NuvroEvent<>>();
    // The valid listener comes first on purpose: if checking and invoking were done in one pass,
    // "Ping" would run before the failure is found.
    unknown->PersistentListeners().m_Entries->Add(listenerFor("Ping"));
    unknown->PersistentListeners().m_Entries->Add(listenerFor("DeleteSave"));
    unknown->OnAfterDeserialize();
    LogCapture log;
    MapStoryProp::InvokeEventList(unknown);
    // Still 1 from the first event list; a partial run would have made it 2.
    EXPECT_EQ(1, target->pings) << "not even the known listener runs";
    EXPECT_EQ(1, log.Count(std::string(MapStoryProp::kUnknownListenerText) + "DeleteSave"));
}
// Follows the reward coroutine across frames and beyond the destruction of the prop that started
// it.
TEST_F(MapStoryPropTest, TheRewardItemsShowOneAfterAnotherOnThePopupEvenWhenThePropGoes)
{
    Game::Missions::TestMissionRewardPopup popup;
    // The coroutine runs on this context; without one the action would show nothing.
    Game::Map::GameContext::SetInstance(Make("context")->AddComponent<Game::Map::GameContext>());
    MakeProp();
    Ref<MapPropState> state = AddState({true, true});
    Ref<MapStoryAction> items = Action(MapStoryAction::kRewardItems, MapStoryAction::kOnApply);
    // Three slots, of which 0 and 2 are filled; slot 1 stays null to test the skipping.
    items->itemList = ScriptRuntime::NewArray<Ref<Game::Story::ConversationReward>>(3);
    for (int32_t i : {0, 2})
    {
        // Slot 0 becomes kind 1, id 10, amount 100, and slot 2 becomes kind 3, id 12, amount 300,
        // so the expected texts tell the two apart.
        Ref<Game::Story::ConversationReward> reward = ScriptRuntime::New<Game::Story::ConversationReward>();
        reward->kind = i + 1;
        reward->id = 10 + i;
        reward->count = 1;
        reward->amount = 100 * (i + 1);
        (*items->itemList)[i] = reward;
    }
    state->actions->Add(items);
    m_Prop->gameObject()->SetActive(true);
    m_Prop->Start();
    // The first reward is up before any frame has run, since the coroutine runs to its first yield
    // as soon as it is started.
    EXPECT_EQ(std::vector<std::string>{"reward 1 10 1 100"}, popup.shown);
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ(1u, popup.shown.size()) << "the next reward waits while the pop-up shows";

    // Destroyed while the coroutine is waiting on the first reward, so whatever shows afterwards
    // cannot depend on the prop.
    NuvroEngine::Object::DestroyImmediate(m_Prop->gameObject().Get());
    m_Prop = nullptr;
    popup.Dismiss();
    // One frame is enough: the wait ends, empty slot 1 is skipped without yielding, and slot 2 is
    // shown in the same step.
    m_Loop.Frame();
    EXPECT_EQ((std::vector<std::string>{"reward 1 10 1 100", "reward 3 12 1 300"}), popup.shown) << "an empty slot is passed over";
    popup.Dismiss();
    // The second frame gives a coroutine that had not ended a chance to show something more.
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ(2u, popup.shown.size());
}
} // namespace
