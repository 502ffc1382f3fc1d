#include "Runtime/Math/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends items to a zeroed byte array through a 64-bit accumulator.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* bytes) : m_Bytes(bytes) {}
    ~BitWriter()
    {
        if (m_Bits > 0)
            *m_Bytes = uint8_t(m_Accumulator);
    }
    void Write(uint32_t value, uint32_t bits)
    {
        m_Accumulator |= uint64_t(value & MaskOf(bits)) << m_Bits;
        m_Bits += bits;
        while (m_Bits >= 8)
        {
            *m_Bytes++ = uint8_t(m_Accumulator);
            m_Accumulator >>= 8;
            m_Bits -= 8;
        }
    }
    static uint32_t MaskOf(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

private:
    uint8_t* m_Bytes;
    uint64_t m_Accumulator = 0;
    uint32_t m_Bits = 0;
};

// Reads items from a byte array, never touching a byte past the last item's.
class BitReader
{
public:
    BitReader(const uint8_t* bytes, uint64_t startBit) : m_Bytes(bytes != nullptr ? bytes + startBit / 8 : nullptr)
    {
        if (const uint32_t skip = uint32_t(startBit % 8))
            Read(skip);
    }
    uint32_t Read(uint32_t bits)
    {
        while (m_Bits < bits)
        {
            m_Accumulator |= uint64_t(*m_Bytes++) << m_Bits;
            m_Bits += 8;
        }
        const uint32_t value = uint32_t(m_Accumulator) & BitWriter::MaskOf(bits);
        m_Accumulator >>= bits;
        m_Bits -= bits;
        return value;
    }

private:
    const uint8_t* m_Bytes;
    uint64_t m_Accumulator = 0;
    uint32_t m_Bits = 0;
};

// Whether items [startItem, startItem + count) of bitSize bits lie inside the data.
bool FitsData(const dynamic_array<uint8_t>& data, uint64_t startItem, uint64_t count, uint32_t bitSize)
{
    return bitSize <= 32 && (startItem + count) * bitSize <= uint64_t(data.size()) * 8;
}

float Clamp01NaNAsZero(float value)
{
    // NaN becomes 0: the comparisons are false for it.
    const float low = value > 0.0f ? value : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

uint32_t MaxValueOfBits(uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}
} // namespace

void PackFloats(PackedFloatVector& vector, const float* data, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t chunkCount, int bitSize, bool adjustBitSize)
{
    auto item = [&](uint32_t chunk, uint32_t index) {
        float value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * chunkStride + size_t(index) * sizeof(float), sizeof(float));
        return value;
    };
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float value = item(chunk, i);
            if (value < minimum)
                minimum = value;
            if (value > maximum)
                maximum = value;
        }
    }
    vector.m_Range = maximum - minimum;
    if (adjustBitSize && vector.m_Range > 0)
    {
        // An infinite range needs more bits than any item may have.
        const float needed = std::ceil(std::log2(vector.m_Range));
        bitSize += needed >= 32.0f ? 32 : std::max(0, int(needed));
    }
    vector.m_Start = minimum;
    vector.m_NumItems = chunkCount * itemsPerChunk;
    vector.m_BitSize = minimum == maximum ? 0 : uint8_t(std::clamp(bitSize, 0, 24));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(PackedByteCount(vector.m_NumItems, vector.m_BitSize), 0);
    if (vector.m_BitSize == 0)
        return;
    const float scale = vector.m_Range > 0 ? 1.0f / vector.m_Range : 0.0f;
    const uint32_t maxValue = MaxValueOfBits(vector.m_BitSize);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float scaled = float(maxValue) * Clamp01NaNAsZero((item(chunk, i) - vector.m_Start) * scale) + 0.5f;
            const uint32_t q = std::min(uint32_t(scaled), maxValue);
            writer.Write(q, vector.m_BitSize);
        }
    }
}

bool UnpackFloats(const PackedFloatVector& vector, float* out, uint32_t itemsPerChunk, uint32_t chunkStride, uint32_t startItem, int chunkCount)
{
    if (itemsPerChunk == 0)
        return chunkCount <= 0;
    const uint32_t chunks = chunkCount == -1 ? vector.m_NumItems / itemsPerChunk : uint32_t(std::max(chunkCount, 0));
    const uint64_t count = uint64_t(chunks) * itemsPerChunk;
    if (uint64_t(startItem) + count > vector.m_NumItems || !FitsData(vector.m_Data, startItem, count, vector.m_BitSize))
        return false;
    const uint32_t bits = vector.m_BitSize;
    const double step = bits == 0 ? double(vector.m_Range) : double(vector.m_Range) / double(MaxValueOfBits(bits));
    BitReader reader(vector.m_Data.data(), uint64_t(startItem) * bits);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
    {
        uint8_t* chunkStart = reinterpret_cast<uint8_t*>(out) + size_t(chunk) * chunkStride;
        for (uint32_t i = 0; i < itemsPerChunk; ++i)
        {
            const float value = bits == 0 ? vector.m_Start : float(step * double(reader.Read(bits)) + double(vector.m_Start));
            std::memcpy(chunkStart + size_t(i) * sizeof(float), &value, sizeof(float));
        }
    }
    return true;
}

void PackInts(PackedIntVector& vector, const uint32_t* values, uint32_t count)
{
    uint32_t maximum = 0;
    for (uint32_t i = 0; i < count; ++i)
        maximum = std::max(maximum, values[i]);
    vector.m_NumItems = count;
    vector.m_BitSize = maximum == 0 ? 0 : uint8_t(32 - __builtin_clz(maximum));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(PackedByteCount(count, vector.m_BitSize), 0);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(values[i], vector.m_BitSize);
}

bool UnpackInts(const PackedIntVector& vector, uint32_t* out)
{
    if (!FitsData(vector.m_Data, 0, vector.m_NumItems, vector.m_BitSize))
        return false;
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        out[i] = reader.Read(vector.m_BitSize);
    return true;
}

void PackQuats(PackedQuatVector& vector, const Quaternionf* quaternions, uint32_t count)
{
    vector.m_NumItems = count;
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t n = 0; n < count; ++n)
    {
        const Quaternionf& q = quaternions[n];
        int largest = 0;
        for (int k = 1; k < 4; ++k)
        {
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        }
        writer.Write(uint32_t(largest) + (q[largest] < 0 ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = k == (largest + 1) % 4 ? 9 : 10;
            const float scaled = float(MaxValueOfBits(bits)) * Clamp01NaNAsZero((q[k] + 1.0f) * 0.5f);
            writer.Write(uint32_t(scaled), bits);
        }
    }
}

bool UnpackQuats(const PackedQuatVector& vector, Quaternionf* out)
{
    if (!FitsData(vector.m_Data, 0, vector.m_NumItems, 32))
        return false;
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t n = 0; n < vector.m_NumItems; ++n)
    {
        const uint32_t code = reader.Read(3);
        const int dropped = int(code % 4);
        Quaternionf q(0, 0, 0, 0);
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == dropped)
                continue;
            const uint32_t bits = k == (dropped + 1) % 4 ? 9 : 10;
            const double halfRange = double(MaxValueOfBits(bits)) * 0.5;
            q[k] = float(double(reader.Read(bits)) / halfRange - 1.0);
            sum += q[k] * q[k];
        }
        if (sum > 1.0f)
        {
            // Out of the unit sphere (damaged data): keep the direction of the three.
            const float length = std::sqrt(sum);
            for (int k = 0; k < 4; ++k)
                q[k] /= length;
            q[dropped] = 0;
        }
        else
        {
            q[dropped] = std::sqrt(1.0f - sum);
            if (code & 4)
                q[dropped] = -q[dropped];
        }
        out[n] = q;
    }
    return true;
}
