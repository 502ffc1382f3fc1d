#include "Runtime/GI/LightProbeGroup.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord LightProbeGroup::s_Type;

List<LightProbeGroup>& GetLightProbeGroups()
{
    static List<LightProbeGroup> s_Groups;
    return s_Groups;
}

void LightProbeGroup::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    uint8_t enabled = GetEnabled() ? 1 : 0;
    fields.Basic("m_Enabled", enabled);
    fields.Align();
}

void LightProbeGroup::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    uint8_t enabled = GetEnabled() ? 1 : 0;
    fields.Basic("m_Enabled", enabled);
    SetEnabledInternal(enabled != 0);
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
