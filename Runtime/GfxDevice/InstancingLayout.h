#pragma once
// Instanced drawing: what the device supports (InstancingCaps) and how one pass keeps its
// per-instance values (InstancingLayout). A pass compiled with instancing keeps them in
// constant buffers of kind 1 ("NuvroInstancing..."), each holding arrays of structs, one
// struct per instance; every struct member becomes an InstancedProperty with its buffer,
// offset, stride, shape and storage format. Members named like the built-in per-instance
// arrays are recognised and filled from engine data.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class GpuProgramParamSet;
class GpuPropertyValues;

enum InstancingCapsFlags : uint32_t
{
    kInstancingSupported = 1u << 0,
    kInstancingInConstantBuffers = 1u << 1, // required for runtime-sized arrays
    kInstancingFixedArraySize = 1u << 2,    // draws carry a multiple of 32 instances, buffers grow in 2048 bytes
    kInstancingExactSize = 1u << 3,         // buffers are sized to the bytes needed
};

struct InstancingCaps
{
    uint32_t flags = 0;
    uint32_t maxBufferBytes = 0;        // at most 65536
    int32_t maxRuntimeInstances = -1;   // -1: no limit
};

InstancingCaps& GetInstancingCaps();
// Recomputed from the graphics capabilities and the device's renderer each time the
// capabilities are finalised (registered by the device set-up).
void UpdateInstancingCaps();
bool IsInstancingSupported();
bool UsesFixedInstancingArraySize();

// The built-in keyword indices of "INSTANCING_ON" and "PROCEDURAL_INSTANCING_ON".
inline constexpr int kInstancingOnKeyword = 25;
inline constexpr int kProceduralInstancingOnKeyword = 26;

enum InstancedStorageFormat : uint8_t
{
    kInstancedFloat32 = 0,
    kInstancedFloat16 = 1,
    kInstancedInt32 = 2,
};

struct InstancedProperty
{
    int32_t nameId = -1;
    uint8_t bufferIndex = 0;
    uint8_t builtinIndex = 255;  // BuiltinInstancedArrays position, 255 for an ordinary member
    uint8_t shapeAndFormat = 0;  // shape 0, 16 or 32 (scalar, vector, matrix) | storage format
    uint8_t componentCount = 0;  // rows x columns
    uint16_t offset = 0;         // of instance 0's value in the buffer
    uint16_t stride = 0;         // from one instance's value to the next

    int Shape() const { return shapeAndFormat >> 4; } // 0 scalar, 1 vector, 2 matrix
    int Format() const { return shapeAndFormat & 0xF; }
    int ElementSize() const { return Format() == kInstancedFloat16 ? 2 : 4; }
    uint32_t End() const { return uint32_t(offset) + uint32_t(ElementSize()) * componentCount; }
};

// A name the pass's programs read: kinds 0-2 per instance (scalar, vector, matrix), 3 per draw.
struct InstancingFetchEntry
{
    int32_t nameId;
    int32_t kind;
};

class InstancingLayout
{
public:
    static constexpr uint32_t kUnusable = 0xFFFFFFFFu;

    // Builds from up to six parameter sets (null entries skipped).
    void Build(const GpuProgramParamSet* const* sets, int count);
    void Reset();
    bool IsUsable() const { return maxInstances != kUnusable; }
    // Whether a renderer's own sheet can be drawn in an instanced batch of this layout:
    // single float, vector and matrix values only, each that the programs read per
    // instance of its own shape, none that they read per draw.
    bool CanInstanceSheet(const GpuPropertyValues& sheet) const;

    bool runtimeSized = false;
    uint32_t maxInstances = kUnusable;  // instances one draw can carry
    uint32_t builtinMask = 0;           // bit i: built-in array i is a member
    uint32_t mergedGroupMask = 0;       // bit i: the group led by built-in i lies back to back
    // Values an instance does not have itself; set by the caller after Build. Not owned.
    const GpuPropertyValues* fallback = nullptr;
    dynamic_array<InstancingFetchEntry> fetch;   // sorted by name id, one entry per name
    dynamic_array<uint64_t> bufferKeys;          // name id low, size high, in the order met
    dynamic_array<int> lastProperty;             // per buffer: its property that ends furthest
    dynamic_array<InstancedProperty> properties; // by buffer, then offset

private:
    // False when nothing was added; `builtin` receives the member's built-in index.
    bool AddProperty(const char* name, int nameId, int bufferIndex, int type, int rows, int columns, int stride, int offset, int& builtin);
    void FindMergedGroups();
};
