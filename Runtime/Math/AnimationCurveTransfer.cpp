// Stream form of curves, little-endian:
//   int32 count | count keys of 28 (float), 68 (Vector3f) or 88 (Quaternionf) bytes,
//   each field in declaration order | zero padding to 4 | int32 m_PreInfinity |
//   int32 m_PostInfinity | int32 m_RotationOrder
// Every field of a key is 4 bytes wide, so a big-endian stream swaps word by word.

#include <cstring>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// Copies each word out and back with memcpy, so data needs no particular alignment and a key's
// floats are never accessed through a uint32_t pointer. The bound i + 4 <= size also makes size 0
// a no-op.
void SwapWords(void* data, size_t size)
{
    unsigned char* bytes = static_cast<unsigned char*>(data);
    for (size_t i = 0; i + 4 <= size; i += 4)
    {
        uint32_t word;
        std::memcpy(&word, bytes + i, 4);
        word = transfer_detail::ByteSwap(word);
        std::memcpy(bytes + i, &word, 4);
    }
}
}

template<typename T>
void AnimationCurveTpl<T>::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.Write<int32_t>(static_cast<int32_t>(m_Curve.size()));
    const bool swap = (transfer.GetOptions() & kSwapEndianess) != 0;
    for (const Keyframe& key : m_Curve)
    {
        // Swapping happens in a copy because this method is const and the live curve must keep its
        // host-order values.
        Keyframe copy = key;
        if (swap)
            SwapWords(&copy, sizeof(copy));
        transfer.WriteDirect(&copy, sizeof(copy));
    }
    transfer.Align();
    transfer.Write<int32_t>(m_PreInfinity);
    transfer.Write<int32_t>(m_PostInfinity);
    transfer.Write<int32_t>(m_RotationOrder);
}

template<typename T>
bool AnimationCurveTpl<T>::TransferFastRead(StreamReadTransfer& transfer)
{
    // Runs before anything can fail, so even a rejected stream leaves the evaluation cache
    // dropped.
    InvalidateCache();
    int32_t count = 0;
    if (!transfer.ReadCount(count, sizeof(Keyframe)))
        return false;
    // Keys load into a local container, so every early return leaves m_Curve and the wrap settings
    // as they were.
    KeyframeContainer keys(m_Curve.get_memory_label());
    keys.resize_initialized(static_cast<size_t>(count));
    if (count > 0 && !transfer.ReadDirect(keys.data(), static_cast<size_t>(count) * sizeof(Keyframe)))
        return false;
    // One pass covers the whole block: each key's size is a multiple of 4, so words stay in step
    // across key boundaries.
    if ((transfer.GetOptions() & kSwapEndianess) != 0)
        SwapWords(keys.data(), static_cast<size_t>(count) * sizeof(Keyframe));
    transfer.Align();
    int32_t pre = transfer.Read<int32_t>();
    int32_t post = transfer.Read<int32_t>();
    int32_t order = transfer.Read<int32_t>();
    // The three reads above are not checked one by one; this test must stay ahead of the
    // assignments below.
    if (transfer.HasFailed())
        return false;
    m_Curve.swap(keys);
    m_PreInfinity = pre;
    m_PostInfinity = post;
    m_RotationOrder = order;
    return true;
}

// The template bodies live in this .cpp, so other sources can link only against the types
// instantiated here. A new key type needs both lines.
template void AnimationCurveTpl<float>::TransferWrite(StreamWriteTransfer&) const;
template void AnimationCurveTpl<Vector3f>::TransferWrite(StreamWriteTransfer&) const;
template void AnimationCurveTpl<Quaternionf>::TransferWrite(StreamWriteTransfer&) const;
template bool AnimationCurveTpl<float>::TransferFastRead(StreamReadTransfer&);
template bool AnimationCurveTpl<Vector3f>::TransferFastRead(StreamReadTransfer&);
template bool AnimationCurveTpl<Quaternionf>::TransferFastRead(StreamReadTransfer&);
