/*
 * Sets m_Name and carries it through the four serialisation paths, each running the Object step
 * first so that the name follows the base's data.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>
#include <string>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TypeRecord NamedObject::s_Type;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // An unchanged name skips the assignment; null has already become an empty string, which
    // strcmp needs.
    if (std::strcmp(m_Name.c_str(), name) != 0)
        m_Name.Assign(name, GetMemoryLabel());
}

void NamedObject::WriteToStream(StreamWriteTransfer& transfer)
{
    Object::WriteToStream(transfer);
    transfer.WriteString(m_Name.c_str());
}

void NamedObject::ReadFromStream(StreamReadTransfer& transfer)
{
    Object::ReadFromStream(transfer);
    std::string name;
    if (transfer.ReadString(name))
        m_Name.Assign(name.c_str(), kMemString);
}

void NamedObject::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Object::BuildTypeTree(transfer);
    transfer.TransferString("m_Name", &m_Name);
}

void NamedObject::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Object::ReadWithTypeTree(transfer);
    core::string name(m_Name.c_str());
    transfer.TransferString(name, "m_Name");
    // When the name was not read, the object keeps the one it had.
    if (transfer.DidReadLastField())
        m_Name.Assign(name.c_str(), kMemString);
}
