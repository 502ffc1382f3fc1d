// The map's ticket pickup: one collection only, the ticket, bonus, sound and marker steps
// with and without the bonus, the marker's show and hide, the ground point under a screen
// point, and the trip into the moving ticket counter that ends on the target and goes
// back to the pool.

#include "Game/AbilityEffects/TicketPickup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Map/GameEvents.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapHud.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::AbilityEffects::TicketPickup;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds a small map around one pooled pickup: a counter on the display, an interface camera, a
// map camera and a pool with a ticket and a bonus text. Camera projection, play mode and animator
// time are faked, so a test decides where the pickup aims and when its animation is over. Collect
// starts the work, and m_Loop.Frame then moves the coroutine on.
class TicketPickupTest : public ScriptLoopTest
{
protected:
    // World to screen: x and y scaled by 10 and shifted; the ray through a screen point
    // starts 20 units up at a tenth of the point's coordinates, along m_RayDirection.
    static Vector3 ToScreen(Vector3 world) { return Vector3{world.x * 10.0f + 100.0f, world.y * 10.0f + 50.0f, world.z}; }

    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // These singletons and totals are static, so what an earlier test left in them is cleared
        // before the objects below are made.
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Map::MapBonusTracker::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::TestResourceTable::Install();
        // Gives the bonus name key the text "Coins", which the bonus text test expects to read.
        m_Host.AddTable("EN", "Common", "<texts><entry key='map_pickup_bonus_name'>Coins</entry></texts>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.Install();

        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The fake reads m_Playing at each call, so a test can switch play mode off and on halfway
        // through.
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [this] { return m_Playing; });
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToScreenPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* screen) {
                // The counter at (2, 8, 0) with its offset of -60 is at y = -52 and lands on
                // screen point (120, -470).
                const Vector3 at = ToScreen(Vector3{world->x, world->y, world->z});
                *screen = Vector3f(at.x, at.y, at.z);
            });
        // Screen point (120, -470) gives a ray from (12, 20, -47). Straight down to the level 1.5
        // that makes the target (12, 1.5, -47).
        m_Fakes->Add<void(ScriptRuntime::Object*, const Vector2f*, int32_t, ::Ray*)>(
            "NuvroEngine.Camera::ScreenPointToRay_Injected(NuvroEngine.Vector2&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Ray&)",
            [this](ScriptRuntime::Object*, const Vector2f* screen, int32_t, ::Ray* ray) {
                *ray = ::Ray(Vector3f(screen->x * 0.1f, 20.0f, screen->y * 0.1f), Vector3f(m_RayDirection.x, m_RayDirection.y, m_RayDirection.z));
            });

        // The config is put in the table under the path the registry uses, so AssetRegistry hands
        // this very object to the pickup. Tests change its fields through m_Config before they
        // collect.
        m_Config = Game::Core::TestResourceTable::Add<Game::Core::PickupConfig>(Game::Core::AssetRegistry::kPickupConfigPath);
        m_Config->ShowsBonus = true;
        m_Config->BonusAmount = 2.5f;

        m_Hud = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Map Display"));
        m_Counter = m_Hud->AddComponent<Game::Figures::CurrencyDisplay>();
        m_Counter->transform()->set_position(Vector3{2.0f, 8.0f, 0.0f});
        // The pickup finds its counter through the map display, so the display must be there and
        // point at m_Counter before a collection.
        m_Hud->AddComponent<Game::Map::MapHud>()->ticketCounter = m_Counter;

        m_Interface = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Interface Camera"));
        m_Interface->AddComponent<Game::Core::GameCamera>()->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();

        m_Map = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Map"));
        m_Context = m_Map->AddComponent<Game::Map::GameContext>();
        // High up and behind the pickup, so the lift toward the camera changes both height and
        // depth in a way the trip test can measure.
        m_Context->mapCamera = CameraAt(Vector3{0.0f, 30.0f, -40.0f});
        m_Context->ActiveMarkers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
        Game::Map::GameContext::SetInstance(m_Context);

        m_Pool = Game::Core::ObjectPool::Instance();
        // The template carries the pool name because the pickup spawns its text by that name.
        Ref<NuvroEngine::GameObject> text = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(TicketPickup::kBonusTextPoolName));
        Ref<NuvroEngine::GameObject> label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Label"));
        // The text component is on a child, as the pickup looks for it with
        // GetComponentInChildren.
        label->transform()->SetParent(text->transform(), false);
        label->AddComponent<RichText::RecordingRichText>();
        m_Pool->CreatePool(text, 1);
        Ref<NuvroEngine::GameObject> ticket = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Ticket"));
        ticket->AddComponent<TicketPickup>();
        m_Pool->CreatePool(ticket, 1);
        m_Templates = {text, label, ticket};

        // The pickup under test comes out of the pool and not from New, so that the release at the
        // end of its trip has a pool to go back to. It starts at (1, 0, 2).
        m_Pickup = Game::Core::ObjectPool::SpawnByName(System::String::New("Ticket"), Vector3{1.0f, 0.0f, 2.0f})->GetComponent<TicketPickup>();
        ASSERT_NE(nullptr, m_Pickup);
        m_Pickup->Animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        // At time 0 the pickup animation counts as just begun, so the trip cannot start until a
        // test sets the time to 0.99 or more.
        m_Animators->SetCurrent(m_Pickup->Animator.Get(), TicketPickup::kPickupStateName, 0.0f);
        m_Pickup->Collected.Add([this](Game::Map::MapCollectible&) { ++m_CollectedEvents; });
    }
    void TearDown() override
    {
        // References are dropped and objects destroyed while the fakes are still installed,
        // because destroying them may still reach engine calls. The fakes and animator calls go
        // last, just before the base fixture.
        m_Pickup = nullptr;
        for (const Ref<NuvroEngine::GameObject>& object : {m_Hud, m_Interface, m_Map, m_Pool->gameObject(), m_MarkerHolder})
            if (object != nullptr && NuvroEngine::Object::op_Implicit(object.Get()))
                NuvroEngine::Object::DestroyImmediate(object.Get());
        for (const Ref<NuvroEngine::GameObject>& object : m_Templates)
            if (NuvroEngine::Object::op_Implicit(object.Get()))
                NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Templates.clear();
        m_Hud = m_Interface = m_Map = m_MarkerHolder = nullptr;
        m_Counter = nullptr;
        m_Context = nullptr;
        m_Pool = nullptr;
        m_Config = nullptr;
        Game::Core::TestResourceTable::Clear();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        // Lets go of the script cameras before the fakes that answer their calls are removed.
        m_Kept.clear();
        m_Fakes.reset();
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }

    // A script camera whose transform calls reach a game object of its own at the point.
    Ref<NuvroEngine::Camera> CameraAt(Vector3 position)
    {
        GameObject* host = MakeGameObject("Map Camera");
        // The host is made active before the component is added to it.
        host->Activate();
        // The script camera stands on a component of its own (its calls are the test's
        // fakes), so its transform is the object's, a script transform.
        NovaBehaviour* stand = NewObject<NovaBehaviour>();
        host->AppendComponent(stand);
        // The object is allocated without running a constructor; the next line ties it to the
        // native component, and from there transform() resolves to the host's own transform.
        Ref<NuvroEngine::Camera> camera(static_cast<NuvroEngine::Camera*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Camera>())));
        Scripting::ConnectScriptingWrapper(camera.Get(), stand);
        // The list holds a reference to the camera until TearDown.
        m_Kept.push_back(camera);
        camera->transform()->set_position(position);
        return camera;
    }
    // A marker under a holder object, the pickup's marker, listed as shown on the map.
    Ref<NuvroEngine::GameObject> GiveMarker()
    {
        // Show, Hide and the removal act on the marker's parent, so the marker needs a holder, and
        // tests check the holder's state.
        m_MarkerHolder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Marker Holder"));
        Ref<NuvroEngine::GameObject> marker = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Marker"));
        marker->transform()->SetParent(m_MarkerHolder->transform(), false);
        Ref<Game::Map::MapMarker> reference = marker->AddComponent<Game::Map::MapMarker>();
        // The reference component sits on the marker itself and also points at it. The pickup goes
        // through this field, so clearing it is enough to make the marker count as missing.
        reference->MarkerObject = marker;
        m_Pickup->Marker = reference;
        m_Context->ActiveMarkers->Add(marker);
        return marker;
    }
    // The pickup state played to its end, and frames until the trip is set up.
    void PlayPickupAnimation(double delta)
    {
        // The first frame takes the coroutine past its wait for the end of the frame, with the
        // animation still at 0.
        m_Loop.Frame(delta);
        // 0.99 is exactly where the wait ends, since the pickup waits while the time is below it.
        // The next frame therefore lifts the pickup, aims it and makes the first move, with this
        // delta setting the step.
        m_Animators->SetCurrent(m_Pickup->Animator.Get(), TicketPickup::kPickupStateName, 0.99f);
        m_Loop.Frame(delta);
    }
    Vector3 Position() { return m_Pickup->transform()->position(); }
    // Where the pickup aims for the counter at the point.
    static Vector3 TargetFor(Vector3 counter)
    {
        // Repeats the pickup's aiming by hand: offset, projection, then the ray straight down. It
        // holds just while m_RayDirection points down. A counter at (2, 8, 0) gives (12, 1.5,
        // -47).
        const Vector3 screen = ToScreen(Vector3{counter.x, counter.y - 60.0f, counter.z});
        return Vector3{screen.x * 0.1f, TicketPickup::kTargetHeight, screen.y * 0.1f};
    }
    bool InPool(const Ref<NuvroEngine::GameObject>& gameObject)
    {
        // Compares by identity, so another free ticket in the same pool does not count as this
        // one.
        for (const Ref<NuvroEngine::GameObject>& free : m_Pool->FreeObjects("Ticket"))
            if (free.Get() == gameObject.Get())
                return true;
        return false;
    }

    // The tickets the player data holds, as the store has them.
    int32_t StoredTickets() const { return Game::Figures::SaveSystem::GetIntOrDefault(Game::Figures::PlayerData::kCurrencyKey, -1); }

    Game::Figures::TestSaveSystem m_Store;
    Game::Core::TestLocalizationHost m_Host;
    Game::Core::RecordingSoundPlayer m_Sounds;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<Ref<ScriptRuntime::Object>> m_Kept;
    std::vector<Ref<NuvroEngine::GameObject>> m_Templates;
    // What Application::isPlaying answers. Hide depends on it.
    bool m_Playing = true;
    // The direction of the faked camera rays, straight down unless a test changes it.
    Vector3 m_RayDirection{0.0f, -1.0f, 0.0f};
    Ref<Game::Core::PickupConfig> m_Config;
    Ref<NuvroEngine::GameObject> m_Hud, m_Interface, m_Map, m_MarkerHolder;
    Ref<Game::Figures::CurrencyDisplay> m_Counter;
    Ref<Game::Map::GameContext> m_Context;
    Ref<Game::Core::ObjectPool> m_Pool;
    Ref<TicketPickup> m_Pickup;
    // Raised by the pickup's Collected event, to show how often a collection really went through.
    int m_CollectedEvents = 0;
};

TEST_F(TicketPickupTest, ACollectionAddsTheTicketAndBonusPlaysTheSoundAndRemovesTheMarkerOnce)
{
    const Ref<NuvroEngine::GameObject> marker = GiveMarker();
    // Counted before the collection, so that the check further down measures just the text this
    // pickup takes.
    const size_t freeTexts = m_Pool->FreeObjects(TicketPickup::kBonusTextPoolName).size();
    m_Pickup->Collect();
    // The second call must change nothing: the amounts, the sound, the event and the animation are
    // all checked for a single collection.
    m_Pickup->Collect();

    EXPECT_EQ(1, m_CollectedEvents);
    EXPECT_EQ(1, m_Counter->ShownAmount());
    EXPECT_EQ(1, Game::Figures::PlayerData::Instance()->get_Currency()) << "the player data's tickets";
    EXPECT_EQ(1, StoredTickets()) << "and saved";
    EXPECT_EQ(1, m_Counter->AddAnimationsPlayed()) << "added with the animation";
    EXPECT_EQ(freeTexts - 1, m_Pool->FreeObjects(TicketPickup::kBonusTextPoolName).size()) << "one bonus text taken from the pool";
    // The tracker's own total and the counter in the game events are separate values, and one
    // bonus must reach both.
    EXPECT_EQ(2.5f, Game::Map::MapBonusTracker::RunningTotal());
    EXPECT_EQ(2.5f, Game::Map::GameEvents::BonusCounter());
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(TicketPickup::kPickupSoundName, m_Sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
    EXPECT_EQ(1.0f, m_Sounds.m_Requests[0].volume);
    EXPECT_EQ(0.0f, m_Sounds.m_Requests[0].delay);
    EXPECT_EQ(0, m_Context->ActiveMarkers->Count());
    // No frame has run yet, so this also shows that the animation starts inside Collect itself.
    ASSERT_EQ(1u, m_Animators->Of(m_Pickup->Animator.Get()).plays.size()) << "the trip starts once";
    EXPECT_EQ(0.0f, m_Animators->Of(m_Pickup->Animator.Get()).plays[0].normalizedTime);

    // Destroy is carried out later in the frame, so the holder is looked at only after one has
    // passed.
    m_Loop.Frame(0.02);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_MarkerHolder.Get())) << "the marker's holder is destroyed";
}

TEST_F(TicketPickupTest, TheBonusTextAtThePickupReadsPrefixAmountSeparatorAndTheLocalisedName)
{
    struct Case
    {
        float amount;
        // 10.0 must read "10" without decimals, and an amount of 0 is still shown, because the
        // config's flag decides about the text and not the amount.
        const char* text;
    } cases[] = {{2.5f, "+2.5 Coins"}, {10.0f, "+10 Coins"}, {0.0f, "+0 Coins"}};
    for (const Case& c : cases)
    {
        m_Config->BonusAmount = c.amount;
        Ref<TicketPickup> pickup = Game::Core::ObjectPool::SpawnByName(System::String::New("Ticket"), Vector3{3.0f, 0.0f, 4.0f})->GetComponent<TicketPickup>();
        // A ticket fresh from the pool has no animator, and the flight coroutine uses it at once.
        // Sharing the fixture's fake is enough, as its time stays at 0 and this ticket never sets
        // off.
        pickup->Animator = m_Pickup->Animator;
        const std::vector<Ref<NuvroEngine::GameObject>> free = m_Pool->FreeObjects(TicketPickup::kBonusTextPoolName);
        ASSERT_FALSE(free.empty());
        // Picked before the collection, on the expectation that the pool hands out its first free
        // object next. The checks below fail if another one is taken.
        const Ref<NuvroEngine::GameObject> shown = free.front();
        pickup->Collect();
        EXPECT_TRUE(shown->activeSelf());
        const Vector3 at = shown->transform()->position();
        EXPECT_EQ(3.0f, at.x);
        EXPECT_EQ(4.0f, at.z);
        EXPECT_EQ(c.text, shown->GetComponentInChildren<RichText::RecordingRichText>()->text()->ToUtf8());
        // The text goes back to the pool so that the next case finds a free one again.
        Game::Core::ObjectPool::Release(shown, true);
    }
}

TEST_F(TicketPickupTest, WithoutTheBonusTheTicketAndSoundStillComeButNoTextAndNoTotals)
{
    m_Config->ShowsBonus = false;
    const size_t freeTexts = m_Pool->FreeObjects(TicketPickup::kBonusTextPoolName).size();
    m_Pickup->Collect();
    EXPECT_EQ(1, m_Counter->ShownAmount());
    EXPECT_EQ(1, Game::Figures::PlayerData::Instance()->get_Currency());
    EXPECT_EQ(1, StoredTickets());
    // No text may leave the pool, while the ticket, its saving, the sound and the event do not
    // depend on the flag.
    EXPECT_EQ(freeTexts, m_Pool->FreeObjects(TicketPickup::kBonusTextPoolName).size());
    EXPECT_EQ(0.0f, Game::Map::MapBonusTracker::RunningTotal());
    EXPECT_EQ(0.0f, Game::Map::GameEvents::BonusCounter());
    EXPECT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(1, m_CollectedEvents);
}

TEST_F(TicketPickupTest, WithoutAMarkerTheMarkerStepsAreSkipped)
{
    // A marker that does not belong to the pickup. It must still be listed after the collection,
    // so the count of 1 shows that nothing was taken off by mistake.
    const Ref<NuvroEngine::GameObject> other = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Other Marker"));
    m_Context->ActiveMarkers->Add(other);
    // A value other than 0, so that the reset by the base Show can be seen.
    m_Pickup->State = 3;
    m_Pickup->Show();
    EXPECT_EQ(0, m_Pickup->State) << "the base show still runs";
    m_Pickup->Hide();
    m_Pickup->Collect();
    EXPECT_EQ(1, m_Context->ActiveMarkers->Count());
    EXPECT_EQ(1, m_Counter->ShownAmount());

    // A marker reference whose marker object is gone counts as none.
    GiveMarker();
    // The component is alive but its object reference is empty, which is the second of the two
    // tests in MarkerObject.
    m_Pickup->Marker->MarkerObject = nullptr;
    m_Pickup->Show();
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(m_MarkerHolder.Get()));
    // The fixture does not know this object, so the test destroys it itself.
    NuvroEngine::Object::DestroyImmediate(other.Get());
}

TEST_F(TicketPickupTest, ShowActivatesTheMarkerHolderAndHideDeactivatesItOnlyWhilePlaying)
{
    GiveMarker();
    // The holder starts switched off and State is not 0, so both effects of Show are visible.
    m_MarkerHolder->SetActive(false);
    m_Pickup->State = 2;
    m_Pickup->Show();
    EXPECT_TRUE(m_MarkerHolder->activeSelf());
    EXPECT_EQ(0, m_Pickup->State);

    m_Playing = false;
    m_Pickup->Hide();
    EXPECT_TRUE(m_MarkerHolder->activeSelf()) << "outside play mode hide does nothing";
    m_Playing = true;
    m_Pickup->Hide();
    EXPECT_FALSE(m_MarkerHolder->activeSelf());
    // The holder is already inactive here, so this call takes the path that leaves it untouched.
    m_Pickup->Hide();
    EXPECT_FALSE(m_MarkerHolder->activeSelf());
}

TEST_F(TicketPickupTest, TheGroundPointIsOnTheRayAtTheDistanceTheLevelTestGives)
{
    // Screen point (30, 40) gives a ray from (3, 20, 4). Down to the level 1.5 the distance is
    // 18.5, for the upward ray it is -18.5 and for the level ray 0. The upward case therefore
    // lands on the same point as the downward one, and the level case stays at height 20.
    struct Case
    {
        Vector3 direction;
        Vector3 expected;
    } cases[] = {
        {{0.0f, -1.0f, 0.0f}, {3.0f, 1.5f, 4.0f}},   // down onto the level
        {{0.0f, 1.0f, 0.0f}, {3.0f, 1.5f, 4.0f}},    // away from it: the negative distance
        {{1.0f, 0.0f, 0.0f}, {3.0f, 20.0f, 4.0f}},   // along it: the ray's start
    };
    for (const Case& c : cases)
    {
        m_RayDirection = c.direction;
        const Vector3 at = TicketPickup::ScreenToGround(m_Context->mapCamera.Get(), Vector3{30.0f, 40.0f, 0.0f}, 1.5f);
        EXPECT_NEAR(c.expected.x, at.x, 1e-5f);
        EXPECT_NEAR(c.expected.y, at.y, 1e-5f);
        EXPECT_NEAR(c.expected.z, at.z, 1e-5f);
    }
}

TEST_F(TicketPickupTest, TheTripWaitsForTheAnimationRisesTowardTheCameraAndKeepsItsFirstSpeed)
{
    m_Pickup->Collect();
    // The animator stays at time 0, so even three frames leave the pickup at its starting point
    // (1, 0, 2).
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(1.0f, Position().x) << "the animation has not played to its end";
    EXPECT_EQ(0.0f, Position().y);

    const Vector3 start = Position();
    const Vector3 camera = m_Context->mapCamera->transform()->position();
    m_Animators->SetCurrent(m_Pickup->Animator.Get(), TicketPickup::kPickupStateName, 0.99f);
    // One frame covers the lift, the aim and the first move, because the coroutine does not yield
    // between them. The expected position below has to include all three.
    m_Loop.Frame(0.1);
    // The delta of this frame fixes the speed: 0.1 * 7 = 0.7.
    EXPECT_NEAR(0.7f, m_Pickup->Step, 1e-6f) << "7 times the aiming frame's delta";
    EXPECT_EQ(m_Context->mapCamera.Get(), m_Pickup->WorldCamera.Get());
    EXPECT_EQ(-60.0f, m_Pickup->CounterOffset.y);
    // The way to the camera is (-1, 30, -42), so a lift of 1.5 along it puts the pickup at about
    // (0.97, 0.87, 0.78). The first move starts from there and not from the ground.
    const Vector3 lifted = start + (camera - start).normalized() * 1.5f;
    const Vector3 target = TargetFor(Vector3{2.0f, 8.0f, 0.0f});
    const Vector3 expected = lifted + (target - lifted).normalized() * 0.7f;
    EXPECT_NEAR(expected.x, Position().x, 1e-4f);
    EXPECT_NEAR(expected.y, Position().y, 1e-4f);
    EXPECT_NEAR(expected.z, Position().z, 1e-4f);

    // Later frame times do not change the speed; the counter moving re-aims the trip.
    m_Counter->transform()->set_position(Vector3{-5.0f, 6.0f, 0.0f});
    const Vector3 before = Position();
    // With a delta of 0.5 a step worked out anew would be 3.5, so a move of 0.7 shows that the
    // first speed is kept. This move still follows the old aim; the new target is taken up after
    // it.
    m_Loop.Frame(0.5);
    EXPECT_NEAR(0.7f, Vector3::Distance(before, Position()), 1e-4f);
    // The counter at (-5, 6, 0) projects to (50, -490), which makes the new target (5, 1.5, -49).
    const Vector3 moved = TargetFor(Vector3{-5.0f, 6.0f, 0.0f});
    EXPECT_NEAR(moved.x, m_Pickup->Target.x, 1e-4f);
    EXPECT_NEAR(moved.z, m_Pickup->Target.z, 1e-4f);
    EXPECT_NEAR(0.7f, m_Pickup->Velocity.magnitude(), 1e-4f);
}

TEST_F(TicketPickupTest, TheTripEndsExactlyOnTheTargetAndReturnsThePickupToThePool)
{
    // Kept apart from m_Pickup, since the pool lists game objects and the search needs this exact
    // one.
    const Ref<NuvroEngine::GameObject> pickupObject = m_Pickup->gameObject();
    m_Pickup->Collect();
    // A delta of 0.5 gives a step of 3.5, so the way of about 49 units takes around 14 moves.
    PlayPickupAnimation(0.5);
    int frames = 0;
    while (!InPool(pickupObject))
    {
        // A bound far above the moves needed, so that a trip that does not end fails the test and
        // does not hang it.
        ASSERT_LT(++frames, 400) << "the trip never ended";
        m_Loop.Frame(0.5);
    }
    const Vector3 target = TargetFor(Vector3{2.0f, 8.0f, 0.0f});
    EXPECT_EQ(target.x, m_Pickup->Target.x);
    // Compared exactly and not with a tolerance: the last move sets the position to the target
    // itself, where adding up steps would leave a rest.
    EXPECT_EQ(target.x, Position().x);
    EXPECT_EQ(target.y, Position().y);
    EXPECT_EQ(m_Pickup->Target.z, Position().z);
    // Guards against a pickup that jumps straight to the counter, which would pass the position
    // checks above.
    EXPECT_GT(frames, 2) << "the trip took frames of a fixed step";
}
} // namespace
