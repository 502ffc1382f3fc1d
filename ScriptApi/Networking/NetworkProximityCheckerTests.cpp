// The proximity checker over the engine's 3D and 2D physics: the strict range of the
// observer check, the forced-hidden object, the rebuilt sets of both query methods (each
// player's connection once, server objects not at all), an unknown method, the rebuild
// interval on an active and an inactive server, and renderers switched down the tree.

#include "ScriptApi/Networking/NetworkProximityChecker.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace
{
using namespace NuvroEngine::Networking;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using ConnectionList = System::Collections::Generic::List<Ref<NetworkConnection>>;

// Puts script physics on top of the networking fixture, then adds the 2D physics and renderer
// classes that the tests need.
class NetworkProximityCheckerTest : public WithScriptPhysics<NetworkObjectTest>
{
protected:
    using Base = WithScriptPhysics<NetworkObjectTest>;

    void RegisterMoreTestClasses() override
    {
        // The base registrations come first, and Renderer comes before MeshRenderer, which builds
        // on it.
        Base::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        // Must be added before the base SetUp, in the same way as the networking fixture adds its
        // own image before calling its base.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        Base::SetUp();
        RegisterPhysics2DInternalCalls();
        ScriptRuntime::ClearInternalCallSlots();
    }
    void TearDown() override
    {
        // Runs while the domain and the physics scenes are still up. The liveness test matters
        // because destroying a parent takes its children with it: in the renderer test, the child
        // and grandchild are already gone when their turn comes.
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        // Drops the references before the base fixture takes the script runtime down.
        m_Made.clear();
        Base::TearDown();
    }

    // Every object made here is remembered for TearDown, so tests needn't destroy anything
    // themselves.
    Ref<NuvroEngine::GameObject> Make(const char* name, Vector3 at)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        object->transform()->set_position(at);
        m_Made.push_back(object);
        return object;
    }
    Ref<NetworkProximityChecker> MakeChecked(Vector3 at = Vector3::zero())
    {
        Ref<NuvroEngine::GameObject> object = Make("checked", at);
        // The identity goes on first, since the checker looks for one on its own object whenever
        // it rebuilds or hides.
        object->AddComponent<NetworkIdentity>();
        return object->AddComponent<NetworkProximityChecker>();
    }
    // A player of the connection at the position, with the collider type given.
    template<typename ColliderType>
    Ref<NuvroEngine::GameObject> MakePlayer(const Ref<NetworkConnection>& conn, Vector3 at, int colliders = 1)
    {
        Ref<NuvroEngine::GameObject> player = Make("player", at);
        Ref<NetworkIdentity> identity = player->AddComponent<NetworkIdentity>();
        for (int i = 0; i < colliders; ++i)
            player->AddComponent<ColliderType>();
        // A null connection makes an object with an identity but no client, as a server-owned
        // object would be.
        if (conn.Get() != nullptr)
        {
            // The link is made in both directions because the checker follows each of them: a
            // rebuild goes from a collider's object to its connection, while OnCheckObserver goes
            // from the connection to its player.
            identity->SetConnectionToClient(conn, 0);
            conn->SetPlayerController(ScriptRuntime::New<NetworkPlayerController>(player, static_cast<int16_t>(0)));
        }
        ::SyncTransforms();
        return player;
    }
    static std::vector<int32_t> Ids(const Ref<ConnectionList>& list)
    {
        std::vector<int32_t> ids;
        for (const Ref<NetworkConnection>& conn : *list.Get())
            ids.push_back(conn->connectionId());
        return ids;
    }

    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(NetworkProximityCheckerTest, APlayerIsSeenOnlyStrictlyWithinRange)
{
    // Stands at the origin with the default range of 10, so each player's distance is simply its
    // z.
    Ref<NetworkProximityChecker> checker = MakeChecked();
    struct Case
    {
        float distance;
        bool sees;
    };
    const Case cases[] = {{9.99f, true}, {10.0f, false}, {10.01f, false}, {0.0f, true}};
    for (const Case& c : cases)
    {
        // A new connection for each case. Players from earlier cases stay in the scene, but
        // OnCheckObserver measures only the player of the connection it is given.
        auto conn = RecordingNetworkConnection::Make(1, true);
        MakePlayer<NuvroEngine::BoxCollider>(conn, Vector3{0.0f, 0.0f, c.distance});
        EXPECT_EQ(c.sees, checker->OnCheckObserver(conn)) << c.distance;
    }
    EXPECT_FALSE(checker->OnCheckObserver(RecordingNetworkConnection::Make(2, true))) << "a connection without a player";
}

TEST_F(NetworkProximityCheckerTest, AnObjectHiddenFromAllIsSeenOnlyByItsOwner)
{
    Ref<NetworkProximityChecker> checker = MakeChecked();
    checker->set_hideFromAll(true);
    auto near = RecordingNetworkConnection::Make(1, true);
    // At a distance of 1 this player would pass the range test, so the refusal can only come from
    // the flag.
    MakePlayer<NuvroEngine::BoxCollider>(near, Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(checker->OnCheckObserver(near));

    Ref<ConnectionList> observers = ScriptRuntime::New<ConnectionList>();
    EXPECT_TRUE(checker->OnRebuildObservers(observers, true));
    // The nearby player isn't listed either, which shows that the hidden branch returns before any
    // overlap query.
    EXPECT_EQ(std::vector<int32_t>{}, Ids(observers)) << "no owner";

    auto owner = RecordingNetworkConnection::Make(7, true);
    // Makes connection 7 the client that owns the checked object. The same list is passed again
    // and, being still empty, ends up with just this one entry.
    checker->netIdentity()->SetConnectionToClient(owner, 0);
    EXPECT_TRUE(checker->OnRebuildObservers(observers, false));
    EXPECT_EQ(std::vector<int32_t>{7}, Ids(observers));
}

TEST_F(NetworkProximityCheckerTest, TheRebuiltSetHoldsEachNearbyPlayersConnectionOnce)
{
    auto a = RecordingNetworkConnection::Make(1, true);
    auto b = RecordingNetworkConnection::Make(2, true);
    auto far = RecordingNetworkConnection::Make(3, true);
    // Two colliders on one object give two hits in the overlap query, yet connection 1 must be
    // listed once.
    MakePlayer<NuvroEngine::BoxCollider>(a, Vector3{2.0f, 0.0f, 0.0f}, 2);
    MakePlayer<NuvroEngine::BoxCollider>(b, Vector3{0.0f, 0.0f, -5.0f});
    // The other ways to be left out: this player is 30 units away, well beyond the range of 10,
    // and the next object is near but has no connection.
    MakePlayer<NuvroEngine::BoxCollider>(far, Vector3{0.0f, 30.0f, 0.0f});
    MakePlayer<NuvroEngine::BoxCollider>(nullptr, Vector3{1.0f, 1.0f, 0.0f});
    Ref<NetworkProximityChecker> checker = MakeChecked();
    Ref<ConnectionList> observers = ScriptRuntime::New<ConnectionList>();
    EXPECT_TRUE(checker->OnRebuildObservers(observers, true));
    std::vector<int32_t> ids = Ids(observers);
    // Sorted because the order of overlap hits isn't something to rely on; only the set of
    // connections matters.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), ids);

    // No enumerator has the value 2, so the switch falls to its default branch. A fresh list is
    // used to show that nothing is added on that path.
    checker->set_proximityMethod(static_cast<NetworkProximityChecker::ProximityMethod>(2));
    Ref<ConnectionList> none = ScriptRuntime::New<ConnectionList>();
    EXPECT_FALSE(checker->OnRebuildObservers(none, true)) << "an unknown method leaves the default rule";
    EXPECT_EQ(0, none->Count());
}

TEST_F(NetworkProximityCheckerTest, TheTwoDimensionalMethodUsesACircleInTheXYPlane)
{
    auto a = RecordingNetworkConnection::Make(1, true);
    auto far = RecordingNetworkConnection::Make(2, true);
    // In the plane this player is 5 away, from 3 and 4, and so inside the circle of 10; its z of
    // 50 would put it far outside a sphere of that radius.
    MakePlayer<NuvroEngine::BoxCollider2D>(a, Vector3{3.0f, 4.0f, 50.0f});
    // At 12 along y it lies outside the circle, which shows that the range still applies.
    MakePlayer<NuvroEngine::BoxCollider2D>(far, Vector3{0.0f, 12.0f, 0.0f});
    Ref<NetworkProximityChecker> checker = MakeChecked();
    checker->set_proximityMethod(NetworkProximityChecker::ProximityMethod::Physics2D);
    Ref<ConnectionList> observers = ScriptRuntime::New<ConnectionList>();
    EXPECT_TRUE(checker->OnRebuildObservers(observers, true));
    EXPECT_EQ(std::vector<int32_t>{1}, Ids(observers)) << "z plays no part";
}

TEST_F(NetworkProximityCheckerTest, ObserversAreRebuiltOncePerIntervalAndOnlyOnAnActiveServer)
{
    Ref<NetworkProximityChecker> checker = MakeChecked();
    // Disabled so that the player loop doesn't call Update while frames pass. Only the explicit
    // calls below can then move the rebuild time.
    checker->set_enabled(false);
    auto pass = [this](int frames) {
        for (int i = 0; i < frames; ++i)
            m_Loop.Frame(0.1);
    };
    // Fifteen frames of 0.1 s bring the clock to about 1.5 s, past the 1 s interval, so the
    // missing server is the only thing that can hold the rebuild back.
    pass(15);
    checker->Update();
    EXPECT_EQ(0.0f, checker->lastRebuildTime()) << "no server";

    StartServer();
    checker->Update();
    // The earlier call without a server left the time at 0, so this one is already due and stamps
    // the current time.
    const float first = checker->lastRebuildTime();
    EXPECT_EQ(NuvroEngine::Time::time(), first);
    EXPECT_GT(first, 1.0f);
    pass(5);
    checker->Update();
    EXPECT_EQ(first, checker->lastRebuildTime()) << "0.5 s later";
    // With the five frames before, this makes 1.1 s since the rebuild. Stopping at ten frames
    // would land on the interval itself, where the strict comparison and float rounding decide.
    pass(6);
    checker->Update();
    EXPECT_EQ(NuvroEngine::Time::time(), checker->lastRebuildTime()) << "1.1 s later";
}

TEST_F(NetworkProximityCheckerTest, RenderersAreSwitchedOnTheObjectAndAllItsDescendants)
{
    ScriptRuntime::FakeInternalCalls fakes;
    std::vector<std::pair<const ScriptRuntime::Object*, bool>> switched;
    // Stands in for the engine's own setter and records each renderer with the value it was given,
    // so the test can check the order of the calls as well as their effect.
    fakes.Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                  [&](ScriptRuntime::Object* renderer, bool value) { switched.emplace_back(renderer, value); });
    Ref<NuvroEngine::GameObject> root = Make("root", Vector3::zero());
    // Has no renderer of its own, so reaching the grandchild proves that the walk doesn't stop at
    // an object with nothing to switch.
    Ref<NuvroEngine::GameObject> child = Make("child", Vector3::zero());
    Ref<NuvroEngine::GameObject> grandchild = Make("grandchild", Vector3::zero());
    child->transform()->SetParent(root->transform());
    grandchild->transform()->SetParent(child->transform());
    Ref<NuvroEngine::MeshRenderer> rootRenderer = root->AddComponent<NuvroEngine::MeshRenderer>();
    Ref<NuvroEngine::MeshRenderer> deepRenderer = grandchild->AddComponent<NuvroEngine::MeshRenderer>();
    NetworkProximityChecker::SetRenderersVisible(root, false);
    // One call for the root and one for the grandchild. The root comes first because an object's
    // own renderers are switched before its children are visited.
    ASSERT_EQ(2u, switched.size());
    EXPECT_EQ(rootRenderer.Get(), switched[0].first);
    EXPECT_EQ(deepRenderer.Get(), switched[1].first);
    EXPECT_FALSE(switched[0].second);
    EXPECT_FALSE(switched[1].second);
}
} // namespace
