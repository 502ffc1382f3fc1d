// Taps and swipes of the avatar: which taps walk, stop or do nothing (the avatar's own
// spot, interface items, the held buttons, the camera's overview, the input switches),
// the tap marker's look and sound by ground, and swipes during and after a pinch or
// turned into a direction on the screen or on the ground.

#include "Game/Map/Navigation/MapPathfinder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/Hub/FigurePanel.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Map/Navigation/TapStopsAvatar.h"
#include "Game/Map/Navigation/TestMapGraph.h"
#include "Game/Map/Navigation/TestMapPhysics.h"
#include "Game/Missions/TestRewardScreen.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/PointerHits/TestPointerHitQuery.h"
#include "ScriptApi/CoreModule/Random.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using Game::Map::MapPathfinder;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The map camera looks straight down: screen (x, y) is ground (x / 100, y / 100).
void InputDownRay(ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray)
{
    auto* out = reinterpret_cast<NuvroEngine::Ray*>(ray);
    out->m_Origin = {screen->x / 100.0f, 10.0f, screen->y / 100.0f};
    out->m_Direction = {0.0f, -1.0f, 0.0f};
}
float InputDpi()
{
    return 100.0f;
}
int32_t InputNoTouches()
{
    return 0;
}

class MapPathfinderInputTest : public Game::Map::MapGraphTest
{
protected:
    void SetUp() override
    {
        MapGraphTest::SetUp();
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Camera::ScreenPointToRay_Injected(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)", &InputDownRay);
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &InputDpi);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &InputNoTouches);
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        m_Pointer = std::make_unique<Game::Toolkits::TestPointerHitQuery>();
        MakeDistrict();
        Ref<NuvroEngine::GameObject> rig = Make("Camera rig");
        rig->SetActive(false);
        Ref<NuvroEngine::GameObject> camera = Make("Map camera", rig);
        m_Camera = rig->AddComponent<Game::Map::TouchCameraController>();
        m_Camera->CameraTransform = camera->transform();
        m_Camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        rig->SetActive(true);
        MakeAvatar(0, 0);
        m_Avatar->TouchCamera = m_Camera;
        // Enabled again with its camera, whose pinch it follows.
        m_Avatar->set_enabled(false);
        m_Avatar->set_enabled(true);
    }
    void TearDown() override
    {
        m_Camera = nullptr;
        m_Pointer.reset();
        m_Sounds.reset();
        MapGraphTest::TearDown();
    }
    // Walking east from Plaza, half a second on (at x = 1).
    void WalkEast()
    {
        m_Avatar->PlaceAtNode(Node(kPlaza));
        ASSERT_TRUE(m_Avatar->WalkInDirection(true, 0.0f));
        Walk(0.5);
    }
    void TapGround(float x, float z) { m_Avatar->OnTapped(Vector2{x * 100.0f, z * 100.0f}); }
    Ref<Sprite2DToolkit::UIItemComponent> Button(const char* name)
    {
        return Make(name)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }

    // What a tap while walking east did: walked to the tap beside the south road with the
    // ground's tap sound, stopped on a temporary node where the avatar was, or changed
    // nothing and played nothing.
    enum Outcome
    {
        kWalksToTap,
        kStops,
        kKeepsWalking,
    };
    void ExpectTapOutcome(Outcome outcome, const char* groundSound, const char* what)
    {
        switch (outcome)
        {
            case kWalksToTap:
                EXPECT_TRUE(m_Avatar->get_IsMoving()) << what;
                ASSERT_EQ(1, m_Avatar->TargetNodes->Count()) << what;
                EXPECT_TRUE(MapPathfinder::IsSamePoint({0, 0, -2}, (*m_Avatar->TargetNodes)[0]->Position())) << what;
                ASSERT_EQ(1u, m_Sounds->m_Requests.size()) << what;
                EXPECT_EQ(0u, m_Sounds->m_Requests[0].name.find(std::string(MapPathfinder::kTapSoundPrefix) + groundSound)) << what;
                break;
            case kStops:
                EXPECT_FALSE(m_Avatar->get_IsMoving()) << what;
                EXPECT_TRUE(m_Avatar->CurrentNode->IsTemporary) << what;
                EXPECT_NEAR(1.0f, AvatarAt().x, 1e-3f) << what;
                break;
            case kKeepsWalking:
                EXPECT_TRUE(m_Avatar->get_IsMoving()) << what;
                EXPECT_EQ(Node(kEast).Get(), m_Avatar->CurrentNode.Get()) << what;
                EXPECT_TRUE(m_Sounds->m_Requests.empty()) << what;
                break;
        }
    }

    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    std::unique_ptr<Game::Toolkits::TestPointerHitQuery> m_Pointer;
    Ref<Game::Map::TouchCameraController> m_Camera;
};

TEST_F(MapPathfinderInputTest, TapsWalkStopOrDoNothing)
{
    const struct
    {
        const char* what;
        float x, z;
        bool inputOff, itemUnderPointer, tapWalkOff, overview;
        const char* heldButton;
        Outcome outcome;
    } cases[] = {
        {"a tap beside the south road", 0.4f, -2.0f, false, false, false, false, nullptr, kWalksToTap},
        {"a tap at the avatar", 1.2f, 0.2f, false, false, false, false, nullptr, kStops},
        {"input off", 0.4f, -2.0f, true, false, false, false, nullptr, kKeepsWalking},
        {"input off at the avatar", 1.2f, 0.2f, true, false, false, false, nullptr, kKeepsWalking},
        {"an interface item takes it", 0.4f, -2.0f, false, true, false, false, nullptr, kKeepsWalking},
        {"the pass-through button held, on an item", 0.4f, -2.0f, false, true, false, false, MapPathfinder::kPassThroughButtonName, kStops},
        {"another button held", 0.4f, -2.0f, false, false, false, false, "Menu", kKeepsWalking},
        {"tap walking off", 0.4f, -2.0f, false, false, true, false, nullptr, kStops},
        {"the overview", 0.4f, -2.0f, false, false, false, true, nullptr, kStops},
    };
    for (const auto& c : cases)
    {
        WalkEast();
        m_Avatar->InputEnabled = !c.inputOff;
        m_Avatar->TapWalkEnabled = !c.tapWalkOff;
        m_Pointer->m_Button = c.itemUnderPointer ? &Button("Hud item")->Item() : nullptr;
        m_Avatar->HeldButton = c.heldButton != nullptr ? Button(c.heldButton) : nullptr;
        if (c.overview)
            m_Camera->ShowOverview(false);
        m_Sounds->m_Requests.clear();

        TapGround(c.x, c.z);
        ExpectTapOutcome(c.outcome, "Tap_Street", c.what);
        m_Avatar->StopMoving(false, false);
        m_Avatar->InputEnabled = true;
        m_Avatar->TapWalkEnabled = true;
        m_Avatar->HeldButton = nullptr;
        m_Pointer->m_Button = nullptr;
        m_Camera->ShowCloseView(false);
    }
}

TEST_F(MapPathfinderInputTest, WhileTheMissionRewardScreenIsBusyATapStopsAndASwipeIsIgnored)
{
    auto screen = std::make_unique<Game::Missions::TestRewardScreen>();
    screen->busy = true;
    WalkEast();
    TapGround(0.4f, -2.0f);
    EXPECT_FALSE(m_Avatar->get_IsMoving()) << "stopped instead of walking to the tap";
    EXPECT_TRUE(m_Avatar->CurrentNode->IsTemporary);
    m_Avatar->OnSwipe({0, 0}, {100, 0}, {0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(m_Avatar->get_IsMoving()) << "the swipe is ignored";

    screen->busy = false;
    m_Avatar->OnSwipe({0, 0}, {100, 0}, {0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(m_Avatar->get_IsMoving()) << "an open screen that is not busy leaves the map its swipes";
    m_Avatar->StopMoving(false, false);
    screen.reset();
    TapGround(0.4f, -2.0f);
    EXPECT_TRUE(m_Avatar->get_IsMoving()) << "with the screen closed a tap walks";
}

TEST_F(MapPathfinderInputTest, SmoothFollowingStartsOnceTheFrameHasEnded)
{
    Ref<Game::Map::MapCameraFollow> follow = m_Camera->gameObject()->AddComponent<Game::Map::MapCameraFollow>();
    m_Camera->Follow = follow;
    m_Avatar->StartCoroutine(System::String::New("EnableSmoothFollowLater"));
    EXPECT_FALSE(follow->Smooth) << "not before the frame ends";
    m_Loop.Frame(0.0);
    EXPECT_TRUE(follow->Smooth);

    // Without a follow on the camera the routine ends quietly.
    m_Camera->Follow = nullptr;
    m_Avatar->StartCoroutine(System::String::New("EnableSmoothFollowLater"));
    m_Loop.Frame(0.0);
    EXPECT_TRUE(m_Avatar->enabled());
}

TEST_F(MapPathfinderInputTest, TheTapMarkerAndSoundFollowTheGround)
{
    using Sounds = MapPathfinder::TapSoundList;
    const struct
    {
        bool hit, onGround, onSurface;
        int32_t kind;
        const char* suffix;
        Sounds sounds;
        bool followsNormal;
    } cases[] = {
        {false, false, false, -1, MapPathfinder::kDefaultGroundSuffix, Sounds::kDefault, false},
        {true, true, false, 2, MapPathfinder::kGroundSuffix2, Sounds::kKind2, false},
        {true, true, false, 1, MapPathfinder::kGroundSuffix1, Sounds::kKind1, false},
        {true, true, false, 3, MapPathfinder::kDefaultGroundSuffix, Sounds::kDefault, false},
        {true, true, false, 5, MapPathfinder::kDefaultGroundSuffix, Sounds::kNone, false},
        {true, false, true, -1, MapPathfinder::kDefaultGroundSuffix, Sounds::kDefault, true},
        {true, false, false, -1, MapPathfinder::kDefaultGroundSuffix, Sounds::kNone, true},
        {true, false, true, 2, MapPathfinder::kDefaultGroundSuffix, Sounds::kKind2, true},
    };
    for (const auto& c : cases)
    {
        const MapPathfinder::TapLook look = MapPathfinder::ChooseTapLook(c.hit, c.onGround, c.onSurface, c.kind);
        EXPECT_STREQ(c.suffix, look.suffix) << c.hit << c.onGround << c.onSurface << c.kind;
        EXPECT_EQ(c.sounds, look.sounds) << c.hit << c.onGround << c.onSurface << c.kind;
        EXPECT_EQ(c.followsNormal, look.followsNormal) << c.hit << c.onGround << c.onSurface << c.kind;
    }
    EXPECT_EQ(nullptr, MapPathfinder::TapSoundsOf(Sounds::kNone));
    EXPECT_STRNE(MapPathfinder::TapSoundsOf(Sounds::kKind1)[0], MapPathfinder::TapSoundsOf(Sounds::kKind2)[0]);
}

// A swipe the avatar takes plays one of the settings' swipe sounds, picked at random,
// also when no road runs its way; an ignored swipe and settings without sounds play none.
TEST_F(MapPathfinderInputTest, ATakenSwipePlaysOneOfTheSettingsSwipeSounds)
{
    Game::Map::TestMapTuning tuning;
    const struct
    {
        std::vector<std::string> sounds;
        bool pinching;
        bool plays;
    } cases[] = {
        {{"SwipeA", "SwipeB"}, false, true},
        {{"SwipeA", "SwipeB"}, true, false},
        {{}, false, false},
    };
    for (const auto& c : cases)
    {
        tuning.swipeSounds = c.sounds;
        m_Avatar->Pinching = c.pinching;
        m_Sounds->m_Requests.clear();
        m_Avatar->StopMoving(false, false);
        m_Avatar->PlaceAtNode(Node(kPlaza));
        m_Avatar->SwipeMode = 1;
        // On the screen at 45 degrees, where no road runs.
        m_Avatar->OnSwipe({0, 0}, {100, 100}, {0, 0, 0}, {0, 0, 1});
        EXPECT_FALSE(m_Avatar->get_IsMoving());
        ASSERT_EQ(c.plays ? 1u : 0u, m_Sounds->m_Requests.size()) << c.sounds.size() << " " << c.pinching;
        if (!c.plays)
            continue;
        EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds->m_Requests[0].group);
        EXPECT_TRUE(m_Sounds->m_Requests[0].cache);
    }
    // Over many swipes each sound comes up, and nothing else does.
    m_Avatar->Pinching = false;
    tuning.swipeSounds = {"SwipeA", "SwipeB"};
    NuvroEngine::Random::InitState(7);
    m_Sounds->m_Requests.clear();
    for (int swipe = 0; swipe < 20; ++swipe)
        m_Avatar->OnSwipe({0, 0}, {100, 100}, {0, 0, 0}, {0, 0, 1});
    std::set<std::string> played;
    for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
        played.insert(request.name);
    const std::string prefix = MapPathfinder::kTapSoundPrefix;
    EXPECT_EQ((std::set<std::string>{prefix + "SwipeA", prefix + "SwipeB"}), played);
}

// With a scene controller a tap, and a swipe the avatar takes, close the head-up
// display's figure panel; without one, or for an ignored swipe, the panel stays open.
TEST_F(MapPathfinderInputTest, ATapOrATakenSwipeClosesTheFigurePanelWhenTheMapHasItsController)
{
    Ref<Game::Map::GameHud> hud = Make("Hud")->AddComponent<Game::Map::GameHud>();
    ASSERT_EQ(hud.Get(), Game::Map::GameHud::Instance().Get());
    Ref<Game::Collection::FigurePanel> panel = Make("Figure panel")->AddComponent<Game::Collection::FigurePanel>();
    panel->Content = Make("Figure panel content");
    hud->figurePanel = panel;
    const auto tap = [&] { TapGround(0.0f, -2.0f); };
    const auto swipe = [&] { m_Avatar->OnSwipe({0, 0}, {100, 0}, {0, 0, 0}, {1, 0, 0}); };
    const struct
    {
        const char* what;
        bool controller;
        bool pinching;
        std::function<void()> input;
        bool closes;
    } cases[] = {
        {"a tap without a controller", false, false, tap, false},
        {"a tap", true, false, tap, true},
        {"a swipe", true, false, swipe, true},
        {"a swipe during a pinch", true, true, swipe, false},
    };
    for (const auto& c : cases)
    {
        if (c.controller && Game::Map::GameContext::Instance() == nullptr)
            Game::Map::GameContext::SetInstance(Make("Scene Context")->AddComponent<Game::Map::TestGameContext>());
        m_Avatar->StopMoving(false, false);
        m_Avatar->PlaceAtNode(Node(kPlaza));
        m_Avatar->Pinching = c.pinching;
        panel->Content->SetActive(true);
        c.input();
        EXPECT_EQ(!c.closes, panel->get_IsOpen()) << c.what;
    }
}

TEST_F(MapPathfinderInputTest, SwipesWaitForThePinchAndFallBackToTheGroundDirection)
{
    m_Camera->m_PinchStarted.Invoke();
    EXPECT_TRUE(m_Avatar->Pinching);
    m_Avatar->OnSwipe({0, 0}, {100, 0}, {0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(m_Avatar->get_IsMoving()) << "during the pinch";
    m_Camera->m_PinchEnded.Invoke();
    m_Avatar->OnSwipe({0, 0}, {100, 0}, {0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(m_Avatar->get_IsMoving()) << "the next one after it";
    EXPECT_EQ(Node(kEast).Get(), m_Avatar->CurrentNode.Get());

    // On the screen the swipe points at 45 degrees, where no road runs; on the ground
    // it points north.
    const struct
    {
        int32_t mode;
        bool inputOn;
        const char* reached;
    } cases[] = {{2, true, "North"}, {1, true, ""}, {0, true, "North"}, {2, false, ""}};
    for (const auto& c : cases)
    {
        m_Avatar->StopMoving(false, false);
        m_Avatar->PlaceAtNode(Node(kPlaza));
        m_Avatar->SwipeMode = c.mode;
        m_Avatar->InputEnabled = c.inputOn;
        m_Avatar->OnSwipe({0, 0}, {100, 100}, {0, 0, 0}, {0, 0, 1});
        EXPECT_EQ(std::string(c.reached) != "", m_Avatar->get_IsMoving()) << c.mode << " " << c.inputOn;
        if (m_Avatar->get_IsMoving())
        {
            EXPECT_EQ(c.reached, m_Avatar->CurrentNode->gameObject()->name()->ToUtf8());
        }
    }
}
} // namespace

namespace
{
// Taps against real colliders: the engine's physics classes and queries in place of the
// fixture's empty answers, so that the interface test and the marker cast meet boxes in
// the default physics scene.
using MapPathfinderColliderTest = Game::Map::WithMapPhysics<MapPathfinderInputTest>;

TEST_F(MapPathfinderColliderTest, AnInterfaceItemHitByTheTapRayTakesItAndAMarkedOneStopsTheAvatar)
{
    // Sandy ground under the south road, which the marker's cast finds on its layer.
    Ref<NuvroEngine::GameObject> sand = MakeBox("Sand", {0.0f, -0.05f, -2.0f}, {2.0f, 0.1f, 6.0f}, MapPathfinder::kGroundLayer);
    sand->AddComponent<Game::Map::GroundSurface>()->Kind = 2;
    const struct
    {
        const char* what;
        float height;
        bool enabled, marked;
        Outcome outcome;
    } cases[] = {
        {"an item on the road", 0.0f, true, false, kKeepsWalking},
        {"a marked item on the road", 0.0f, true, true, kStops},
        {"a disabled marked item", 0.0f, false, true, kWalksToTap},
        {"a marked item below the avatar's ground", -3.0f, true, true, kWalksToTap},
    };
    for (const auto& c : cases)
    {
        WalkEast();
        Ref<NuvroEngine::GameObject> item = MakeBox(c.what, {0.4f, c.height, -2.0f}, {1.0f, 1.0f, 1.0f});
        item->AddComponent<Sprite2DToolkit::UIItemComponent>()->set_enabled(c.enabled);
        if (c.marked)
            item->AddComponent<Game::Map::TapStopsAvatar>();
        m_Sounds->m_Requests.clear();
        TapGround(0.4f, -2.0f);
        ExpectTapOutcome(c.outcome, "Tap_Sand", c.what);
        if (c.outcome == kStops)
        {
            EXPECT_TRUE(m_Sounds->m_Requests.empty()) << c.what;
        }
        m_Avatar->StopMoving(false, false);
        NuvroEngine::Object::DestroyImmediate(item.Get());
    }
}
} // namespace

namespace
{
// The whole map's input on one seeded run: taps and a pinch as touches on the game's
// gesture manager, swipes as the swipe detector hands them over, and a pan flick.
class MapInputTimelineTest : public MapPathfinderInputTest
{
protected:
    void Touch(const std::vector<Gestures::PointerInput>& pointers, float seconds = 0.05f)
    {
        TouchGestures::GestureHost::Manager().Update(seconds, pointers);
        m_Loop.Frame(seconds);
    }
    void TapScreen(float x, float y)
    {
        Touch({{9, {x, y}, Gestures::PointerPhase::kBegan}});
        Touch({{9, {x, y}, Gestures::PointerPhase::kEnded}});
    }
};

TEST_F(MapInputTimelineTest, ASeededRunOfTapsSwipesAPinchAndAPanFlick)
{
    using Gestures::PointerPhase;
    NuvroEngine::Random::InitState(4711);
    // A tap beside the south road walks there and halts at the tapped point.
    TapScreen(40, -200);
    ASSERT_TRUE(WalkUntilStanding());
    Ref<Game::Map::MapNode> tapped = m_Avatar->CurrentNode;
    EXPECT_TRUE(tapped->IsTemporary);
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());

    // A swipe north goes back through the plaza and on to North's dead end.
    m_Avatar->OnSwipe({0, 0}, {0, 100}, {0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ("North", m_Avatar->CurrentNode->gameObject()->name()->ToUtf8());
    EXPECT_FALSE(m_Avatar->Nodes->Contains(tapped)) << "the target node went once walked off";

    // A quick pinch in switches to the overview; a swipe during it is ignored.
    float second = 900;
    Touch({{1, {100, 500}, PointerPhase::kBegan}, {2, {second, 500}, PointerPhase::kBegan}});
    // Held past the tap's time limit first, so that the still finger is no tap.
    for (int frame = 0; frame < 6; ++frame)
        Touch({{1, {100, 500}, PointerPhase::kStationary}, {2, {second, 500}, PointerPhase::kStationary}}, 0.1f);
    for (int step = 0; step < 5; ++step)
    {
        second -= step == 0 ? 5.0f : 10.0f;
        Touch({{1, {100, 500}, PointerPhase::kStationary}, {2, {second, 500}, PointerPhase::kMoved}});
        if (step == 2)
            m_Avatar->OnSwipe({0, 0}, {0, -100}, {0, 0, 0}, {0, 0, -1});
    }
    Touch({{1, {100, 500}, PointerPhase::kEnded}, {2, {second, 500}, PointerPhase::kEnded}}, 0.0f);
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    EXPECT_FALSE(m_Avatar->Pinching);
    ASSERT_TRUE(m_Camera->get_IsOverview());
    Walk(1.5);

    // A pan flick to the east glides on after the release; the tap in the overview does
    // not walk the avatar.
    float x = 500;
    Touch({{3, {x, 500}, PointerPhase::kBegan}});
    for (int step = 0; step < 4; ++step)
    {
        x -= 100;
        Touch({{3, {x, 500}, PointerPhase::kMoved}});
    }
    Touch({{3, {x, 500}, PointerPhase::kEnded}}, 0.0f);
    EXPECT_TRUE(m_Camera->InertiaActive);
    Walk(1.5);
    const Vector3 pivot = m_Camera->transform()->position();
    EXPECT_GT(pivot.x, 3.0f);
    EXPECT_LE(pivot.x, 22.5f);

    // A double tap on the avatar's spot goes back to the close view at the start
    // distance (and the avatar's own tap there only stops it).
    TapScreen(0, 400);
    TapScreen(0, 400);
    EXPECT_FALSE(m_Camera->get_IsOverview());
    Walk(1.5);

    EXPECT_EQ("North", m_Avatar->CurrentNode->gameObject()->name()->ToUtf8());
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    float savedX = -99, savedY = -99, savedZ = -99;
    ASSERT_EQ(3, std::sscanf(SavedString(MapPathfinder::kPositionKey).c_str(), "(%f, %f, %f)", &savedX, &savedY, &savedZ));
    EXPECT_NEAR(0.0f, savedX, 1e-3f);
    EXPECT_NEAR(-2.0f, savedZ, 0.05f) << "saved where the tap's walk halted";
    EXPECT_FLOAT_EQ(m_Camera->CloseLocalPosition.z, m_Camera->TargetLocalPosition.z);
    EXPECT_NEAR(m_Camera->CloseLocalPosition.z, m_Camera->CameraTransform->localPosition().z, 0.05f);
    EXPECT_FLOAT_EQ(pivot.x, m_Camera->transform()->position().x) << "the close view keeps the pivot where the pan left it";
}
} // namespace
