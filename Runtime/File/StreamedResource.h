#pragma once
// A byte range inside a resource file, as audio and video clips store where their
// encoded data lies.
//
// Stream form: "m_Source" as a signed 32-bit length, the characters and zero bytes up
// to a multiple of 4, then "m_Offset" and "m_Size" as unsigned 64-bit values.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class TypeTreeTransfer;
class StreamWriteTransfer;
class StreamReadTransfer;
class CheckedReadTransfer;

struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const StreamedResource& value, uint32_t metaFlags = 0);
void TransferWrite(StreamWriteTransfer& transfer, const StreamedResource& value);
// False when the stored bytes do not hold a whole resource; the value then keeps what
// was read before the damage and the stream is marked failed.
bool TransferFastRead(StreamReadTransfer& transfer, StreamedResource& value);
void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, StreamedResource& value);
