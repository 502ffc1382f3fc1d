/*
 * Checks the obstacle component from outside: when it counts as moving, when its carve version
 * rises, how it fits a renderer, how stored data loads and how a velocity message reaches it. The
 * movement tests play the manager's part by hand: they set the transform, raise the matching
 * change flag, call UpdateState and compare the carve version with the one taken after the first
 * update. The load tests describe the stored fields in a type tree, write the same fields to bytes
 * and give both to the checked read.
 */
#include "Modules/AI/Manager/NavMeshObstacle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Graphics/TestRendererBounds.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class NavMeshObstacleTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterNavMeshObstacleClass(); }
    // Gives the test an obstacle with default values on a game object of its own. Pass owner when
    // the test has to reach the transform or the game object afterwards.
    NavMeshObstacle* MakeObstacle(GameObject** owner = nullptr)
    {
        GameObject* gameObject = MakeGameObject("Obstacle");
        NavMeshObstacle* obstacle = Add<NavMeshObstacle>(gameObject);
        obstacle->ResetToDefaults();
        if (owner)
            *owner = gameObject;
        return obstacle;
    }
};

// Obstacle fields as older versions stored them, after an empty Behaviour part.
struct StoredObstacleV2
{
    // 1 is the box; the test of older versions also sets it to capsule, to load the same size by
    // the other rule.
    int32_t shape = 1;
    Vector3f size{2, 4, 6};
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Version(2);
        fields.Basic("m_Shape", shape);
        fields.Value("m_Size", size);
    }
};

// This layout has no shape field, so the load itself has to make the obstacle a capsule.
struct StoredObstacleV1
{
    float radius = 0.75f;
    float height = 3.0f;
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Version(1);
        fields.Basic("m_Radius", radius);
        fields.Basic("m_Height", height);
    }
};

// TransferFields runs twice over the same record, once to build the type tree and once to write
// the bytes, so the two agree on names and order. The tree describes the old layout, and the
// checked read has to turn it into the current fields. Callers assert the result before they look
// at any value.
template<typename Stored>
bool LoadStoredObstacle(Stored& stored, NavMeshObstacle& obstacle)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
        build.BeginField("Base", "NavMeshObstacle", &stored, 0);
        TypeTreeFields fields(build);
        stored.TransferFields(fields);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    StreamWriteFields fields(writer);
    stored.TransferFields(fields);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    return ReadObjectChecked(obstacle, tree, bytes);
}
} // namespace

// Takes one obstacle from rest through movement and back to rest. The carve version must rise once
// when movement starts and once when it ends, and on no frame in between.
TEST_F(NavMeshObstacleTest, BecomesStationaryAfterItsTimeWithoutMoving)
{
    GameObject* owner = nullptr;
    NavMeshObstacle* obstacle = MakeObstacle(&owner);
    Transform* transform = TransformOf(owner);
    // 0.125 is exact in binary, so four still frames add up to exactly 0.5 s. The wait must be
    // exceeded, not just reached: at 0.5 the obstacle still counts as moving, and the fifth frame,
    // at 0.625, ends it.
    const float dt = 0.125f;
    obstacle->UpdateState(dt);  // the first state takes the shape
    const int32_t settled = obstacle->GetCarveVersion();
    EXPECT_FALSE(obstacle->IsMoving());

    // 0.2 per frame is beyond the threshold of 0.1: moving, which counts once.
    for (int frame = 1; frame <= 4; ++frame)
    {
        transform->SetPosition(Vector3f(0.2f * float(frame), 0, 0));
        obstacle->AddChangeFlags(kObstacleChangedPosition);
        obstacle->UpdateState(dt);
        EXPECT_TRUE(obstacle->IsMoving()) << frame;
    }
    EXPECT_EQ(obstacle->GetCarveVersion(), settled + 1);

    // Still for 0.5 s: still moving; the first frame past it is stationary, and the
    // carving is redone then.
    for (int frame = 1; frame <= 4; ++frame)
    {
        obstacle->UpdateState(dt);
        EXPECT_TRUE(obstacle->IsMoving()) << frame;
    }
    obstacle->UpdateState(dt);
    EXPECT_FALSE(obstacle->IsMoving());
    EXPECT_EQ(obstacle->GetCarveVersion(), settled + 2);

    // A drift below the threshold is no move.
    transform->SetPosition(Vector3f(0.85f, 0, 0));
    // The last move ended at x 0.8, so this one is 0.05, half the threshold. The flag is raised
    // all the same, which shows that the distance decides and not the flag alone.
    obstacle->AddChangeFlags(kObstacleChangedPosition);
    obstacle->UpdateState(dt);
    EXPECT_FALSE(obstacle->IsMoving());
    EXPECT_EQ(obstacle->GetCarveVersion(), settled + 2);
}

// With stationary-only carving off, a change beyond the threshold raises the version at once and
// the obstacle never reports itself as moving. The cases share one obstacle, so their order
// matters: each starts from what the one before left.
TEST_F(NavMeshObstacleTest, CarvingEvenWhileMovingRedoesTheShapeOnEveryMove)
{
    GameObject* owner = nullptr;
    NavMeshObstacle* obstacle = MakeObstacle(&owner);
    obstacle->SetCarveOnlyStationary(false);
    obstacle->UpdateState(0.1f);
    const int32_t settled = obstacle->GetCarveVersion();
    struct Case
    {
        uint32_t flag;
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
        bool redone;
    };
    // A quaternion holds half the angle, hence 0.05 for a turn of 0.1.
    const float s = std::sin(0.05f), c = std::cos(0.05f);  // a turn of 0.1 rad about y
    // A row gives the whole transform, not just the part its flag names. Later rows therefore
    // repeat the earlier position and turn, so that one thing changes at a time.
    const Case cases[] = {
        {kObstacleChangedPosition, Vector3f(0.2f, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), true},
        {kObstacleChangedPosition, Vector3f(0.25f, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), false},
        // 0.1 rad times the reach of the extents (|(0.5, 1, 0.5)| = 1.22) is beyond 0.1.
        {kObstacleChangedRotation, Vector3f(0.25f, 0, 0), Quaternionf(0, s, 0, c), Vector3f(1, 1, 1), true},
        {kObstacleChangedScale, Vector3f(0.25f, 0, 0), Quaternionf(0, s, 0, c), Vector3f(1.05f, 1, 1), false},
        {kObstacleChangedScale, Vector3f(0.25f, 0, 0), Quaternionf(0, s, 0, c), Vector3f(1.2f, 1, 1), true},
    };
    int32_t expected = settled;
    for (const Case& k : cases)
    {
        Transform* transform = TransformOf(owner);
        transform->SetPosition(k.position);
        transform->SetRotation(k.rotation);
        transform->SetLocalScale(k.scale);
        obstacle->AddChangeFlags(k.flag);
        obstacle->UpdateState(0.1f);
        // The version keeps counting over the cases, so the expected value is a running sum: the
        // three redone rows leave it at settled + 3.
        expected += k.redone ? 1 : 0;
        EXPECT_EQ(obstacle->GetCarveVersion(), expected) << k.flag << " " << k.position.x;
        EXPECT_FALSE(obstacle->IsMoving());
    }
}

TEST_F(NavMeshObstacleTest, FitsItsShapeToTheRenderer)
{
    TestRendererBounds renderers;
    struct Case
    {
        int32_t shape;
        bool renderer;
        Vector3f center, extents;
    };
    // The bounds set below are slightly off round values to show the rounding: 0.1002 becomes 0.1
    // and 0.2996 becomes 0.3. The capsule takes the larger of 0.2996 and 0.7003 for both x and z,
    // so 0.7. Without a renderer the two shapes fall back to different heights, 1 and 0.5.
    const Case cases[] = {
        {kObstacleShapeCapsule, true, Vector3f(0.1f, 1, 0), Vector3f(0.7f, 1, 0.7f)},
        {kObstacleShapeBox, true, Vector3f(0.1f, 1, 0), Vector3f(0.3f, 1, 0.7f)},
        {kObstacleShapeCapsule, false, Vector3f(0, 0, 0), Vector3f(0.5f, 1, 0.5f)},
        {kObstacleShapeBox, false, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        GameObject* owner = nullptr;
        NavMeshObstacle* obstacle = MakeObstacle(&owner);
        if (c.renderer)
            renderers.SetLocal(*owner, AABB(Vector3f(0.1002f, 1.0004f, 0.0f), Vector3f(0.2996f, 1.0f, 0.7003f)));
        // The shape has to be set before the fit, which chooses its rule by it.
        obstacle->SetShape(c.shape);
        obstacle->FitToRendererBounds();
        EXPECT_TRUE(CompareApproximately(obstacle->GetCenter(), c.center, 1e-6f)) << c.shape << c.renderer;
        EXPECT_TRUE(CompareApproximately(obstacle->GetExtents(), c.extents, 1e-6f)) << c.shape << c.renderer;
        EXPECT_NE(obstacle->GetChangeFlags() & kObstacleChangedShape, 0u);
    }

    LogCapture log;
    NavMeshObstacle* odd = MakeObstacle();
    // 2 is neither capsule nor box. The fit must log one error and leave the extents as they were.
    odd->SetShape(2);
    odd->SetExtents(Vector3f(3, 3, 3));
    odd->FitToRendererBounds();
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    EXPECT_TRUE(log.Contains("Unknown NavMeshObstacle shape"));
    EXPECT_EQ(odd->GetExtents(), Vector3f(3, 3, 3));
}

TEST_F(NavMeshObstacleTest, OlderVersionsLoadAsTheirShapes)
{
    NavMeshObstacle* box = MakeObstacle();
    StoredObstacleV2 storedBox;
    ASSERT_TRUE(LoadStoredObstacle(storedBox, *box));
    EXPECT_EQ(box->GetShape(), kObstacleShapeBox);
    // Version 2 stored the full size, so a box halves each side: (2, 4, 6) becomes (1, 2, 3).
    EXPECT_EQ(box->GetExtents(), Vector3f(1, 2, 3));
    EXPECT_FALSE(box->GetCarveOnlyStationary());

    NavMeshObstacle* capsule = MakeObstacle();
    StoredObstacleV2 storedCapsule;
    storedCapsule.shape = kObstacleShapeCapsule;
    ASSERT_TRUE(LoadStoredObstacle(storedCapsule, *capsule));
    // For a capsule only the height is halved, 4 to 2, while x and z are taken over unchanged. The
    // centre rises by the same 2.
    EXPECT_EQ(capsule->GetExtents(), Vector3f(2, 2, 6));
    EXPECT_EQ(capsule->GetCenter().y, 2.0f);

    NavMeshObstacle* old = MakeObstacle();
    StoredObstacleV1 storedOld;
    ASSERT_TRUE(LoadStoredObstacle(storedOld, *old));
    EXPECT_EQ(old->GetShape(), kObstacleShapeCapsule);
    // Radius 0.75 is used as it is and height 3 is halved to 1.5. The centre at y 1.5 then puts
    // the foot of the capsule at y 0.
    EXPECT_EQ(old->GetExtents(), Vector3f(0.75f, 1.5f, 0.75f));
    EXPECT_EQ(old->GetCenter(), Vector3f(0, 1.5f, 0));
    EXPECT_FALSE(old->GetCarveOnlyStationary());
}

TEST_F(NavMeshObstacleTest, TheCurrentFormReadsBack)
{
    NavMeshObstacle* obstacle = MakeObstacle();
    // Each stored field gets a value other than its initial one in the class, so a field lost on
    // the way shows up as a mismatch.
    obstacle->SetShape(kObstacleShapeCapsule);
    obstacle->SetCenter(Vector3f(1, 2, 3));
    obstacle->SetExtents(Vector3f(0.25f, 4, 0.25f));
    obstacle->SetCarving(true);
    obstacle->SetCarveOnlyStationary(false);
    obstacle->SetMoveThreshold(0.3f);
    obstacle->SetTimeToStationary(2.0f);
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0, obstacle, sizeof(NavMeshObstacle));
        build.BeginField("Base", "NavMeshObstacle", obstacle, 0);
        obstacle->BuildTypeTree(build);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    obstacle->WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    NavMeshObstacle* loaded = MakeObstacle();
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
    EXPECT_EQ(loaded->GetShape(), kObstacleShapeCapsule);
    EXPECT_EQ(loaded->GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(loaded->GetExtents(), Vector3f(0.25f, 4, 0.25f));
    EXPECT_TRUE(loaded->GetCarving());
    EXPECT_FALSE(loaded->GetCarveOnlyStationary());
    EXPECT_EQ(loaded->GetMoveThreshold(), 0.3f);
    EXPECT_EQ(loaded->GetTimeToStationary(), 2.0f);
}

TEST_F(NavMeshObstacleTest, ConsistencyAndTheCarvedShape)
{
    NavMeshObstacle* obstacle = MakeObstacle();
    // Shape 5 does not exist and must become a capsule.
    obstacle->SetShape(5);
    obstacle->SetExtents(Vector3f(0, -1, 2));
    obstacle->SetMoveThreshold(-1);
    obstacle->SetTimeToStationary(0);
    obstacle->CheckConsistency();
    EXPECT_EQ(obstacle->GetShape(), kObstacleShapeCapsule);
    // Zero and negative extents are raised to 1e-5, while the valid 2 stays.
    EXPECT_EQ(obstacle->GetExtents(), Vector3f(1e-5f, 1e-5f, 2));
    EXPECT_EQ(obstacle->GetMoveThreshold(), 0.0f);
    EXPECT_EQ(obstacle->GetTimeToStationary(), 0.0f);

    // A capsule scaled (2, 3, 1): its radius follows the larger horizontal scale.
    GameObject* owner = nullptr;
    NavMeshObstacle* capsule = MakeObstacle(&owner);
    capsule->SetShape(kObstacleShapeCapsule);
    capsule->SetCenter(Vector3f(0, 1, 0));
    TransformOf(owner)->SetPosition(Vector3f(5, 0, 5));
    TransformOf(owner)->SetLocalScale(Vector3f(2, 3, 1));
    // The radius is 0.5 times the larger of 2 and 1, so 1; the half height is 1 times 3.
    EXPECT_TRUE(CompareApproximately(capsule->GetScaledExtents(), Vector3f(1, 3, 1), 1e-6f));
    CarveShape shape;
    capsule->GetCarveShape(shape);
    EXPECT_EQ(shape.shape, kCarveShapeCapsule);
    // The local centre y of 1 is scaled by 3 and then moved by the position (5, 0, 5). The bounds
    // are this centre plus and minus (1, 3, 1).
    EXPECT_TRUE(CompareApproximately(shape.center, Vector3f(5, 3, 5), 1e-5f));
    EXPECT_TRUE(CompareApproximately(shape.bounds.m_Min, Vector3f(4, 0, 4), 1e-5f));
    EXPECT_TRUE(CompareApproximately(shape.bounds.m_Max, Vector3f(6, 6, 6), 1e-5f));
}

TEST_F(NavMeshObstacleTest, TheVelocityOfItsBodyReachesTheObstacle)
{
    GameObject* gameObject = nullptr;
    NavMeshObstacle* obstacle = MakeObstacle(&gameObject);
    gameObject->Activate();
    const Vector3f velocity(1.5f, 0, -2);
    // The message passes a pointer to the velocity. Asserting first that a component handles it
    // ends the test before a send that nobody would receive.
    ASSERT_TRUE(gameObject->WillHandleMessage(GetDidVelocityChangeMessage(), &velocity));
    gameObject->SendMessageToComponents(GetDidVelocityChangeMessage(), &velocity);
    EXPECT_EQ(obstacle->GetVelocity(), velocity);
}
