#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/RemapTransfer.h"

void GameObject::RemapReferences(RemapTransfer& transfer)
{
    EditorExtension::RemapReferences(transfer);
    if ((transfer.GetOptions() & kTransferSkipComponents) != 0)
        return;
    // By index: the remapper may load or visit other objects while the list is walked.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Nuvro::Component* component = m_Component[i].component;
        if (component == nullptr)
            continue;
        int32_t instanceID = component->GetInstanceID();
        transfer.TransferPPtr(instanceID, "component", kHierarchyReferenceFlags);
        if (!transfer.IsWriteBack() || i >= m_Component.size())
            continue;
        Object* object = pptr_detail::Dereference(instanceID);
        Nuvro::Component* remapped = object != nullptr && object->Is<Nuvro::Component>() ? static_cast<Nuvro::Component*>(object) : nullptr;
        m_Component[i] = ComponentPair{remapped != nullptr ? int32_t(remapped->GetRuntimeTypeIndex()) : 0, remapped};
    }
}
