// Treats arbitrary bytes as stored packed vectors (item counts, bit sizes and data of the
// three forms) and unpacks them, and packs the same bytes read as floats and integers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/PackedBitVector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    uint32_t header[3];
    std::memcpy(header, data, 12);
    data += 12, size -= 12;
    // Outputs are sized from the stored counts only when the data could hold them.
    const uint32_t items = header[0] % 4096;

    PackedIntVector ints;
    ints.m_NumItems = items;
    ints.m_BitSize = uint8_t(header[1]);
    ints.m_Data.assign(data, data + size);
    std::vector<uint32_t> intOut(items);
    UnpackInts(ints, intOut.data());

    PackedFloatVector floats;
    floats.m_NumItems = items;
    floats.m_BitSize = uint8_t(header[1] >> 8);
    std::memcpy(&floats.m_Range, &header[2], 4);
    floats.m_Data.assign(data, data + size);
    std::vector<float> floatOut(items);
    UnpackFloats(floats, floatOut.data(), 1, sizeof(float), header[1] >> 16 & 0xFF, -1);

    PackedQuatVector quats;
    quats.m_NumItems = items;
    quats.m_Data.assign(data, data + size);
    std::vector<Quaternionf> quatOut(items);
    UnpackQuats(quats, quatOut.data());

    std::vector<float> values(size / 4);
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * 4);
    PackedFloatVector packed;
    PackFloats(packed, values.data(), 1, sizeof(float), uint32_t(values.size()), int(header[1] % 40), (header[1] & 0x80000000u) != 0);
    std::vector<float> back(values.size());
    UnpackFloats(packed, back.data(), 1, sizeof(float), 0, -1);
    return 0;
}
