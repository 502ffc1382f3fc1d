/*
 * Sends a portal's open state to the occlusion module and keeps the global list through which
 * portal indices are reset. States leave here from OnLoaded and OnDeactivate, and only with an
 * index other than -1. SetOpen and SetPortalIndex just store their value, so a change made after
 * loading is not sent until one of those two runs.
 */
#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord OcclusionPortal::s_Type;

namespace
{
List<OcclusionPortal>& PortalList()
{
    // Built on first use, so it does not depend on the order of static initialisation.
    static List<OcclusionPortal> s_Portals;
    return s_Portals;
}
} // namespace

template<typename Fields>
void OcclusionPortal::TransferFields(Fields& fields)
{
    fields.Basic("m_Open", m_Open);
    fields.Align();
    fields.Value("m_Center", m_Center);
    fields.Value("m_Size", m_Size);
}

NUVRO_DEFINE_FIELD_TRANSFERS(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::SendStateToOcclusion(bool open) const
{
    EngineRendererScene* scene = FindEngineRendererScene();
    if (scene != nullptr)
        scene->SetOcclusionPortalState(m_PortalIndex, open);
}

void OcclusionPortal::OnLoaded(int loadMode)
{
    Nuvro::Component::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    // Testing the link first keeps a repeated load from listing the portal twice.
    if (!m_PortalNode.IsInList() && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        PortalList().push_back(m_PortalNode);
    // IsOpen rather than m_Open: a closed portal on an inactive object is sent as open.
    if (m_PortalIndex != -1)
        SendStateToOcclusion(IsOpen());
}

void OcclusionPortal::OnDeactivate(int)
{
    // Sent whatever m_Open holds, so a deactivated portal stops acting as a wall.
    if (m_PortalIndex != -1)
        SendStateToOcclusion(true);
    m_PortalNode.RemoveFromList();
}

void ResetOcclusionPortalIndices()
{
    List<OcclusionPortal>& portals = PortalList();
    for (ListNode<OcclusionPortal>* node = portals.first(); node != nullptr && node != portals.end(); node = node->GetNext())
        node->GetData()->SetPortalIndex(-1);
}

size_t GetOcclusionPortalCount()
{
    return PortalList().size();
}

void RegisterOcclusionPortalClass()
{
    RegisterObjectClass({&OcclusionPortal::s_Type, Nuvro::Component::GetTypeStatic(), "OcclusionPortal", "", "Core", 41, sizeof(OcclusionPortal),
                         &ProduceObjectOfType<OcclusionPortal>});
}
