/*
 * Moves a sprite's fields between memory and a stream in three ways: a checked read that looks
 * fields up by name, a fast read that takes the bytes in sequence, and a write that produces that
 * sequence. The fast read and the write must keep the same fields, widths and Align calls, since
 * nothing in the bytes marks where a field begins. The caller's SpriteRenderDataTransfer handles
 * the render data at its place between the atlas reference and the physics shape. Both reads end
 * by setting its run-time flags if the options call for it.
 */
#include "Runtime/SerializedValues/SpriteSerializedData.h"

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Reads under exactly this option set refresh the render data's run-time state.
const int kRefreshRenderDataOptions = kCopyIntoClone;

// Opens field name as a "vector" and its "Array"; false when either is not stored.
bool BeginVector(CheckedReadTransfer& transfer, const char* name, int32_t& count)
{
    if (transfer.BeginField(name, "vector", nullptr, true) == kFieldAbsent)
        return false;
    // The field is already open here, so this failure path closes it. After a false result nothing
    // is left open and EndVector must not be called; after true it must be called once.
    if (transfer.BeginArray("Array", "Array", count) == 0)
    {
        transfer.EndField();
        return false;
    }
    return true;
}

void EndVector(CheckedReadTransfer& transfer)
{
    // Closes in the reverse order of BeginVector: the array is nested in the field.
    transfer.EndArray();
    transfer.EndField();
}

void WriteBones(StreamWriteTransfer& transfer, const dynamic_array<SpriteBone>& bones)
{
    // An empty array still writes its count of 0, which the fast read expects.
    transfer.WriteCount(static_cast<int32_t>(bones.size()));
    for (const SpriteBone& bone : bones)
        bone.TransferWrite(transfer);
    transfer.Align();
}
} // namespace

void TransferArrayCheckedRead_Outlines(CheckedReadTransfer& transfer, dynamic_array<dynamic_array<Vector2f>>& outlines)
{
    int32_t count = static_cast<int32_t>(outlines.size());
    if (transfer.BeginArray("Array", "Array", count) == 0)
        return;
    outlines.resize_initialized(static_cast<size_t>(count), dynamic_array<Vector2f>());
    for (dynamic_array<Vector2f>& outline : outlines)
    {
        // An element is a "vector" field with its own array inside. The Vector2f read opens and
        // closes that array, so only the field is handled here, and an absent element has nothing
        // to close.
        if (transfer.BeginField("data", "vector", nullptr, true) == kFieldAbsent)
            continue;
        TransferArrayCheckedRead_Vector2f(transfer, outline);
        transfer.EndField();
    }
    transfer.EndArray();
}

bool TransferArrayFastRead_Outlines(StreamReadTransfer& transfer, dynamic_array<dynamic_array<Vector2f>>& outlines)
{
    // Every outline holds at least its own count.
    int32_t count = 0;
    if (!transfer.ReadCount(count, 4))
        return false;
    outlines.resize_initialized(static_cast<size_t>(count), dynamic_array<Vector2f>());
    // Stops at the first outline that fails; the ones after it stay as the resize left them.
    for (dynamic_array<Vector2f>& outline : outlines)
        if (!TransferArrayFastRead_Vector2f(transfer, outline))
            return false;
    transfer.Align();
    return !transfer.HasFailed();
}

void SpriteSerializedData::TransferCheckedRead(CheckedReadTransfer& transfer, SpriteRenderDataTransfer& renderData)
{
    ::TransferCheckedRead(transfer, "m_Rect", m_Rect);
    ::TransferCheckedRead(transfer, "m_Offset", m_Offset);
    ::TransferCheckedRead(transfer, "m_Border", m_Border);
    transfer.TransferBasic(m_PixelsToUnits, "m_PixelsToUnits", "float");
    ::TransferCheckedRead(transfer, "m_Pivot", m_Pivot);
    transfer.TransferBasic(m_Extrude, "m_Extrude", "unsigned int");
    // Goes through a byte that starts with the current value, so a transfer that leaves the byte
    // alone also leaves m_IsPolygon as it was.
    uint8_t isPolygon = m_IsPolygon ? 1 : 0;
    transfer.TransferBasic(isPolygon, "m_IsPolygon", "bool");
    m_IsPolygon = isPolygon != 0;
    // "first" and "second" are looked up inside the pair, so both reads must happen before
    // EndField.
    if (transfer.BeginField("m_RenderDataKey", "pair", nullptr, true) != kFieldAbsent)
    {
        ::TransferCheckedRead(transfer, "first", m_RenderDataKeyGUID);
        transfer.TransferBasic(m_RenderDataKeyID, "second", "SInt64");
        transfer.EndField();
    }
    int32_t count = static_cast<int32_t>(m_AtlasTags.size());
    if (BeginVector(transfer, "m_AtlasTags", count))
    {
        m_AtlasTags.resize_initialized(static_cast<size_t>(count), core::string());
        for (core::string& tag : m_AtlasTags)
            transfer.TransferString(tag, "data");
        EndVector(transfer);
    }
    m_SpriteAtlas = pptr_detail::TransferCheckedRead(m_SpriteAtlas, nullptr, "m_SpriteAtlas", transfer);
    renderData.TransferCheckedRead(transfer, "m_RD");
    // Opened here because TransferArrayCheckedRead_Outlines starts at the array inside the field.
    if (transfer.BeginField("m_PhysicsShape", "vector", nullptr, true) != kFieldAbsent)
    {
        TransferArrayCheckedRead_Outlines(transfer, m_PhysicsShape);
        transfer.EndField();
    }
    if (transfer.BeginField("m_Bones", "vector", nullptr, true) != kFieldAbsent)
    {
        TransferArrayCheckedRead_SpriteBone(transfer, m_Bones);
        transfer.EndField();
    }
    // An equality test, not a bit test: kCopyIntoClone combined with another option does not
    // refresh the flags. It runs after the render data has been read, so the flags are set last.
    if (transfer.GetOptions() == kRefreshRenderDataOptions)
        renderData.SetRuntimeStateFlags();
}

void SpriteSerializedData::TransferFastRead(StreamReadTransfer& transfer, SpriteRenderDataTransfer& renderData)
{
    ::TransferFastRead(transfer, m_Rect);
    ::TransferFastRead(transfer, m_Offset);
    ::TransferFastRead(transfer, m_Border);
    m_PixelsToUnits = transfer.Read<float>();
    ::TransferFastRead(transfer, m_Pivot);
    m_Extrude = transfer.Read<uint32_t>();
    // Counted from an aligned m_Rect, the fields before this take 16 + 8 + 16 + 4 + 8 + 4 = 56
    // bytes. The bool is byte 56, and Align moves from 57 to 60, where the GUID starts.
    m_IsPolygon = transfer.Read<uint8_t>() != 0;
    transfer.Align();
    ::TransferFastRead(transfer, m_RenderDataKeyGUID);
    m_RenderDataKeyID = transfer.Read<int64_t>();
    // Every tag holds at least its length.
    int32_t count = 0;
    if (transfer.ReadCount(count, 4))
    {
        m_AtlasTags.resize_initialized(static_cast<size_t>(count), core::string());
        // ReadString fills a std::string while the tags are core::string, so one buffer is reused
        // and copied into each tag.
        std::string text;
        for (core::string& tag : m_AtlasTags)
        {
            if (!transfer.ReadString(text))
                break;
            tag.assign(text.c_str(), text.size());
        }
    }
    transfer.Align();
    m_SpriteAtlas = pptr_detail::TransferStreamRead(transfer);
    transfer.Align();
    renderData.TransferFastRead(transfer);
    transfer.Align();
    TransferArrayFastRead_Outlines(transfer, m_PhysicsShape);
    transfer.Align();
    TransferArrayFastRead_SpriteBone(transfer, m_Bones);
    transfer.Align();
    if (transfer.GetOptions() == kRefreshRenderDataOptions)
        renderData.SetRuntimeStateFlags();
}

void SpriteSerializedData::TransferWrite(StreamWriteTransfer& transfer, const SpriteRenderDataTransfer& renderData) const
{
    ::TransferWrite(transfer, m_Rect);
    ::TransferWrite(transfer, m_Offset);
    ::TransferWrite(transfer, m_Border);
    transfer.Write<float>(m_PixelsToUnits);
    ::TransferWrite(transfer, m_Pivot);
    transfer.Write<uint32_t>(m_Extrude);
    transfer.Write<uint8_t>(m_IsPolygon ? 1 : 0);
    transfer.Align();
    ::TransferWrite(transfer, m_RenderDataKeyGUID);
    transfer.Write<int64_t>(m_RenderDataKeyID);
    transfer.WriteCount(static_cast<int32_t>(m_AtlasTags.size()));
    for (const core::string& tag : m_AtlasTags)
        transfer.WriteString(tag.c_str(), tag.size());
    transfer.Align();
    pptr_detail::TransferStreamWrite(m_SpriteAtlas, transfer);
    transfer.Align();
    renderData.TransferWrite(transfer);
    transfer.Align();
    // Counterpart of TransferArrayFastRead_Outlines: an outer count, then each outline with its
    // own count. One outline of 3 points takes 4 + 4 + 24 = 32 bytes.
    transfer.WriteCount(static_cast<int32_t>(m_PhysicsShape.size()));
    for (const dynamic_array<Vector2f>& outline : m_PhysicsShape)
        TransferArrayWrite_Vector2f(transfer, outline);
    transfer.Align();
    // WriteBones ends with its own Align, so none follows here.
    WriteBones(transfer, m_Bones);
}
