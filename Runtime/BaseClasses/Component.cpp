/*
 * Implements the link between a component and the game object that owns it, and the reading and
 * writing of that link. Names, messages and collection visits are passed on to the owner; a
 * detached component uses its class name, does nothing or reports ID 0 instead. The four transfer
 * methods handle the base class's data first and then the owner reference, so the fields keep one
 * order in all of them. Reading sets only this side of the link, and CheckConsistency then adds
 * the component to an owner that does not list it.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Nuvro::Component::s_Type;

namespace Nuvro
{
const char* Component::GetName() const
{
    if (m_GameObject != nullptr)
        return m_GameObject->GetName();
    // GetType() may give null; the record of the C++ class then supplies the name, so a detached
    // component still has one.
    const TypeRecord* type = GetType();
    return type != nullptr ? type->className : GetTypeInfo()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::MarkOwnerForCollection(GenerateIDFunctor& collector) const
{
    collector.GenerateID(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0, 0);
}

void Component::CheckConsistency()
{
    // A negative index means that the owner does not list this component.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    ErrorStringObject(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetTypeInfo()->className).c_str(),
                      m_GameObject->GetInstanceID());
    m_GameObject->AppendComponent(this);
}

void Component::SetEnabled(bool enabled)
{
    (void)enabled;
    WarningString(FormatString("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.", GetTypeInfo()->className)
                      .c_str());
}

void Component::WriteToStream(StreamWriteTransfer& transfer)
{
    EditorExtension::WriteToStream(transfer);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
        pptr_detail::TransferStreamWrite(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0, transfer);
}

void Component::ReadFromStream(StreamReadTransfer& transfer)
{
    EditorExtension::ReadFromStream(transfer);
    if (transfer.GetOptions() & kTransferSkipComponents)
        return;
    // A reference to anything but a game object reads as empty.
    Object* owner = pptr_detail::DereferenceRead(pptr_detail::TransferStreamRead(transfer), transfer.GetOptions());
    // The type check has to come before the static_cast, which checks nothing itself.
    m_GameObject = owner != nullptr && owner->Is<GameObject>() ? static_cast<GameObject*>(owner) : nullptr;
}

void Component::BuildTypeTree(TypeTreeTransfer& transfer)
{
    EditorExtension::BuildTypeTree(transfer);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
        pptr_detail::TransferTypeTree(GameObject::GetTypeStatic(), "m_GameObject", nullptr, kHierarchyReferenceFlags, transfer);
}

void Component::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    EditorExtension::ReadWithTypeTree(transfer);
    if (transfer.GetOptions() & kTransferSkipComponents)
        return;
    const int32_t current = m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
    const int32_t stored = pptr_detail::TransferCheckedRead(current, GameObject::GetTypeStatic(), "m_GameObject", transfer);
    // An unchanged ID, such as 0 read into a detached component, leaves the link as it is and
    // needs no lookup.
    if (stored == current)
        return;
    Object* owner = pptr_detail::DereferenceRead(stored, transfer.GetOptions());
    m_GameObject = owner != nullptr && owner->Is<GameObject>() ? static_cast<GameObject*>(owner) : nullptr;
}

void Component::SendMessageToGameObject(const EngineMessage& message, const void* data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}
} // namespace Nuvro
