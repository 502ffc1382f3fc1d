// The script side of 2D physics over the engine's own calls: the registered calls, receivers
// without a native component, the hit and collider arrays and the collider calls.

#include "Runtime/Scripting/EngineScriptManagerTestSupport.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Modules/Physics2D/Bindings/Collision2DObjects.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Scripting/ScriptingMessageArguments.h"
#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Kept at file scope because the observer is handed over as a plain function and has no fixture to
// write to. It outlives each test, so SetUp must empty it.
std::vector<std::string> s_RegisteredPhysics2DCalls;
void ObservePhysics2DCall(const char* name, const void*)
{
    // Names are appended as they arrive, so the list keeps the order of registration. The address
    // in the second parameter is ignored.
    s_RegisteredPhysics2DCalls.push_back(name);
}

// The class and message of the exception the call raised; empty when it raised none.
std::string Physics2DScriptErrorOf(const std::function<void()>& call)
{
    // Only a ScriptException is turned into text. Any other C++ exception leaves this function and
    // fails the test by itself.
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        const std::string message = System::String::Utf8Of(thrown->m_Message);
        // The separator is added even when the message is empty, so a bare null reference reads
        // "System.NullReferenceException: " with a trailing space, which the expected strings must
        // keep.
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + message;
    }
    return "";
}

// Puts a script domain on top of the native physics fixture. Tests make native objects with the
// base helpers, take their script side from ScriptOf or Unbound, and may use the raw pointers
// until TearDown, because m_Wrappers holds a reference to each.
class Physics2DScriptTest : public Physics2DTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base classes are registered first, then the class of the manager that OpenAssemblies
        // creates.
        Physics2DTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // The hooks go in before the domain is made, and TearDown takes them out only after the
        // runtime has shut down.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Physics 2D script tests");
        // Without this the second test to run would see the names of two registrations, 64 instead
        // of 32.
        s_RegisteredPhysics2DCalls.clear();
        // The observer is attached around the 2D physics registration alone. The Nova and
        // GameObject calls registered after it is removed therefore stay out of the list.
        AddInternalCallObserver(&ObservePhysics2DCall);
        RegisterPhysics2DInternalCalls();
        ClearInternalCallObservers();
        RegisterNovaInternalCalls();
        RegisterGameObjectInternalCalls();
        OpenAssemblies({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.Physics2DModule.dll"});
    }
    void TearDown() override
    {
        // The references are let go while the runtime is still up; releasing them after Shutdown
        // would reach into a closed domain.
        m_Wrappers.clear();
        if (m_Scripts != nullptr)
            ::Object::DestroyPersistentAware(m_Scripts);
        // Cleared so that a later OpenAssemblies does not destroy the same manager twice.
        m_Scripts = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        Physics2DTest::TearDown();
    }
    void OpenAssemblies(std::initializer_list<const char*> names)
    {
        // SetUp has already opened the full set, so a test that calls this again swaps the manager
        // for one with other assemblies instead of adding a second.
        if (m_Scripts != nullptr)
            ::Object::DestroyPersistentAware(m_Scripts);
        m_Scripts = NewEngineScriptManager(names);
    }
    template<typename T>
    T* ScriptOf(::Object* native)
    {
        // An existing wrapper is reused, so asking twice for one native object gives the same
        // script object and pointer comparisons hold. A new one is made and connected only when
        // there is none.
        ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(native);
        if (wrapper == nullptr)
        {
            Ref<T> made = ScriptRuntime::New<T>();
            wrapper = Scripting::ConnectScriptingWrapper(made.Get(), native);
        }
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper));
        // The cast is unchecked: when the wrapper already exists, T must be its class or a base of
        // it.
        return static_cast<T*>(wrapper);
    }
    template<typename T>
    T* Unbound()
    {
        // Made but never connected to a native object, which is what gives the tests a receiver
        // without a component.
        Ref<T> made = ScriptRuntime::New<T>();
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(made.Get()));
        return made.Get();
    }
    BoxCollider2D* MakeStaticBox(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject(name);
        // The object is placed before it is activated and given its collider, so the shape starts
        // at the right spot. No Rigidbody2D is added, which leaves the box static.
        TransformOf(gameObject)->SetPosition(position);
        gameObject->Activate();
        return AddCollider<BoxCollider2D>(gameObject);
    }
    static std::string NameOf(const Script::RaycastHit2D& hit)
    {
        // A hit stores the collider's instance ID, not a pointer. An ID that finds no object, as
        // in a hit that met nothing, gives "(none)"; any other is taken to be a Collider2D without
        // a check.
        Object* object = Object::IDToPointer(hit.m_Collider);
        return object != nullptr ? static_cast<Collider2D*>(object)->GetGameObject()->GetName() : std::string("(none)");
    }

    NovaManager* m_Scripts = nullptr;
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
};

TEST_F(Physics2DScriptTest, TheModuleRegistersExactlyItsThirtyTwoCalls)
{
    // Comparing whole vectors checks order as well as content, so a call that is added, dropped,
    // renamed or moved fails the test. Change this list together with the registration.
    std::vector<std::string> expected = {
        "NuvroEngine.PhysicsScene2D::Raycast_Internal_Injected",
        "NuvroEngine.PhysicsScene2D::RaycastNonAlloc_Internal_Injected",
        "NuvroEngine.PhysicsScene2D::GetRayIntersectionNonAlloc_Internal_Injected",
        "NuvroEngine.PhysicsScene2D::OverlapPoint_Internal_Injected",
        "NuvroEngine.Physics2D::get_defaultPhysicsScene_Injected",
        "NuvroEngine.Physics2D::get_queriesHitTriggers",
        "NuvroEngine.Physics2D::GetRayIntersectionAll_Internal_Injected",
        "NuvroEngine.Physics2D::OverlapPointAll_Internal_Injected",
        "NuvroEngine.Physics2D::OverlapCircleAll_Internal_Injected",
        "NuvroEngine.Rigidbody2D::get_position_Injected",
        "NuvroEngine.Rigidbody2D::set_position_Injected",
        "NuvroEngine.Rigidbody2D::get_rotation",
        "NuvroEngine.Rigidbody2D::set_rotation",
        "NuvroEngine.Rigidbody2D::MoveRotation",
        "NuvroEngine.Rigidbody2D::get_velocity_Injected",
        "NuvroEngine.Rigidbody2D::set_velocity_Injected",
        "NuvroEngine.Rigidbody2D::get_angularVelocity",
        "NuvroEngine.Rigidbody2D::set_angularVelocity",
        "NuvroEngine.Rigidbody2D::get_mass",
        "NuvroEngine.Rigidbody2D::set_mass",
        "NuvroEngine.Rigidbody2D::set_gravityScale",
        "NuvroEngine.Rigidbody2D::set_bodyType",
        "NuvroEngine.Rigidbody2D::AddForce_Injected",
        "NuvroEngine.Collider2D::set_offset_Injected",
        "NuvroEngine.Collider2D::get_attachedRigidbody",
        "NuvroEngine.Collider2D::get_bounds_Injected",
        "NuvroEngine.Collider2D::set_sharedMaterial",
        "NuvroEngine.Collider2D::OverlapPoint_Injected",
        "NuvroEngine.EdgeCollider2D::set_points",
        "NuvroEngine.BoxCollider2D::get_size_Injected",
        "NuvroEngine.BoxCollider2D::set_size_Injected",
        "NuvroEngine.PolygonCollider2D::set_points",
    };
    EXPECT_EQ(s_RegisteredPhysics2DCalls, expected);
}

TEST_F(Physics2DScriptTest, AReceiverWithoutANativeComponentRaisesNullReferenceAndChangesNothing)
{
    // A native body and box do exist here, but the two script objects are not connected to them.
    // The errors therefore come from the receivers and not from an empty scene.
    Rigidbody2D* native = MakeBody("Body", Vector3f(1, 2, 0));
    BoxCollider2D* box = AddCollider<BoxCollider2D>(native->GetGameObject());
    Script::Rigidbody2D* body = Unbound<Script::Rigidbody2D>();
    Script::BoxCollider2D* collider = Unbound<Script::BoxCollider2D>();
    // Each call is wrapped so that it can run on its own: one that raises does not keep the rest
    // from being tried, and the index printed on failure tells which entry it was.
    const std::function<void()> calls[] = {
        [&] { body->mass(); },
        [&] { body->set_mass(5); },
        [&] { body->position(); },
        [&] { body->set_position(Script::Vector2{7, 7}); },
        [&] { body->set_rotation(30); },
        [&] { body->MoveRotation(30); },
        [&] { body->set_velocity(Script::Vector2{1, 1}); },
        [&] { body->set_angularVelocity(10); },
        [&] { body->set_gravityScale(0); },
        [&] { body->set_bodyType(Script::RigidbodyType2D::Static); },
        [&] { body->AddForce(Script::Vector2{1, 0}); },
        [&] { collider->set_offset(Script::Vector2{3, 3}); },
        [&] { collider->attachedRigidbody(); },
        [&] { collider->bounds(); },
        [&] { collider->set_sharedMaterial(nullptr); },
        [&] { collider->OverlapPoint(Script::Vector2{0, 0}); },
        [&] { collider->size(); },
        [&] { collider->set_size(Script::Vector2{4, 4}); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(Physics2DScriptErrorOf(calls[i]), "System.NullReferenceException: ") << i;
    // A script object whose component was destroyed behaves the same.
    Script::Rigidbody2D* destroyed = ScriptOf<Script::Rigidbody2D>(native);
    // Both wrappers have to be connected while their components are alive. m_Wrappers then keeps
    // the script objects after the native side is destroyed, so the calls below still have a
    // receiver.
    Script::Collider2D* destroyedCollider = ScriptOf<Script::Collider2D>(box);
    DestroyCreatedGameObjects();
    EXPECT_EQ(Physics2DScriptErrorOf([&] { destroyed->mass(); }), "System.NullReferenceException: ");
    EXPECT_EQ(Physics2DScriptErrorOf([&] { destroyedCollider->set_offset(Script::Vector2{1, 1}); }), "System.NullReferenceException: ");
}

TEST_F(Physics2DScriptTest, TheBodyAndColliderCallsReachTheirComponents)
{
    Rigidbody2D* native = MakeBody("Body", Vector3f(1, 2, 0));
    BoxCollider2D* box = AddCollider<BoxCollider2D>(native->GetGameObject());
    Script::Rigidbody2D* body = ScriptOf<Script::Rigidbody2D>(native);
    Script::BoxCollider2D* collider = ScriptOf<Script::BoxCollider2D>(box);
    // Read back from the native body placed at (1, 2), which shows that the wrapper is connected
    // to it.
    EXPECT_EQ(body->position().x, 1.0f);
    body->set_mass(3);
    EXPECT_EQ(body->mass(), 3.0f);
    body->set_velocity(Script::Vector2{2, 0});
    EXPECT_EQ(body->velocity().x, 2.0f);
    collider->set_offset(Script::Vector2{-67.74f, 45.7f});
    // Checked on the native field rather than through a script getter, so a setter that stored the
    // value only on the script side would fail.
    EXPECT_EQ(box->m_Offset, Vector2f(-67.74f, 45.7f));
    collider->set_size(Script::Vector2{2, 3});
    EXPECT_EQ(collider->size().y, 3.0f);
    // Compares identity, not content: the call must return the script object already connected to
    // the body, not a new one for the same component.
    EXPECT_EQ(collider->attachedRigidbody().Get(), static_cast<Script::Rigidbody2D*>(body));
    // The body at (1, 2) plus the offset (-67.74, 45.7) puts the centre of the box at (-66.74,
    // 47.7), exactly the point asked for. The offset must therefore have reached the shape and not
    // just the field.
    EXPECT_TRUE(collider->OverlapPoint(Script::Vector2{-66.74f, 47.7f}));

    PhysicsMaterial2D* material = NewObject<PhysicsMaterial2D>();
    material->ResetToDefaults();
    // A material is set from the native side first, so that the null below has something to clear.
    box->SetSharedMaterial(PPtr<PhysicsMaterial2D>(material->GetInstanceID()));
    collider->set_sharedMaterial(nullptr);
    EXPECT_EQ(box->m_Material.GetInstanceID(), 0) << "null clears the collider's own material";
}

TEST_F(Physics2DScriptTest, HitArraysAndColliderArrays)
{
    // The boxes stand at x = 10, 8, 6, 4 and 2, so the last one made, Box4, is the nearest to a
    // ray from the left. Results in order of creation would fail the checks below.
    for (int i = 0; i < 5; ++i)
        MakeStaticBox(("Box" + std::to_string(i)).c_str(), Vector3f(float(10 - 2 * i), 0, 0));
    Script::PhysicsScene2D scene = Script::Physics2D::defaultPhysicsScene();
    EXPECT_EQ(scene.m_Handle, Manager().GetDefaultPhysicsSceneHandle());
    const Script::ContactFilter2D filter = Script::ContactFilter2D::NoFilter();
    EXPECT_EQ(scene.Raycast(Script::Vector2{-1, 0}, Script::Vector2{1, 0}, 100, filter, nullptr), 0) << "a null array holds nothing";

    // All five boxes lie on the ray, but the array has room for two. The count returned is the
    // number written, and the nearest two are kept in order of distance.
    Ref<ScriptRuntime::Array<Script::RaycastHit2D>> two = ScriptRuntime::NewArray<Script::RaycastHit2D>(2);
    EXPECT_EQ(scene.Raycast(Script::Vector2{-1, 0}, Script::Vector2{1, 0}, 100, filter, two.Get()), 2);
    EXPECT_EQ(NameOf((*two)[0]), "Box4");
    EXPECT_EQ(NameOf((*two)[1]), "Box3");
    EXPECT_EQ(NameOf(Script::Physics2D::Raycast(Script::Vector2{-1, 0}, Script::Vector2{1, 0})), "Box4");

    Ref<ScriptRuntime::Array<Script::RaycastHit2D>> none =
        Script::Physics2D::GetRayIntersectionAll(Script::Ray{Script::Vector3{50, 50, -10}, Script::Vector3{0, 0, 1}});
    ASSERT_NE(none.Get(), nullptr) << "no hits is an empty array, never null";
    EXPECT_EQ(none->Length(), 0);
    // The same direction as the ray before, now through (10, 0), the centre of Box0 and of no
    // other box.
    Ref<ScriptRuntime::Array<Script::RaycastHit2D>> crossing =
        Script::Physics2D::GetRayIntersectionAll(Script::Ray{Script::Vector3{10, 0, -10}, Script::Vector3{0, 0, 1}});
    ASSERT_EQ(crossing->Length(), 1);
    EXPECT_EQ(NameOf((*crossing)[0]), "Box0");

    // The circle reaches from x = 3.8 to 6.2 and so covers the centres of the boxes at 4 and 6.
    // Those at 2 and 8 are 3 units from its centre and stay out.
    Ref<ScriptRuntime::Array<Ref<Script::Collider2D>>> circle = Script::Physics2D::OverlapCircleAll(Script::Vector2{5, 0}, 1.2f);
    EXPECT_EQ(circle->Length(), 2);
    EXPECT_EQ(Script::Physics2D::OverlapPointAll(Script::Vector2{8, 0})->Length(), 1);
    EXPECT_NE(scene.OverlapPoint(Script::Vector2{8, 0}, filter).Get(), nullptr);
    // The point lies inside Box1, so a lookup that fell back to the default scene would find a
    // collider. An unknown handle has to give null instead.
    EXPECT_EQ(Script::PhysicsScene2D{4321}.OverlapPoint(Script::Vector2{8, 0}, filter).Get(), nullptr) << "a handle that names no scene";
}

TEST_F(Physics2DScriptTest, HitArraysNeedTheHitRecordClass)
{
    // Stands in the path of the ray, so there is a real hit to turn into an array element.
    MakeStaticBox("Box", Vector3f(0, 0, 0));
    // Reopens the scripts without the 2D physics assembly, the one SetUp listed for this module,
    // so the class of the hit record cannot be found.
    OpenAssemblies({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll"});
    LogCapture log;
    EXPECT_EQ(Physics2DScriptErrorOf([] { Script::Physics2D::GetRayIntersectionAll(Script::Ray{Script::Vector3{0, 0, -10}, Script::Vector3{0, 0, 1}}); }),
              "System.ArgumentException: Cannot unmarshal. No scripting class type for element!");
}

// A snapshot of colliders 10 (first) and 20 whose shape contacts hold `points` points, two
// per shape contact, the normal of the first pointing up.
ContactPairSnapshot2D SnapshotWithPoints(int points)
{
    ContactPairSnapshot2D snapshot;
    snapshot.firstColliderID = 10;
    snapshot.secondColliderID = 20;
    snapshot.firstRigidbodyID = 11;
    // The receiver is the first collider by default. A test that wants the view from the other
    // side sets this to 20.
    snapshot.receivingColliderID = 10;
    for (int left = points; left > 0; left -= 2)
    {
        ShapeContactRecord2D& shape = snapshot.shapeContacts.emplace_back();
        // For 3 points the loop runs with left = 3 and then 1, giving shape contacts of 2 and 1
        // points. Zero points give no shape contact at all.
        shape.pointCount = left >= 2 ? 2 : 1;
        shape.normal = Vector2f(0, 1);
        // The x of each point is its index in the whole snapshot: 0 and 1 in the first shape
        // contact, 2 in the next. That lets a test tell which point it was given.
        shape.points[0] = Vector2f(float(points - left), 0);
        // Written even when the shape contact has one point; pointCount keeps it from being
        // counted.
        shape.points[1] = Vector2f(float(points - left + 1), 0);
        shape.relativeVelocities[0] = Vector2f(0, -3);
    }
    return snapshot;
}

TEST_F(Physics2DScriptTest, EveryCollisionMessageGetsItsOwnObjectUnlessCallbacksAreReused)
{
    // Reuse of callbacks is still off here, so two equal snapshots must give two separate objects.
    Ref<ScriptRuntime::Object> first(CreateCollision2D(SnapshotWithPoints(3)));
    Ref<ScriptRuntime::Object> second(CreateCollision2D(SnapshotWithPoints(3)));
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_NE(first.Get(), second.Get());
    const auto* collision = static_cast<const Script::Collision2D*>(first.Get());
    EXPECT_EQ(collision->contactCount(), 3);
    // A collision fills one of two arrays. With reuse off it is the legacy one, cut to the exact
    // number of contacts.
    EXPECT_EQ(collision->m_ReusedContacts.Get(), nullptr);
    ASSERT_NE(collision->m_LegacyContacts.Get(), nullptr);
    EXPECT_EQ(collision->m_LegacyContacts->Length(), 3);
    // The snapshot's receiver is 10, so the collider it touched is 20, while the "other" fields
    // name the receiver's own collider and body.
    EXPECT_EQ(collision->m_Collider, 20) << "the collider the receiver touched";
    EXPECT_EQ(collision->m_OtherCollider, 10);
    EXPECT_EQ(collision->m_OtherRigidbody, 11);
    // Index 2 is the first point of the second shape contact, so contacts are numbered straight
    // through all shape contacts.
    EXPECT_EQ(collision->GetContact(2).point().x, 2.0f);
    EXPECT_EQ(collision->relativeVelocity().y, -3.0f);
    EXPECT_EQ(Physics2DScriptErrorOf([&] { collision->GetContact(3); }), "System.IndexOutOfRangeException: Index was outside the bounds of the array.");

    m_Settings->m_ReuseCollisionCallbacks = true;
    Ref<ScriptRuntime::Object> small(CreateCollision2D(SnapshotWithPoints(3)));
    const auto* reused = static_cast<const Script::Collision2D*>(small.Get());
    ASSERT_NE(reused->m_ReusedContacts.Get(), nullptr);
    EXPECT_EQ(reused->m_LegacyContacts.Get(), nullptr);
    // The shared array is longer than its content: 128 slots for 3 contacts. Code that reads it
    // must stop at contactCount, not at the array's length.
    EXPECT_EQ(reused->m_ReusedContacts->Length(), 128);
    EXPECT_EQ(reused->contactCount(), 3);
    EXPECT_EQ(Physics2DScriptErrorOf([&] { reused->GetContact(3); }), "System.IndexOutOfRangeException: Index was outside the bounds of the array.")
        << "past the count, inside the longer array";

    // More than the 128 slots hold, so the shared array has to grow, here to exactly 200.
    ContactPairSnapshot2D many = SnapshotWithPoints(200);
    many.receivingColliderID = 20;
    // Overwrites the object that small and reused already point to. The checks below read the new
    // message through the old pointer, which is why a reused collision must not be kept from one
    // message to the next.
    Ref<ScriptRuntime::Object> large(CreateCollision2D(many));
    EXPECT_EQ(large.Get(), small.Get()) << "one object for every message";
    EXPECT_EQ(reused->m_ReusedContacts->Length(), 200);
    EXPECT_EQ(reused->contactCount(), 200);
    EXPECT_EQ(reused->m_Collider, 10) << "seen from the second collider";
    // The snapshot stores the normal (0, 1) and the velocity (0, -3) as the first collider sees
    // them. For a receiver of 20 both change sign, to -1 and 3.
    EXPECT_EQ(reused->GetContact(199).normal().y, -1.0f) << "mirrored";
    EXPECT_EQ(reused->relativeVelocity().y, 3.0f);
}

TEST_F(Physics2DScriptTest, TheScriptHostTurnsACollisionMessagesArgumentIntoTheCollisionObject)
{
    // The converter is found by the name of the argument's type, the same key a message handler's
    // registration gives.
    ScriptingMessageArgumentConverter convert = GetScriptingMessageArgumentConverter(GetCoreValueType("Collision2D"));
    ASSERT_NE(convert, nullptr);
    const ContactPairSnapshot2D snapshot = SnapshotWithPoints(2);
    // The converter gets just an address, so what it points to has to be a ContactPairSnapshot2D.
    Ref<ScriptRuntime::Object> made(convert(&snapshot));
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(std::string(ScriptRuntime::GetObjectClass(made.Get())->FullName()), "NuvroEngine.Collision2D");
    EXPECT_EQ(static_cast<Script::Collision2D*>(made.Get())->contactCount(), 2);
}
} // namespace

TEST_F(Physics2DScriptTest, FiltersAreMadeConsistentWhereTheirDepthsOrAnglesAreSet)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Depths that are not finite become the largest float of their side: a minimum of NaN gives
    // -kLargest, and a maximum of -infinity gives +kLargest. In the third row 5 and 2 change
    // places, 400 is limited to 359.9999 and -10 to 0, and those two are put in order as well. The
    // last row keeps its depths and only swaps the angles 90 and 45.
    const struct
    {
        float minDepth, maxDepth, minAngle, maxAngle;
        float expectedMinDepth, expectedMaxDepth, expectedMinAngle, expectedMaxAngle;
    } cases[] = {
        {-kInf, kInf, 0, 0, -kLargest, kLargest, 0, 0},
        {kNaN, -kInf, kNaN, kNaN, -kLargest, kLargest, 0, 359.9999f},
        {5, 2, 400, -10, 2, 5, 0, 359.9999f},
        {-1, 3, 90, 45, -1, 3, 45, 90},
    };
    for (const auto& c : cases)
    {
        Script::ContactFilter2D filter{};
        // The angles are written straight to the fields, with no check. It is the SetDepth call
        // below that puts them right, since it makes the whole filter consistent and not just the
        // depths.
        filter.minNormalAngle = c.minAngle;
        filter.maxNormalAngle = c.maxAngle;
        filter.SetDepth(c.minDepth, c.maxDepth);
        EXPECT_TRUE(filter.useDepth);
        EXPECT_EQ(filter.minDepth, c.expectedMinDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_EQ(filter.maxDepth, c.expectedMaxDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_EQ(filter.minNormalAngle, c.expectedMinAngle) << c.minAngle << " " << c.maxAngle;
        EXPECT_EQ(filter.maxNormalAngle, c.expectedMaxAngle) << c.minAngle << " " << c.maxAngle;
    }

    // The legacy filter: the layers and depths given, the trigger setting of the moment,
    // both angles 0 and no other switch.
    m_Settings->m_QueriesHitTriggers = false;
    // The depths are given the wrong way round, 5 before 2, and come out as 2 to 5. As a bit mask,
    // -5 has every bit set but bit 2.
    const Script::ContactFilter2D legacy = Script::ContactFilter2D::CreateLegacyFilter(-5, 5, 2);
    EXPECT_FALSE(legacy.useTriggers);
    EXPECT_TRUE(legacy.useLayerMask);
    EXPECT_EQ(legacy.layerMask, -5);
    EXPECT_EQ(legacy.minDepth, 2.0f);
    EXPECT_EQ(legacy.maxDepth, 5.0f);
    EXPECT_FALSE(legacy.useNormalAngle || legacy.useOutsideDepth || legacy.useOutsideNormalAngle);
    EXPECT_EQ(legacy.minNormalAngle, 0.0f);
    EXPECT_EQ(legacy.maxNormalAngle, 0.0f);
    // The earlier filter was made with the setting off. A filter copies the setting when it is
    // created, so only the one made after this line lets triggers in.
    m_Settings->m_QueriesHitTriggers = true;
    const Script::ContactFilter2D unlimited = Script::ContactFilter2D::CreateLegacyFilter(-5, -kInf, kInf);
    EXPECT_TRUE(unlimited.useTriggers);
    EXPECT_EQ(unlimited.minDepth, -kLargest);
    EXPECT_EQ(unlimited.maxDepth, kLargest);

    Script::ContactFilter2D masked{};
    // The argument is a mask of layer bits and is stored as given: 1 << 3 is 8, which selects
    // layer 3.
    masked.SetLayerMask(1 << 3);
    EXPECT_TRUE(masked.useLayerMask);
    EXPECT_EQ(masked.layerMask, 8);
}
