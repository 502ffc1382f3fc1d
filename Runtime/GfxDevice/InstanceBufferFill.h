#pragma once
// Per-instance values written into the upload memory of an instanced draw's constant
// buffers, one chunk of instances at a time (normally on a job worker). For each
// property of the layout the value of every instance of the chunk is produced, converted
// to the property's storage format (float copied, 16-bit float rounded, integer truncated
// toward zero with saturation, NaN 0) and written at offset + k x stride. Properties that
// cannot be filled are reported with an "Instancing:" warning and left as they were.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector4.h"

class GpuPropertyValues;
class InstancingLayout;
struct InstancedProperty;

enum InstanceSourceFlags : uint8_t
{
    kInstanceSourceFirstOrderProbes = 1,
    kInstanceSourceSecondOrderProbes = 2,
    kInstanceSourceOcclusion = 4,
};

// The values of the objects of one array-based instanced draw: element i of the sheet's
// array properties for instance i, and the probe data that the draw passed.
struct InstanceSource
{
    // Default coefficients (the lighting code's), no sheet, no flags.
    InstanceSource();
    // Null coefficient or occlusion pointers leave those to the defaults.
    InstanceSource(const GpuPropertyValues* sheet, const Vector4f* firstOrder, const Vector4f* secondOrder, const Vector4f* occlusion, int occlusionChannel);

    // Bit i keeps the built-in group led by i from being written as one block: the sprite
    // and lightmap groups always, a probe group when its coefficients were not given.
    uint32_t mergeSuppression;
    const GpuPropertyValues* sheet = nullptr; // not owned: the submission keeps it alive
    Vector4f probes[7];                       // SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    Vector4f occlusion;
    int32_t occlusionChannel = 0;             // -1 when an occlusion value is given
    uint8_t flags = 0;
};

// One named array of values, for the terrain's per-patch data.
struct NamedArrayInstanceSource
{
    uint32_t mergeSuppression = (1u << 2) | (1u << 4) | (1u << 7) | (1u << 12) | (1u << 14);
    const float* values = nullptr;
    int shape = 0;          // 0 scalar, 1 vector, 2 matrix (4, 16 or 64 bytes an element)
    uint32_t count = 0;
    int32_t nameId = -1;
};

// `uploads` holds one pointer per layout buffer, at the memory of the chunk's first
// instance; `first` is that instance's index within the source.
void FillInstanceBufferFromSource(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const InstanceSource& source);
void FillInstanceBufferFromArray(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const NamedArrayInstanceSource& source);

// 0 found in the per-instance sheet, 1 in the fall-back sheet, 2 in neither.
int FindInstancedPropertyValue(int nameId, int shape, const GpuPropertyValues* sheet, const GpuPropertyValues* fallback, const float*& elements, int& count);

// One value as a storage format stores it (exposed for the tests).
void StoreInstancedValues(const float* values, int width, int format, uint8_t* destination);

// The pieces the fills of other sources (the render scene's nodes) share with these.
inline constexpr int kInstancedShapeFloats[3] = {1, 4, 16}; // floats of a scalar, vector, matrix
inline constexpr int kMaxInstancedWidth = 32;                // floats of the widest merged value

// Where one property (or a merged group of built-ins) writes in a chunk, and how wide.
struct InstanceFillTarget
{
    const InstancedProperty* property;
    int width;    // floats per instance
    int consumed; // properties of the layout it covers
    uint8_t* destination;
};
InstanceFillTarget InstanceFillTargetOf(const InstancingLayout& layout, size_t index, uint32_t suppression, void* const* uploads);
bool IsSupportedInstancedWidth(int format, int width);
// The "Instancing:" warnings of a property that is skipped.
void WarnInstancedPropertyIgnored(int nameId);
void WarnInstancedPropertyUnhandled(int nameId);
// The fall-back sheet's first element of (name, shape), copied into `storage` (which
// stays zero past the element), or `otherwise`.
const float* InstancedFallbackValue(int nameId, int shape, const GpuPropertyValues* fallback, const float* otherwise, float (&storage)[kMaxInstancedWidth]);
