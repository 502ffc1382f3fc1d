/*
 * Checks how Transform reads and writes world and local poses, and which change bits each write
 * leaves behind. Make creates transforms and links them by hand, then Build turns a finished tree
 * into hierarchy storage with known kind masks and nothing queued. A test then writes through a
 * Transform or SetWorldPose and reads back either the pose or the change bits and the queue.
 * Pending changes persist between writes, so tests that compare bits call ClearQueue before the
 * next write they want to measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformPose.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// One bit for each kind, so an expected set is a plain OR: a world position write on a root gives
// kLocal | kPosition, which is 3. Further system bits in the tests have to stay above 8.
constexpr uint64_t kLocal = 1, kPosition = 2, kRotation = 4, kScale = 8;

class TransformPoseTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterGameObjectClasses();
        RegisterTransformClasses();
    }
    // The dispatch table is initialised first, then the types' initialise callbacks run, and Build
    // comes last. Keep this order, and keep it behind the base SetUp, which precedes the first use
    // of the type registry here.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
    }
    void TearDown() override
    {
        // Cleanup starts from the roots alone; children are skipped by the parent test. The loop
        // finishes before the vector is cleared, so every parent and child it can reach still
        // exists.
        for (auto& transform : m_Transforms)
            if (transform->GetParent() == nullptr)
                transform->CleanupBeforeDestroy();
        m_Transforms.clear();
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        UnregisterGameObjectMessages();
        UnregisterTransformMessages();
        ObjectModelTest::TearDown();
    }

    // The fixture owns the result. Growing the vector moves the unique_ptrs and not the
    // transforms, so earlier raw pointers stay valid. There is no usable storage until Build is
    // called on the root, so finish linking the tree first.
    Transform* Make(Transform* father, Vector3f position, Quaternionf rotation = Quaternionf(0, 0, 0, 1), Vector3f scale = Vector3f(1, 1, 1))
    {
        m_Transforms.push_back(std::make_unique<Transform>(kMemTransform, 0));
        Transform* transform = m_Transforms.back().get();
        transform->ResetToDefaults();
        transform->SetSerializedLocalPose(position, rotation, scale);
        // The size is taken after the push, so the ids run 2, 4, 6 and so on: nonzero and distinct
        // within a test.
        transform->SetInstanceID(static_cast<int32_t>(m_Transforms.size()) * 2);
        if (father != nullptr)
        {
            // Both directions of the link are set here, the parent pointer and the parent's child
            // list. With only one of them the tree would be inconsistent when the storage is built
            // from it.
            transform->SetParentInternal(father);
            father->GetChildrenInternal().push_back(transform);
        }
        return transform;
    }

    // Builds the storage and gives it four distinct kind masks that every node wants, so
    // the flags of each write can be read off the changed bits; the queue is emptied.
    TransformHierarchy& Build(Transform* root)
    {
        root->RebuildHierarchy();
        TransformHierarchy& h = *root->GetHierarchyUnsynced();
        h.localChangeMask = kLocal;
        h.positionMask = kPosition;
        h.rotationMask = kRotation;
        h.scaleMask = kScale;
        // Slot 0 is the root and next leads through the remaining nodes until -1. Wanting all 64
        // bits means that no flag is filtered out by a node's interest, so a missing bit comes
        // from the write itself.
        for (int32_t k = 0; k != -1; k = h.next[k])
        {
            h.interested[k] = ~uint64_t(0);
            h.changed[k] = 0;
        }
        ClearQueue(h);
        return h;
    }
    // Takes everything queued, whatever its mask, into scratch arrays that no test inspects. The
    // bits are then zeroed by hand as well, because writes that do not queue still leave bits in
    // the storage.
    void ClearQueue(TransformHierarchy& h)
    {
        m_Dispatches.Changes().GetChangedTransformsWithMasks(~uint64_t(0), m_Accesses, m_Masks);
        for (int32_t k = 0; k != -1; k = h.next[k])
            h.changed[k] = 0;
    }
    bool Queued() { return !m_Dispatches.Changes().GetQueue().empty(); }
    // Reads the node's bits straight from its storage slot, whether or not the hierarchy was
    // queued.
    uint64_t Changed(Transform* t) { return t->GetHierarchyUnsynced()->changed[t->GetTransformAccess().index]; }

    ScopedTransformDispatches m_Dispatches;
    std::vector<std::unique_ptr<Transform>> m_Transforms;
    dynamic_array<TransformAccess> m_Accesses{kMemDynamicArray};
    dynamic_array<uint64_t> m_Masks{kMemDynamicArray};
};

// Sine and cosine of 45 degrees, so (0, k, 0, k) is a quarter turn about Y.
const float kHalfSqrt2 = 0.70710678f;

void ExpectPoseNear(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-5f)
{
    EXPECT_TRUE(CompareApproximately(expected, actual, epsilon))
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
// A quaternion and its negation are the same rotation, so a caller whose sign may differ should
// align it first, as the Euler test does.
void ExpectPoseNear(const Quaternionf& expected, const Quaternionf& actual, float epsilon = 1e-5f)
{
    EXPECT_TRUE(CompareApproximately(expected, actual, epsilon))
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ") got (" << actual.x << ", "
        << actual.y << ", " << actual.z << ", " << actual.w << ")";
}
} // namespace

TEST_F(TransformPoseTest, ChildUnderMirroredParentReadsTheMirroredRotationButTheMatrixKeepsTheReflection)
{
    Transform* parent = Make(nullptr, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(-1, 1, 1));
    Transform* child = Make(parent, Vector3f(1, 0, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2));
    Build(parent);

    // Mirroring X reverses turns about Y, so the child's +90 degrees reads as -90. That rotation
    // alone would send +X to +Z, while the matrix sends it to -Z: rotation and matrix deliberately
    // disagree under a mirror.
    ExpectPoseNear(Quaternionf(0, -kHalfSqrt2, 0, kHalfSqrt2), child->GetRotation());
    ExpectPoseNear(Vector3f(-1, 0, 0), child->GetPosition());
    const Matrix4x4f m = child->GetLocalToWorldMatrix();
    // The parent's scale contributes a determinant of -1 and the child's rotation 1, so the
    // product is negative.
    EXPECT_LT(m.GetDeterminant(), 0.0f);
    // Local +X turns to -Z, then the parent's mirror leaves it: the first column is (0, 0, -1).
    ExpectPoseNear(Vector3f(0, 0, -1), m.GetAxis(0));
    ExpectPoseNear(Vector3f(-1, 0, 0), m.GetPosition());

    Vector3f position;
    Quaternionf rotation;
    child->GetPositionAndRotation(position, rotation);
    ExpectPoseNear(child->GetPosition(), position);
    ExpectPoseNear(child->GetRotation(), rotation);
}

TEST_F(TransformPoseTest, WorldReadsAndWritesRoundTripUnderNonUniformRotatedParents)
{
    const Quaternionf turnY(0, kHalfSqrt2, 0, kHalfSqrt2);
    const Quaternionf turnX(kHalfSqrt2, 0, 0, kHalfSqrt2);
    Transform* root = Make(nullptr, Vector3f(1, 2, 3), turnY, Vector3f(2, 3, 4));
    Transform* middle = Make(root, Vector3f(0, 1, 0), turnX, Vector3f(1, -2, 1));
    Transform* leaf = Make(middle, Vector3f(1, 1, 1));
    Build(root);

    // Worked through: (1, 1, 1) scales to (1, -2, 1), turns about X to (1, -1, -2) and moves to
    // (1, 0, -2). The root scales that to (2, 0, -8), turns it to (-8, 0, -2) and moves it to (-7,
    // 2, 1).
    const Vector3f world = leaf->GetPosition();
    ExpectPoseNear(world, middle->TransformPoint(Vector3f(1, 1, 1)));
    ExpectPoseNear(world, leaf->GetLocalToWorldMatrix().MultiplyPoint3(Vector3f(0, 0, 0)));
    ExpectPoseNear(Vector3f(1, 1, 1), middle->InverseTransformPoint(world));
    ExpectPoseNear(Vector3f(0.5f, -0.25f, 2), leaf->GetWorldToLocalMatrix().MultiplyPoint3(leaf->TransformPoint(Vector3f(0.5f, -0.25f, 2))), 1e-4f);

    const Vector3f target(-3, 5, 0.5f);
    // The target has to pass through the inverse of two rotated, unevenly scaled levels and back
    // again, hence the wider tolerance.
    leaf->SetPosition(target);
    ExpectPoseNear(target, leaf->GetPosition(), 1e-4f);

    // A root's local space is world space.
    root->SetPosition(Vector3f(7, 8, 9));
    ExpectPoseNear(Vector3f(7, 8, 9), root->GetLocalPosition(), 0.0f);

    // Normalised up front because the value read back is of unit length; the raw components have a
    // squared length of 0.9.
    const Quaternionf wanted = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    middle->SetRotation(wanted);
    ExpectPoseNear(wanted, middle->GetRotation(), 1e-5f);
}

// A job that writes a hierarchy holds its fence; a world read waits for the job and
// clears the fence, and a later read finds it empty.
static void MoveRootToFourFiveSix(void* userData)
{
    // Writes slot 0 of the storage directly and sets no change bits; only the fence tells readers
    // that the data is in use.
    float* position = static_cast<TransformHierarchy*>(userData)->localTRS[0].position;
    position[0] = 4.0f;
    position[1] = 5.0f;
    position[2] = 6.0f;
}

TEST_F(TransformPoseTest, AWorldReadWaitsForTheJobWritingItsHierarchy)
{
    // The override is set before the job system starts, and is put back to -1 only after shutdown
    // and cleanup.
    SetJobWorkerCountOverride(1);
    InitJobSystem();
    Transform* root = Make(nullptr, Vector3f(1, 2, 3));
    TransformHierarchy& h = Build(root);
    ScheduleJob(h.fence, &MoveRootToFourFiveSix, &h);
    // Without the wait this could still see (1, 2, 3). The wait also ensures that the job is done
    // with the storage before the test goes on.
    ExpectPoseNear(Vector3f(4, 5, 6), root->GetPosition());
    EXPECT_TRUE(h.fence.IsEmpty());
    ExpectPoseNear(Vector3f(4, 5, 6), root->GetPosition());
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}

TEST_F(TransformPoseTest, VectorsAndDirections)
{
    Transform* root = Make(nullptr, Vector3f(5, 5, 5), Quaternionf(0, 0, 0, 1), Vector3f(-2, 3, 1));
    Transform* child = Make(root, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 4, 4));
    Build(root);

    // Scales multiply down the chain and the root's position plays no part: 4 * -2 = -8, 4 * 3 =
    // 12, 4 * 1 = 4.
    ExpectPoseNear(Vector3f(-8, 12, 4), child->TransformVector(Vector3f(1, 1, 1)));
    // Magnitudes of scale are ignored, signs of ancestors' scales flip.
    ExpectPoseNear(Vector3f(-1, 1, 1), child->TransformDirection(Vector3f(1, 1, 1)));
    // A sign flip is its own inverse, so both directions give the same result here.
    ExpectPoseNear(Vector3f(-1, 1, 1), child->InverseTransformDirection(Vector3f(1, 1, 1)));

    // A rotated node: its own rotation applies to directions too.
    Transform* turned = Make(nullptr, Vector3f(0, 0, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2), Vector3f(3, 3, 3));
    Build(turned);
    ExpectPoseNear(Vector3f(0, 0, -1), turned->TransformDirection(Vector3f(1, 0, 0)));
    ExpectPoseNear(Vector3f(1, 0, 0), turned->InverseTransformDirection(Vector3f(0, 0, -1)));
}

TEST_F(TransformPoseTest, ZeroScaleMapsToZeroInTheInverse)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 0, 1));
    Build(root);
    const Vector3f points[] = {Vector3f(1, 2, 3), Vector3f(-4, 100, 0.5f)};
    for (const Vector3f& p : points)
    {
        // The zero Y scale has no reciprocal and inverts to 0, so Y collapses to 0 instead of
        // becoming infinite or NaN. X is still divided by 2: 1 gives 0.5 and -4 gives -2.
        const Vector3f local = root->InverseTransformPoint(p);
        EXPECT_EQ(0.0f, local.y);
        EXPECT_FLOAT_EQ(p.x / 2, local.x);
    }
    const Matrix4x4f m = root->GetWorldToLocalMatrix();
    // The whole Y row is zero, translation column included, while the bottom right element stays 1
    // so the matrix remains affine.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0.0f, m.Get(1, c)) << c;
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

TEST_F(TransformPoseTest, ScaleReadsAndNoScaleMatrices)
{
    Transform* root = Make(nullptr, Vector3f(1, 0, 0), Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2), Vector3f(2, 3, 4));
    Transform* child = Make(root, Vector3f(0, 0, 1), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    Build(root);
    // The child has no rotation or scale of its own, so the root's scale arrives unchanged along
    // its axes.
    ExpectPoseNear(Vector3f(2, 3, 4), child->GetLossyScale());

    const Matrix4x4f noScale = child->GetLocalToWorldMatrixNoScale();
    const Matrix4x4f inverse = child->GetWorldToLocalMatrixNoScale();
    const Vector3f p(0.3f, -2, 7);
    ExpectPoseNear(p, inverse.MultiplyPoint3(noScale.MultiplyPoint3(p)), 1e-4f);
    // Leaving out scale affects the axes, not the position. The root's Z scale of 4 still moves
    // the child to (5, 0, 0); ignoring it would give (2, 0, 0).
    ExpectPoseNear(child->GetPosition(), noScale.GetPosition());
    // The child's own scale is uniform, so this flag can only come from its parent.
    EXPECT_EQ(kNonUniformScaleTransform, child->GetTransformType() & kNonUniformScaleTransform);
}

TEST_F(TransformPoseTest, LocalWritesFlagTheirKindsAndOnlyWhenChanged)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0));
    Transform* child = Make(root, Vector3f(0, 0, 0));
    TransformHierarchy& h = Build(root);

    struct Case
    {
        const char* name;
        void (*write)(Transform*);
        uint64_t self;
        uint64_t children;
    };
    // The rows share one root and run in order, so each must differ from the state its predecessor
    // left. Children never get kLocal, since their stored local values stay as they are, but
    // turning or scaling a parent also moves them.
    const Case cases[] = {
        {"local position", [](Transform* t) { t->SetLocalPosition(Vector3f(1, 2, 3)); }, kLocal | kPosition, kPosition},
        {"local rotation", [](Transform* t) { t->SetLocalRotation(Quaternionf(0, 1, 0, 1)); }, kLocal | kRotation, kPosition | kRotation},
        {"local scale", [](Transform* t) { t->SetLocalScale(Vector3f(2, 2, 2)); }, kLocal | kScale, kPosition | kRotation | kScale},
        {"world position", [](Transform* t) { t->SetPosition(Vector3f(4, 5, 6)); }, kLocal | kPosition, kPosition},
        {"world rotation", [](Transform* t) { t->SetRotation(Quaternionf(1, 0, 0, 1)); }, kLocal | kRotation, kPosition | kRotation},
        {"euler", [](Transform* t) { t->SetLocalEulerAngles(Vector3f(0, 0, 30), 4); }, kLocal | kRotation, kPosition | kRotation},
        {"rotate around", [](Transform* t) { t->RotateAround(Vector3f(0, 0, 2), 0.5f); }, kLocal | kRotation, kPosition | kRotation},
    };
    for (const Case& c : cases)
    {
        c.write(root);
        EXPECT_EQ(c.self, Changed(root)) << c.name;
        EXPECT_EQ(c.children, Changed(child)) << c.name;
        EXPECT_TRUE(Queued()) << c.name;
        ClearQueue(h);
        // The same write again changes nothing (rotate around turns further, skip it).
        if (std::string(c.name) == "rotate around")
            continue;
        c.write(root);
        EXPECT_EQ(0u, Changed(root)) << c.name;
        EXPECT_EQ(0u, Changed(child)) << c.name;
        EXPECT_FALSE(Queued()) << c.name;
    }

    // The bits are set just as for a normal position write; only the queueing is left out.
    root->SetPositionWithoutQueue(Vector3f(-1, -1, -1));
    EXPECT_EQ(kLocal | kPosition, Changed(root));
    EXPECT_FALSE(Queued());
    ClearQueue(h);

    // Unchanged position, changed rotation: children get position and rotation.
    root->SetPositionAndRotation(Vector3f(-1, -1, -1), Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(kLocal | kRotation, Changed(root));
    EXPECT_EQ(kPosition | kRotation, Changed(child));
    EXPECT_TRUE(Queued());
    ClearQueue(h);
    root->SetPositionAndRotation(Vector3f(-1, -1, -1), Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(0u, Changed(root));
    EXPECT_FALSE(Queued());
}

TEST_F(TransformPoseTest, SystemsMasksOfTheAnimationAndLayoutWrites)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0));
    Transform* child = Make(root, Vector3f(0, 0, 0));
    TransformHierarchy& h = Build(root);
    // Bit 10 lies clear of the four kind bits, so it can appear only because the call passed it
    // in.
    const uint64_t system = 1u << 10;

    root->SetLocalPositionWithSystems(Vector3f(1, 0, 0), system);
    EXPECT_EQ(kLocal | kPosition | system, Changed(root));
    EXPECT_EQ(kPosition | system, Changed(child));
    EXPECT_FALSE(Queued());
    ClearQueue(h);

    // The exclusion applies to the node and its descendants alike. The child would have received
    // only kPosition, so nothing is left for it.
    root->SetLocalPositionExcluding(Vector3f(2, 0, 0), kPosition);
    EXPECT_EQ(kLocal, Changed(root));
    EXPECT_EQ(0u, Changed(child));
    ClearQueue(h);

    root->SetLocalRotationWithSystems(Quaternionf(0, 0, 0, 2), system);  // normalises to identity: unchanged
    EXPECT_EQ(0u, Changed(root));
    // One negative axis makes the scale a reflection, and the transform type in the storage must
    // be updated by the same write.
    root->SetLocalScaleWithSystems(Vector3f(1, -1, 1), system);
    EXPECT_EQ(kLocal | kScale | system, Changed(root));
    EXPECT_EQ(kPosition | kRotation | kScale | system, Changed(child));
    EXPECT_NE(0, h.transformType[0] & kOddNegativeScaleTransform);
}

TEST_F(TransformPoseTest, AWorldPoseWriteExcludingSystemsLeavesOnlyTheirBitsOnTheNodeAndBelow)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0), Quaternionf(0, 0, kHalfSqrt2, kHalfSqrt2));
    Transform* node = Make(root, Vector3f(1, 0, 0));
    Transform* child = Make(node, Vector3f(0, 1, 0));
    TransformHierarchy& h = Build(root);

    struct Case
    {
        const char* name;
        uint64_t excluded;
        Vector3f position;
        Quaternionf rotation;
        uint64_t node;
        uint64_t child;
    };
    // Each row writes a new position and rotation but the last, which writes the pose the
    // row before left: nothing changes and nothing is queued.
    const Case cases[] = {
        {"nothing excluded", 0, Vector3f(3, 4, 0), Quaternionf(0, 0, 0.6f, 0.8f), kLocal | kPosition | kRotation, kPosition | kRotation},
        {"the rotation's system excluded", kRotation, Vector3f(4, 4, 0), Quaternionf(0, 0, 0.8f, 0.6f), kLocal | kPosition, kPosition},
        {"the position's systems excluded", kLocal | kPosition, Vector3f(5, 4, 0), Quaternionf(0, 0.6f, 0, 0.8f), kRotation, kRotation},
        {"the same pose again", 0, Vector3f(5, 4, 0), Quaternionf(0, 0.6f, 0, 0.8f), 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Excluding a system withholds its bits but not the write: the pose checks below expect
        // the full new position and rotation in every row. The root is turned 90 degrees, so world
        // and local values differ.
        node->SetPositionAndRotationExcluding(c.position, c.rotation, c.excluded);
        EXPECT_EQ(c.node, Changed(node));
        EXPECT_EQ(c.child, Changed(child));
        EXPECT_EQ(0u, Changed(root));
        EXPECT_EQ(c.node != 0, Queued());
        ExpectPoseNear(c.position, node->GetPosition());
        ExpectPoseNear(c.rotation, node->GetRotation());
        ClearQueue(h);
    }
}

TEST_F(TransformPoseTest, RotationInputsAreNormalised)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0));
    Build(root);
    // Zero length gives the identity, and so does 1e-20, whose square of 1e-40 is under the 1e-30
    // limit. (1, 1, 1, 1) has length 2, so each component becomes 0.5.
    const struct
    {
        Quaternionf in;
        Quaternionf out;
    } cases[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 3, 0), Quaternionf(0, 0, 1, 0)},
        {Quaternionf(1e-20f, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(1, 1, 1, 1), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)},
    };
    for (const auto& c : cases)
    {
        root->SetLocalRotation(c.in);
        ExpectPoseNear(c.out, root->GetLocalRotation(), 1e-6f);
    }
}

TEST_F(TransformPoseTest, EulerAnglesRoundTripAndMatchTheRotationOrders)
{
    Transform* root = Make(nullptr, Vector3f(0, 0, 0));
    Build(root);
    root->SetLocalEulerAngles(Vector3f(90, 0, 0), 4);
    ExpectPoseNear(Vector3f(90, 0, 0), root->GetLocalEulerAngles(4), 1e-3f);

    const Vector3f degrees(30, -50, 70);
    for (int order = 0; order < 6; ++order)
    {
        root->SetLocalEulerAngles(degrees, order);
        // The setter takes degrees but EulerToQuaternion takes radians, so 30 becomes about
        // 0.5236.
        const float r = 3.14159265f / 180.0f;
        Quaternionf expected = EulerToQuaternion(Vector3f(degrees.x * r, degrees.y * r, degrees.z * r), RotationOrder(order));
        Quaternionf actual = root->GetLocalRotation();
        // Either sign describes the same rotation, so bring both onto the same side before
        // comparing components.
        if (Dot(expected, actual) < 0)
            actual = -actual;
        ExpectPoseNear(expected, actual, 1e-5f);
        ExpectPoseNear(degrees, root->GetLocalEulerAngles(order), 1e-2f);
    }
}

TEST_F(TransformPoseTest, LookAtAndRotateAround)
{
    Transform* root = Make(nullptr, Vector3f(1, 1, 1));
    TransformHierarchy& h = Build(root);

    // The target is the transform's own position, which gives no direction to face, so the
    // rotation must stay and nothing may be flagged.
    root->LookAt(Vector3f(1, 1, 1), Vector3f(0, 1, 0));
    EXPECT_EQ(0u, Changed(root));
    EXPECT_FALSE(Queued());

    // Forward is local +Z. The offset to the target is (4, 0, 0), so forward becomes +X.
    root->LookAt(Vector3f(5, 1, 1), Vector3f(0, 1, 0));
    ExpectPoseNear(Vector3f(1, 0, 0), root->TransformDirection(Vector3f(0, 0, 1)));
    // Looking straight along the up hint still points forward at the target.
    root->LookAt(Vector3f(1, 9, 1), Vector3f(0, 1, 0));
    ExpectPoseNear(Vector3f(0, 1, 0), root->TransformDirection(Vector3f(0, 0, 1)));
    ClearQueue(h);

    root->SetRotation(Quaternionf(0, 0, 0, 1));
    // The axis has length 5 and the angle is in radians. A clean quarter turn shows that the axis
    // length does not affect the result.
    root->RotateAround(Vector3f(0, 5, 0), 3.14159265f / 2);
    ExpectPoseNear(Quaternionf(0, kHalfSqrt2, 0, kHalfSqrt2), root->GetRotation());
    const Quaternionf before = root->GetRotation();
    // A zero axis defines no turn, so the rotation must be left exactly as it was.
    root->RotateAround(Vector3f(0, 0, 0), 1.0f);
    ExpectPoseNear(before, root->GetRotation(), 0.0f);

    // Solves for the position that puts the local offset on the given world point. The quarter
    // turn maps (0, 0, 2) to (2, 0, 0), so the transform itself ends up at (8, 0, 0).
    root->SetPositionWithLocalOffset(Vector3f(10, 0, 0), Vector3f(0, 0, 2));
    ExpectPoseNear(Vector3f(10, 0, 0), root->TransformPoint(Vector3f(0, 0, 2)), 1e-5f);
}

TEST_F(TransformPoseTest, SetWorldPoseReproducesAWorldPoseUnderANewParent)
{
    Transform* parent = Make(nullptr, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Transform* child = Make(parent, Vector3f(3, 0, 0));
    TransformHierarchy& h = Build(parent);

    Matrix3x3f unitScale = Matrix3x3f::identity;
    // The parent scales by 2, so world position 1 becomes local 0.5 and world scale 1 becomes
    // local 0.5. The rotation already matches, which is why kRotation is absent from the expected
    // bits.
    EXPECT_TRUE(TransformPose::SetWorldPose(h, child->GetTransformAccess().index, Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), unitScale));
    ExpectPoseNear(Vector3f(0.5f, 0, 0), child->GetLocalPosition());
    ExpectPoseNear(Vector3f(0.5f, 0.5f, 0.5f), child->GetLocalScale());
    EXPECT_EQ(kLocal | kPosition | kScale, Changed(child));
    // The same pose again produces identical local values, so the call reports no change.
    EXPECT_FALSE(TransformPose::SetWorldPose(h, child->GetTransformAccess().index, Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), unitScale));

    // Under a rotated, non-uniform parent the world scale read back is the one written.
    Transform* other = Make(nullptr, Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f)), Vector3f(3, 1, 2));
    Transform* leaf = Make(other, Vector3f(0, 0, 0));
    TransformHierarchy& h2 = Build(other);
    // The same rotation as the parent's, so the leaf needs no turn of its own and the scale axes
    // line up. The requested (3, 1, 2) divided by the parent's (3, 1, 2) leaves a local scale of
    // (1, 1, 1).
    const Quaternionf rotation = Normalize(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f));
    Matrix3x3f scale = Matrix3x3f::identity;
    scale.Get(0, 0) = 3;
    scale.Get(1, 1) = 1;
    scale.Get(2, 2) = 2;
    TransformPose::SetWorldPose(h2, leaf->GetTransformAccess().index, Vector3f(-1, 0, 4), rotation, scale);
    ExpectPoseNear(Vector3f(-1, 0, 4), leaf->GetPosition(), 1e-4f);
    ExpectPoseNear(rotation, leaf->GetRotation(), 1e-5f);
    ExpectPoseNear(Vector3f(1, 1, 1), leaf->GetLocalScale(), 1e-4f);
}
