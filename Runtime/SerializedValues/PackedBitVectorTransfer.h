#pragma once
// The stored "PackedBitVector" records of packed floats and packed integers, for every
// field visitor (Runtime/Serialization/FieldTransfer.h):
//   floats:   "m_NumItems" (unsigned int), "m_Range", "m_Start" (float), "m_Data" (vector
//             of UInt8), alignment, "m_BitSize" (UInt8), alignment;
//   integers: "m_NumItems", "m_Data", alignment, "m_BitSize", alignment.

#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Serialization/FieldTransfer.h"

template<typename Fields>
void TransferPackedFloatVector(Fields& fields, const char* name, PackedFloatVector& vector)
{
    fields.Record(name, "PackedBitVector", &vector, [&] {
        fields.Basic("m_NumItems", vector.m_NumItems);
        fields.Basic("m_Range", vector.m_Range);
        fields.Basic("m_Start", vector.m_Start);
        TransferBasicArray(fields, "m_Data", vector.m_Data);
        fields.Align();
        fields.Basic("m_BitSize", vector.m_BitSize);
        fields.Align();
    });
}

template<typename Fields>
void TransferPackedIntVector(Fields& fields, const char* name, PackedIntVector& vector)
{
    fields.Record(name, "PackedBitVector", &vector, [&] {
        fields.Basic("m_NumItems", vector.m_NumItems);
        TransferBasicArray(fields, "m_Data", vector.m_Data);
        fields.Align();
        fields.Basic("m_BitSize", vector.m_BitSize);
        fields.Align();
    });
}
