// The landmarks on the district map's real graph and avatar: the first one opened explains
// itself and runs no open sequence, later ones open with the camera zoomed in on them; a
// landmark without a node takes the nearest; taps that wait; labels while one is open; the
// jump to another known landmark; all landmarks made known at once; and the shared open
// flag, cleared by any landmark going.

#include "Game/Story/Map/MapLandmark.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapRide.h"
#include "Game/Map/Navigation/TestMapGraph.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Map::MapNode;
using Game::Story::MapLandmark;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Backs the fake resource loading of this fixture. SetUp puts the badge and callout prefabs in
// under their paths and TearDown empties the map, so no prefab is carried over into the next test.
std::map<std::string, Ref<NuvroEngine::Object>> s_LandmarkResources;
ScriptRuntime::Object* LoadLandmarkResource(ScriptRuntime::Object* path, ScriptRuntime::Object*)
{
    // The path arrives as a plain object and the cast is unchecked, so a caller has to pass a
    // string. A path that SetUp did not enter loads as null.
    auto found = s_LandmarkResources.find(static_cast<System::String*>(path)->ToUtf8());
    return found != s_LandmarkResources.end() ? found->second.Get() : nullptr;
}
// Reports no finger on the screen, which leaves the clicks simulated by Tap as the only touches a
// test makes.
int32_t NoLandmarkTouches() { return 0; }
// A fixed density, so that distances worked out from the dpi do not depend on the machine running
// the tests.
float LandmarkScreenDpi() { return 100.0f; }

// Adds what a landmark touches to the graph fixture: prefabs, sounds, saved player data, and a
// context with avatar and camera. A test makes its landmarks with MakeLandmark, taps them and runs
// the frames by hand through m_Loop, so it can look at the state between two frames.
class MapLandmarkTest : public Game::Map::MapGraphTest
{
protected:
    void SetUp() override
    {
        // The two images are listed before the base SetUp, so that the list is complete by the
        // time it runs.
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Story.dll");
        MapGraphTest::SetUp();
        // Registered before any component below is made, so that none of them wakes or runs a
        // frame without these calls.
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &LoadLandmarkResource);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::get_touchCount()", &NoLandmarkTouches);
        ScriptRuntime::AddInternalCall("NuvroEngine.Screen::get_dpi()", &LandmarkScreenDpi);
        // Statics outlive a test: without the resets a landmark saved in one test would already be
        // known in the next, and an open flag left set would carry over. TearDown resets the same
        // four classes for whatever runs afterwards.
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Map::MapRide::ResetStatics();
        MapLandmark::ResetStatics();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();

        Ref<NuvroEngine::GameObject> badge = Make("Badge prefab");
        badge->SetActive(false);
        s_LandmarkResources[MapLandmark::kBadgePath] = badge;
        Ref<NuvroEngine::GameObject> callout = Make("Callout prefab");
        callout->AddComponent<Game::Story::TutorialCallout>();
        s_LandmarkResources[MapLandmark::kCalloutPath] = callout;

        // The context is installed first and then filled as the avatar and the camera are made.
        // All of it has to be in place before the first MakeLandmark, which runs frames.
        m_Context = Make("Scene Context")->AddComponent<Game::Map::TestGameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        MakeDistrict();
        // At the origin the avatar's current node is the plaza. Tests that tap a landmark on the
        // plaza rely on this to arrive without a walk.
        MakeAvatar(0.0f, 0.0f);
        m_Context->PathFinder = m_Avatar;
        m_Context->AvatarObject = Make("Avatar look");

        Ref<NuvroEngine::GameObject> rig = Make("Camera rig");
        // The rig stays inactive until the controller has its transform and camera, so that the
        // controller first becomes active fully wired.
        rig->SetActive(false);
        Ref<NuvroEngine::GameObject> lens = Make("Map camera", rig);
        m_Camera = rig->AddComponent<Game::Map::TouchCameraController>();
        m_Camera->CameraTransform = lens->transform();
        m_Camera->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        rig->SetActive(true);
        m_Context->TouchCamera = m_Camera;
    }
    void TearDown() override
    {
        // The list still holds landmarks that a test has destroyed, such as the fountains, so the
        // check for a live object comes before the callout is read. A callout is an object of its
        // own and has to be destroyed separately.
        for (const Ref<MapLandmark>& landmark : m_Landmarks)
            if (NuvroEngine::Object::op_Implicit(landmark.Get()) && landmark->Callout != nullptr)
                NuvroEngine::Object::DestroyImmediate(landmark->Callout->gameObject().Get());
        m_Landmarks.clear();
        m_Camera = nullptr;
        m_Context = nullptr;
        // The pool's object is destroyed while Instance() can still find it, hence ahead of the
        // ResetStatics below. Where a test has no pool, there is nothing to do.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance())
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        s_LandmarkResources.clear();
        m_Sounds.reset();
        MapLandmark::ResetStatics();
        Game::Map::MapRide::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        // The base comes last, once this class has dropped its references and statics, so that
        // nothing here still holds an object when the base cleans up.
        MapGraphTest::TearDown();
    }

    // A landmark at the point with its key, tap area and label (the label's tap area on
    // its owner), started and one frame on.
    Ref<MapLandmark> MakeLandmark(const std::string& key, Vector3 at, const Ref<MapNode>& node)
    {
        Ref<NuvroEngine::GameObject> holder = Make(key);
        // Inactive until the key, node, animator and label are set, so that the landmark sees them
        // all when it first becomes active.
        holder->SetActive(false);
        holder->transform()->set_position(at);
        Ref<MapLandmark> landmark = holder->AddComponent<MapLandmark>();
        landmark->Key = System::String::New(key);
        // May be null: the landmark then has to find its node itself during the two frames below.
        landmark->Node = node;
        // Being in Idle does not count as a play, so the recorded states of an unknown landmark
        // begin empty.
        landmark->Animator = AnimatorIn("Idle");
        landmark->TapArea = holder->AddComponent<Sprite2DToolkit::UIItemComponent>();
        landmark->ClosedLabelText = System::String::New(key + " closed");
        landmark->JumpLabelText = System::String::New("Go to " + key);
        Ref<NuvroEngine::GameObject> owner = Make(key + " label", holder);
        owner->AddComponent<Sprite2DToolkit::UIItemComponent>();
        landmark->Label = owner->AddComponent<Game::FrontEnd::MenuPanel>();
        landmark->Label->Owner = owner;
        holder->SetActive(true);
        // Both frames last zero seconds: the landmark starts and updates once, but no time passes
        // for a walk, a zoom or a timer.
        m_Loop.Frame(0.0);
        m_Loop.Frame(0.0);
        m_Landmarks.push_back(landmark);
        return landmark;
    }
    // The click is handled before this returns, so a test can check its direct effects without
    // running a frame.
    static void Tap(const Ref<Sprite2DToolkit::UIItemComponent>& item) { item->Item().SimulateClick(); }
    void FinishAnimation(const Ref<MapLandmark>& landmark, const char* state)
    {
        // A normalised time of 1 is the end of the state. The frame that follows gives the
        // landmark the chance to notice it and go on to its next step.
        m_Animators->SetCurrent(landmark->Animator.Get(), state, 1.0f);
        m_Loop.Frame();
    }
    std::vector<std::string> StatesPlayed(const Ref<MapLandmark>& landmark)
    {
        // Keeps the order and any repeats. Comparing the whole list therefore also proves that
        // nothing else was played, while back() gives the latest state and needs at least one
        // play.
        std::vector<std::string> states;
        for (const auto& play : PlaysOf(landmark->Animator))
            states.push_back(play.stateName);
        return states;
    }
    bool SoundPlayed(const char* name)
    {
        // Searches every request since SetUp, whichever landmark made it.
        for (const auto& request : m_Sounds->m_Requests)
            if (request.name == name)
                return true;
        return false;
    }
    Ref<Game::Story::TutorialCallout> Callout(const Ref<MapLandmark>& landmark) { return landmark->Callout; }

    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    Ref<Game::Map::TestGameContext> m_Context;
    Ref<Game::Map::TouchCameraController> m_Camera;
    std::vector<Ref<MapLandmark>> m_Landmarks;
};

TEST_F(MapLandmarkTest, TheFirstLandmarkExplainsItselfForThreeSecondsAndOpensNoSequence)
{
    // No key has been saved at this point, which is what makes the library the first landmark.
    // Later tests save a key beforehand to get the other behaviour.
    Ref<MapLandmark> library = MakeLandmark("Library", {0.5f, 0.0f, 0.0f}, Node(kPlaza));
    EXPECT_FALSE(library->get_IsKnown());
    LogCapture log;
    Tap(library->TapArea);
    EXPECT_EQ(std::vector<std::string>{MapLandmark::kFirstOpenState}, StatesPlayed(library)) << "the avatar stands on the node: it arrives at once";
    EXPECT_TRUE(SoundPlayed(MapLandmark::kFirstOpenSound));
    m_Loop.Frame();
    EXPECT_EQ(nullptr, Callout(library).Get()) << "the first opening plays out first";

    FinishAnimation(library, MapLandmark::kFirstOpenState);
    EXPECT_TRUE(library->get_IsKnown());
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->HasLandmark("Library"));
    ASSERT_NE(nullptr, Callout(library).Get());
    EXPECT_TRUE(Callout(library)->get_IsShown());
    EXPECT_EQ((Vector3{1.0f, 1.0f, 1.0f}), Callout(library)->transform()->localScale());
    EXPECT_EQ((Vector3{0.0f, 0.0f, 0.0f}), Callout(library)->TargetOffset);
    EXPECT_EQ(library->transform().Get(), Callout(library)->Target.Get());
    EXPECT_EQ(1, Callout(library)->Placement);
    // The number is formatted as 3.000000, the way to_string writes a float. A count of exactly
    // one shows that the callout was set to hide after three seconds and that this happened once.
    EXPECT_EQ(1, log.Count(std::string(Game::Story::TutorialCallout::kAutoHideLog) + std::to_string(3.0f)));
    EXPECT_EQ(std::vector<std::string>{MapLandmark::kFirstOpenState}, StatesPlayed(library)) << "no open sequence";
    EXPECT_FALSE(library->IsOpen);
    EXPECT_FALSE(MapLandmark::get_AnyOpen());
    EXPECT_FALSE(m_Camera->get_IsZoomedIn());
    // Stays 0 here, whereas a landmark that really opens sets it to 1, as the test of the later
    // landmark shows.
    EXPECT_EQ(0, m_Context->get_OpenLandmarkState());
}

TEST_F(MapLandmarkTest, ATapWalksTheAvatarToTheLandmarksNodeBeforeItOpens)
{
    Ref<MapLandmark> tower = MakeLandmark("Tower", {0.5f, 0.0f, 4.0f}, Node(kNorth));
    // The avatar is on the plaza and the tower on the north node, so the tap only starts a walk.
    // The first opening plays on arrival, with no second tap.
    Tap(tower->TapArea);
    EXPECT_TRUE(StatesPlayed(tower).empty()) << "the avatar has to walk there first";
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_EQ(Node(kNorth).Get(), m_Avatar->get_CurrentNode().Get());
    EXPECT_EQ(std::vector<std::string>{MapLandmark::kFirstOpenState}, StatesPlayed(tower));
}

TEST_F(MapLandmarkTest, ALaterLandmarkOpensWithTheCameraZoomedInThenExplainsItselfSmaller)
{
    // The saved key alone makes the tower a later landmark; no library object is needed on the
    // map.
    Game::Figures::PlayerData::Instance()->AddLandmark("Library");
    Ref<MapLandmark> tower = MakeLandmark("Tower", {0.5f, 0.0f, 4.0f}, Node(kNorth));
    // Puts the avatar on the tower's node, so that the tap opens the tower without a walk.
    m_Avatar->PlaceAtNode(Node(kNorth));
    Tap(tower->TapArea);
    FinishAnimation(tower, MapLandmark::kFirstOpenState);
    m_Loop.Frame();
    EXPECT_EQ((std::vector<std::string>{MapLandmark::kFirstOpenState, MapLandmark::kOpenState}), StatesPlayed(tower));
    EXPECT_TRUE(SoundPlayed(MapLandmark::kOpenSound));
    EXPECT_TRUE(tower->IsOpen);
    EXPECT_TRUE(MapLandmark::get_AnyOpen());
    EXPECT_EQ(1, m_Context->get_OpenLandmarkState());
    EXPECT_TRUE(m_Camera->get_IsZoomedIn());
    EXPECT_EQ(nullptr, Callout(tower).Get()) << "the callout waits for the zoom";

    // The zoom takes several frames, so the test waits up to 100 of them. It is an assertion
    // because the next lines dereference the callout.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return Callout(tower).Get() != nullptr; }, 100));
    // A later landmark's callout is shown at 0.8 of full size and shifted from its target; the
    // first one's has scale 1 and no offset.
    EXPECT_EQ((Vector3{0.8f, 0.8f, 0.8f}), Callout(tower)->transform()->localScale());
    EXPECT_EQ((Vector3{-0.3f, 0.0f, 0.45f}), Callout(tower)->TargetOffset);
    // The library saved above plus the tower, whose key was added by opening it.
    EXPECT_EQ(2, Game::Figures::PlayerData::Instance()->get_LandmarkCount());
}

TEST_F(MapLandmarkTest, ALandmarkWithoutANodeTakesTheNearestAndPutsItsBadgeUnderTheLabel)
{
    // No node is given, and the point lies close to the shop node, which has to be the one picked.
    Ref<MapLandmark> shop = MakeLandmark("Shop", {0.4f, 0.0f, -7.0f}, nullptr);
    EXPECT_EQ(Node(kShop).Get(), shop->Node.Get());
    ASSERT_NE(nullptr, shop->Badge.Get());
    EXPECT_EQ(shop->Label->Owner->transform().Get(), shop->Badge->transform()->parent().Get());
    // Relative to the label's owner, the badge's parent, so the badge moves along with the label.
    EXPECT_EQ((Vector3{-0.2f, -18.8f, 0.0f}), shop->Badge->transform()->localPosition());
    EXPECT_FALSE(shop->Badge->activeSelf());
    // MakeLandmark never sets LabelItem; the landmark finds it on the label's owner by itself.
    EXPECT_EQ(shop->Label->Owner->GetComponent<Sprite2DToolkit::UIItemComponent>().Get(), shop->LabelItem.Get());
}

TEST_F(MapLandmarkTest, TapsWaitWhileTheRideIsBusyTheCameraIsZoomedInOrTheMapTakesNoInput)
{
    Ref<Game::Map::MapRide> ride = Make("Ride")->AddComponent<Game::Map::MapRide>();
    ride->Awake();
    // Each of the first four rows puts a single obstacle in the way. The last has none and proves
    // that the same tap would otherwise open the landmark. The input column is true when input is
    // on, so the row that blocks it holds false.
    const struct
    {
        const char* what;
        bool starting, riding, zoomedIn, input;
        bool opens;
    } cases[] = {
        {"the ride starting", true, false, false, true, false},
        {"the ride under way", false, true, false, true, false},
        {"the camera zoomed in", false, false, true, true, false},
        {"the map's input off", false, false, false, false, false},
        {"nothing in the way", false, false, false, true, true},
    };
    for (const auto& c : cases)
    {
        // A key of its own keeps each fountain unknown. A known one would play its known state at
        // start, and the check for an empty list would fail without any tap having got through.
        Ref<MapLandmark> fountain = MakeLandmark(std::string("Fountain ") + c.what, {0.0f, 0.0f, 0.5f}, Node(kPlaza));
        ride->IsStarting = c.starting;
        ride->IsRiding = c.riding;
        if (c.zoomedIn)
            m_Camera->ZoomIn(false);
        m_Avatar->InputEnabled = c.input;
        Tap(fountain->TapArea);
        EXPECT_EQ(c.opens, !StatesPlayed(fountain).empty()) << c.what;
        // Undone here because only one case sets the zoom. The ride's flags and the input are
        // written anew in every case.
        m_Camera->ZoomOut(false);
        NuvroEngine::Object::DestroyImmediate(fountain->gameObject().Get());
    }
}

TEST_F(MapLandmarkTest, WhileOneIsOpenTheOtherKnownLabelsOfferAJumpAndZoomingOutClosesIt)
{
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // Both keys are saved before the landmarks are made, so these two start as known, while the
    // gate stays unknown.
    data->AddLandmark("Library");
    data->AddLandmark("Harbour");
    Ref<MapLandmark> library = MakeLandmark("Library", {0.5f, 0.0f, 0.0f}, Node(kPlaza));
    Ref<MapLandmark> harbour = MakeLandmark("Harbour", {4.5f, 0.0f, 4.0f}, Node(kHarbour));
    Ref<MapLandmark> gate = MakeLandmark("Gate", {4.5f, 0.0f, 8.0f}, Node(kGate));
    EXPECT_EQ((std::vector<std::string>{MapLandmark::kKnownState}), StatesPlayed(library)) << "known from the saved keys";

    // A known landmark skips the first opening and goes straight to its open state.
    Tap(library->TapArea);
    m_Loop.Frame();
    EXPECT_FALSE(library->IsOpen) << "open once the open state has played";
    FinishAnimation(library, MapLandmark::kOpenState);
    ASSERT_TRUE(library->IsOpen);
    EXPECT_EQ("Go to Harbour", harbour->Label->get_Text()->ToUtf8());
    EXPECT_TRUE(harbour->Label->gameObject()->activeSelf());
    EXPECT_TRUE(harbour->Badge->activeSelf());
    EXPECT_FALSE(gate->Label->gameObject()->activeSelf()) << "an unknown landmark hides its label";
    EXPECT_FALSE(gate->Badge->activeSelf());
    EXPECT_FALSE(gate->TapArea->enabled());

    // The jump: the avatar stands on the harbour's node at once and the harbour looks open.
    Tap(harbour->LabelItem);
    EXPECT_EQ(Node(kHarbour).Get(), m_Avatar->get_CurrentNode().Get());
    EXPECT_EQ(Node(kHarbour)->transform()->position(), m_Context->AvatarObject->transform()->position());
    // The jump refreshes the district once, with the value 1.
    EXPECT_EQ(std::vector<int32_t>{1}, m_Context->districtRefreshes);
    const auto& jumpPlay = PlaysOf(harbour->Animator).back();
    EXPECT_EQ(MapLandmark::kOpenState, jumpPlay.stateName);
    EXPECT_EQ(0, jumpPlay.layer);
    // The open state is entered at nine tenths of its length, so the harbour looks open without
    // playing the whole sequence.
    EXPECT_FLOAT_EQ(0.9f, jumpPlay.normalizedTime);

    // The zoom out at the end of the frame closes the open library; the harbour plays its
    // close once the camera has settled.
    m_Loop.Frame();
    EXPECT_FALSE(m_Camera->get_IsZoomedIn());
    EXPECT_EQ(MapLandmark::kCloseState, StatesPlayed(library).back());
    EXPECT_FALSE(library->IsOpen);
    EXPECT_FALSE(MapLandmark::get_AnyOpen());
    EXPECT_EQ("Library closed", library->Label->get_Text()->ToUtf8());
    EXPECT_EQ(0, m_Context->get_OpenLandmarkState());
    // The harbour has played states before this, so back() has something to return. The wait is
    // limited to 100 frames, so a close that never comes fails the test instead of hanging it.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return StatesPlayed(harbour).back() == MapLandmark::kCloseState; }, 100));
    EXPECT_TRUE(gate->TapArea->enabled()) << "a zoom out gives every landmark its taps back";
}

TEST_F(MapLandmarkTest, TheLabelJumpsOnlyWhileZoomedInOnAnOpenLandmark)
{
    Game::Figures::PlayerData::Instance()->AddLandmark("Harbour");
    Ref<MapLandmark> harbour = MakeLandmark("Harbour", {4.5f, 0.0f, 4.0f}, Node(kHarbour));
    Tap(harbour->LabelItem);
    m_Loop.Frame();
    EXPECT_EQ(Node(kPlaza).Get(), m_Avatar->get_CurrentNode().Get());
    // Zooms the camera directly, so that the zoom is there without an open landmark. The first tap
    // lacked both conditions, this second one lacks only the open landmark.
    m_Camera->ZoomIn(false);
    Tap(harbour->LabelItem);
    m_Loop.Frame();
    EXPECT_EQ(Node(kPlaza).Get(), m_Avatar->get_CurrentNode().Get()) << "zoomed in, but no landmark open";
    // A jump would have refreshed the district, so the empty list confirms that neither tap got as
    // far as that.
    EXPECT_TRUE(m_Context->districtRefreshes.empty());
}

TEST_F(MapLandmarkTest, MarkingAllKnownSavesEachKeyOnceAndPlaysTheKnownStateOfTheUnknownOnes)
{
    Game::Figures::PlayerData::Instance()->AddLandmark("Library");
    Ref<MapLandmark> library = MakeLandmark("Library", {0.5f, 0.0f, 0.0f}, Node(kPlaza));
    Ref<MapLandmark> harbour = MakeLandmark("Harbour", {4.5f, 0.0f, 4.0f}, Node(kHarbour));
    Game::Story::MapLandmarkTools::MarkAllKnown();
    EXPECT_TRUE(harbour->get_IsKnown());
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->HasLandmark("Harbour"));
    // Two and not three: the library's key was saved beforehand and is not counted again.
    EXPECT_EQ(2, Game::Figures::PlayerData::Instance()->get_LandmarkCount());
    EXPECT_EQ(std::vector<std::string>{MapLandmark::kKnownState}, StatesPlayed(harbour));
    EXPECT_EQ(std::vector<std::string>{MapLandmark::kKnownState}, StatesPlayed(library)) << "known already: only its start's known state";
    // A second call finds every landmark known and leaves the saved keys as they are.
    Game::Story::MapLandmarkTools::MarkAllKnown();
    EXPECT_EQ(2, Game::Figures::PlayerData::Instance()->get_LandmarkCount());
}

TEST_F(MapLandmarkTest, DestroyingAnyLandmarkClearsTheSharedOpenFlag)
{
    Game::Figures::PlayerData::Instance()->AddLandmark("Library");
    Game::Figures::PlayerData::Instance()->AddLandmark("Harbour");
    Ref<MapLandmark> library = MakeLandmark("Library", {0.5f, 0.0f, 0.0f}, Node(kPlaza));
    Ref<MapLandmark> harbour = MakeLandmark("Harbour", {4.5f, 0.0f, 4.0f}, Node(kHarbour));
    Tap(library->TapArea);
    FinishAnimation(library, MapLandmark::kOpenState);
    ASSERT_TRUE(MapLandmark::get_AnyOpen());
    // The harbour was never opened, yet its going clears the flag that the library had set.
    NuvroEngine::Object::DestroyImmediate(harbour->gameObject().Get());
    EXPECT_FALSE(MapLandmark::get_AnyOpen());
    // AnyOpen is one flag shared by the class and is not worked out from each landmark's IsOpen,
    // so the two can disagree as they do here.
    EXPECT_TRUE(library->IsOpen) << "the open landmark itself is untouched";
}
} // namespace
