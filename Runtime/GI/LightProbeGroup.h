#pragma once
// LightProbeGroup: marks a game object as holding a group of light probes. In the player
// the baked probes live in the lighting data; what a group does at run time is to keep
// itself in one process-wide list while it is enabled and its game object active, most
// recently registered first.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"

class LightProbeGroup : public Behaviour
{
public:
    LightProbeGroup(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_Node(this) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Serialized as the behaviour part alone: the game object reference, then
    // "m_Enabled" as one byte and alignment to 4.

    // Links the group at the front of the list (unlinking it first when listed).
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    bool IsListed() const { return m_Node.IsInList(); }

private:
    ListNode<LightProbeGroup> m_Node;
};

// The listed groups, from the most recently registered.
List<LightProbeGroup>& GetLightProbeGroups();
void RegisterLightProbeGroupClass();
