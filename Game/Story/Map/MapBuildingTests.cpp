// The story building: its look per state (taps on or off, the marker's mode) and the
// default look without a state, the tap's pose, sound and message (none while the map
// is dragged), the tap actions of the current state, and the caption and countdown a
// timed event of the state's shop entry shows.

#include "Game/Story/Map/MapBuilding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Game/Story/Map/MapStoryTestSupport.h"
#include "Game/Story/Map/TestShopEntries.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/GameEvents.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace MapBuildingTests
{
// Turns every story message it hears into a short string appended to heard, so a test can compare
// what was published, and in which order, with a plain vector.
class BuildingListener : public ScriptRuntime::Object
{
public:
    void OnTapped(ScriptRuntime::Ref<Game::Story::BuildingTappedMessage>) { heard.push_back("tapped"); }
    void OnConversation(ScriptRuntime::Ref<Game::Story::ConversationRequest>) { heard.push_back("conversation"); }
    void OnScreen(ScriptRuntime::Ref<Game::Story::ScreenRequest> request) { heard.push_back("screen " + request->name->ToUtf8()); }
    void OnLocation(ScriptRuntime::Ref<Game::Story::LocationRequest>) { heard.push_back("location"); }
    void OnOpen(ScriptRuntime::Ref<Game::Story::OpenRequest>) { heard.push_back("open"); }
    // Writes which entry the request carried and its number, for example "shop entry 3". The
    // expected entry is compared first, so a request without an entry reads as "none" only while
    // shopEntry is set. With both null it would read as "entry".
    void OnShop(ScriptRuntime::Ref<Game::Story::ShopRequest> request)
    {
        heard.push_back(std::string("shop ") + (request->entry.Get() == shopEntry ? "entry" : request->entry.Get() == nullptr ? "none" : "other") + " " +
                        std::to_string(request->number));
    }
    std::vector<std::string> heard;
    // Borrowed pointer used only for the identity comparison in OnShop. The test that sets it
    // keeps the object itself in its shop table.
    ScriptRuntime::Object* shopEntry = nullptr;
};
} // namespace MapBuildingTests

NUVRO_SCRIPT_CLASS(MapBuildingTests::BuildingListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "MapBuildingTests", "BuildingListener") {}

namespace
{
using Game::Story::MapBuilding;
using Game::Story::MapBuildingState;
using Game::Story::MapTapAction;
using MapBuildingTests::BuildingListener;
using ScriptRuntime::Ref;

// Holds one building with its interactable and one listener. A test calls MakeBuilding, adds
// states, then calls Start, and adds later states followed by a Refresh.
class MapBuildingTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the listener is created and subscribed on top
        // of it.
        MapStoryObjectFixture::SetUp();
        m_Listener = ScriptRuntime::New<BuildingListener>();
        Hear<Game::Story::BuildingTappedMessage>(m_Listener, &BuildingListener::OnTapped);
        Hear<Game::Story::ConversationRequest>(m_Listener, &BuildingListener::OnConversation);
        Hear<Game::Story::ScreenRequest>(m_Listener, &BuildingListener::OnScreen);
        Hear<Game::Story::LocationRequest>(m_Listener, &BuildingListener::OnLocation);
        Hear<Game::Story::OpenRequest>(m_Listener, &BuildingListener::OnOpen);
        Hear<Game::Story::ShopRequest>(m_Listener, &BuildingListener::OnShop);
    }
    void TearDown() override
    {
        // The script references are dropped before the base fixture is taken down, in the reverse
        // order of SetUp.
        m_Building = nullptr;
        m_Listener = nullptr;
        MapStoryObjectFixture::TearDown();
    }
    // A building whose interactable starts tappable with marker mode 2, not yet started.
    Ref<MapBuilding> MakeBuilding()
    {
        // The holder is left for Start to activate, so the interactable, marker and states are in
        // place before the building is enabled.
        Ref<NuvroEngine::GameObject> holder = Make("building", false);
        m_Building = holder->AddComponent<MapBuilding>();
        m_Interactable = holder->AddComponent<Game::Map::MapInteractable>();
        m_Interactable->Interactable = true;
        m_Interactable->TapCollider = NuvroEngine::NewFakeEngineObject<NuvroEngine::Collider>();
        m_Kept.push_back(m_Interactable->TapCollider);
        m_Interactable->Marker = Make("marker")->AddComponent<Game::Map::MapMarker>();
        // Mode 2 together with Interactable = true is what the building captures as its default
        // look. Tests that expect 2 or a tappable building without help from a state rely on these
        // two values.
        m_Interactable->Marker->Mode = 2;
        m_Building->interactable = m_Interactable;
        return m_Building;
    }
    // A false use flag means that the state has no say on that part, so the value passed beside it
    // is ignored and the default look decides. The state is only added to the list here; after
    // Start it takes effect with the next Refresh.
    Ref<MapBuildingState> AddState(bool useInteractable, bool interactable, bool useMarker, int32_t markerMode)
    {
        Ref<MapBuildingState> state = ScriptRuntime::New<MapBuildingState>(System::String::New("state"));
        state->look->useInteractable = useInteractable;
        state->look->interactable = interactable;
        state->look->useMarker = useMarker;
        state->look->markerMode = markerMode;
        m_Building->states->Add(state);
        return state;
    }
    void Start()
    {
        // Activation comes before Start, as it would in the engine, and Start is called by hand so
        // that the test decides when the default look is captured.
        m_Building->gameObject()->SetActive(true);
        m_Building->Start();
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<BuildingListener> m_Listener;
    Ref<MapBuilding> m_Building;
    Ref<Game::Map::MapInteractable> m_Interactable;
};

TEST(TimedEventCountdownTest, MinutesAndSecondsWithLeadingZeros)
{
    // The pairs cover the edges: 65 is one minute and five seconds, a negative time is held at
    // 00:00, and minutes are not carried into hours, so 6000 / 60 gives the three-digit 100:00.
    const struct
    {
        int32_t seconds;
        const char* shown;
    } cases[] = {{65, "01:05"}, {0, "00:00"}, {-3, "00:00"}, {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, Game::Story::CountdownText(c.seconds)) << c.seconds;
}

// Follows one event through the whole path: an event for another entry is ignored, the matching
// one changes the label and shows the highlight, frames move the countdown on, and the matching
// end restores the label as it was.
TEST_F(MapBuildingTest, ATimedEventOfTheShopEntryCaptionsTheLabelAndCountsDownUntilItEnds)
{
    // The pool is held in statics, so it is reset here and again at the end to keep its state from
    // passing between tests.
    Game::Core::ObjectPool::ResetStatics();
    Game::Core::TestLocalizationHost texts;
    texts.AddTable("EN", "Common", "<texts><entry key='map_timed_event'>Sale!</entry></texts>");
    texts.Install();
    Ref<NuvroEngine::GameObject> holder = Make("hub");
    holder->SetActive(false);
    Ref<Game::Map::GameEvents> hub = holder->AddComponent<Game::Map::GameEvents>();
    hub->Awake();
    ProvideTimedEventHighlight();

    MakeBuilding();
    Ref<NuvroEngine::GameObject> owner = Make("labelOwner");
    Ref<Game::FrontEnd::MenuPanel> label = owner->AddComponent<Game::FrontEnd::MenuPanel>();
    label->Owner = owner;
    // These three values differ from what the event sets, so the checks after the event ends prove
    // a real restore and not a default that happens to match.
    label->AutoText = true;
    label->TextScale = 1.2f;
    label->DefaultText = System::String::New("Bakery");
    m_Building->label = label;
    // All use flags are off, so this state changes nothing about taps or the marker and only its
    // tap action matters here.
    Ref<MapBuildingState> sale = AddState(false, false, false, 0);
    sale->tapAction = ScriptRuntime::New<MapTapAction>();
    sale->tapAction->kind = MapTapAction::kShop;
    // The event is matched by this id: the events with Id 12 below belong to the building, and the
    // one with Id 13 does not.
    sale->tapAction->shopEntryId = 12;
    Start();

    Ref<Game::Map::MapTimedEvent> other = ScriptRuntime::New<Game::Map::MapTimedEvent>();
    other->Id = 13;
    hub->m_TimedEventStarted.Invoke(other);
    EXPECT_TRUE(label->AutoText) << "another event leaves the label alone";

    Ref<Game::Missions::TimedEventRecord> record = ScriptRuntime::New<Game::Missions::TimedEventRecord>();
    // The start time comes from the player's record with the same id as the event, while the
    // length comes from the event itself. Both are needed for the time left.
    record->Id = 12;
    record->StartTime = 100;
    Game::Figures::PlayerData::Instance()->TimedEvents->Add(record);
    hub->TimeOfDay = 135;
    Ref<Game::Map::MapTimedEvent> started = ScriptRuntime::New<Game::Map::MapTimedEvent>();
    started->Id = 12;
    started->Duration = 100;
    started->ShowsCountdown = true;
    hub->m_TimedEventStarted.Invoke(started);
    EXPECT_FALSE(label->AutoText);
    EXPECT_FLOAT_EQ(0.85f, label->TextScale);
    EXPECT_EQ("Sale!", label->get_Text()->ToUtf8());
    // A separate reference is kept because the building clears its own highlight when the event
    // ends.
    Ref<NuvroEngine::GameObject> shown = m_Building->highlight;
    ASSERT_NE(nullptr, shown.Get());
    EXPECT_EQ(owner->transform().Get(), shown->transform()->parent().Get());
    EXPECT_EQ((NuvroEngine::Vector3{0.0f, 0.0f, -0.01f}), shown->transform()->localPosition());
    // The countdown is a coroutine, so a frame has to run before its text can be read.
    m_Loop.Frame();
    Ref<RichText::RecordingRichText> countdown = shown->GetComponentInChildren<RichText::RecordingRichText>(true);
    EXPECT_EQ("01:05", countdown->text()->ToUtf8()) << "100 + 100 - 135 seconds left";
    // At 199 the sum is 100 + 100 - 199, one second left, which shows that the time is read anew
    // as frames pass and not just once at the start.
    hub->TimeOfDay = 199;
    m_Loop.Frame();
    EXPECT_EQ("00:01", countdown->text()->ToUtf8());

    hub->m_TimedEventEnded.Invoke(other);
    EXPECT_FALSE(label->AutoText) << "only the matching end takes the highlight off";
    hub->m_TimedEventEnded.Invoke(started);
    EXPECT_TRUE(label->AutoText);
    EXPECT_FLOAT_EQ(1.2f, label->TextScale);
    EXPECT_EQ("Bakery", label->get_Text()->ToUtf8());
    EXPECT_EQ(nullptr, m_Building->highlight.Get());

    // A state without a tap action is reported.
    sale->tapAction = nullptr;
    LogCapture log;
    hub->m_TimedEventStarted.Invoke(started);
    EXPECT_EQ(1, log.Count(std::string(MapBuilding::kHighlightErrorPrefix) + "building" + MapBuilding::kNoTapActionText));
    // The pool object is destroyed while Instance can still find it; ResetStatics then clears the
    // static side.
    if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance())
        NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
    Game::Core::ObjectPool::ResetStatics();
    // The localization host is a local of this test, so the service must let go of it before it
    // leaves scope.
    Game::Core::LocalizationService::SetHost(nullptr);
}

TEST_F(MapBuildingTest, EachStateSetsItsOwnPartsOfTheLookAndTheDefaultLookFillsTheRest)
{
    MakeBuilding();
    // Marker mode 4 is a decoy: useMarker is false, so it must not reach the marker, which stays
    // at 2.
    Ref<MapBuildingState> closed = AddState(true, false, false, 4);
    Start();
    EXPECT_FALSE(m_Interactable->IsInteractable());
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderCalls);
    EXPECT_EQ(2, m_Interactable->Marker->Mode) << "the state leaves the marker to the default look";

    // Both states are enabled now and the one added later is applied. It sets only the marker, so
    // the taps that the first state had turned off come back from the default look.
    Ref<MapBuildingState> marked = AddState(false, false, true, 3);
    m_Building->Refresh();
    EXPECT_TRUE(m_Interactable->IsInteractable()) << "the default look's flag";
    EXPECT_EQ(3, m_Interactable->Marker->Mode);

    closed->enabled = false;
    marked->enabled = false;
    // The mode is moved to 1 by hand, so finding 2 after the refresh proves that the default look
    // was applied again and not merely left over.
    m_Interactable->Marker->Mode = 1;
    m_Building->Refresh();
    EXPECT_TRUE(m_Interactable->IsInteractable());
    EXPECT_EQ(2, m_Interactable->Marker->Mode) << "no state: the look captured at start";
}

TEST_F(MapBuildingTest, ATapPlaysThePoseAndSoundAndIsAnnouncedUnlessTheMapIsDragged)
{
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    Ref<Game::Map::GameContext> context = Make("context")->AddComponent<Game::Map::GameContext>();
    // The drag flag is read through the context's camera, so the context is installed before the
    // building starts.
    context->TouchCamera = camera;
    Game::Map::GameContext::SetInstance(context);
    MakeBuilding();
    m_Interactable->ObjectAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
    m_Kept.push_back(m_Interactable->ObjectAnimator);
    AddState(false, false, false, 0);
    Start();
    m_Building->OnTap();
    ASSERT_EQ(1u, m_Animators->Of(m_Interactable->ObjectAnimator.Get()).plays.size());
    EXPECT_EQ(MapBuilding::kTappedState, m_Animators->Of(m_Interactable->ObjectAnimator.Get()).plays[0].stateName);
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(MapBuilding::kTapSound, m_Sounds.m_Requests[0].name);
    EXPECT_EQ(std::vector<std::string>{"tapped"}, m_Listener->heard);
    // The heard list is not cleared after the first tap, so a size that is still 1 means the
    // second tap announced nothing.
    camera->IsDragging = true;
    m_Building->OnTap();
    EXPECT_EQ(1u, m_Listener->heard.size()) << "a drag of the map is no tap";
}

// Runs each kind of action through one shared MapTapAction. Only kind, requestName and soundName
// change from case to case; the shop entry id and number stay at 12 and 3.
TEST_F(MapBuildingTest, TheTapActionsOfTheCurrentState)
{
    MakeBuilding();
    Ref<MapBuildingState> state = AddState(false, false, false, 0);
    state->tapAction = ScriptRuntime::New<MapTapAction>();
    state->tapAction->shopEntryId = 12;
    state->tapAction->shopNumber = 3;
    Game::Story::TestShopEntries shop;
    // Any script object will do as a shop entry, since the test only checks that the same object
    // arrives in the request.
    shop.entries[12] = ScriptRuntime::New<BuildingListener>();
    m_Listener->shopEntry = shop.entries[12].Get();
    Start();
    struct Case
    {
        int32_t kind;
        const char* sound;
        std::vector<std::string> heard;
        size_t sounds;
    };
    // The open action is expected to stay silent here because the player does not yet have enough
    // figures. Sfx_Bell is played once with a location, but kind 9 matches none of the constants
    // and gives neither message nor sound.
    const Case cases[] = {
        {MapTapAction::kConversation, "", {"conversation"}, 0},
        {MapTapAction::kShop, "", {"shop entry 3"}, 0},
        {MapTapAction::kScreen, "", {"screen Harbour"}, 0},
        {MapTapAction::kOpen, "", {}, 0},
        {MapTapAction::kLocation, "", {"location"}, 0},
        {MapTapAction::kLocation, "Sfx_Bell", {"location"}, 1},
        {9, "Sfx_Bell", {}, 0},
    };
    for (const Case& c : cases)
    {
        // Both records are emptied for each case, so the counts below belong to that case alone.
        m_Listener->heard.clear();
        m_Sounds.m_Requests.clear();
        state->tapAction->kind = c.kind;
        state->tapAction->requestName = System::String::New("Harbour");
        state->tapAction->soundName = System::String::New(c.sound);
        m_Building->OnTapAction();
        EXPECT_EQ(c.heard, m_Listener->heard) << c.kind << " " << c.sound;
        EXPECT_EQ(c.sounds, m_Sounds.m_Requests.size()) << c.kind << " " << c.sound;
    }
    m_Listener->heard.clear();
    state->tapAction->kind = MapTapAction::kShop;
    state->tapAction->shopEntryId = 13;
    m_Building->OnTapAction();
    EXPECT_EQ(std::vector<std::string>{"shop none 3"}, m_Listener->heard) << "an id the shop lacks asks for the shop without an entry";
    // Six figures, numbered 0 to 5, take the collection past the limit of five, and the same open
    // action that was silent in the table now sends its request.
    for (int i = 0; i < 6; ++i)
        Game::Figures::PlayerData::Instance()->CollectionB()->Add(ScriptRuntime::New<Game::Figures::FigureInstance>(i));
    m_Listener->heard.clear();
    state->tapAction->kind = MapTapAction::kOpen;
    m_Building->OnTapAction();
    EXPECT_EQ(std::vector<std::string>{"open"}, m_Listener->heard) << "more than five figures open the target";
}
} // namespace
