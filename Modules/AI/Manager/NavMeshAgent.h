#pragma once
// NavMeshAgent: makes its game object walk on the navigation mesh. While active and
// enabled it is registered with the navigation manager and owns one crowd agent, whose
// parameters come from its settings scaled by the transform; after each crowd step the
// simulated pose is written back into the transform. While in the crowd its transform is
// followed through two transform change interests: moves (position and rotation, only
// while updatePosition is set) bring the crowd agent to the transform, scale changes
// resize it.
//
// Serialized form (no version), after the Behaviour part: m_AgentTypeID ("int"), m_Radius,
// m_Speed, m_Acceleration ("float"), avoidancePriority ("int"), m_AngularSpeed,
// m_StoppingDistance ("float"), m_AutoTraverseOffMeshLink, m_AutoBraking, m_AutoRepath
// ("bool"), alignment, m_Height, m_BaseOffset ("float"), m_WalkableMask ("unsigned
// int"), m_ObstacleAvoidanceType ("int").

#include <cstdint>

#include "Modules/AI/Crowd/CrowdTypes.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"

class Transform;

class NavMeshAgent : public Behaviour
{
public:
    using Super = Behaviour;
    NavMeshAgent(MemLabelId label, int creationMode);
    ~NavMeshAgent() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The transform change interests, -1 outside the class's initialisation.
    static int32_t s_MoveInterest;
    static int32_t s_ScaleInterest;
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Reset() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    void CreateCrowdAgent();
    void RemoveFromCrowd();
    void OnNavMeshAdded();
    void UpdateActiveAgentParameters();
    void PushCrowdParameters();
    CrowdAgentParams FillCrowdParameters();
    // Radius and height in world units, from the scale in the agent's own axes.
    void GetScaledDimensions(float& radius, float& height);

    // Sends the agent to the point of the mesh nearest to the destination; false when the
    // agent is not in the crowd or no polygon lies near the destination.
    bool SetDestination(const Vector3f& destination);
    // Moves the crowd agent to the transform when the transform has a move pending for
    // the move interest; an error outside the crowd.
    void SynchronizeSimulationIfMoved();
    // Places the crowd agent under the transform (its feet, base offset below the pivot),
    // through the crowd's query queryIndex; from a job of moved transforms or the main
    // thread.
    void MoveCrowdAgentToTransform(int queryIndex);
    void SetBaseOffset(float offset);
    void SetTransformFromSimulation();
    Vector3f GetSurfaceUp() const;
    NavMeshPolyRef GetCurrentOffMeshConnection() const;
    void SetCurrentOffMeshConnection(NavMeshPolyRef ref);
    // Writes the simulated pose straight into the transform's storage and flags what
    // changed for the interested systems, without queueing the storage (the caller does,
    // on the main thread); true when it changed. Jobs call it for agents of the
    // hierarchies they own.
    bool UpdateTransform(float dt);
    // The radius, height and base offset of the renderer's bounds, and the agent type
    // whose size is nearest.
    void FitToRendererBounds();

    CrowdHandle GetCrowdHandle() const { return m_CrowdHandle; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    Transform* GetTransformOrNull() const;

    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t id) { m_AgentTypeID = id; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; UpdateActiveAgentParameters(); }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; UpdateActiveAgentParameters(); }
    float GetBaseOffset() const { return m_BaseOffset; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; UpdateActiveAgentParameters(); }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float speed) { m_AngularSpeed = speed; }
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration) { m_Acceleration = acceleration; UpdateActiveAgentParameters(); }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int32_t priority) { m_AvoidancePriority = priority; UpdateActiveAgentParameters(); }
    int32_t GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask) { m_WalkableMask = mask; UpdateActiveAgentParameters(); }
    bool GetUpdatePosition() const { return m_UpdatePosition; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return m_UpdateRotation; }
    void SetUpdateRotation(bool value) { m_UpdateRotation = value; }
    bool GetUpdateUpAxis() const { return m_UpdateUpAxis; }
    void SetUpdateUpAxis(bool value) { m_UpdateUpAxis = value; }

private:
    // The transform's up scale: how far its local y axis reaches along its world up.
    float GetUpScale();
    // Turns the transform's interest in a change system on or off; `pending` also marks
    // the transform changed for it, so the next frame update takes it once.
    void SetTransformInterest(int32_t system, bool on, bool pending);

    int32_t m_AgentTypeID = 0;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.0f;
    float m_Acceleration = 8.0f;
    float m_StoppingDistance = 0.0f;
    CrowdHandle m_CrowdHandle = 0;
    int32_t m_ManagerIndex = -1;
    int32_t m_ObstacleAvoidanceType = 4;
    uint32_t m_WalkableMask = 0xffffffffu;
    int32_t m_AvoidancePriority = 50;
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;
    bool m_UpdatePosition = true;
    bool m_UpdateRotation = true;
    bool m_UpdateUpAxis = true;
};

void RegisterNavMeshAgentClass();
