// The helpers over the engine's objects on the real player loop: points to world space,
// an empty object placed like another, children detached and re-attached, components
// gathered, and the singleton behaviour base.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtilityComponents.h"
#include "ScriptApi/MeshBuilding/Helpers/SingletonBehaviour.h"

namespace MeshBuildingHelperTestClasses
{
// The body is empty because everything tested here comes from the base, which takes this class as
// its argument so that each singleton type has its own instance.
class HelperSingleton final : public Nuvro::MeshBuilding::SingletonBehaviour<HelperSingleton>
{
};
} // namespace MeshBuildingHelperTestClasses

// The namespace and class name given here are the two halves of the object name that the singleton
// test expects.
NUVRO_SCRIPT_CLASS(MeshBuildingHelperTestClasses::HelperSingleton, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "MeshBuilding.Tests", "HelperSingleton")
{
}

namespace
{
namespace Script = NuvroEngine;
using MeshBuildingHelperTestClasses::HelperSingleton;
using Nuvro::MeshBuilding::ArrayRef;
using Nuvro::MeshBuilding::CoreUtility;
using Script::Quaternion;
using Script::Vector3;
using ScriptRuntime::Ref;

// Compares with a tolerance because rotated positions carry float rounding error; the label tells
// which check failed.
void ExpectNearVector(Vector3 expected, Vector3 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Runs each test on the script loop and keeps a list of the objects it made, so that none outlives
// its test.
class MeshBuildingEngineHelpersTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so the image is already in the list when that runs.
        m_MoreImages.push_back("Nuvro.MeshBuilding.dll");
        ScriptLoopTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        RegisterMathfInternalCalls();
        RegisterQuaternionInternalCalls();
    }
    Ref<Script::GameObject> Made(const char* name)
    {
        Ref<Script::GameObject> made = ScriptRuntime::New<Script::GameObject>(System::String::New(name));
        m_Made.push_back(made);
        return made;
    }
    void TearDown() override
    {
        // A destroyed object compares equal to null although its reference is still held, so
        // objects a test has already destroyed are skipped and not destroyed twice.
        for (const Ref<Script::GameObject>& made : m_Made)
            if (!Script::Object::op_Equality(made.Get(), nullptr))
                Script::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // The base goes last, because destroying the objects above still needs the running loop.
        ScriptLoopTest::TearDown();
    }

    std::vector<Ref<Script::GameObject>> m_Made;
};

// The parent is both turned and scaled, so a copy that took the child's local values instead of
// its world values would end up in the wrong place, with the wrong facing and size.
TEST_F(MeshBuildingEngineHelpersTest, AnEmptyCopySitsWhereTheSourceIsUnderARotatedScaledParent)
{

    Ref<Script::GameObject> parent = Made("Parent");
    parent->transform()->set_localRotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->set_localScale(Vector3{2, 2, 2});
    Ref<Script::GameObject> child = Made("Child");
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->set_localPosition(Vector3{1, 0, 0});

    Ref<Script::GameObject> copy = CoreUtility::EmptyGameObjectWithTransform(*child->transform().Get());
    // The helper made this object, not Made, so it has to be listed by hand for TearDown to
    // destroy it.
    m_Made.push_back(copy);
    EXPECT_EQ(nullptr, copy->transform()->parent().Get());
    ExpectNearVector(child->transform()->position(), copy->transform()->position(), "position");
    // A point of the source's local space lands on the same world point through the copy.
    ExpectNearVector(child->transform()->TransformPoint(Vector3{0, 0, 1}), copy->transform()->TransformPoint(Vector3{0, 0, 1}), "rotation and scale");

    // Element 0 is left at its zero default and serves as the local origin, which must map to the
    // child's own position.
    ArrayRef<Vector3> points = ScriptRuntime::NewArray<Vector3>(2);
    (*points.Get())[1] = Vector3{0, 1, 0};
    ArrayRef<Vector3> world = CoreUtility::ToWorldSpace(*child->transform().Get(), points);
    ExpectNearVector(child->transform()->position(), (*world.Get())[0], "origin");
    // A turn about the y axis leaves up unchanged and the parent's scale doubles it, so local (0,
    // 1, 0) ends 2 above the child.
    ExpectNearVector(child->transform()->position() + Vector3{0, 2, 0}, (*world.Get())[1], "up, scaled");
}

TEST_F(MeshBuildingEngineHelpersTest, ChildrenAreDetachedAndReattachedInOrderKeepingTheirPlaces)
{
    Ref<Script::GameObject> parent = Made("Parent");
    parent->transform()->set_position(Vector3{0, 5, 0});
    std::vector<Ref<Script::Transform>> children;
    for (const char* name : {"A", "B", "C", "D"})
    {
        Ref<Script::GameObject> child = Made(name);
        // With false the child keeps its local position of zero and so moves to the parent's
        // place, (0, 5, 0), the value checked after detaching.
        child->transform()->SetParent(parent->transform(), false);
        children.push_back(child->transform());
    }
    EXPECT_FALSE(CoreUtility::ReparentChildren(parent->transform()));
    CoreUtility::UnparentChildren(parent->transform());
    EXPECT_EQ(0, parent->transform()->childCount());
    ExpectNearVector(Vector3{0, 5, 0}, children[2]->position(), "kept its world place");
    // The parent has no children by now, but its record is still there, so the second call raises.
    // The four remembered children must survive that, as the next lines show.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { CoreUtility::UnparentChildren(parent->transform()); }));
    EXPECT_TRUE(CoreUtility::ReparentChildren(parent->transform()));
    ASSERT_EQ(4, parent->transform()->childCount());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(children[static_cast<size_t>(i)].Get(), parent->transform()->GetChild(i).Get()) << i;
    EXPECT_FALSE(CoreUtility::ReparentChildren(parent->transform())) << "the record went with the re-attach";

    // The parent has four children again, yet one transform is expected: the gathering looks at
    // the object itself and does not descend.
    ArrayRef<Ref<Script::Transform>> found = CoreUtility::GetComponents<Script::Transform>(*parent.Get());
    ASSERT_EQ(1, found->Length());
    EXPECT_EQ(parent->transform().Get(), (*found.Get())[0].Get());
}

TEST_F(MeshBuildingEngineHelpersTest, TheSingletonIsFoundOrMadeOnceAndDuplicatesGo)
{
    EXPECT_FALSE(HelperSingleton::Valid());
    // Asking for the nullable instance must not create one; only the instance() call below does.
    EXPECT_EQ(nullptr, HelperSingleton::nullableInstance().Get());
    Ref<HelperSingleton> made = HelperSingleton::instance();
    ASSERT_NE(nullptr, made.Get());
    // The object was made inside instance(), so it is listed here for TearDown.
    m_Made.push_back(made->gameObject());
    EXPECT_EQ("MeshBuilding.Tests.HelperSingleton", made->gameObject()->name()->ToUtf8());
    EXPECT_EQ(made.Get(), HelperSingleton::instance().Get());
    EXPECT_TRUE(HelperSingleton::Valid());

    // The stored instance claiming again keeps itself; a second one claiming goes.
    made->ClaimInstance();
    Ref<HelperSingleton> second = Made("Second")->AddComponent<HelperSingleton>();
    second->ClaimInstance();
    // The duplicate's destruction is deferred, so a frame has to run before it compares equal to
    // null.
    m_Loop.Frame();
    EXPECT_EQ(made.Get(), HelperSingleton::nullableInstance().Get());
    EXPECT_FALSE(Script::Object::op_Equality(made.Get(), nullptr));
    EXPECT_TRUE(Script::Object::op_Equality(second.Get(), nullptr)) << "gone at the end of the frame";

    // Destroyed: the loaded ones are searched again, the first kept, the rest destroyed.
    Script::Object::DestroyImmediate(made->gameObject().Get());
    EXPECT_FALSE(HelperSingleton::Valid());
    std::vector<Ref<HelperSingleton>> loaded;
    for (const char* name : {"One", "Two", "Three"})
        loaded.push_back(Made(name)->AddComponent<HelperSingleton>());
    // This call does the search and the clean-up. No frame runs before the count below, so the two
    // extras must already be gone when it returns.
    Ref<HelperSingleton> kept = HelperSingleton::nullableInstance();
    int alive = 0;
    for (const Ref<HelperSingleton>& one : loaded)
        alive += Script::Object::op_Equality(one.Get(), nullptr) ? 0 : 1;
    // The test fixes how many survive, not which of the three.
    EXPECT_EQ(1, alive);
    EXPECT_FALSE(Script::Object::op_Equality(kept.Get(), nullptr));
}
} // namespace
