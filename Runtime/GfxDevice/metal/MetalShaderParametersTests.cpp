/*
 * Checks that shader parameter floats end up as the right bytes, first by converting them directly
 * and then by writing them through a constant buffer binding. The first test runs a table of types
 * and edge values through the converter alone. The second binds a 4096-byte buffer and reads its
 * contents back to check offsets, the refusal of binding -1 and the bound at the buffer's end.
 */
#include "Runtime/GfxDevice/metal/MetalShaderParameters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"

TEST(MetalShaderParameters, ValuesAreStoredInTheParametersType)
{
    InitFloatToHalfTable();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int type;
        std::vector<float> values;
        std::vector<uint8_t> expected;
    };
    auto words16 = [](std::vector<int16_t> values) {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    };
    auto words32 = [](std::vector<int32_t> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    };
    // Expected bytes assume a little-endian target: 1.5f is 0x3FC00000, stored as 00 00 C0 3F. For
    // halves, 65504 is the largest finite value (0x7BFF), so 1e6 becomes infinity (0x7C00).
    const Case cases[] = {
        {"bools", kMetalParameterBool, {0.0f, 2.5f, -1.0f, -0.0f, nan}, {0, 1, 1, 0, 1}},
        {"shorts truncate", kMetalParameterShort, {-3.7f, 3.7f, 40000.0f, -40000.0f, nan}, words16({-3, 3, 32767, -32768, 0})},
        {"ints truncate", kMetalParameterInt, {-3.7f, 1e10f, -infinity, nan, 16777216.0f}, words32({-3, 2147483647, -2147483647 - 1, 0, 16777216})},
        {"halves", kMetalParameterHalf, {1.0f, -2.0f, 65504.0f, 1e6f}, words16({0x3C00, int16_t(0xC000), 0x7BFF, 0x7C00})},
        {"floats as they are", kMetalParameterFloat, {1.5f}, {0x00, 0x00, 0xC0, 0x3F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The 0xEE fill makes an element the converter skips show up as a mismatch, even where 0
        // is expected.
        std::vector<uint8_t> out(c.values.size() * MetalParameterElementSize(c.type), 0xEE);
        ConvertMetalParameterValues(c.type, c.values.data(), c.values.size(), out.data());
        EXPECT_EQ(out, c.expected);
    }
    // Checked apart from the table because many half bit patterns are NaN; only the class of the
    // result is fixed, not its bytes.
    uint16_t nanHalf;
    ConvertMetalParameterValues(kMetalParameterHalf, &nan, 1, reinterpret_cast<uint8_t*>(&nanHalf));
    EXPECT_TRUE(std::isnan(HalfToFloat(nanHalf)));
}

TEST_F(MetalTest, ParameterValuesReachTheirConstantBufferAtTheirOffset)
{
    SetFrames(1, 0);
    MetalScratchBuffer scratch(*device, 0, 0x400000, 16, 4);
    MetalConstantBufferManager manager;
    manager.SetScratchBuffer(&scratch);
    int binding = manager.AddBinding(MakeConstantBufferKey(1, 4096), 4096, false, 1, 0);
    const float bools[] = {0.0f, 2.5f, -1.0f};
    EXPECT_TRUE(WriteConstantValue(manager, binding, kMetalParameterBool, 16, bools, 3));
    // Compared by length, since the expected bytes begin with a zero that would end a string
    // comparison.
    EXPECT_EQ(std::memcmp(manager.GetBindingContents(binding) + 16, "\0\1\1", 3), 0);
    EXPECT_FALSE(WriteConstantValue(manager, -1, kMetalParameterFloat, 0, bools, 3)) << "a buffer the device does not know";

    // A run too long for the stack converts on the heap; one past the buffer is refused.
    std::vector<float> many(1024, 7.0f);
    // 1024 ints of 4 bytes fill the 4096-byte binding exactly, so the last one sits at 4092. The
    // same run at offset 4 would end at 4100.
    EXPECT_TRUE(WriteConstantValue(manager, binding, kMetalParameterInt, 0, many.data(), many.size()));
    int32_t last;
    std::memcpy(&last, manager.GetBindingContents(binding) + 4092, 4);
    EXPECT_EQ(last, 7);
    EXPECT_FALSE(WriteConstantValue(manager, binding, kMetalParameterInt, 4, many.data(), many.size()));
    manager.Reset();
    manager.SetScratchBuffer(nullptr);
}
