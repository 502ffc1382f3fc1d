/*
 * Links light probe groups into one process-wide list through the node each group carries.
 * Registering unlinks the node before inserting it at the front, so a group is listed at most
 * once.
 */
#include "Runtime/GI/LightProbeGroup.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"

TypeRecord LightProbeGroup::s_Type;

List<LightProbeGroup>& GetLightProbeGroups()
{
    // Built on the first call, so it does not depend on static initialization order.
    static List<LightProbeGroup> s_Groups;
    return s_Groups;
}

void LightProbeGroup::RegisterWithManager()
{
    List<LightProbeGroup>& groups = GetLightProbeGroups();
    m_Node.RemoveFromList();
    if (ListNode<LightProbeGroup>* first = groups.first())
        m_Node.InsertBefore(*first);
    else
        groups.push_back(m_Node);
}

void LightProbeGroup::UnregisterFromManager()
{
    m_Node.RemoveFromList();
}

void RegisterLightProbeGroupClass()
{
    RegisterObjectClass({&LightProbeGroup::s_Type, Behaviour::GetTypeStatic(), "LightProbeGroup", "", "Core", 220, sizeof(LightProbeGroup),
                         &ProduceObjectOfType<LightProbeGroup>});
}
