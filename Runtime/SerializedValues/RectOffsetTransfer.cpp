/*
 * Serializes the four integer edges of a RectOffset through a type tree description, a read by
 * field name, and a read and a write by position. The positional pair use no names, so the order
 * left, right, top, bottom must stay the same in both and in the tree, 16 bytes in total.
 */
#include "Runtime/Math/RectOffset.h"

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

void RectOffset::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    transfer.BeginField(name, "RectOffset", this, metaFlags);
    transfer.TransferBasic("m_Left", "int", &m_Left, 4);
    transfer.TransferBasic("m_Right", "int", &m_Right, 4);
    transfer.TransferBasic("m_Top", "int", &m_Top, 4);
    transfer.TransferBasic("m_Bottom", "int", &m_Bottom, 4);
    transfer.EndField();
}

void RectOffset::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    // A record that is not found in the stored layout leaves the four edges as they were.
    if (transfer.BeginField(name, "RectOffset", nullptr, true) == kFieldAbsent)
        return;
    transfer.TransferBasic(m_Left, "m_Left", "int");
    transfer.TransferBasic(m_Right, "m_Right", "int");
    transfer.TransferBasic(m_Top, "m_Top", "int");
    transfer.TransferBasic(m_Bottom, "m_Bottom", "int");
    transfer.EndField();
}

void RectOffset::TransferFastRead(StreamReadTransfer& transfer)
{
    m_Left = transfer.Read<int32_t>();
    m_Right = transfer.Read<int32_t>();
    m_Top = transfer.Read<int32_t>();
    m_Bottom = transfer.Read<int32_t>();
}

void RectOffset::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.Write<int32_t>(m_Left);
    transfer.Write<int32_t>(m_Right);
    transfer.Write<int32_t>(m_Top);
    transfer.Write<int32_t>(m_Bottom);
}
