#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>
#include <string>

#include "Runtime/Serialization/StreamTransfer.h"

TypeRecord NamedObject::s_Type;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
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
