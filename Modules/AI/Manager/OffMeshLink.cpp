/*
 * Creates, renews and drops a link's connection through a shared link host, which may be absent.
 * Registering only marks the link, and the next Update builds the connection; loading and the
 * adding of a surface call UpdateLink directly. Later updates rebuild it on request or, with
 * automatic updates, when an end has moved far enough from its recorded position. Unregistering
 * drops the connection and gives the manager index back.
 */
#include "Modules/AI/Manager/OffMeshLink.h"

#include <algorithm>
#include <limits>

#include "Modules/AI/Manager/NavMeshLinkHost.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord OffMeshLink::s_Type;

namespace
{
// One host serves all links. It is not owned here, and while it is null no link gets a connection.
NavMeshLinkHost* s_NavMeshLinkHost = nullptr;

// Unrecorded positions: any position counts as moved away from them.
Vector3f UnrecordedLinkEnd()
{
    const float inf = std::numeric_limits<float>::infinity();
    return Vector3f(inf, inf, inf);
}
}

NavMeshLinkHost* GetNavMeshLinkHost() { return s_NavMeshLinkHost; }
void SetNavMeshLinkHost(NavMeshLinkHost* host) { s_NavMeshLinkHost = host; }

OffMeshLink::OffMeshLink(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_LastEnd(UnrecordedLinkEnd()), m_LastStart(UnrecordedLinkEnd())
{
}

OffMeshLink::~OffMeshLink() = default;

// Only the reference changes; an existing connection keeps its old ends until UpdateLink runs.
void OffMeshLink::SetStart(Transform* start) { m_Start = PPtr<Transform>(start); }
void OffMeshLink::SetEnd(Transform* end) { m_End = PPtr<Transform>(end); }
Transform* OffMeshLink::GetStart() const { return m_Start.Get(); }
Transform* OffMeshLink::GetEnd() const { return m_End.Get(); }

void OffMeshLink::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    UpdateLink();
}

void OffMeshLink::RegisterWithManager()
{
    // An index other than -1 means the link is registered already, and a repeated call does not
    // even request an update.
    if (m_ManagerIndex != -1)
        return;
    if (NavMeshLinkHost* host = GetNavMeshLinkHost())
        m_ManagerIndex = host->RegisterOffMeshLink(*this);
    m_NeedsUpdate = true;
}

void OffMeshLink::UnregisterFromManager()
{
    // This stands outside the index check because OnLoaded can create a connection for a link that
    // is not registered.
    ClearConnection();
    if (m_ManagerIndex != -1)
    {
        if (NavMeshLinkHost* host = GetNavMeshLinkHost())
            host->UnregisterOffMeshLink(m_ManagerIndex);
        m_ManagerIndex = -1;
    }
}

void OffMeshLink::ClearConnection()
{
    if (m_Connection != 0)
    {
        if (NavMeshLinkHost* host = GetNavMeshLinkHost())
            host->RemoveOffMeshConnection(m_Connection);
    }
    // The handle is forgotten even without a host, so it is never passed to a host set later.
    m_Connection = 0;
}

void OffMeshLink::UpdateLink()
{
    GameObject* gameObject = GetGameObject();
    // An inactive or disabled link returns with its connection and its update request untouched,
    // so a pending request is still there when it becomes active.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
        return;
    ClearConnection();
    Transform* start = m_Start.Get();
    Transform* end = m_End.Get();
    NavMeshLinkHost* host = GetNavMeshLinkHost();
    // The area becomes a flag bit and a cost index: an area from stored data beyond the
    // 32 areas makes no connection.
    if (start != nullptr && end != nullptr && host != nullptr && m_AreaIndex != kNotWalkableArea && m_AreaIndex < kNavMeshAreaLimit)
    {
        const Vector3f startPosition = start->GetPosition();
        const Vector3f endPosition = end->GetPosition();
        m_Connection = host->AddOffMeshConnection(startPosition, endPosition, GetInstanceID(), m_BiDirectional, m_AreaIndex, m_AgentTypeID);
        if (m_Connection != 0)
        {
            host->SetOffMeshConnectionCostModifier(m_Connection, m_CostOverride);
            host->SetOffMeshConnectionActive(m_Connection, m_Activated);
            // The ends reported by the host are preferred as the base for later movement checks;
            // the requested positions serve when it reports none.
            if (!host->GetOffMeshConnectionEnds(m_Connection, &m_LastStart, &m_LastEnd))
            {
                m_LastStart = startPosition;
                m_LastEnd = endPosition;
            }
            const Vector3f extents = host->GetLinkQueryExtents(m_AgentTypeID);
            // The smaller of the two extents is the distance an end may move before a rebuild:
            // extents of 0.4 and 2 give 0.4.
            m_UpdateThreshold = std::min(extents.x, extents.y);
        }
        else
        {
            // Recording the ends after a failed attempt keeps automatic updates from trying again
            // each frame while the ends stand still. OnNavMeshAdded makes the next attempt.
            m_LastStart = startPosition;
            m_LastEnd = endPosition;
        }
    }
    m_NeedsUpdate = false;
}

void OffMeshLink::Update()
{
    // A request is honoured even when automatic updates are off.
    if (m_NeedsUpdate)
        UpdateLink();
    else if (m_AutoUpdatePositions && EndsMoved())
        UpdateLink();
}

void OffMeshLink::OnNavMeshAdded()
{
    if (m_Connection == 0)
        UpdateLink();
}

bool OffMeshLink::EndsMoved()
{
    Transform* start = m_Start.Get();
    Transform* end = m_End.Get();
    // With an end missing there is nothing to compare, so the link counts as unmoved and keeps its
    // connection.
    if (start == nullptr || end == nullptr)
        return false;
    // Squared lengths are compared, which saves the square roots. A threshold of 0.5 gives 0.25: a
    // move of 0.4 (0.16) is ignored, one of 0.6 (0.36) triggers a rebuild.
    const float limit = m_UpdateThreshold * m_UpdateThreshold;
    // Unrecorded ends lie at infinity: the distance is infinite, or NaN from infinity
    // minus infinity, and either counts as moved.
    const float startMove = SqrMagnitude(start->GetPosition() - m_LastStart);
    const float endMove = SqrMagnitude(end->GetPosition() - m_LastEnd);
    // The negated form matters for NaN: "NaN <= limit" is false and so counts as moved, whereas
    // "NaN > limit" would count as unmoved.
    return !(startMove <= limit) || !(endMove <= limit);
}

template<typename Fields>
void OffMeshLink::TransferFields(Fields& fields)
{
    fields.Version(3);
    bool legacyArea = false;
    // Only checked transfers ask for the stored version. The others always use the current field
    // name.
    if constexpr (Fields::kChecked)
        legacyArea = fields.GetTransfer().IsStoredVersionAtMost(2);
    if (legacyArea)
    {
        // The older name fills the same member, so the rest of the class sees no difference
        // between versions.
        if constexpr (Fields::kChecked)
            fields.Basic("m_NavMeshLayer", m_AreaIndex, 0, "unsigned int");
    }
    else
    {
        fields.Basic("m_AreaIndex", m_AreaIndex, 0, "unsigned int");
    }
    fields.Basic("m_AgentTypeID", m_AgentTypeID, 0x800000);
    fields.Reference("m_Start", m_Start, "Transform");
    fields.Reference("m_End", m_End, "Transform");
    fields.Basic("m_CostOverride", m_CostOverride);
    fields.Align();
    fields.Basic("m_BiDirectional", m_BiDirectional);
    fields.Basic("m_Activated", m_Activated);
    fields.Basic("m_AutoUpdatePositions", m_AutoUpdatePositions);
}

NUVRO_DEFINE_FIELD_TRANSFERS(OffMeshLink)

void RegisterOffMeshLinkClass()
{
    RegisterObjectClass({&OffMeshLink::s_Type, Behaviour::GetTypeStatic(), "OffMeshLink", "", "AI", 191, sizeof(OffMeshLink),
                         &ProduceObjectOfType<OffMeshLink>});
}
