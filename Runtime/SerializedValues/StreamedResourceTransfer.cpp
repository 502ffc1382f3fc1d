/*
 * Describes, writes and reads a StreamedResource as a source string, a 64-bit offset and a 64-bit
 * size, in the same order in all four functions so that the type tree matches the written bytes.
 */
#include "Runtime/File/StreamedResource.h"

#include <string>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const StreamedResource& value, uint32_t metaFlags)
{
    transfer.BeginField(name, "StreamedResource", &value, metaFlags);
    transfer.TransferString("m_Source", &value.m_Source);
    transfer.TransferBasic("m_Offset", "UInt64", &value.m_Offset, 8);
    transfer.TransferBasic("m_Size", "UInt64", &value.m_Size, 8);
    transfer.EndField();
}

void TransferWrite(StreamWriteTransfer& transfer, const StreamedResource& value)
{
    transfer.WriteString(value.m_Source.c_str(), value.m_Source.size());
    transfer.Write<uint64_t>(value.m_Offset);
    transfer.Write<uint64_t>(value.m_Size);
}

bool TransferFastRead(StreamReadTransfer& transfer, StreamedResource& value)
{
    std::string source;
    if (!transfer.ReadString(source))
        return false;
    value.m_Source.assign(source.data(), source.size());
    // Offset and size wait in locals until the failure test, so a stream cut short leaves the old
    // pair in place. m_Source has already been replaced by then.
    const uint64_t offset = transfer.Read<uint64_t>();
    const uint64_t size = transfer.Read<uint64_t>();
    if (transfer.HasFailed())
        return false;
    value.m_Offset = offset;
    value.m_Size = size;
    return true;
}

void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, StreamedResource& value)
{
    // An absent record leaves the whole value as the caller set it.
    if (transfer.BeginField(name, "StreamedResource", nullptr, true) == kFieldAbsent)
        return;
    transfer.TransferString(value.m_Source, "m_Source");
    transfer.TransferBasic(value.m_Offset, "m_Offset", "UInt64");
    transfer.TransferBasic(value.m_Size, "m_Size", "UInt64");
    transfer.EndField();
}
