// The story building: its look per state (taps on or off, the marker's mode) and the
// default look without a state, the tap's pose, sound and message (none while the map
// is dragged), and the tap actions of the current state.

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
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace MapBuildingTests
{
class BuildingListener : public ScriptRuntime::Object
{
public:
    void OnTapped(ScriptRuntime::Ref<Game::Story::BuildingTappedMessage>) { heard.push_back("tapped"); }
    void OnConversation(ScriptRuntime::Ref<Game::Story::ConversationRequest>) { heard.push_back("conversation"); }
    void OnScreen(ScriptRuntime::Ref<Game::Story::ScreenRequest> request) { heard.push_back("screen " + request->name->ToUtf8()); }
    void OnLocation(ScriptRuntime::Ref<Game::Story::LocationRequest>) { heard.push_back("location"); }
    void OnOpen(ScriptRuntime::Ref<Game::Story::OpenRequest>) { heard.push_back("open"); }
    void OnShop(ScriptRuntime::Ref<Game::Story::ShopRequest> request)
    {
        heard.push_back(std::string("shop ") + (request->entry.Get() == shopEntry ? "entry" : request->entry.Get() == nullptr ? "none" : "other") + " " +
                        std::to_string(request->number));
    }
    std::vector<std::string> heard;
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

class MapBuildingTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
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
        m_Building = nullptr;
        m_Listener = nullptr;
        MapStoryObjectFixture::TearDown();
    }
    // A building whose interactable starts tappable with marker mode 2, not yet started.
    Ref<MapBuilding> MakeBuilding()
    {
        Ref<NuvroEngine::GameObject> holder = Make("building", false);
        m_Building = holder->AddComponent<MapBuilding>();
        m_Interactable = holder->AddComponent<Game::Map::MapInteractable>();
        m_Interactable->Interactable = true;
        m_Interactable->TapCollider = NuvroEngine::NewFakeEngineObject<NuvroEngine::Collider>();
        m_Kept.push_back(m_Interactable->TapCollider);
        m_Interactable->Marker = Make("marker")->AddComponent<Game::Map::MapMarker>();
        m_Interactable->Marker->Mode = 2;
        m_Building->interactable = m_Interactable;
        return m_Building;
    }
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
        m_Building->gameObject()->SetActive(true);
        m_Building->Start();
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<BuildingListener> m_Listener;
    Ref<MapBuilding> m_Building;
    Ref<Game::Map::MapInteractable> m_Interactable;
};

TEST_F(MapBuildingTest, EachStateSetsItsOwnPartsOfTheLookAndTheDefaultLookFillsTheRest)
{
    MakeBuilding();
    Ref<MapBuildingState> closed = AddState(true, false, false, 4);
    Start();
    EXPECT_FALSE(m_Interactable->IsInteractable());
    EXPECT_EQ(std::vector<bool>{false}, m_ColliderCalls);
    EXPECT_EQ(2, m_Interactable->Marker->Mode) << "the state leaves the marker to the default look";

    Ref<MapBuildingState> marked = AddState(false, false, true, 3);
    m_Building->Refresh();
    EXPECT_TRUE(m_Interactable->IsInteractable()) << "the default look's flag";
    EXPECT_EQ(3, m_Interactable->Marker->Mode);

    closed->enabled = false;
    marked->enabled = false;
    m_Interactable->Marker->Mode = 1;
    m_Building->Refresh();
    EXPECT_TRUE(m_Interactable->IsInteractable());
    EXPECT_EQ(2, m_Interactable->Marker->Mode) << "no state: the look captured at start";
}

TEST_F(MapBuildingTest, ATapPlaysThePoseAndSoundAndIsAnnouncedUnlessTheMapIsDragged)
{
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    Ref<Game::Map::GameContext> context = Make("context")->AddComponent<Game::Map::GameContext>();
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
    camera->IsDragging = true;
    m_Building->OnTap();
    EXPECT_EQ(1u, m_Listener->heard.size()) << "a drag of the map is no tap";
}

TEST_F(MapBuildingTest, TheTapActionsOfTheCurrentState)
{
    MakeBuilding();
    Ref<MapBuildingState> state = AddState(false, false, false, 0);
    state->tapAction = ScriptRuntime::New<MapTapAction>();
    state->tapAction->shopEntryId = 12;
    state->tapAction->shopNumber = 3;
    Game::Story::TestShopEntries shop;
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
    for (int i = 0; i < 6; ++i)
        Game::Figures::PlayerData::Instance()->CollectionB()->Add(ScriptRuntime::New<Game::Figures::FigureInstance>(i));
    m_Listener->heard.clear();
    state->tapAction->kind = MapTapAction::kOpen;
    m_Building->OnTapAction();
    EXPECT_EQ(std::vector<std::string>{"open"}, m_Listener->heard) << "more than five figures open the target";
}
} // namespace
