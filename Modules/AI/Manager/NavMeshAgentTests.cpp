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
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"

namespace
{
class NavMeshAgentTest : public NavMeshComponentsTest
{
protected:

    // A 10 x 10 floor in one tile, loaded as a surface.
    int32_t LoadFloor()
    {
        NavMeshData* data = NewObject<NavMeshData>();
        m_Made.push_back(data);
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        builder.AddQuad(0, 0, 10, 10);
        data->m_NavMeshTiles.push_back(NavMeshTileData{builder.Build(), Hash128()});
        data->m_NavMeshBuildSettings.tileSize = 60;
        return Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    }
    NavMeshAgent* MakeAgent(const Vector3f& at, bool activate = true)
    {
        GameObject* gameObject = MakeGameObject("Agent");
        TransformOf(gameObject)->SetPosition(at);
        NavMeshAgent* agent = Add<NavMeshAgent>(gameObject);
        if (activate)
            gameObject->Activate();
        return agent;
    }
};

// An agent stored with values out of range, and one more field left out.
struct StoredAgentValues
{
    int32_t priority = 150;
    float speed = -2.0f;
    float radius = 0.0f;
    float acceleration = NAN;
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
    agent->CheckConsistency();
    EXPECT_EQ(agent->GetAvoidancePriority(), 99);
    EXPECT_EQ(agent->GetSpeed(), 0.0f);
    EXPECT_EQ(agent->GetRadius(), 1e-5f);
    EXPECT_EQ(agent->GetAcceleration(), 0.0f);
    EXPECT_EQ(agent->GetHeight(), 2.0f);  // absent: kept
    const CrowdAgentParams params = agent->FillCrowdParameters();
    EXPECT_EQ(params.importance, 0);
    EXPECT_EQ(params.updateFlags, kCrowdUpdateAvoidance | kCrowdUpdateTraverseOffMeshLinks | kCrowdUpdateAutoBraking | kCrowdUpdateAutoRepath);
    EXPECT_EQ(params.avoidanceQuality, 4);

    // The stream form: ten four-byte values, three bytes, padding, four values.
    NavMeshAgent* other = MakeAgent(Vector3f(0, 0, 0), false);
    StreamWriteTransfer whole(0);
    other->WriteToStream(whole);
    StreamWriteTransfer behaviourOnly(0);
    other->Behaviour::WriteToStream(behaviourOnly);
    EXPECT_EQ(whole.GetData().size() - behaviourOnly.GetData().size(), 7u * 4u + 4u + 4u * 4u);
}

TEST_F(NavMeshAgentTest, TheTransformScaleSizesTheAgentInItsOwnAxes)
{
    NavMeshAgent* agent = MakeAgent(Vector3f(0, 0, 0), false);
    Transform* transform = TransformOf(agent->GetGameObject());
    transform->SetLocalScale(Vector3f(2, 3, 1));
    float radius, height;
    agent->GetScaledDimensions(radius, height);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(height, 6.0f);
    // Turned a quarter about y the axes swap in the world but not in the agent's frame.
    transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f * float(M_PI)));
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
    EXPECT_FALSE(MakeAgent(Vector3f(1, 0, 1), false)->SetDestination(Vector3f(8, 0, 1)));
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    Transform* transform = TransformOf(agent->GetGameObject());
    for (int frame = 0; frame < 200; ++frame)
        Manager().Update(0.05f);
    EXPECT_LT(Magnitude(transform->GetPosition() - Vector3f(8, 0, 1)), 0.2f);
    // Facing +x, where it walked.
    const Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
    EXPECT_GT(forward.x, 0.9f);

    // Moved from outside, it continues from there; with updatePosition off it does not.
    transform->SetPosition(Vector3f(5, 0, 5));
    Manager().Update(0.05f);
    EXPECT_LT(Magnitude(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position - Vector3f(5, 0, 5)), 0.3f);
    agent->SetUpdatePosition(false);
    transform->SetPosition(Vector3f(2, 0, 8));
    Manager().Update(0.05f);
    EXPECT_GT(Magnitude(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position - Vector3f(2, 0, 8)), 2.0f);
    EXPECT_EQ(transform->GetPosition(), Vector3f(2, 0, 8));
}

TEST_F(NavMeshAgentTest, PausedTimeStepsNothingAndWritesNoTransform)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent->SetDestination(Vector3f(8, 0, 1)));
    for (int frame = 0; frame < 10; ++frame)
        Manager().Update(0.0f);
    EXPECT_EQ(TransformOf(agent->GetGameObject())->GetPosition(), Vector3f(1, 0, 1));
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(agent->GetCrowdHandle())->position, Vector3f(1, 0, 1));
}

TEST_F(NavMeshAgentTest, TurningIsLimitedByTheAngularSpeed)
{
    LoadFloor();
    NavMeshAgent* agent = MakeAgent(Vector3f(5, 0, 5));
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
        simulated.velocity = c.velocity;
        agent->UpdateTransform(0.1f);
        const Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
        EXPECT_NEAR(std::atan2(forward.x, forward.z), c.expectedTurn, 1e-4f) << c.velocity.x;
    }
}

TEST_F(NavMeshAgentTest, FittingToNoRendererPicksTheNearestAgentType)
{
    NavMeshProjectSettings* project = NewObject<NavMeshProjectSettings>();
    m_Made.push_back(project);
    project->ResetToDefaults();
    NavMeshBuildSettings big;
    big.agentTypeID = 9;
    big.agentRadius = 0.6f;
    big.agentHeight = 2.0f;
    project->GetSettings()[0].agentRadius = 1.0f;
    project->GetSettings().push_back(big);
    SetManagerInContext(kNavMeshProjectSettings, project);
    NavMeshAgent* agent = MakeAgent(Vector3f(0, 0, 0), false);
    agent->SetAgentTypeID(3);
    agent->FitToRendererBounds();
    // Without a renderer: radius 0.5, height 2; the type of radius 0.6 is nearer than 1.
    EXPECT_EQ(agent->GetRadius(), 0.5f);
    EXPECT_EQ(agent->GetHeight(), 2.0f);
    EXPECT_EQ(agent->GetBaseOffset(), 0.0f);
    EXPECT_EQ(agent->GetAgentTypeID(), 9);
    SetManagerInContext(kNavMeshProjectSettings, nullptr);
}

TEST(NavMeshAgentBatches, AboutTenAgentsABatchAndNoHierarchySplit)
{
    auto alone = [](int32_t) { return false; };
    EXPECT_EQ(PartitionAgentBatches(9, alone), (std::vector<int32_t>{0}));
    EXPECT_EQ(PartitionAgentBatches(25, alone), (std::vector<int32_t>{0, 8, 16}));
    EXPECT_EQ(PartitionAgentBatches(200, alone).size(), 16u);
    EXPECT_TRUE(PartitionAgentBatches(0, alone).empty());
    // Twelve children of one root: one batch although two are allowed.
    EXPECT_EQ(PartitionAgentBatches(12, [](int32_t) { return true; }), (std::vector<int32_t>{0}));
    // Three hierarchies of five: the cut moves to the end of the one it falls in.
    auto threes = [](int32_t i) { return i % 5 != 0; };
    EXPECT_EQ(PartitionAgentBatches(15, threes), (std::vector<int32_t>{0, 10}));
}
