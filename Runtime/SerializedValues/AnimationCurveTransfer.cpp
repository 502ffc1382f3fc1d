// Stream form of curves, little-endian:
//   int32 count | count keys of 28 (float), 68 (Vector3f) or 88 (Quaternionf) bytes,
//   each field in declaration order | zero padding to 4 | int32 m_PreInfinity |
//   int32 m_PostInfinity | int32 m_RotationOrder
// Every field of a key is 4 bytes wide, so a big-endian stream swaps word by word.

#include <cstring>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Swaps in place and goes through memcpy, so the data needs no particular alignment. A float key
// of 28 bytes takes seven swaps; a remainder of under 4 bytes would be left as it is.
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

// The keys are written as raw memory, so Keyframe's layout is the stored layout: time and
// weightedMode take 8 bytes and the five values 4, 12 or 16 each, giving 28, 68 or 88. A field
// added, reordered or padded in Keyframe changes the format.
template<typename T>
void AnimationCurveTpl<T>::TransferWrite(StreamWriteTransfer& transfer) const
{
    transfer.Write<int32_t>(static_cast<int32_t>(m_Curve.size()));
    const bool swap = (transfer.GetOptions() & kSwapEndianess) != 0;
    for (const Keyframe& key : m_Curve)
    {
        // Swapping is done on a copy, because the curve is const and has to keep its keys in host
        // order.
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

// Reads everything into locals first and stores it only when the whole read has succeeded, so a
// failure leaves the old keys and settings in place. The cache is dropped in either case.
template<typename T>
bool AnimationCurveTpl<T>::TransferFastRead(StreamReadTransfer& transfer)
{
    InvalidateCache();
    int32_t count = 0;
    if (!transfer.ReadCount(count, sizeof(Keyframe)))
        return false;
    // Uses the memory label of m_Curve, as the two containers are swapped at the end.
    KeyframeContainer keys(m_Curve.get_memory_label());
    keys.resize_initialized(static_cast<size_t>(count));
    if (count > 0 && !transfer.ReadDirect(keys.data(), static_cast<size_t>(count) * sizeof(Keyframe)))
        return false;
    // ReadDirect delivers the bytes as stored, so the swap is done here. With no keys the size is
    // 0 and SwapWords does not touch the pointer.
    if ((transfer.GetOptions() & kSwapEndianess) != 0)
        SwapWords(keys.data(), static_cast<size_t>(count) * sizeof(Keyframe));
    transfer.Align();
    int32_t pre = transfer.Read<int32_t>();
    int32_t post = transfer.Read<int32_t>();
    int32_t order = transfer.Read<int32_t>();
    // One check covers the three reads above; until it passes, their values must not be used.
    if (transfer.HasFailed())
        return false;
    m_Curve.swap(keys);
    m_PreInfinity = pre;
    m_PostInfinity = post;
    m_RotationOrder = order;
    return true;
}

namespace
{
const uint32_t kCurveFieldFlags = 0x1;
// In the order of the key's fields. KeyTypeTree spells the same names out, and KeyCheckedRead
// looks fields up by these, so the two have to agree.
const char* const kKeyFields[7] = {"time", "value", "inSlope", "outSlope", "weightedMode", "inWeight", "outWeight"};

// These overloads let one key template serve the three value types: a float is a single basic
// field, while a vector or quaternion is described by its own transfer function.
void ValueTypeTree(TypeTreeTransfer& transfer, const char* name, const float& value) { transfer.TransferBasic(name, "float", &value, 4); }
void ValueTypeTree(TypeTreeTransfer& transfer, const char* name, const Vector3f& value) { TransferTypeTree(transfer, name, value); }
void ValueTypeTree(TypeTreeTransfer& transfer, const char* name, const Quaternionf& value) { TransferTypeTree(transfer, name, value); }
void ValueCheckedRead(CheckedReadTransfer& transfer, const char* name, float& value) { transfer.TransferBasic(value, name, "float"); }
void ValueCheckedRead(CheckedReadTransfer& transfer, const char* name, Vector3f& value) { TransferCheckedRead(transfer, name, value); }
void ValueCheckedRead(CheckedReadTransfer& transfer, const char* name, Quaternionf& value) { TransferCheckedRead(transfer, name, value); }

// Describes one array element. Its field sizes add up to the key's stored size, 7 * 4 = 28 for a
// float curve, which TransferCheckedRead compares with sizeof(Keyframe) to choose its fast path.
template<typename Key>
void KeyTypeTree(TypeTreeTransfer& transfer, const Key& key)
{
    transfer.BeginField("data", "Keyframe", &key, 0);
    transfer.SetVersion(3);
    transfer.TransferBasic("time", "float", &key.time, 4);
    ValueTypeTree(transfer, "value", key.value);
    ValueTypeTree(transfer, "inSlope", key.inSlope);
    ValueTypeTree(transfer, "outSlope", key.outSlope);
    transfer.TransferBasic("weightedMode", "int", &key.weightedMode, 4);
    ValueTypeTree(transfer, "inWeight", key.inWeight);
    ValueTypeTree(transfer, "outWeight", key.outWeight);
    transfer.EndField();
}

// Reads one key field by field, for stored layouts that differ from the current one. If the
// element is absent, the key is left untouched.
template<typename Key>
void KeyCheckedRead(CheckedReadTransfer& transfer, Key& key)
{
    if (transfer.BeginField("data", "Keyframe", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(3);
    transfer.TransferBasic(key.time, kKeyFields[0], "float");
    ValueCheckedRead(transfer, kKeyFields[1], key.value);
    ValueCheckedRead(transfer, kKeyFields[2], key.inSlope);
    ValueCheckedRead(transfer, kKeyFields[3], key.outSlope);
    transfer.TransferBasic(key.weightedMode, kKeyFields[4], "int");
    ValueCheckedRead(transfer, kKeyFields[5], key.inWeight);
    ValueCheckedRead(transfer, kKeyFields[6], key.outWeight);
    transfer.EndField();
}
} // namespace

template<typename T>
void AnimationCurveTpl<T>::TransferTypeTree(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags) const
{
    transfer.BeginField(name, "AnimationCurve", this, metaFlags);
    transfer.SetVersion(2);
    transfer.BeginField("m_Curve", "vector", &m_Curve, kCurveFieldFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    // A default key is enough: an element is described once, whatever the number of keys, so an
    // empty curve gives the same tree.
    KeyTypeTree(transfer, Keyframe());
    transfer.EndArray();
    // Called while m_Curve is still open, so the mark goes on its array, matching the Align after
    // the keys in TransferWrite.
    transfer.Align();
    transfer.EndField();
    transfer.TransferBasic("m_PreInfinity", "int", &m_PreInfinity, 4, kCurveFieldFlags);
    transfer.TransferBasic("m_PostInfinity", "int", &m_PostInfinity, 4, kCurveFieldFlags);
    transfer.TransferBasic("m_RotationOrder", "int", &m_RotationOrder, 4, kCurveFieldFlags);
    transfer.EndField();
}

// Reads a curve whose stored layout may differ from the current one. If the curve is absent
// nothing changes; if just m_Curve is absent the present keys stay, and the three settings after
// it are still read.
template<typename T>
void AnimationCurveTpl<T>::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name)
{
    if (transfer.BeginField(name, "AnimationCurve", nullptr, true) == kFieldAbsent)
        return;
    transfer.SetVersion(2);
    if (transfer.BeginField("m_Curve", "vector", nullptr, true) != kFieldAbsent)
    {
        int32_t count = static_cast<int32_t>(m_Curve.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            m_Curve.resize_initialized(static_cast<size_t>(count), Keyframe());
            // Opens the first element just to learn how keys are stored. An empty array has no
            // element to open, so it counts as absent.
            const int probe = count > 0 ? transfer.BeginField("data", "Keyframe", nullptr, false) : kFieldAbsent;
            // Both conditions are needed: the type has to be readable directly, and its stored
            // size has to equal the key in memory, or the fixed stride below would drift off the
            // keys.
            if (probe == kFieldReadDirectly && transfer.GetCurrentStoredNode().GetNode().m_ByteSize == static_cast<int32_t>(sizeof(Keyframe)))
            {
                // The stored key is the current key word for word: read at the fixed stride.
                const uint64_t first = transfer.GetCurrentPosition();
                for (int32_t i = 0; i < count; ++i)
                {
                    uint32_t words[sizeof(Keyframe) / 4];
                    // For a float curve, key 2 starts at first + 56 and its word 3 is at first +
                    // 68. Going word by word suits the key, as its fields are all 4 bytes wide.
                    const uint64_t at = first + static_cast<uint64_t>(i) * sizeof(Keyframe);
                    for (size_t w = 0; w < sizeof(Keyframe) / 4; ++w)
                        words[w] = transfer.ReadAtPosition<uint32_t>(at + 4 * w);
                    std::memcpy(&m_Curve[static_cast<size_t>(i)], words, sizeof(Keyframe));
                }
                transfer.EndField();
            }
            else
            {
                // The probe left a field open only if it found one; it has to be closed before the
                // loop opens the elements itself.
                if (probe != kFieldAbsent)
                    transfer.EndField();
                // The probe has already opened element 0, so the count starts over to let the loop
                // read that element into the first key.
                transfer.ResetArrayElementIndex();
                for (Keyframe& key : m_Curve)
                    KeyCheckedRead(transfer, key);
            }
            transfer.EndArray();
        }
        transfer.EndField();
    }
    transfer.TransferBasic(m_PreInfinity, "m_PreInfinity", "int");
    transfer.TransferBasic(m_PostInfinity, "m_PostInfinity", "int");
    transfer.TransferBasic(m_RotationOrder, "m_RotationOrder", "int");
    transfer.EndField();
    // Comes last, once keys and settings have their new values, so that nothing cached from the
    // old curve is used with them.
    InvalidateCache();
}

// The member templates are defined in this source file, so other files can link only to the types
// instantiated here. A further value type needs all four functions listed, plus its own
// ValueTypeTree and ValueCheckedRead overloads.
template void AnimationCurveTpl<float>::TransferTypeTree(TypeTreeTransfer&, const char*, uint32_t) const;
template void AnimationCurveTpl<Vector3f>::TransferTypeTree(TypeTreeTransfer&, const char*, uint32_t) const;
template void AnimationCurveTpl<Quaternionf>::TransferTypeTree(TypeTreeTransfer&, const char*, uint32_t) const;
template void AnimationCurveTpl<float>::TransferCheckedRead(CheckedReadTransfer&, const char*);
template void AnimationCurveTpl<Vector3f>::TransferCheckedRead(CheckedReadTransfer&, const char*);
template void AnimationCurveTpl<Quaternionf>::TransferCheckedRead(CheckedReadTransfer&, const char*);
template void AnimationCurveTpl<float>::TransferWrite(StreamWriteTransfer&) const;
template void AnimationCurveTpl<Vector3f>::TransferWrite(StreamWriteTransfer&) const;
template void AnimationCurveTpl<Quaternionf>::TransferWrite(StreamWriteTransfer&) const;
template bool AnimationCurveTpl<float>::TransferFastRead(StreamReadTransfer&);
template bool AnimationCurveTpl<Vector3f>::TransferFastRead(StreamReadTransfer&);
template bool AnimationCurveTpl<Quaternionf>::TransferFastRead(StreamReadTransfer&);
