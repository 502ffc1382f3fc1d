#pragma once
// Four integer edge offsets of a rectangle (left, right, top, bottom), as the GUI's
// styles keep their borders, margins and paddings and as the script class RectOffset
// holds them in native memory. The members lie in serialized order: a block of four
// int32 values is a RectOffset.

#include <cstdint>

class TypeTreeTransfer;
class CheckedReadTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    bool operator==(const RectOffset& other) const
    {
        return m_Left == other.m_Left && m_Right == other.m_Right && m_Top == other.m_Top && m_Bottom == other.m_Bottom;
    }
    bool operator!=(const RectOffset& other) const { return !(*this == other); }

    // "RectOffset" with the four "int" children m_Left, m_Right, m_Top, m_Bottom; the
    // checked read leaves a member the stored node lacks as it is.
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags = 0) const;
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name);
    // The stream form: the four int32 values.
    void TransferFastRead(StreamReadTransfer& transfer);
    void TransferWrite(StreamWriteTransfer& transfer) const;
};
static_assert(sizeof(RectOffset) == 16, "script rect offsets hold a block of four int32 values");
