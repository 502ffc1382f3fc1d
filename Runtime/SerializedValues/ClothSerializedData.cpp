/*
 * Loads the cloth fields from a binary stream in one forward pass.
 * ClothSerializedData::TransferFastRead reads the scalars directly and hands each array to a
 * helper that checks the count, sizes the target, fills it and aligns the stream. Since nothing in
 * the stream names a field, the order of the calls is the format, and moving one would shift
 * everything after it.
 */
#include "Runtime/SerializedValues/ClothSerializedData.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Takes one byte and treats any non-zero value as true, so an odd byte such as 2 never lands in a
// bool unconverted. The caller must align after a group of these.
bool ReadBool(StreamReadTransfer& transfer)
{
    return transfer.Read<uint8_t>() != 0;
}

// The coefficients are copied as count x 8 bytes; a big-endian stream swaps each float.
bool ReadCoefficients(StreamReadTransfer& transfer, dynamic_array<ClothConstrainCoefficients>& values)
{
    int32_t count = 0;
    // Passing the element size lets the count be checked against the bytes left before any memory
    // is sized from it.
    if (!transfer.ReadCount(count, sizeof(ClothConstrainCoefficients)))
        return false;
    values.resize_uninitialized(static_cast<size_t>(count));
    if (count > 0)
        transfer.ReadDirect(values.data(), static_cast<size_t>(count) * sizeof(ClothConstrainCoefficients));
    // ReadDirect copies raw bytes, so the swap that Read does per value has to be done here.
    if (transfer.ConvertEndianess())
        for (ClothConstrainCoefficients& value : values)
        {
            value.maxDistance = CheckedReadTransfer::SwapBytes(value.maxDistance);
            value.collisionSphereDistance = CheckedReadTransfer::SwapBytes(value.collisionSphereDistance);
        }
    transfer.Align();
    return !transfer.HasFailed();
}

// Object references take 12 bytes each in a stream.
bool ReadReferences(StreamReadTransfer& transfer, dynamic_array<int32_t>& values)
{
    int32_t count = 0;
    // The count is checked against the 12 stored bytes, not the 4 kept in memory: 24 remaining
    // bytes hold two references, not six.
    if (!transfer.ReadCount(count, 12))
        return false;
    values.resize_uninitialized(static_cast<size_t>(count));
    for (int32_t& value : values)
        value = pptr_detail::TransferStreamRead(transfer);
    transfer.Align();
    return !transfer.HasFailed();
}

bool ReadReferencePairs(StreamReadTransfer& transfer, dynamic_array<ClothSphereColliderPair>& values)
{
    int32_t count = 0;
    // A pair is two references of 12 bytes each.
    if (!transfer.ReadCount(count, 24))
        return false;
    values.resize_uninitialized(static_cast<size_t>(count));
    for (ClothSphereColliderPair& value : values)
    {
        value.first = pptr_detail::TransferStreamRead(transfer);
        value.second = pptr_detail::TransferStreamRead(transfer);
    }
    transfer.Align();
    return !transfer.HasFailed();
}
} // namespace

bool ClothSerializedData::TransferFastRead(StreamReadTransfer& transfer)
{
    m_StretchingStiffness = transfer.Read<float>();
    m_BendingStiffness = transfer.Read<float>();
    m_UseTethers = ReadBool(transfer);
    m_UseGravity = ReadBool(transfer);
    // Two one-byte flags are followed by two bytes of padding before the next float.
    transfer.Align();
    m_Damping = transfer.Read<float>();
    ::TransferFastRead(transfer, m_ExternalAcceleration);
    ::TransferFastRead(transfer, m_RandomAcceleration);
    m_WorldVelocityScale = transfer.Read<float>();
    m_WorldAccelerationScale = transfer.Read<float>();
    m_Friction = transfer.Read<float>();
    m_CollisionMassScale = transfer.Read<float>();
    m_UseContinuousCollision = ReadBool(transfer);
    m_UseVirtualParticles = ReadBool(transfer);
    transfer.Align();
    m_SolverFrequency = transfer.Read<float>();
    m_SleepThreshold = transfer.Read<float>();
    // Evaluation runs left to right in stream order and stops at the first failure, so later
    // arrays are not read from a wrong position.
    if (!ReadCoefficients(transfer, m_Coefficients) || !ReadReferences(transfer, m_CapsuleColliders) ||
        !ReadReferencePairs(transfer, m_SphereColliders))
        return false;
    m_SelfCollisionDistance = transfer.Read<float>();
    m_SelfCollisionStiffness = transfer.Read<float>();
    return TransferArrayFastRead_UInt32(transfer, m_SelfAndInterCollisionIndices) &&
           TransferArrayFastRead_Vector3f(transfer, m_VirtualParticleWeights) &&
           TransferArrayFastRead_UInt32(transfer, m_VirtualParticleIndices);
}
