/*
 * Turns the per-instance values of one chunk of an instanced draw into bytes in upload memory.
 * Both fills walk the layout, ask InstanceFillTargetOf for the place and width of the next
 * property or merged group, check that width, choose a source for the value and write one value
 * per instance, a stride apart. An ordinary property reads its own array first, then the fall-back
 * sheet's first element, then a constant. The width check has to precede the writers, because
 * their scratch arrays hold kMaxInstancedWidth floats.
 */
#include "Runtime/GfxDevice/InstanceBufferFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Base/Half.h"
#include "Runtime/GI/LightProbeDefaults.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToInt.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Full width, because a fall-back pointer is read for t.width floats, up to 32, whatever the shape
// of the property.
const float kZeros[kMaxInstancedWidth] = {};
const float kOnes[kMaxInstancedWidth] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

const char* NameOf(int nameId)
{
    const char* name = GetGfxDeviceServices().getPropertyName(nameId);
    return name != nullptr ? name : "<noninit>";
}
}

// Repeats are not filtered here, so a draw filled in several chunks logs the warning once per
// chunk.
void WarnInstancedPropertyIgnored(int nameId)
{
    WarningString(FormatString("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.", NameOf(nameId)).c_str());
}

void WarnInstancedPropertyUnhandled(int nameId)
{
    WarningString(FormatString("Instancing: Unhandled property '%s'. Values are undefined.", NameOf(nameId)).c_str());
}

// Both fills rely on this check to bound t.width: the widest value accepted, 32, equals
// kMaxInstancedWidth, and accepting more would overrun the padded and fall-back arrays. The width
// tested is the merged one, so three 4-float members are judged as 12.
bool IsSupportedInstancedWidth(int format, int width)
{
    if (format == kInstancedInt32)
        return width >= 1 && width <= 4;
    if (format != kInstancedFloat32 && format != kInstancedFloat16)
        return false;
    switch (width)
    {
        case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: case 32: return true;
        default: return false;
    }
}

// Returns the property at `index` alone, unless it leads a built-in group that the layout merged
// and the source does not suppress. In that case the member widths are summed and the caller steps
// over all of them: three members of 4 floats give width 12 and consumed 3. A merged block is
// written contiguously from the leader's offset, with the leader's stride.
InstanceFillTarget InstanceFillTargetOf(const InstancingLayout& layout, size_t index, uint32_t suppression, void* const* uploads)
{
    const InstancedProperty& p = layout.properties[index];
    InstanceFillTarget target{&p, p.componentCount, 1, static_cast<uint8_t*>(uploads[p.bufferIndex]) + p.offset};
    const int builtin = p.builtinIndex;
    // The not-a-built-in value is tested first so that it is not used as a shift count.
    if (builtin == kNotBuiltinInstancedArray || ((layout.mergedGroupMask >> builtin) & 1u) == 0 || ((suppression >> builtin) & 1u) != 0)
        return target;
    const int group = GetBuiltinInstancedArray(builtin).groupSize;
    // A group that would run past the end of the layout stays unmerged, or the sum below would
    // read beyond the properties.
    if (group < 2 || index + size_t(group) > layout.properties.size())
        return target;
    target.width = 0;
    for (int k = 0; k < group; ++k)
        target.width += layout.properties[index + size_t(k)].componentCount;
    target.consumed = group;
    return target;
}

namespace
{
// `value` must hold t.width consecutive floats. For a merged probe group this means reading on
// from one Vector4f of the source's array into the next.
void WriteSame(const InstanceFillTarget& t, uint32_t count, const float* value)
{
    uint8_t* out = t.destination;
    for (uint32_t k = 0; k < count; ++k, out += t.property->stride)
        StoreInstancedValues(value, t.width, t.property->Format(), out);
}

// Instances below `available` read element first+k of `elements` (spaced by the shape's
// element); the others take `fallbackValue`.
void WriteArray(const InstanceFillTarget& t, uint32_t first, uint32_t count, const float* elements, uint32_t available, int shape, const float* fallbackValue)
{
    // `index` counts within the source while `out` starts at the chunk's memory. With first 8,
    // count 8 and 10 elements available, instances 8 and 9 read their elements and 10 to 15 take
    // the fall-back value.
    uint8_t* out = t.destination;
    const uint32_t end = first + count;
    const uint32_t limit = std::min(available, end);
    const int elementFloats = kInstancedShapeFloats[shape];
    const int format = t.property->Format();
    const size_t bytes = size_t(t.width) * 4;
    for (uint32_t index = first; index < end; ++index, out += t.property->stride)
    {
        const float* value = elements != nullptr && index < limit ? elements + size_t(index) * size_t(elementFloats) : fallbackValue;
        // Floats need no conversion, so they are copied directly when t.width of them can be read:
        // the element is wide enough, or the value is the fall-back, recognised by its pointer and
        // backed by a full-width array.
        if (format == kInstancedFloat32 && (t.width <= elementFloats || value == fallbackValue))
        {
            std::memcpy(out, value, bytes);
            continue;
        }
        if (t.width > elementFloats && value != fallbackValue)
        {
            // Wider than one element of the source: never read past the element.
            float padded[kMaxInstancedWidth] = {};
            // The rest of `padded` is zero: a width of 6 over a 4-float element stores the four
            // values and then two zeros.
            std::memcpy(padded, value, size_t(elementFloats) * 4);
            StoreInstancedValues(padded, t.width, t.property->Format(), out);
            continue;
        }
        StoreInstancedValues(value, t.width, t.property->Format(), out);
    }
}
}

// `shape` indexes kInstancedShapeFloats and so must be 0 to 2. A missing sheet, a missing name and
// an empty array all end in `otherwise`. The result may point into `storage`, so the caller's
// array has to outlive its use.
const float* InstancedFallbackValue(int nameId, int shape, const GpuPropertyValues* fallback, const float* otherwise, float (&storage)[kMaxInstancedWidth])
{
    const void* elements = nullptr;
    int count = 0;
    if (fallback == nullptr || !fallback->FindValues(nameId, shape, elements, count) || elements == nullptr || count <= 0)
        return otherwise;
    std::memcpy(storage, elements, size_t(kInstancedShapeFloats[shape]) * 4);
    return storage;
}

namespace
{
// The generic rule of the array source under one name.
void WriteFromSheet(const InstanceFillTarget& t, int nameId, uint32_t first, uint32_t count, const InstanceSource& source, const GpuPropertyValues* fallback)
{
    const int shape = t.property->Shape();
    const float* none = t.property->builtinIndex == kInstancedProbesOcclusion ? kOnes : kZeros;
    float storage[kMaxInstancedWidth] = {};
    const float* fallbackValue = InstancedFallbackValue(nameId, shape, fallback, none, storage);
    const float* elements = nullptr;
    int available = 0;
    // Results 1 and 2 share a branch because fallbackValue already holds the fall-back sheet's
    // first element, or the constant when there is none. A negative count is raised to 0 before
    // the cast, which would otherwise make it a huge limit.
    if (FindInstancedPropertyValue(nameId, shape, source.sheet, fallback, elements, available) == 0)
        WriteArray(t, first, count, elements, uint32_t(std::max(available, 0)), shape, fallbackValue);
    else
        WriteSame(t, count, fallbackValue);
}

// Members of an unmerged group, each under its own name and at its own offset.
void WriteMembersFromSheet(const InstancingLayout& layout, size_t index, const InstanceFillTarget& group, void* const* uploads, uint32_t first, uint32_t count,
    const InstanceSource& source, const GpuPropertyValues* fallback)
{
    // Members may lie in different buffers, so each destination is rebuilt from the member's own
    // bufferIndex and offset.
    for (int k = 0; k < group.consumed; ++k)
    {
        const InstancedProperty& member = layout.properties[index + size_t(k)];
        const InstanceFillTarget single{&member, member.componentCount, 1, static_cast<uint8_t*>(uploads[member.bufferIndex]) + member.offset};
        WriteFromSheet(single, member.nameId, first, count, source, fallback);
    }
}

int PropertyId(const char* name)
{
    return GetGfxDeviceServices().getPropertyNameID(name);
}

// Both matrices are derived from the object-to-world array of the sheet: the world-to-object one
// is computed by inversion, not looked up. The fall-back sheet is not consulted, and instances
// without a matrix get zeros. Bytes are copied unconverted, so the caller must admit just 32-bit
// floats of width 16 or 32.
void WriteObjectMatrices(const InstanceFillTarget& t, uint32_t first, uint32_t count, const InstanceSource& source)
{
    const float* elements = nullptr;
    int matrices = 0;
    const void* found = nullptr;
    if (source.sheet != nullptr && source.sheet->FindValues(PropertyId("nuvro_ObjectToWorldArray"), 2, found, matrices))
        elements = static_cast<const float*>(found);
    const uint32_t limit = std::min(uint32_t(std::max(matrices, 0)), first + count);
    const bool inverse = t.property->builtinIndex == kInstancedWorldToObject;
    // Width 32 is the merged pair: the matrix takes bytes 0 to 63 of the instance and its inverse
    // bytes 64 to 127.
    const bool both = t.width == 32;
    uint8_t* out = t.destination;
    for (uint32_t index = first; index < first + count; ++index, out += t.property->stride)
    {
        if (elements == nullptr || index >= limit)
        {
            std::memset(out, 0, size_t(t.width) * 4);
            continue;
        }
        const float* element = elements + size_t(index) * 16;
        if (!inverse || both)
            std::memcpy(out, element, 64);
        if (inverse || both)
        {
            Matrix4x4f matrix;
            std::memcpy(matrix.m_Data, element, 64);
            Matrix4x4f inverted;
            // A matrix that cannot be inverted yields a zero inverse, whatever InvertAffine left
            // in the output.
            if (!Matrix4x4f::InvertAffine(matrix, inverted))
                std::memset(inverted.m_Data, 0, 64);
            std::memcpy(out + (both ? 64 : 0), inverted.m_Data, 64);
        }
    }
}
}

// Reads `width` floats and writes 4 bytes for each, or 2 for half floats; an unknown format writes
// nothing. Going through memcpy means the destination needs no particular alignment.
void StoreInstancedValues(const float* values, int width, int format, uint8_t* destination)
{
    switch (format)
    {
        case kInstancedFloat32:
            std::memcpy(destination, values, size_t(width) * 4);
            break;
        case kInstancedFloat16:
            for (int i = 0; i < width; ++i)
            {
                const uint16_t half = FloatToHalf(values[i]);
                std::memcpy(destination + 2 * i, &half, 2);
            }
            break;
        case kInstancedInt32:
            for (int i = 0; i < width; ++i)
            {
                // A plain cast of NaN or of a float outside the int range is undefined in C++,
                // hence the saturating helper.
                const int32_t integer = SaturatingFloatToInt(values[i]);
                std::memcpy(destination + 4 * i, &integer, 4);
            }
            break;
        default:
            break;
    }
}

// The per-instance sheet wins as soon as it has the name and shape, even if its array is shorter
// than the draw; covering the remaining instances is left to the caller.
int FindInstancedPropertyValue(int nameId, int shape, const GpuPropertyValues* sheet, const GpuPropertyValues* fallback, const float*& elements, int& count)
{
    const void* found = nullptr;
    count = 0;
    elements = nullptr;
    if (sheet != nullptr && sheet->FindValues(nameId, shape, found, count))
    {
        elements = static_cast<const float*>(found);
        return 0;
    }
    if (fallback != nullptr && fallback->FindValues(nameId, shape, found, count))
    {
        elements = static_cast<const float*>(found);
        return 1;
    }
    // A failed lookup may have written to `count`, so it is cleared again.
    count = 0;
    return 2;
}

// The four bits make 0x1094. Bits 4 and 7, the probe groups, start out set because no coefficients
// are given yet.
InstanceSource::InstanceSource()
    : mergeSuppression((1u << 2) | (1u << 12) | (1u << 4) | (1u << 7))
{
    const Vector4f* defaults = GetDefaultLightProbeCoefficients();
    std::copy(defaults, defaults + kLightProbeCoefficientVectors, probes);
    occlusion = Vector4f(0, 0, 0, 0);
}

// Delegating first puts the defaults in place, so each non-null pointer replaces just its own
// part. The flag and the suppression bit of a probe group change together, since the fill takes a
// merged block from `probes` only under the flag. First-order coefficients alone turn 0x1094 into
// 0x1084.
InstanceSource::InstanceSource(const GpuPropertyValues* perInstance, const Vector4f* firstOrder, const Vector4f* secondOrder, const Vector4f* occlusionValue,
    int channel)
    : InstanceSource()
{
    sheet = perInstance;
    if (firstOrder != nullptr)
    {
        std::copy(firstOrder, firstOrder + 3, probes);
        flags |= kInstanceSourceFirstOrderProbes;
        mergeSuppression &= ~(1u << 4);
    }
    if (secondOrder != nullptr)
    {
        std::copy(secondOrder, secondOrder + 4, probes + 3);
        flags |= kInstanceSourceSecondOrderProbes;
        mergeSuppression &= ~(1u << 7);
    }
    occlusionChannel = channel;
    if (occlusionValue != nullptr)
    {
        occlusion = *occlusionValue;
        flags |= kInstanceSourceOcclusion;
        // A channel of -1 fails the range test in the fill, so per-instance occlusion does not
        // overwrite the last component of SHC.
        occlusionChannel = -1;
    }
}

void FillInstanceBufferFromSource(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const InstanceSource& source)
{
    if (count == 0)
        return;
    for (size_t i = 0; i < layout.properties.size();)
    {
        const InstanceFillTarget t = InstanceFillTargetOf(layout, i, source.mergeSuppression, uploads);
        const size_t index = i;
        // Advanced before any `continue`, or a skipped property would be visited forever; `index`
        // keeps the leader's position for the member-wise path.
        i += size_t(t.consumed);
        const InstancedProperty& p = *t.property;
        const int format = p.Format();
        if (!IsSupportedInstancedWidth(format, t.width))
        {
            WarnInstancedPropertyIgnored(p.nameId);
            continue;
        }
        const int builtin = p.builtinIndex;
        if (format == kInstancedInt32)
        {
            WriteFromSheet(t, p.nameId, first, count, source, fallback);
            continue;
        }
        const bool firstOrder = (source.flags & kInstanceSourceFirstOrderProbes) != 0;
        const bool secondOrder = (source.flags & kInstanceSourceSecondOrderProbes) != 0;
        // An unmerged coefficient still takes the draw's value if its order was given. Without the
        // flag it falls through to the sheet, and the defaults held in `probes` are not written.
        if (builtin >= kInstancedSHAr && builtin <= kInstancedSHC && t.width == 4 && (builtin < kInstancedSHBr ? firstOrder : secondOrder))
        {
            WriteSame(t, count, &source.probes[builtin - kInstancedSHAr].x);
            continue;
        }
        if (builtin == kInstancedProbesOcclusion && t.width == 4 && (source.flags & kInstanceSourceOcclusion) != 0)
        {
            WriteSame(t, count, &source.occlusion.x);
            continue;
        }
        if ((builtin == kInstancedSHAr && t.width == 12) || (builtin == kInstancedSHBr && t.width == 16))
        {
            const bool given = builtin == kInstancedSHAr ? firstOrder : secondOrder;
            // Without the flag the block is split up, because the sheet stores the members under
            // separate names and the leader's array would cover just the first.
            if (given)
                WriteSame(t, count, &source.probes[builtin - kInstancedSHAr].x);
            else
                WriteMembersFromSheet(layout, index, t, uploads, first, count, source, fallback);
            continue;
        }
        if (format == kInstancedFloat32 && (builtin == kInstancedObjectToWorld || builtin == kInstancedWorldToObject) && (t.width == 16 || t.width == 32))
        {
            WriteObjectMatrices(t, first, count, source);
            continue;
        }
        // The matrix pair above is the one 32-wide case with a writer, so a pair in half floats
        // also ends here.
        if (t.width == 32)
        {
            WarnInstancedPropertyUnhandled(p.nameId);
            continue;
        }
        WriteFromSheet(t, p.nameId, first, count, source, fallback);
        // The occlusion of each instance may ride in the last component of nuvro_SHC.
        if (builtin == kInstancedSHC && t.width == 4 && source.occlusionChannel >= 0 && source.occlusionChannel < 4)
        {
            const float* coefficients = nullptr;
            int coefficientCount = 0;
            const float* occlusions = nullptr;
            int occlusionCount = 0;
            // Both arrays must come from the per-instance sheet. A single fall-back element is no
            // per-instance occlusion, so the component then keeps what was just written.
            if (FindInstancedPropertyValue(p.nameId, 1, source.sheet, nullptr, coefficients, coefficientCount) != 0 ||
                FindInstancedPropertyValue(PropertyId("nuvro_ProbesOcclusion"), 1, source.sheet, nullptr, occlusions, occlusionCount) != 0)
                continue;
            const uint32_t limit = std::min({uint32_t(std::max(coefficientCount, 0)), uint32_t(std::max(occlusionCount, 0)), first + count});
            // Three elements in is the fourth component of SHC. The value comes from the chosen
            // channel of the instance's occlusion vector: instance 5 with channel 2 reads float
            // 22.
            uint8_t* out = t.destination + 3 * p.ElementSize();
            for (uint32_t index = first; index < limit; ++index, out += p.stride)
                StoreInstancedValues(occlusions + size_t(index) * 4 + source.occlusionChannel, 1, format, out);
        }
    }
}

// Writes the one property whose name matches and leaves the others alone. A group that stays
// merged is compared under its leader's name, which is why the source's suppression mask matters
// here too.
void FillInstanceBufferFromArray(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const NamedArrayInstanceSource& source)
{
    if (count == 0)
        return;
    for (size_t i = 0; i < layout.properties.size();)
    {
        const InstanceFillTarget t = InstanceFillTargetOf(layout, i, source.mergeSuppression, uploads);
        i += size_t(t.consumed);
        const InstancedProperty& p = *t.property;
        const int format = p.Format();
        if (format == kInstancedInt32 && t.width >= 1 && t.width <= 4)
            continue; // integers are not written from a named array
        if (!IsSupportedInstancedWidth(format, t.width))
        {
            WarnInstancedPropertyIgnored(p.nameId);
            continue;
        }
        if (p.nameId != source.nameId)
            continue;
        // The shape fixes the spacing of the elements, so reading vectors as scalars would pick
        // the wrong floats; the property is left unwritten instead.
        if (p.Shape() != source.shape)
        {
            WarningString(FormatString("Instancing: Property '%s' type mismatched. Values are undefined.", NameOf(p.nameId)).c_str());
            continue;
        }
        float storage[kMaxInstancedWidth] = {};
        const float* fallbackValue = InstancedFallbackValue(p.nameId, p.Shape(), fallback, kZeros, storage);
        WriteArray(t, first, count, source.values, source.count, p.Shape(), fallbackValue);
    }
}
