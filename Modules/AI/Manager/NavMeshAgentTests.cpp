/*
 * Checks agents by activating them on small hand-built meshes, stepping the navigation manager by
 * fixed times, and comparing the transform with the crowd's own record of the agent. Control
 * mostly runs from a floor loader through MakeAgent and SetDestination to Manager().Update, which
 * steps the crowd and writes poses back; a few tests call the agent directly instead. The floor
 * has to be loaded before an agent activates if the agent is to join the crowd without a warning.
 * Pending bits and interest bits in the transform hierarchy are read directly, since they decide
 * which outside changes the next update picks up. One plain test covers the splitting of agents
 * into batches without a scene.
 */
#include "Modules/AI/Manager/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Manager/NavMeshComponentsTestSupport.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshManager.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"

namespace
{
// Builds on the shared component fixture with floors, agents and direct views of the change bits.
// The loaders note the data objects they create in m_Made; a test that needs a second fresh start
// within one body destroys that list itself and clears it.
class NavMeshAgentTest : public NavMeshComponentsTest
{
protected:

    // A 10 x 10 floor in one tile, loaded as a surface.
    int32_t LoadFloor()
    {
        NavMeshData* data = NewObject<NavMeshData>();
        m_Made.push_back(data);
        NavMeshTileBuilder builder;
        // The bounds reach one unit below and above the floor at height 0, so the flat quad lies
        // inside the tile's volume and not on its border.
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        builder.AddQuad(0, 0, 10, 10);
        data->m_NavMeshTiles.push_back(NavMeshTileData{builder.Build(), Hash128()});
        data->m_NavMeshBuildSettings.tileSize = 60;
        return Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    }
    // Two 4 x 10 floors 2 apart along x, joined by nothing.
    int32_t LoadTwoFloors()
    {
        NavMeshData* data = NewObject<NavMeshData>();
        m_Made.push_back(data);
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        // The quads cover x from 0 to 4 and from 6 to 10. With the strip between them empty, a
        // path from one to the other exists only once an off-mesh link bridges it.
        builder.AddQuad(0, 0, 4, 10);
        builder.AddQuad(6, 0, 10, 10);
        data->m_NavMeshTiles.push_back(NavMeshTileData{builder.Build(), Hash128()});
        data->m_NavMeshBuildSettings.tileSize = 60;
        return Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    }
    // The position is set before activation because activation is what puts the agent into the
    // crowd, at the place its transform has then. Passing false for activate keeps the agent out
    // of the crowd, with handle 0, so that settings can be changed first or behaviour outside the
    // crowd checked.
    NavMeshAgent* MakeAgent(const Vector3f& at, bool activate = true, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject("Agent", parent);
        TransformOf(gameObject)->SetPosition(at);
        NavMeshAgent* agent = Add<NavMeshAgent>(gameObject);
        if (activate)
            gameObject->Activate();
        return agent;
    }
    // Tells whether the transform is subscribed to a change system, which is separate from whether
    // a change is waiting; IsPending covers the latter.
    static bool IsInterested(Transform* transform, int32_t system)
    {
        const TransformAccess access = transform->GetTransformAccess();
        return GetTransformChangeDispatch()->IsSystemInterested(*access.hierarchy, access.index, system);
    }
    static bool IsPending(Transform* transform, int32_t system)
    {
        const TransformAccess access = transform->GetTransformAccess();
        // The hierarchy keeps one 64-bit mask per transform, with one bit per system: system 3 is
        // tested with mask 8. The 1 is widened before the shift because shifting a 32-bit int by
        // 32 or more is undefined.
        return (access.hierarchy->changed[access.index] & (uint64_t(1) << system)) != 0;
    }
    // The agent's crowd record; an agent outside the crowd fails the test at once.
    const CrowdAgent& Simulated(NavMeshAgent* agent)
    {
        const CrowdAgent* simulated = Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle());
        if (simulated == nullptr)
        {
            // ADD_FAILURE records the failure but lets the test run on, so a reference still has
            // to be returned. The static record outlives the call, where a local one would leave
            // the reference dangling.
            ADD_FAILURE() << "the agent is not in the crowd";
            static CrowdAgent none;
            return none;
        }
        return *simulated;
    }
};

// An agent stored with values out of range, and one more field left out.
struct StoredAgentValues
{
    // The four values break their ranges in different ways: above the top, below zero, exactly
    // zero where a positive size is needed, and NaN. NaN compares false with everything, so a
    // clamp written as simple comparisons could let it through.
    int32_t priority = 150;
    float speed = -2.0f;
    float radius = 0.0f;
    float acceleration = NAN;
    // One list of fields serves both the type tree and the byte stream, which keeps names, order
    // and sizes in step. The names must match the agent's serialized names, including
    // avoidancePriority without a prefix.
    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        fields.Basic("avoidancePriority", priority);
        fields.Basic("m_Speed", speed);
        fields.Basic("m_Radius", radius);
        fields.Basic("m_Acceleration", acceleration);
    }
};
} // namespace

TEST_F(NavMeshAgentTest, LoadedValuesAreClampedAndBecomeCrowdParameters)
{
    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 1), false);
    StoredAgentValues stored;
    TypeTree tree;
    {
        // The tree describes the layout of StoredAgentValues under the agent's type name, as data
        // would look that was saved with fewer fields and in another order than the agent's own.
        TypeTreeTransfer build(tree, 0, &stored, sizeof(stored));
        build.BeginField("Base", "NavMeshAgent", &stored, 0);
        TypeTreeFields fields(build);
        stored.TransferFields(fields);
        build.EndField();
    }
    StreamWriteTransfer writer(0);
    StreamWriteFields out(writer);
    stored.TransferFields(out);
    ASSERT_TRUE(ReadObjectChecked(*agent, tree, dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end())));
    // The range checks below rely on this call: 150 becomes 99, -2 becomes 0, a radius of 0
    // becomes 1e-5 and the NaN becomes 0.
    agent->CheckConsistency();
    EXPECT_EQ(agent->GetAvoidancePriority(), 99);
    EXPECT_EQ(agent->GetSpeed(), 0.0f);
    EXPECT_EQ(agent->GetRadius(), 1e-5f);
    EXPECT_EQ(agent->GetAcceleration(), 0.0f);
    EXPECT_EQ(agent->GetHeight(), 2.0f);  // absent: kept
    const CrowdAgentParams params = agent->FillCrowdParameters();
    EXPECT_EQ(params.importance, 0);
    // Three of these flags come from the traverse, braking and repath settings, which the stored
    // data leaves out and which therefore keep their default of true.
    EXPECT_EQ(params.updateFlags, kCrowdUpdateAvoidance | kCrowdUpdateTraverseOffMeshLinks | kCrowdUpdateAutoBraking | kCrowdUpdateAutoRepath);
    EXPECT_EQ(params.avoidanceQuality, 4);

    // The stream form: ten four-byte values, three bytes, padding, four values.
    NavMeshAgent* other = MakeAgent(Vector3f(0, 0, 0), false);
    StreamWriteTransfer whole(0);
    other->WriteToStream(whole);
    StreamWriteTransfer behaviourOnly(0);
    // The qualified name bypasses virtual dispatch, so only the base part is written. Its size is
    // subtracted to leave the bytes the agent adds.
    other->Behaviour::WriteToStream(behaviourOnly);
    // The first seven values, from the type id to the stopping distance, take 28 bytes. The three
    // bools take 3 and are padded to 4, and height, base offset, walkable mask and avoidance type
    // take 16, which makes 48. A field added, dropped or moved across the alignment changes the
    // stored form and can break this sum.
    EXPECT_EQ(whole.GetData().size() - behaviourOnly.GetData().size(), 7u * 4u + 4u + 4u * 4u);
}

TEST_F(NavMeshAgentTest, TheTransformScaleSizesTheAgentInItsOwnAxes)
{
    NavMeshAgent* agent = MakeAgent(Vector3f(0, 0, 0), false);
    Transform* transform = TransformOf(agent->GetGameObject());
    transform->SetLocalScale(Vector3f(2, 3, 1));
    float radius, height;
    agent->GetScaledDimensions(radius, height);
    // The default radius 0.5 is multiplied by the x scale 2, not the z scale 1, and the default
    // height 2 by the y scale 3.
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(height, 6.0f);
    // Turned a quarter about y the axes swap in the world but not in the agent's frame.
    transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f * float(M_PI)));
    // Measured along world axes, the quarter turn would exchange the x and z scales. The result
    // has to stay the same, apart from the rounding the rotation brings in, hence the tolerance.
    agent->GetScaledDimensions(radius, height);
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    EXPECT_NEAR(height, 6.0f, 1e-5f);
}

TEST_F(NavMeshAgentTest, AnAgentWithoutASurfaceWarnsOnceAndJoinsWhenOneIsAdded)
{
    NavMeshAgent* agent;
    {
        LogCapture log;
        agent = MakeAgent(Vector3f(2, 0, 2));
        EXPECT_EQ(log.Count("Failed to create agent because there is no valid NavMesh"), 1);
    }
    // Registration and crowd membership are separate states. The agent has a manager index
    // although its handle is 0, and that registration is how it can be found and placed when
    // LoadFloor adds a surface.
    EXPECT_NE(agent->GetManagerIndex(), -1);
    EXPECT_EQ(agent->GetCrowdHandle(), 0u);
    LoadFloor();
    ASSERT_NE(agent->GetCrowdHandle(), 0u);
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position, Vector3f(2, 0, 2));
    // Far from the mesh: refused with its own warning.
    LogCapture log;
    NavMeshAgent* far = MakeAgent(Vector3f(200, 0, 200));
    EXPECT_EQ(log.Count("Failed to create agent because it is not close enough to the NavMesh"), 1);
    EXPECT_EQ(far->GetCrowdHandle(), 0u);
    // Disabling takes it out of the crowd and the registry.
    const CrowdHandle handle = agent->GetCrowdHandle();
    agent->GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_EQ(agent->GetCrowdHandle(), 0u);
    EXPECT_EQ(agent->GetManagerIndex(), -1);
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(handle), nullptr);
}

TEST_F(NavMeshAgentTest, SynchronizingOutsideTheCrowdIsAnError)
{
    NavMeshAgent* agent = MakeAgent(Vector3f(2, 0, 2), false);
    LogCapture log;
    // The agent was never activated, so it has no crowd record to move and the call must report an
    // error.
    agent->SynchronizeSimulationIfMoved();
    EXPECT_EQ(log.Count("\"SynchronizeSimulationIfMoved\" can only be called on an active agent that has been placed on a NavMesh."), 1);
}

TEST_F(NavMeshAgentTest, AnAgentAndAnObstacleOnOneGameObjectAreWarnedAbout)
{
    LoadFloor();
    GameObject* gameObject = MakeGameObject("Both");
    TransformOf(gameObject)->SetPosition(Vector3f(3, 0, 3));
    Add<NavMeshObstacle>(gameObject);
    Add<NavMeshAgent>(gameObject);
    // Capture starts just before activation, the moment both components become active. The
    // conflict is reported once for the pair, not once per component, and it stops neither of them
    // from registering.
    LogCapture log;
    gameObject->Activate();
    EXPECT_EQ(log.Count("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior."), 1);
    EXPECT_EQ(Manager().GetAgents().size(), 1u);
    EXPECT_EQ(Manager().GetObstacles().size(), 1u);
}

TEST_F(NavMeshAgentTest, AnAgentSentToADestinationWalksThereAndFacesItsWay)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 1));
    // An agent that is not active has no crowd record, so even a destination on the mesh is
    // refused.
    EXPECT_FALSE(MakeAgent(Vector3f(1, 0, 1), false)->SetDestination(Vector3f(8, 0, 1)));
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    Transform* transform = TransformOf(agent->GetGameObject());
    // The 200 frames of 0.05 make 10 seconds. The way is 7 units, about 2 seconds at the default
    // speed of 3.5 plus under half a second to speed up at 8, so there is ample time to arrive.
    for (int frame = 0; frame < 200; ++frame)
        Manager().Update(0.05f);
    EXPECT_LT(Magnitude(transform->GetPosition() - Vector3f(8, 0, 1)), 0.2f);
    // Facing +x, where it walked.
    const Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
    EXPECT_GT(forward.x, 0.9f);

    // Moved from outside, it continues from there; with updatePosition off it does not.
    EXPECT_TRUE(IsInterested(transform, NavMeshAgent::s_MoveInterest));
    transform->SetPosition(Vector3f(5, 0, 5));
    Manager().Update(0.05f);
    // The crowd agent is first brought to the new position and then stepped, so it may already
    // have left it: at most 3.5 * 0.05 = 0.175 in one frame, which the tolerance of 0.3 covers.
    EXPECT_LT(Magnitude(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position - Vector3f(5, 0, 5)), 0.3f);
    agent->SetUpdatePosition(false);
    EXPECT_FALSE(IsInterested(transform, NavMeshAgent::s_MoveInterest));
    transform->SetPosition(Vector3f(2, 0, 8));
    Manager().Update(0.05f);
    // The crowd agent stays near (5, 0, 5), about 4.2 from the transform's new place, because the
    // move is no longer followed. The exact comparison after it checks the other direction: the
    // simulated position is not written over the transform either.
    EXPECT_GT(Magnitude(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position - Vector3f(2, 0, 8)), 2.0f);
    EXPECT_EQ(transform->GetPosition(), Vector3f(2, 0, 8));
}

TEST_F(NavMeshAgentTest, PausedTimeStepsNothingAndWritesNoTransform)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    // The agent has a destination, so it would move if time passed. The positions are compared
    // exactly because a step of zero length must not bring in even a rounding difference.
    for (int frame = 0; frame < 10; ++frame)
        Manager().Update(0.0f);
    EXPECT_EQ(TransformOf(agent->GetGameObject())->GetPosition(), Vector3f(1, 0, 1));
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position, Vector3f(1, 0, 1));
}

TEST_F(NavMeshAgentTest, TurningIsLimitedByTheAngularSpeed)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(5, 0, 5));
    // With position and up axis left alone, UpdateTransform has only the heading to change, and
    // the angle measured below is the turn by itself.
    agent->SetUpdatePosition(false);
    agent->SetUpdateUpAxis(false);
    CrowdAgent& simulated = *Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle());
    Transform* transform = TransformOf(agent->GetGameObject());
    const struct
    {
        Vector3f velocity;
        float expectedTurn;
    } cases[] = {
        {Vector3f(1, 0, 0), 120.0f / 360.0f * 2.0f * float(M_PI) * 0.1f},  // a quarter turn wanted, 0.209 allowed
        {Vector3f(0.03f, 0, 0), 0.0f},                                     // too slow to turn
    };
    for (const auto& c : cases)
    {
        transform->SetRotation(Quaternionf(0, 0, 0, 1));
        // The velocity is put straight into the crowd record and no crowd step runs, so steering
        // cannot alter it before UpdateTransform reads it.
        simulated.velocity = c.velocity;
        agent->UpdateTransform(0.1f);
        const Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
        // The atan2 of x over z gives the heading from +z towards +x, which starts at 0 as the
        // rotation is reset for each case. At 120 degrees a second, 0.1 seconds allow 12 degrees,
        // or 0.209 radians, of the 90 wanted.
        EXPECT_NEAR(std::atan2(forward.x, forward.z), c.expectedTurn, 1e-4f) << c.velocity.x;
    }
}

TEST_F(NavMeshAgentTest, FittingToNoRendererPicksTheNearestAgentType)
{
    NavMeshProjectSettings* project = NewObject<NavMeshProjectSettings>();
    m_Made.push_back(project);
    // The defaults must be in place before entry 0 of the settings is changed below, as indexing
    // an empty list would be invalid.
    project->ResetToDefaults();
    NavMeshBuildSettings big;
    big.agentTypeID = 9;
    big.agentRadius = 0.6f;
    big.agentHeight = 2.0f;
    project->GetSettings()[0].agentRadius = 1.0f;
    project->GetSettings().push_back(big);
    SetManagerInContext(kNavMeshProjectSettings, project);
    NavMeshAgent* agent = MakeAgent(Vector3f(0, 0, 0), false);
    // The agent starts with a type id other than the expected 9, so the check at the end can pass
    // only if fitting really assigned one.
    agent->SetAgentTypeID(3);
    agent->FitToRendererBounds();
    // Without a renderer: radius 0.5, height 2; the type of radius 0.6 is nearer than 1.
    EXPECT_EQ(agent->GetRadius(), 0.5f);
    EXPECT_EQ(agent->GetHeight(), 2.0f);
    EXPECT_EQ(agent->GetBaseOffset(), 0.0f);
    EXPECT_EQ(agent->GetAgentTypeID(), 9);
    // The project settings are taken out of the shared context so that later tests do not find
    // them there. The checks above use EXPECT, which does not leave the function on failure, so
    // this line is still reached.
    SetManagerInContext(kNavMeshProjectSettings, nullptr);
}

TEST(NavMeshAgentBatches, AboutTenAgentsABatchAndNoHierarchySplit)
{
    // The predicate answers whether an entry belongs to the same hierarchy as the one before it;
    // here no entry does. The result lists the index at which each batch starts.
    auto alone = [](int32_t) { return false; };
    EXPECT_EQ(PartitionAgentBatches(9, alone), (std::vector<int32_t>{0}));
    // Three batches for 25 entries give a size of 25 / 3 = 8, and the last batch takes the
    // remainder, entries 16 to 24.
    EXPECT_EQ(PartitionAgentBatches(25, alone), (std::vector<int32_t>{0, 8, 16}));
    // At about ten a batch, 200 entries would make 20 batches, but the count is held to 16.
    EXPECT_EQ(PartitionAgentBatches(200, alone).size(), 16u);
    EXPECT_TRUE(PartitionAgentBatches(0, alone).empty());
    // Twelve children of one root: one batch although two are allowed.
    EXPECT_EQ(PartitionAgentBatches(12, [](int32_t) { return true; }), (std::vector<int32_t>{0}));
    // Three hierarchies of five: the cut moves to the end of the one it falls in.
    auto threes = [](int32_t i) { return i % 5 != 0; };
    // Two batches of 15 entries would cut at 15 / 2 = 7, inside the hierarchy of entries 5 to 9,
    // so the cut moves on to 10. Splitting a hierarchy would let two jobs write into the same
    // transform storage.
    EXPECT_EQ(PartitionAgentBatches(15, threes), (std::vector<int32_t>{0, 10}));
}

TEST_F(NavMeshAgentTest, TheClassRunsBeforeScriptsAndFollowsTransformsThroughTwoInterests)
{
    EXPECT_EQ(TypeOrderTable::GetExecutionOrder(NavMeshAgent::GetTypeStatic()), -100);
    EXPECT_EQ(TypeOrderTable::GetLoadQueue(NavMeshAgent::GetTypeStatic()), 20);
    // These are ASSERTs because the ids are used as shift counts below, and shifting by -1 is
    // undefined.
    ASSERT_NE(NavMeshAgent::s_MoveInterest, -1);
    ASSERT_NE(NavMeshAgent::s_ScaleInterest, -1);
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    EXPECT_STREQ(changes.GetSystemName(NavMeshAgent::s_MoveInterest), "NavMeshAgent::s_MoveInterest");
    EXPECT_STREQ(changes.GetSystemName(NavMeshAgent::s_ScaleInterest), "NavMeshAgent::s_ScaleInterest");
    EXPECT_EQ(changes.SystemsInterestedInKinds(1u << kTransformChangePosition) & (uint64_t(1) << NavMeshAgent::s_MoveInterest),
              uint64_t(1) << NavMeshAgent::s_MoveInterest);
    // A scale change must not count as a move, or resizing an agent would also make the crowd
    // agent jump to its transform.
    EXPECT_EQ(changes.SystemsInterestedInKinds(1u << kTransformChangeScale) & (uint64_t(1) << NavMeshAgent::s_MoveInterest), 0u);

    LoadFloor();
    const struct
    {
        bool updatePosition;
        bool moveInterest;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases)
    {
        NavMeshAgent* agent = MakeAgent(Vector3f(2, 0, 2), false);
        // This is set before activation, since joining the crowd decides from it whether to
        // subscribe to moves. Scale changes are followed in both cases.
        agent->SetUpdatePosition(c.updatePosition);
        agent->GetGameObject()->Activate();
        ASSERT_NE(agent->GetCrowdHandle(), 0u);
        Transform* transform = TransformOf(agent->GetGameObject());
        // Joining the crowd marks both for the first frame update.
        EXPECT_EQ(IsInterested(transform, NavMeshAgent::s_MoveInterest), c.moveInterest) << c.updatePosition;
        EXPECT_EQ(IsPending(transform, NavMeshAgent::s_MoveInterest), c.moveInterest) << c.updatePosition;
        EXPECT_TRUE(IsInterested(transform, NavMeshAgent::s_ScaleInterest));
        EXPECT_TRUE(IsPending(transform, NavMeshAgent::s_ScaleInterest));
        Manager().Update(0.05f);
        EXPECT_FALSE(IsPending(transform, NavMeshAgent::s_MoveInterest));
        EXPECT_FALSE(IsPending(transform, NavMeshAgent::s_ScaleInterest));
        // Leaving it drops both.
        agent->GetGameObject()->Deactivate(kDefaultDeactivate);
        EXPECT_FALSE(IsInterested(transform, NavMeshAgent::s_MoveInterest));
        EXPECT_FALSE(IsInterested(transform, NavMeshAgent::s_ScaleInterest));
    }
}

TEST_F(NavMeshAgentTest, AScaleChangeResizesTheCrowdAgentAtTheNextStep)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(5, 0, 5));
    // This first update uses up the marks left by joining the crowd, so the resize seen later can
    // only come from the new scale.
    Manager().Update(0.05f);
    EXPECT_FLOAT_EQ(Simulated(agent).params.radius, 0.5f);
    TransformOf(agent->GetGameObject())->SetLocalScale(Vector3f(2, 3, 1));
    // Setting the scale only marks the transform; the crowd keeps the old radius until the next
    // update collects the change.
    EXPECT_FLOAT_EQ(Simulated(agent).params.radius, 0.5f);
    Manager().Update(0.05f);
    EXPECT_FLOAT_EQ(Simulated(agent).params.radius, 1.0f);
    EXPECT_FLOAT_EQ(Simulated(agent).params.height, 6.0f);
    // A scaled parent reaches the agent too.
    GameObject* root = MakeGameObject("Root");
    root->Activate();
    NavMeshAgent* child = MakeAgent(Vector3f(2, 0, 2), true, TransformOf(root));
    Manager().Update(0.05f);
    // Only the parent's scale changes, and the mark has to reach the child as well. Its radius
    // becomes 0.5 * 3 = 1.5.
    TransformOf(root)->SetLocalScale(Vector3f(3, 1, 3));
    Manager().Update(0.05f);
    EXPECT_FLOAT_EQ(Simulated(child).params.radius, 1.5f);
}

TEST_F(NavMeshAgentTest, WrittenPosesReachOtherSystemsButAreNotTakenForMoves)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 1));
    Transform* transform = TransformOf(agent->GetGameObject());
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    // A second system interested in positions stands in for other users of transform changes.
    // Registering it is not enough; the interest has to be switched on for this transform as well.
    TransformChangeSystemHandle observer = changes.RegisterSystem("observer", 1u << kTransformChangePosition);
    const TransformAccess access = transform->GetTransformAccess();
    changes.SetSystemInterested(*access.hierarchy, access.index, observer, true);
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    for (int frame = 0; frame < 5; ++frame)
        Manager().Update(0.05f);
    const Vector3f walked = transform->GetPosition();
    // Speeding up at 8 for five frames, 0.25 seconds, covers roughly a quarter of a unit,
    // comfortably more than the 0.1 asked for.
    EXPECT_GT(walked.x, 1.1f);
    EXPECT_EQ(walked, Simulated(agent).position);
    dynamic_array<TransformAccess> seen(kMemTempAlloc);
    // Five frames of writing still give one entry, since a change is a bit on the transform and
    // not a queue of events.
    EXPECT_EQ(changes.GetChangedTransforms(observer, seen), 1u);
    // The agent's own write leaves its move bit clear. Otherwise the next update would take the
    // written pose for an outside move and place the crowd agent again every frame.
    EXPECT_FALSE(IsPending(transform, NavMeshAgent::s_MoveInterest));

    // A move from outside is pending until synchronised; synchronising places the
    // crowd agent at once.
    transform->SetPosition(Vector3f(4, 0, 6));
    EXPECT_TRUE(IsPending(transform, NavMeshAgent::s_MoveInterest));
    agent->SynchronizeSimulationIfMoved();
    EXPECT_EQ(Simulated(agent).position, Vector3f(4, 0, 6));
    changes.UnregisterSystem(observer);
}

TEST_F(NavMeshAgentTest, AgentsOfManyHierarchiesAreWrittenAlikeWithAnyWorkerCount)
{
    std::vector<Vector3f> results[2];
    const int workerCounts[] = {0, 4};
    for (int run = 0; run < 2; ++run)
    {
        // The override goes in before InitJobSystem so that it is in force when the workers are
        // set up. The first run has no workers and serves as the reference for the run with four.
        SetJobWorkerCountOverride(workerCounts[run]);
        InitJobSystem();
        {
            LoadFloor();
            std::vector<NavMeshAgent*> agents;
            // 25 agents of their own hierarchies, and 12 children of one root.
            for (int i = 0; i < 25; ++i)
                agents.push_back(MakeAgent(Vector3f(0.5f + float(i % 5) * 2.0f, 0, 0.5f + float(i / 5) * 0.9f)));
            // The children share one hierarchy and so one transform storage, which a single batch
            // has to own. The 25 agents before them can be spread over batches freely.
            GameObject* root = MakeGameObject("Root");
            root->Activate();
            for (int i = 0; i < 12; ++i)
                agents.push_back(MakeAgent(Vector3f(0.5f + float(i % 6) * 1.5f, 0, 6.0f + float(i / 6) * 2.0f), true, TransformOf(root)));
            for (size_t i = 0; i < agents.size(); ++i)
                ASSERT_TRUE(agents[i]->SetDestination(Vector3f(9.5f - float(i % 7), 0, 9.5f - float(i % 5) * 1.5f))) << i;
            for (int frame = 0; frame < 20; ++frame)
                Manager().Update(0.05f);
            // 37 entries allow 4 batches; the 12 children share one, which takes up a
            // cut wherever their hierarchy sorts among the others.
            EXPECT_GE(Manager().GetLastAgentBatches().size(), 3u);
            EXPECT_LE(Manager().GetLastAgentBatches().size(), 4u);
            for (NavMeshAgent* agent : agents)
            {
                const Vector3f position = TransformOf(agent->GetGameObject())->GetPosition();
                // A small tolerance is allowed here because a world position read back through a
                // parent need not match the simulated one to the last bit.
                EXPECT_LT(Magnitude(position - Simulated(agent).position), 1e-5f);
                results[run].push_back(position);
            }
            // Objects are destroyed while the job system still runs, and the second run starts
            // without agents or surfaces from the first. Clearing m_Made keeps the destroyed
            // pointers from being destroyed a second time.
            DestroyCreatedGameObjects();
            for (Object* object : m_Made)
                Object::DestroyPersistentAware(object);
            m_Made.clear();
        }
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // The positions must be equal to the last bit, so neither the number of workers nor the order
    // in which batches finish may influence the result.
    EXPECT_EQ(results[1], results[0]);
}

TEST_F(NavMeshAgentTest, ARiderGoesOnAlongItsLinkWhenTheLinkConnectsAgain)
{
    LoadTwoFloors();
    GameObject* startObject = MakeGameObject("Start");
    // The ends sit on different floors, at x 3.5 on the one up to 4 and at 6.5 on the one from 6,
    // so the link spans the gap.
    TransformOf(startObject)->SetPosition(Vector3f(3.5f, 0, 5));
    GameObject* endObject = MakeGameObject("End");
    TransformOf(endObject)->SetPosition(Vector3f(6.5f, 0, 5));
    GameObject* linkObject = MakeGameObject("Link");
    OffMeshLink* link = Add<OffMeshLink>(linkObject);
    link->SetStart(TransformOf(startObject));
    link->SetEnd(TransformOf(endObject));
    link->SetAutoUpdatePositions(true);
    linkObject->Activate();
    Manager().Update(0.05f);
    const uint64_t first = link->GetConnection();
    ASSERT_NE(first, 0u);

    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 5));
    ASSERT_TRUE(agent->SetDestination(Vector3f(9, 0, 5)));
    int frame = 0;
    // The loop stops in the first frame in which the agent is on the link. The end has to be moved
    // during the ride, and the limit of 200 frames keeps an agent that never gets there from
    // hanging the test.
    for (; frame < 200 && agent->GetCurrentOffMeshConnection() == 0; ++frame)
        Manager().Update(0.05f);
    ASSERT_EQ(agent->GetCurrentOffMeshConnection(), first);
    // The far end moves beyond the link's threshold: the link connects again under a new
    // reference, and the rider follows it instead of losing its way.
    TransformOf(endObject)->SetPosition(Vector3f(6.5f, 0, 5.8f));
    Manager().Update(0.05f);
    const uint64_t second = link->GetConnection();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The agent holds the link by reference, and the old one stops being the link's connection
    // once it connects again. The reference it rides on must have been exchanged within the same
    // update.
    EXPECT_EQ(agent->GetCurrentOffMeshConnection(), second);
    for (frame = 0; frame < 200; ++frame)
        Manager().Update(0.05f);
    // The link is the only way across, so arriving near x 9 shows that the ride was completed
    // after the reference changed.
    EXPECT_LT(Magnitude(TransformOf(agent->GetGameObject())->GetPosition() - Vector3f(9, 0, 5)), 0.3f);
}
