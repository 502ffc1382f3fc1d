// The script side of the scene queries over the engine's calls: directions of no length,
// the default masks and distances, the caller's arrays, and the hit record's objects; the
// engine's physics class cache finds every class it names in the module's assembly.

#include "ScriptApi/PhysicsModule/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "ScriptApi/PhysicsModule/CharacterController.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// A unit box at the origin has its top at y 0.5, so a ray from y 10 straight down meets it after
// 10 - 0.5 = 9.5, the distance the tests below expect.
const Script::Vector3 kAbove{0, 10, 0};
const Script::Vector3 kDown{0, -1, 0};

// The far box lies about a million units down, out of reach of any modest default distance. The
// near box hangs under a body, so the record has to tell apart the collider's object and the
// body's.
TEST_F(PhysicsScriptTest, ARayWithTheDefaultsHitsAtAnyDistanceAndItsRecordNamesTheObjects)
{
    BoxCollider* far = MakeBox("Far", Vector3f(0, -1e6f, 0));
    Rigidbody* body = MakeBody("Body", Vector3f(0, 0, 0));
    BoxCollider* child = MakeBox("Child", Vector3f(0, 0, 0));
    TransformOf(child->GetGameObject())->SetParent(TransformOf(body->GetGameObject()));
    // The box was made on its own and given its parent afterwards. It is recreated and the
    // transforms are synced before the cast, since the hit below must name the parent's body.
    child->Recreate();
    SyncTransforms();
    (void)far;

    Script::RaycastHit hit{};
    ASSERT_TRUE(Script::Physics::Raycast(kAbove, kDown, hit));
    // ScriptOf gives the wrapper already connected to the native object, or connects one, so equal
    // pointers mean that the record leads to that same script object and not to a second one.
    EXPECT_EQ(hit.collider().Get(), ScriptOf<Script::BoxCollider>(child));
    EXPECT_EQ(hit.rigidbody().Get(), ScriptOf<Script::Rigidbody>(body));
    EXPECT_NEAR(hit.distance(), 9.5f, 1e-4f);
    // The body's transform, not the collider's own.
    EXPECT_EQ(hit.transform()->GetCachedPointer(), TransformOf(body->GetGameObject()));

    Ref<ScriptRuntime::Array<Script::RaycastHit>> all = Script::Physics::RaycastAll(kAbove, kDown);
    ASSERT_EQ(all->Length(), 2) << "the far box too";
    // The distance left out reaches the engine as the largest finite float, which is why the far
    // box, whose top is 1,000,009.5 away, counts as the second hit.
    EXPECT_EQ(m_Engine.lastMaxDistance, std::numeric_limits<float>::max());

    // A hit whose collider has gone names no objects, without an error.
    const int32_t childID = child->GetInstanceID();
    // The id was read first because child dangles after this call. The record in hit is untouched
    // and still carries its old values, so the getters must find out for themselves that the
    // object is gone.
    DestroyGameObject(child->GetGameObject());
    EXPECT_EQ(::Object::IDToPointer(childID), nullptr);
    EXPECT_EQ(hit.collider().Get(), nullptr);
    // The body was not destroyed, yet it is no longer named: the record reaches its body through
    // the collider.
    EXPECT_EQ(hit.rigidbody().Get(), nullptr);
    EXPECT_EQ(hit.transform().Get(), nullptr);
}

// No box is made here, so each query runs against an empty scene.
TEST_F(PhysicsScriptTest, AMissLeavesTheRecordZeroAndNoHitsAreAnEmptyArray)
{
    Script::RaycastHit hit{};
    // Values other than zero go in first; without them the zeros checked after the miss would
    // prove nothing about the record being overwritten.
    hit.m_Distance = 5;
    hit.m_Collider = 9;
    EXPECT_FALSE(Script::Physics::Raycast(kAbove, kDown, hit, 100.0f));
    EXPECT_EQ(hit.m_Distance, 0.0f);
    EXPECT_EQ(hit.m_Collider, 0);
    EXPECT_EQ(hit.collider().Get(), nullptr);
    Ref<ScriptRuntime::Array<Script::RaycastHit>> none = Script::Physics::RaycastAll(kAbove, kDown);
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Length(), 0);
    Ref<ScriptRuntime::Array<Ref<Script::Collider>>> nothing = Script::Physics::OverlapSphere(Script::Vector3{0, 0, 0}, 1.0f);
    ASSERT_NE(nothing.Get(), nullptr);
    EXPECT_EQ(nothing->Length(), 0);
}

// The box stands in the ray's path, so a miss or an empty array here comes from the direction and
// not from an empty scene.
TEST_F(PhysicsScriptTest, ADirectionOfNoLengthStopsBeforeTheEngineAndATinyOneIsNormalisedByForm)
{
    MakeBox("Box", Vector3f(0, 0, 0));
    const Script::Vector3 zero{0, 0, 0};
    Script::RaycastHit hit{};
    EXPECT_FALSE(Script::Physics::Raycast(kAbove, zero));
    EXPECT_FALSE(Script::Physics::Raycast(kAbove, zero, hit));
    Ref<ScriptRuntime::Array<Script::RaycastHit>> all = Script::Physics::RaycastAll(kAbove, zero);
    ASSERT_NE(all.Get(), nullptr);
    EXPECT_EQ(all->Length(), 0);
    // The mask -5 has every bit set but bit 2, so it takes the box's layer 0 and cannot be the
    // reason for the empty result.
    Ref<ScriptRuntime::Array<Script::RaycastHit>> swept = Script::Physics::SphereCastAll(kAbove, 0.5f, zero, 100.0f, -5, Script::QueryTriggerInteraction::UseGlobal);
    ASSERT_NE(swept.Get(), nullptr);
    EXPECT_EQ(swept->Length(), 0);
    // There is room for two hits, so the 0 returned below is owed to the direction and not to the
    // array's length.
    Ref<ScriptRuntime::Array<Script::RaycastHit>> results = ScriptRuntime::NewArray<Script::RaycastHit>(2);
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(kAbove, zero, results.Get()), 0);
    // The engine counts its queries; 0 after all the calls above shows that none of them was
    // handed on.
    EXPECT_EQ(m_Engine.queryCount, 0);

    // 1e-6 long: every ray form, the non-allocating one too, casts along the unit direction.
    const Script::Vector3 tiny{0, -1e-6f, 0};
    EXPECT_TRUE(Script::Physics::Raycast(kAbove, tiny));
    EXPECT_NEAR(m_Engine.lastDirection.y, -1.0f, 1e-6f);
    EXPECT_EQ(Script::Physics::RaycastAll(kAbove, tiny)->Length(), 1);
    EXPECT_NEAR(m_Engine.lastDirection.y, -1.0f, 1e-6f);
    // The casts before have already left y -1 here. Clearing it makes the check after the
    // non-allocating form depend on that form's own cast.
    m_Engine.lastDirection = Vector3f(0, 0, 0);
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(kAbove, tiny, results.Get()), 1);
    EXPECT_NEAR(m_Engine.lastDirection.y, -1.0f, 1e-6f);
}

// The one box is on layer 2, whose mask bit is 1 << 2 = 4. The same ray misses with the mask left
// out and hits with mask 4, while the sphere finds the box with no mask given.
TEST_F(PhysicsScriptTest, RaysLeaveLayerTwoOutUnlessAskedWhileSphereOverlapsTakeEveryLayer)
{
    BoxCollider* ignored = MakeBox("OnLayerTwo", Vector3f(0, 0, 0), 2);
    EXPECT_FALSE(Script::Physics::Raycast(kAbove, kDown));
    EXPECT_TRUE(Script::Physics::Raycast(kAbove, kDown, Script::kInfiniteDistance, 1 << 2));
    Ref<ScriptRuntime::Array<Ref<Script::Collider>>> overlapping = Script::Physics::OverlapSphere(Script::Vector3{0, 0, 0}, 1.0f);
    ASSERT_EQ(overlapping->Length(), 1);
    EXPECT_EQ((*overlapping)[0].Get(), ScriptOf<Script::BoxCollider>(ignored));
}

// The boxes are centred at y 0, 2 and 4, with tops at 0.5, 2.5 and 4.5, so the ray from y 10
// crosses all three.
TEST_F(PhysicsScriptTest, NonAllocatingQueriesFillTheCallersArrayFromTheStartAndNeverPastIt)
{
    for (int i = 0; i < 3; ++i)
        MakeBox("Box", Vector3f(0, float(i) * 2.0f, 0));

    Ref<ScriptRuntime::Array<Script::RaycastHit>> empty = ScriptRuntime::NewArray<Script::RaycastHit>(0);
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(kAbove, kDown, empty.Get()), 0);
    EXPECT_EQ(m_Engine.queryCount, 0) << "an empty array asks nothing";

    // Three hits, room for two.
    Ref<ScriptRuntime::Array<Script::RaycastHit>> shortArray = ScriptRuntime::NewArray<Script::RaycastHit>(2);
    // The return value is the number of elements written, not the number of hits there are: 3
    // boxes and 2 places give 2.
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(kAbove, kDown, shortArray.Get()), 2);
    EXPECT_NE((*shortArray)[0].m_Collider, 0);
    EXPECT_NE((*shortArray)[1].m_Collider, 0);

    Ref<ScriptRuntime::Array<Script::RaycastHit>> roomy = ScriptRuntime::NewArray<Script::RaycastHit>(5);
    (*roomy)[3].m_Collider = 42;
    // Three hits take elements 0 to 2, so element 3, marked with 42 beforehand, is the first one
    // that must stay as it was.
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(Script::Ray::New(kAbove, kDown), roomy.Get()), 3);
    EXPECT_EQ((*roomy)[3].m_Collider, 42) << "elements past the hits keep their values";
    // A null array gives 0, as an empty one does, and raises nothing.
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(kAbove, kDown, nullptr), 0);

    Ref<ScriptRuntime::Array<Ref<Script::Collider>>> two = ScriptRuntime::NewArray<Ref<Script::Collider>>(2);
    // Read as half extents, (1, 3, 1) about y 2 spans y -1 to 5 and takes in all three boxes, yet
    // only the two places are filled. Mask -1 has all bits set.
    EXPECT_EQ(Script::Physics::OverlapBoxNonAlloc(Script::Vector3{0, 2, 0}, Script::Vector3{1, 3, 1}, two.Get(), Script::Quaternion{0, 0, 0, 1}, -1,
                                                  Script::QueryTriggerInteraction::UseGlobal),
              2);
    EXPECT_NE((*two)[0].Get(), nullptr);
    EXPECT_NE((*two)[1].Get(), nullptr);
}

TEST_F(PhysicsScriptTest, TriggerInteractionsReachTheQueryAsGivenAndDefaultToTheGlobalSetting)
{
    MakeBox("Trigger", Vector3f(0, 0, 0), 0, true);
    // One row pairs the manager's setting with the argument passed to the call and says whether
    // the trigger box, the only thing in the ray's path, must be hit.
    struct Case
    {
        bool global;
        Script::QueryTriggerInteraction interaction;
        bool hits;
    };
    // UseGlobal is tried with the setting on and off. Ignore and Collide are each tried with the
    // setting that says the opposite, so only the argument can explain their results.
    const Case cases[] = {
        {true, Script::QueryTriggerInteraction::UseGlobal, true}, {false, Script::QueryTriggerInteraction::UseGlobal, false},
        {true, Script::QueryTriggerInteraction::Ignore, false},   {false, Script::QueryTriggerInteraction::Collide, true},
    };
    for (const Case& c : cases)
    {
        m_Manager->m_QueriesHitTriggers = c.global;
        EXPECT_EQ(Script::Physics::Raycast(kAbove, kDown, Script::kInfiniteDistance, -1, c.interaction), c.hits) << int(c.interaction) << c.global;
    }
    // Set again so that the check of the short form does not lean on which row of the table came
    // last.
    m_Manager->m_QueriesHitTriggers = false;
    EXPECT_FALSE(Script::Physics::Raycast(kAbove, kDown)) << "the short form follows the global setting";
}

TEST_F(PhysicsScriptTest, HitArraysNeedTheHitRecordClass)
{
    // This replaces the manager made in SetUp by one without the physics module's assembly, where
    // the hit record's class lives. The new manager is kept in m_Scripts, so TearDown destroys it
    // as usual.
    OpenAssemblies({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll"});
    LogCapture log;
    EXPECT_EQ(PhysicsScriptErrorOf([] { Script::Physics::RaycastAll(kAbove, kDown); }), "System.ArgumentException");
}

TEST_F(PhysicsScriptTest, GlobalSettingsAndTheSceneHandle)
{
    m_Manager->m_Gravity = Vector3f(0, -3, 1);
    const Script::Vector3 gravity = Script::Physics::gravity();
    EXPECT_EQ(gravity.y, -3.0f);
    EXPECT_EQ(gravity.z, 1.0f);
    const Script::PhysicsScene scene = Script::Physics::defaultPhysicsScene();
    EXPECT_EQ(scene.m_Handle, GetDefaultPhysicsSceneHandle());
    EXPECT_EQ(scene.GetHashCode(), scene.m_Handle);
    EXPECT_TRUE(scene.Equals(Script::PhysicsScene{scene.m_Handle}));
    int32_t handle = scene.m_Handle;
    // The boxed integer holds the very number of the handle, so Equals can only tell it apart by
    // its class.
    Ref<ScriptRuntime::Object> boxedInteger(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &handle));
    EXPECT_FALSE(scene.Equals(boxedInteger.Get())) << "only a boxed scene equals a scene";
    Script::PhysicsScene copy = scene;
    Ref<ScriptRuntime::Object> boxedScene(ScriptRuntime::Box(ScriptRuntime::ClassOf<Script::PhysicsScene>(), &copy));
    EXPECT_TRUE(scene.Equals(boxedScene.Get()));
    EXPECT_FALSE(scene.Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    EXPECT_EQ(scene.ToString()->ToUtf8(), "PhysicsScene " + std::to_string(scene.m_Handle));
    // A scene handle naming no scene hits nothing.
    MakeBox("Box", Vector3f(0, 0, 0));
    // The box lies in the ray's path, so the miss is due to the handle alone.
    Script::PhysicsScene unknown{scene.m_Handle + 100};
    EXPECT_FALSE(unknown.Raycast(kAbove, kDown));

    LogCapture log;
    // Layer numbers end at 31, so 32 is the first one too high. The call logs one message and
    // raises nothing.
    Script::Physics::IgnoreLayerCollision(32, 0, true);
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 1);
    EXPECT_EQ(log.Records().size(), 1u);
    // Set as (3, 4) and read back as (4, 3): the pair has no order.
    Script::Physics::IgnoreLayerCollision(3, 4, true);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(4, 3));
}

// The high box stands between the ray's start and the low one. A cast against the whole scene
// would stop at its top, y 5.5, after 4.5; the collider's own cast passes through it and reports
// 9.5.
TEST_F(PhysicsScriptTest, AColliderCastsARayAgainstItselfAlone)
{
    BoxCollider* low = MakeBox("Low", Vector3f(0, 0, 0));
    MakeBox("High", Vector3f(0, 5, 0));
    Script::Collider* collider = ScriptOf<Script::BoxCollider>(low);
    Script::RaycastHit hit{};
    ASSERT_TRUE(collider->Raycast(Script::Ray::New(kAbove, kDown), hit, 100.0f));
    EXPECT_NEAR(hit.distance(), 9.5f, 1e-4f);
    EXPECT_EQ(hit.collider().Get(), collider);
    // The low box is 9.5 away, beyond the 5 allowed. The record still holds the hit from before,
    // so the zero collider shows that a miss overwrites it.
    EXPECT_FALSE(collider->Raycast(Script::Ray::New(kAbove, kDown), hit, 5.0f));
    EXPECT_EQ(hit.m_Collider, 0);
    // This script object has no native collider behind it, so the call must raise instead of
    // reporting a miss.
    EXPECT_EQ(PhysicsScriptErrorOf([&] { Unbound<Script::BoxCollider>()->Raycast(Script::Ray::New(kAbove, kDown), hit, 5.0f); }),
              "System.NullReferenceException");
}

TEST_F(PhysicsScriptTest, TheClassCacheFindsEveryClassItNames)
{
    LogCapture log;
    // The cache is dropped and built again while the log is captured, so that a message naming the
    // module's assembly during the build is counted.
    DestroyPhysicsScriptingClasses();
    BuildPhysicsScriptingClasses();
    EXPECT_EQ(0, log.Count("[NuvroEngine.PhysicsModule.dll]"));
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    // Comparing with the class registered for the C++ type, and not just with null, also catches a
    // cache entry that holds some other class. The name only labels a failure.
    const struct
    {
        ScriptingClassPtr cached;
        ScriptingClassPtr expected;
        const char* name;
    } cases[] = {
        {classes.boxCollider, ScriptRuntime::ClassOf<Script::BoxCollider>(), "BoxCollider"},
        {classes.capsuleCollider, ScriptRuntime::ClassOf<Script::CapsuleCollider>(), "CapsuleCollider"},
        {classes.collider, ScriptRuntime::ClassOf<Script::Collider>(), "Collider"},
        {classes.collision, ScriptRuntime::ClassOf<Script::Collision>(), "Collision"},
        {classes.contactPoint, ScriptRuntime::ClassOf<Script::ContactPoint>(), "ContactPoint"},
        {classes.controllerColliderHit, ScriptRuntime::ClassOf<Script::ControllerColliderHit>(), "ControllerColliderHit"},
        {classes.meshCollider, ScriptRuntime::ClassOf<Script::MeshCollider>(), "MeshCollider"},
        {classes.raycastHit, ScriptRuntime::ClassOf<Script::RaycastHit>(), "RaycastHit"},
        {classes.sphereCollider, ScriptRuntime::ClassOf<Script::SphereCollider>(), "SphereCollider"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.cached) << c.name;
}
} // namespace
