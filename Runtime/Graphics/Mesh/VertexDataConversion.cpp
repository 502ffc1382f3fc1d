/*
 * Moves vertex channels from one stream layout to another, changing component format and count on
 * the way. For each channel in the mask, ConvertVertexChannels resolves both layouts to a pair of
 * strided pointers: equal formats are copied as bytes, while differing formats select a rule type
 * that one templated loop applies to each component. Byte blend weights get a further pass that
 * restores their total. ReadChannelAs reuses the same path by describing the caller's packed array
 * as a one-stream layout. Both layouts and the destination memory must be ready beforehand, since
 * nothing here allocates.
 */
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Base/Half.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Inverse of the factor 127 in FloatToSNorm8. That function yields nothing below -127, but a
// stored byte of -128 expands to about -1.0079 because no clamp follows the multiplication.
constexpr float kSNorm8Scale = 0.007874016f;

// Half values nearest to b / 255 and to s x (1/127), built on first use.
struct HalfTables
{
    uint16_t unorm8[256];
    // Indexed by the raw byte rather than the signed value: entry 255 stands for -1 and entry 128
    // for -128.
    uint16_t snorm8[256];

    HalfTables()
    {
        for (int b = 0; b < 256; ++b)
        {
            unorm8[b] = FloatToHalf(static_cast<float>(static_cast<double>(b) / 255.0));
            snorm8[b] = FloatToHalf(static_cast<float>(static_cast<double>(static_cast<int8_t>(b)) * static_cast<double>(kSNorm8Scale)));
        }
    }
};

const HalfTables& GetHalfTables()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // the tables are read-only afterwards.
    static const HalfTables tables;
    return tables;
}

// Goes through memcpy so that p needs no alignment for T; channel offsets and strides are
// arbitrary byte counts here.
template<typename T>
T Load(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template<typename T>
void Store(uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// A component converter: reads one source component, writes one destination component.
// The fill for component 3 of float-like destinations is 1.0 on the position channel.
struct FloatToHalfRule { using Dst = uint16_t; static Dst Convert(const uint8_t* s) { return FloatToHalf(Load<float>(s)); } static Dst One() { return 0x3C00; } };
struct FloatToUNorm8Rule { using Dst = uint8_t; static Dst Convert(const uint8_t* s) { return FloatToUNorm8(Load<float>(s)); } static Dst One() { return 255; } };
struct FloatToSNorm8Rule { using Dst = int8_t; static Dst Convert(const uint8_t* s) { return FloatToSNorm8(Load<float>(s)); } static Dst One() { return 127; } };
struct HalfToFloatRule { using Dst = float; static Dst Convert(const uint8_t* s) { return HalfToFloat(Load<uint16_t>(s)); } static Dst One() { return 1.0f; } };
// Widens to float first, so it rounds and clamps just as a float source would: half 0.5 becomes
// 128.
struct HalfToUNorm8Rule { using Dst = uint8_t; static Dst Convert(const uint8_t* s) { return FloatToUNorm8(HalfToFloat(Load<uint16_t>(s))); } static Dst One() { return 255; } };
struct HalfToSNorm8Rule { using Dst = int8_t; static Dst Convert(const uint8_t* s) { return FloatToSNorm8(HalfToFloat(Load<uint16_t>(s))); } static Dst One() { return 127; } };
struct UNorm8ToFloatRule { using Dst = float; static Dst Convert(const uint8_t* s) { return static_cast<float>(*s) / 255.0f; } static Dst One() { return 1.0f; } };
// The byte is the table index, which spares a division and a half conversion per component.
struct UNorm8ToHalfRule { using Dst = uint16_t; static Dst Convert(const uint8_t* s) { return GetHalfTables().unorm8[*s]; } static Dst One() { return 0x3C00; } };
struct SNorm8ToFloatRule { using Dst = float; static Dst Convert(const uint8_t* s) { return static_cast<float>(static_cast<int8_t>(*s)) * kSNorm8Scale; } static Dst One() { return 1.0f; } };
struct SNorm8ToHalfRule { using Dst = uint16_t; static Dst Convert(const uint8_t* s) { return GetHalfTables().snorm8[*s]; } static Dst One() { return 0x3C00; } };

// Plain integers keep their numeric value with no scaling or clamping. A value that does not fit
// keeps its low bits: 300 becomes 44 as uint8_t, and -1 becomes 4294967295 as uint32_t.
template<typename Src, typename DstT>
struct IntegerRule
{
    using Dst = DstT;
    static Dst Convert(const uint8_t* s) { return static_cast<Dst>(Load<Src>(s)); }
    // Integer destinations have no implied one, so a missing fourth component is 0 even on the
    // position channel.
    static Dst One() { return 0; }
};

// One channel seen from both sides. The pointers address the channel's first component in vertex
// 0, strides are in bytes and dimensions count components.
struct ChannelSpan
{
    const uint8_t* source;
    uint32_t sourceStride;
    uint8_t* destination;
    uint32_t destinationStride;
    uint32_t vertexCount;
    int sourceDimension;
    int destinationDimension;
    bool fillWithOne;
};

// Writes just the channel's own components in each vertex, so channels interleaved with it in the
// destination stream keep their bytes. sourceComponentSize is in bytes and must match the type the
// rule loads.
template<typename Rule>
void ConvertSpan(const ChannelSpan& span, int sourceComponentSize)
{
    using Dst = typename Rule::Dst;
    // Surplus source components are dropped: going from 4 to 2 reads the first two only.
    const int n = std::min(span.sourceDimension, span.destinationDimension);
    const Dst one = span.fillWithOne ? Rule::One() : Dst(0);
    const uint8_t* source = span.source;
    uint8_t* destination = span.destination;
    for (uint32_t v = 0; v < span.vertexCount; ++v)
    {
        for (int k = 0; k < n; ++k)
            Store<Dst>(destination + k * sizeof(Dst), Rule::Convert(source + k * sourceComponentSize));
        // A three-component float position widened to four halves ends in 0x3C00, which is 1.0;
        // other channels end in 0. Widening from two components gives component 2 a zero in either
        // case.
        for (int k = n; k < span.destinationDimension; ++k)
            Store<Dst>(destination + k * sizeof(Dst), k == 3 ? one : Dst(0));
        source += span.sourceStride;
        destination += span.destinationStride;
    }
}

template<typename Src>
bool ConvertIntegerFrom(const ChannelSpan& span, uint8_t destinationFormat)
{
    // Only plain integer destinations are accepted; a float or normalised one returns false before
    // anything is written.
    switch (destinationFormat)
    {
        case kVertexFormatUInt8: ConvertSpan<IntegerRule<Src, uint8_t>>(span, sizeof(Src)); return true;
        case kVertexFormatSInt8: ConvertSpan<IntegerRule<Src, int8_t>>(span, sizeof(Src)); return true;
        case kVertexFormatUInt16: ConvertSpan<IntegerRule<Src, uint16_t>>(span, sizeof(Src)); return true;
        case kVertexFormatSInt16: ConvertSpan<IntegerRule<Src, int16_t>>(span, sizeof(Src)); return true;
        case kVertexFormatUInt32: ConvertSpan<IntegerRule<Src, uint32_t>>(span, sizeof(Src)); return true;
        case kVertexFormatSInt32: ConvertSpan<IntegerRule<Src, int32_t>>(span, sizeof(Src)); return true;
        default: return false;
    }
}

// False when the pair has no rule.
bool ConvertPair(const ChannelSpan& span, uint8_t from, uint8_t to)
{
    // The last argument of ConvertSpan is the source component size: 4 for float, 2 for half, 1
    // for bytes. Float and normalised formats never mix with plain integers, because a plain
    // integer carries no scale.
    switch (from)
    {
        case kVertexFormatFloat:
            if (to == kVertexFormatFloat16) { ConvertSpan<FloatToHalfRule>(span, 4); return true; }
            if (to == kVertexFormatColor || to == kVertexFormatUNorm8) { ConvertSpan<FloatToUNorm8Rule>(span, 4); return true; }
            if (to == kVertexFormatSNorm8) { ConvertSpan<FloatToSNorm8Rule>(span, 4); return true; }
            return false;
        case kVertexFormatFloat16:
            if (to == kVertexFormatFloat) { ConvertSpan<HalfToFloatRule>(span, 2); return true; }
            if (to == kVertexFormatColor || to == kVertexFormatUNorm8) { ConvertSpan<HalfToUNorm8Rule>(span, 2); return true; }
            if (to == kVertexFormatSNorm8) { ConvertSpan<HalfToSNorm8Rule>(span, 2); return true; }
            return false;
        case kVertexFormatColor:
        case kVertexFormatUNorm8:
            if (to == kVertexFormatFloat) { ConvertSpan<UNorm8ToFloatRule>(span, 1); return true; }
            if (to == kVertexFormatFloat16) { ConvertSpan<UNorm8ToHalfRule>(span, 1); return true; }
            return false;
        case kVertexFormatSNorm8:
            if (to == kVertexFormatFloat) { ConvertSpan<SNorm8ToFloatRule>(span, 1); return true; }
            if (to == kVertexFormatFloat16) { ConvertSpan<SNorm8ToHalfRule>(span, 1); return true; }
            return false;
        case kVertexFormatUInt8: return ConvertIntegerFrom<uint8_t>(span, to);
        case kVertexFormatSInt8: return ConvertIntegerFrom<int8_t>(span, to);
        case kVertexFormatUInt16: return ConvertIntegerFrom<uint16_t>(span, to);
        case kVertexFormatSInt16: return ConvertIntegerFrom<int16_t>(span, to);
        case kVertexFormatUInt32: return ConvertIntegerFrom<uint32_t>(span, to);
        case kVertexFormatSInt32: return ConvertIntegerFrom<int32_t>(span, to);
        default: return false;
    }
}

// Copies min(source, destination) bytes of the channel per vertex and zeroes the rest.
void CopySameFormat(const ChannelSpan& span, uint32_t sourceBytes, uint32_t destinationBytes)
{
    // Sizes are whole channels in bytes, so 8 bytes copied into a 16-byte channel leave the last 8
    // zero, and 12 into 8 lose the last 4.
    const uint32_t copied = std::min(sourceBytes, destinationBytes);
    const uint8_t* source = span.source;
    uint8_t* destination = span.destination;
    for (uint32_t v = 0; v < span.vertexCount; ++v)
    {
        std::memcpy(destination, source, copied);
        if (destinationBytes > copied)
            std::memset(destination + copied, 0, destinationBytes - copied);
        source += span.sourceStride;
        destination += span.destinationStride;
    }
}

// Puts the byte weights of each vertex back on a sum of 255 after rounding moved it by
// less than one step per weight.
void RenormalizeByteWeights(uint8_t* weights, uint32_t stride, uint32_t vertexCount, int dimension)
{
    for (uint32_t v = 0; v < vertexCount; ++v, weights += stride)
    {
        int sum = 0;
        for (int k = 0; k < dimension; ++k)
            sum += weights[k];
        // Only a shortfall smaller than the dimension counts as rounding. With four weights, sums
        // of 252 to 254 are raised, while 200 or an all-zero vertex stays as it is.
        if (sum > 255 - dimension && sum <= 254)
        {
            // Adds one per weight from the front until the total is 255: 100, 100, 53, 0 becomes
            // 101, 101, 53, 0. Zero weights are skipped so that an unused influence does not come
            // alive.
            for (int k = 0; k < dimension && sum < 255; ++k)
                if (weights[k] != 0)
                {
                    ++weights[k];
                    ++sum;
                }
        }
        else if (sum >= 256 && sum < 255 + dimension)
        {
            // Takes the excess from the back, where 0.5, 0.25, 0.25, 0 stored as 128, 64, 64, 0
            // totals 256 and becomes 128, 64, 63, 0. Skipping zeros also prevents a wrap to 255.
            for (int k = dimension - 1; k >= 0 && sum > 255; --k)
                if (weights[k] != 0)
                {
                    --weights[k];
                    --sum;
                }
        }
    }
}
} // namespace

uint8_t FloatToUNorm8(float value)
{
    if (!(value > 0.0f))  // also NaN
        return 0;
    if (value >= 1.0f)
        return 255;
    // Adding a half before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Inputs just
    // under 1 stay below 256, so the cast cannot overflow.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

int8_t FloatToSNorm8(float value)
{
    // NaN passes through clamp unchanged, and casting it to an integer is undefined, so it is
    // answered first.
    if (value != value)
        return 0;
    // The range is symmetric: 1 gives floor(127.5) = 127 and -1 gives floor(-126.5) = -127.
    // Truncation would turn the latter into -126.
    const float t = std::clamp(value, -1.0f, 1.0f) * 127.0f + 0.5f;
    // A true floor: subtracting just under one and truncating rounds -63.0 down to -64 in float.
    return static_cast<int8_t>(std::floor(t));
}

// Each channel in the mask must be described in both layouts, as neither is checked for it. The
// two data blocks must not overlap, because vertices are written while later ones are still to be
// read.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask,
                           const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels, uint8_t* destinationData)
{
    // The second condition ends the loop after the highest requested channel, and at once for an
    // empty mask.
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= channelMask; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        ChannelSpan span;
        span.source = sourceData + fromStream.offset + from.offset;
        span.sourceStride = fromStream.stride;
        span.destination = destinationData + toStream.offset + to.offset;
        span.destinationStride = toStream.stride;
        span.vertexCount = vertexCount;
        span.sourceDimension = GetChannelDimension(from);
        span.destinationDimension = GetChannelDimension(to);
        // Only the position channel gets 1 as its fourth component, making a widened position a
        // homogeneous point.
        span.fillWithOne = c == kShaderChannelVertex;

        if (from.format == to.format)
            CopySameFormat(span, GetChannelSize(from), GetChannelSize(to));
        else if (!ConvertPair(span, from.format, to.format))
            ErrorString(FormatString("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)",
                                     from.format, to.format, span.sourceDimension, span.destinationDimension).c_str());

        // Weights are rounded one by one, so their total can drift from 255. This must follow the
        // conversion because it works on the stored bytes, and it also runs when the bytes were
        // merely copied.
        if (c == kShaderChannelBlendWeights && to.format == kVertexFormatUNorm8 && vertexCount != 0)
            RenormalizeByteWeights(span.destination, span.destinationStride, vertexCount, span.destinationDimension);
    }
}

// Fills out with tightly packed elements, one per vertex, so it must hold vertexCount x component
// size x dimension bytes. With no vertices or a zero element size, out is left untouched.
void ReadChannelAs(const VertexData& data, int channel, uint8_t format, int dimension, void* out)
{
    const uint32_t vertexCount = data.GetVertexCount();
    const uint32_t stride = uint32_t(GetVertexFormatSize(format)) * uint32_t(dimension);
    if (vertexCount == 0 || stride == 0)
        return;
    // Clearing first makes an absent channel read as zeros, and leaves zeros rather than stale
    // memory when the format pair has no rule.
    std::memset(out, 0, size_t(vertexCount) * stride);
    if (!data.HasChannel(channel))
        return;
    const ChannelInfo& stored = data.GetChannel(channel);
    if (stored.format == format && GetChannelDimension(stored) == dimension && data.GetData() != nullptr)
    {
        // Already in the wanted form: a strided copy.
        const StreamInfo& stream = data.GetStream(stored.stream);
        const uint8_t* from = data.GetData() + stream.offset + stored.offset;
        uint8_t* to = static_cast<uint8_t*>(out);
        for (uint32_t v = 0; v < vertexCount; ++v, from += stream.stride, to += stride)
            std::memcpy(to, from, stride);
        return;
    }
    // Presents out as a vertex block with a single channel at the start of stream 0. Only that
    // channel's record is filled, since the mask passed below selects no other.
    StreamInfo streams[kMaxVertexStreams] = {};
    ChannelInfo channels[kShaderChannelCount] = {};
    streams[0].channelMask = ShaderChannelBit(channel);
    streams[0].stride = stride;
    channels[channel].format = format;
    SetChannelDimension(channels[channel], dimension);
    ConvertVertexChannels(vertexCount, ShaderChannelBit(channel), data.GetStreams(), data.GetChannels(), data.GetData(), streams, channels,
                          static_cast<uint8_t*>(out));
}
