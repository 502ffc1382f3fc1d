#pragma once
// Numbers quantised to a fixed bit count and packed end to end. The bits form one
// little-endian stream: stream bit n is bit (n mod 8) of byte (n div 8); an item of b
// bits takes stream bits p .. p + b - 1 with its lowest bit at p, items follow without
// gaps and the unused high bits of the last byte are 0.
//
// Three forms share the stream: floats mapped onto [m_Start, m_Start + m_Range] in
// m_BitSize bits (at most 24), unsigned integers in as many bits as the largest needs,
// and unit quaternions in 32 bits each (a 3-bit code naming the dropped component and
// its sign, then the three others in 9, 10 and 10 bits).
//
// Packed vectors also come from files: the unpack operations check the item range and
// the bit size against the data and refuse what does not fit.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
};

// Packs chunkCount chunks of itemsPerChunk floats whose chunks start chunkStride bytes
// apart in data. adjustBitSize adds the bits the range needs above 1. More than 2^32 - 1
// items in all leave the vector empty.
void PackFloats(PackedFloatVector& vector, const float* data, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t chunkCount, int bitSize, bool adjustBitSize);
// Unpacks into chunks of the same shape from item startItem on; chunkCount -1 means
// m_NumItems / itemsPerChunk. False, writing nothing, when the items run past the data.
bool UnpackFloats(const PackedFloatVector& vector, float* out, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t startItem, int chunkCount);

// What one code step of the float vector adds to its start: the range over the largest
// code (the range itself at 0 bits), in double precision as every unpacking converts.
double PackedFloatStep(const PackedFloatVector& vector);

// Whether UnpackFloats would take items [startItem, startItem + count): they lie inside
// the item count and the data, so a caller can check a vector before it changes anything.
bool PackedItemsFit(const PackedFloatVector& vector, uint64_t startItem, uint64_t count);

void PackInts(PackedIntVector& vector, const uint32_t* values, uint32_t count);
// Writes m_NumItems values; false, writing nothing, when they run past the data.
bool UnpackInts(const PackedIntVector& vector, uint32_t* out);
// Writes items [startItem, startItem + count), so a long vector can be read in blocks;
// false, writing nothing, when they run past the item count or the data.
bool UnpackInts(const PackedIntVector& vector, uint32_t* out, uint64_t startItem, uint64_t count);
// Whether UnpackInts would take items [startItem, startItem + count).
bool PackedItemsFit(const PackedIntVector& vector, uint64_t startItem, uint64_t count);
// The same as 16-bit integers: items of more than 16 bits keep their low 16.
bool UnpackInts(const PackedIntVector& vector, uint16_t* out, uint64_t startItem, uint64_t count);

void PackQuats(PackedQuatVector& vector, const Quaternionf* quaternions, uint32_t count);
// Writes m_NumItems rotations. A stored triple whose squares sum above 1 gives the
// normalised rotation with the dropped component 0.
bool UnpackQuats(const PackedQuatVector& vector, Quaternionf* out);

// Whether packing and unpacking may use the processor's eight-lane instructions where it
// has them (on by default). Both widths give the same bits; tests run each.
void AllowPackedVectorWideLanes(bool allowed);
// Whether they take them now: the processor has them and they are allowed. Decoders built
// on packed vectors follow the same switch.
bool PackedVectorWideLanesInUse();
// Whether the float packing and unpacking of 16-bit items, and the range search of every
// float pack, may go sixteen lanes wide where the processor has AVX-512 (on by default;
// taken only while the eight-lane ones are allowed too). The bits are the same again.
void AllowPackedVectorSixteenLanes(bool allowed);
bool PackedVectorSixteenLanesInUse();

// Bytes a stream of count items of bitSize bits needs.
inline size_t PackedByteCount(uint64_t count, uint32_t bitSize)
{
    return size_t((count * bitSize + 7) / 8);
}
