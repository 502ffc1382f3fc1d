#pragma once
// OffMeshLink: joins the positions of two transforms by an off-mesh connection of the
// navigation mesh, which agents cross as a jump or a ladder. The connection is created
// while the link is enabled on an active game object and both ends exist, and created
// again when asked to or, with automatic updates, when an end moved.
//
// Serialized form (version 3), after the Behaviour part: m_AreaIndex ("unsigned int"),
// m_AgentTypeID ("int"), m_Start, m_End ("PPtr<Transform>"), m_CostOverride ("float"),
// alignment, m_BiDirectional, m_Activated, m_AutoUpdatePositions ("bool"). Version 2
// stored the area as m_NavMeshLayer.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialization/TransferFwd.h"

class Transform;

// Links never connect through the area agents cannot walk.
constexpr uint32_t kNotWalkableArea = 1;
constexpr uint32_t kNavMeshAreaLimit = 32;

class OffMeshLink : public Behaviour
{
public:
    using Super = Behaviour;

    OffMeshLink(MemLabelId label, int creationMode);
    ~OffMeshLink() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Drops the connection and, when the link is enabled on an active game object, creates
    // it again between the ends.
    void UpdateLink();
    void ClearConnection();
    // Once per frame: re-creates the connection when asked to or when an end moved.
    void Update() override;
    // A surface was added: a link without connection tries again.
    void OnNavMeshAdded();
    bool EndsMoved();

    uint64_t GetConnection() const { return m_Connection; }
    // The manager keeps the index right when it moves the component in its list.
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetNeedsUpdate() { m_NeedsUpdate = true; }
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }
    const Vector3f& GetLastStart() const { return m_LastStart; }
    const Vector3f& GetLastEnd() const { return m_LastEnd; }
    float GetUpdateThreshold() const { return m_UpdateThreshold; }

    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    Transform* GetStart() const;
    Transform* GetEnd() const;
    uint32_t GetAreaIndex() const { return m_AreaIndex; }
    void SetAreaIndex(uint32_t area) { m_AreaIndex = area; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t id) { m_AgentTypeID = id; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool value) { m_BiDirectional = value; }
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool value) { m_Activated = value; }
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }

private:
    uint64_t m_Connection = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_LastEnd;
    Vector3f m_LastStart;
    float m_UpdateThreshold = 0.5f;
    float m_CostOverride = -1.0f;
    uint32_t m_AreaIndex = 0;
    int32_t m_AgentTypeID = 0;
    int32_t m_ManagerIndex = -1;
    bool m_AutoUpdatePositions = false;
    bool m_NeedsUpdate = false;
    bool m_BiDirectional = true;
    bool m_Activated = true;
};

void RegisterOffMeshLinkClass();
