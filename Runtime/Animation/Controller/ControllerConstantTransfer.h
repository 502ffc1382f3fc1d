#pragma once
// The stored form of a controller blob, one field list for every visitor. Records are
// written in field order; an array is an int32 count and its elements, an offset pointer
// is its record ("OffsetPtr" node with child "data"), an array of references holds one
// such pointer per element. The stream has no null reference: a null pointer is written
// as a default record, and a reader always links a record. Positions and scales take
// 12 bytes in the stream and a four-float slot in memory.
//
// The checked read converts old data by stored version: states of version 1 read their
// cycle offset as 0; states up to version 2 renumber their nodes' clip IDs through the
// stored leaf table; blend nodes of version 1 take a node-level threshold array into
// their one-parameter blend data.
//
// Readers store counts and indices as they come: ValidateControllerConstant checks them.

#include <cstddef>

#include "Runtime/Animation/Controller/ControllerConstant.h"

class CheckedReadTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeTransfer;

namespace kolvex
{
namespace animation
{
inline constexpr int kStateConstantVersion = 3;
inline constexpr int kBlendTreeNodeConstantVersion = 2;

// Reserves `storedSize` bytes (the blob's size as stored; only a hint) and makes the zeroed
// root the readers fill. Null when the allocator is exhausted.
ControllerConstant* CreateControllerConstant(memory::ChainedAllocator& allocator, size_t storedSize);

void WriteControllerConstant(StreamWriteTransfer& transfer, const ControllerConstant& constant);
// Records and arrays come from `allocator`; false when the stream ran out or the
// allocator was exhausted.
bool ReadControllerConstant(StreamReadTransfer& transfer, ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator);
void BuildControllerConstantTypeTree(TypeTreeTransfer& transfer, const char* name, const ControllerConstant& constant);
// False when the allocator was exhausted.
bool ReadControllerConstantChecked(CheckedReadTransfer& transfer, const char* name, ControllerConstant& constant, memory::RuntimeBaseAllocator& allocator);

// Registers the former names stored controllers may still use for their fields ("m_HumanLayerArray"
// for "m_LayerArray" and the like) with the tolerant reader; once at module start-up.
void RegisterControllerFieldRenames();
} // namespace animation
} // namespace kolvex
