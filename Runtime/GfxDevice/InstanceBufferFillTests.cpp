/*
 * Checks the instance fills by writing small hand-built layouts into a byte buffer and reading the
 * results back at computed offsets. The fixture fills that buffer with 0xEE, so a test can tell
 * bytes that were skipped from bytes written as zero. Offsets follow instance times stride plus
 * property offset. Property names and default probe coefficients are shared state, which the
 * fixture sets up before a test body runs. The storage conversion test needs no device and
 * prepares the half-float table itself.
 */
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/GI/LightProbeDefaults.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/InstancingTestSupport.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{

// Offers one 4096-byte upload buffer as buffer 0, so the layouts in these tests must use
// bufferIndex 0 and stay within that size.
class InstanceFillTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        TestPropertyNames::Install();
        ResetDefaultLightProbeCoefficients();
        InitFloatToHalfTable();
        // `uploads` keeps a raw pointer into the vector. Later resets assign the same size, which
        // needs no reallocation, so the pointer stays valid.
        upload.assign(4096, 0xEE);
        uploads[0] = upload.data();
    }
    void TearDown() override
    {
        // The coefficients outlive the fixture, and one test replaces them; without this reset its
        // values would leak into later tests.
        ResetDefaultLightProbeCoefficients();
        GfxDeviceTest::TearDown();
    }
    float FloatAt(size_t offset) const
    {
        float value;
        std::memcpy(&value, upload.data() + offset, 4);
        return value;
    }

    std::vector<uint8_t> upload;
    void* uploads[1] = {};
};
}

TEST(InstancedValueStorage, ConvertsByStorageFormat)
{
    InitFloatToHalfTable();
    struct Case { float value; int format; uint32_t expected; };
    // The integer cases cover truncation toward zero (-2.7 gives -2), NaN and both ends of the
    // range. For half floats, 65504 is the largest finite value, and 70000 lies beyond it and
    // becomes infinity, 0x7C00.
    const Case cases[] = {
        {2.7f, kInstancedInt32, 2u}, {-2.7f, kInstancedInt32, uint32_t(-2)}, {NAN, kInstancedInt32, 0u},
        {3e9f, kInstancedInt32, 0x7FFFFFFFu}, {-3e9f, kInstancedInt32, 0x80000000u},
        {70000.0f, kInstancedFloat16, 0x7C00u}, {65504.0f, kInstancedFloat16, 0x7BFFu}, {1.0f, kInstancedFloat16, 0x3C00u},
        {1.5f, kInstancedFloat32, 0x3FC00000u},
    };
    for (const Case& c : cases)
    {
        uint8_t out[4] = {0, 0, 0, 0};
        StoreInstancedValues(&c.value, 1, c.format, out);
        uint32_t word = 0;
        // A half fills just the low two bytes of a zeroed word, so one comparison serves both
        // sizes; this presumes a little-endian machine.
        std::memcpy(&word, out, c.format == kInstancedFloat16 ? 2 : 4);
        EXPECT_EQ(word, c.expected) << c.value << " format " << c.format;
    }
}

TEST_F(InstanceFillTest, AShortArrayFillsItsInstancesAndTheFallbackTheRest)
{
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("_Value", 0, kInstancedFloat32, 1, 0, 4));
    TestGpuPropertyValues sheet, fallback;
    std::vector<float> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(float(i + 1));
    sheet.Set(Id("_Value"), 0, ten);
    fallback.Set(Id("_Value"), 0, {-1.0f});
    const InstanceSource source(&sheet, nullptr, nullptr, nullptr, 0);
    // 25 instances in chunks of 8: each chunk writes from the start of its memory.
    std::vector<float> drawn;
    // The chunks start at 0, 8, 16 and 24 and hold 8, 8, 8 and 1 instances. The second one crosses
    // the end of the ten values: it reads 9 and 10 and then six times -1.
    for (uint32_t first = 0; first < 25; first += 8)
    {
        const uint32_t count = std::min(8u, 25 - first);
        FillInstanceBufferFromSource(layout, uploads, first, count, &fallback, source);
        for (uint32_t k = 0; k < count; ++k)
            drawn.push_back(FloatAt(k * 4));
    }
    ASSERT_EQ(drawn.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(drawn[size_t(i)], i < 10 ? float(i + 1) : -1.0f) << i;

    // A name neither sheet holds is zero; nothing is written for zero instances.
    upload.assign(upload.size(), 0xEE);
    layout.properties[0].nameId = Id("_Missing");
    // The zero-instance call must come before the two-instance one, while the buffer still holds
    // nothing but 0xEE.
    FillInstanceBufferFromSource(layout, uploads, 0, 0, &fallback, source);
    EXPECT_EQ(upload[0], 0xEE);
    FillInstanceBufferFromSource(layout, uploads, 0, 2, &fallback, source);
    EXPECT_EQ(FloatAt(4), 0.0f);
}

TEST_F(InstanceFillTest, UnsupportedWidthsWarnAndWriteNothing)
{
    InstancingLayout layout;
    // Five floats is not an accepted width, and integers stop at four, so both properties take the
    // warning path.
    layout.properties.push_back(TestInstancedProperty("_Five", 1, kInstancedFloat32, 5, 0, 32));
    layout.properties.push_back(TestInstancedProperty("_WideInt", 1, kInstancedInt32, 6, 64, 32));
    LogCapture capture;
    FillInstanceBufferFromSource(layout, uploads, 0, 4, nullptr, InstanceSource());
    EXPECT_TRUE(capture.Contains("Instancing: Ignore property '_Five' because the data type is not supported. Values are undefined."));
    EXPECT_TRUE(capture.Contains("Instancing: Ignore property '_WideInt' because the data type is not supported. Values are undefined."));
    EXPECT_TRUE(std::all_of(upload.begin(), upload.end(), [](uint8_t b) { return b == 0xEE; }));
    // Every fill warns again.
    FillInstanceBufferFromSource(layout, uploads, 0, 4, nullptr, InstanceSource());
    EXPECT_EQ(capture.Count("'_Five'"), 2);
}

// The mask merges the two properties into one 32-float block, so this covers the path that writes
// a matrix and its inverse together. Six instances over four matrices also cover the missing ones.
TEST_F(InstanceFillTest, ObjectMatricesAndTheirInversesComeFromTheMatrixArray)
{
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("nuvro_ObjectToWorldArray", 2, kInstancedFloat32, 16, 0, 128, kInstancedObjectToWorld));
    layout.properties.push_back(TestInstancedProperty("nuvro_WorldToObjectArray", 2, kInstancedFloat32, 16, 64, 128, kInstancedWorldToObject));
    layout.mergedGroupMask = 1u << kInstancedObjectToWorld;
    std::vector<float> matrices;
    for (int m = 0; m < 4; ++m)
    {
        const float scale = float(m + 1);
        // The translation sits in floats 12 to 14, so its x component is at byte 48 of a matrix.
        const float matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, float(m), 0, 0, 1};
        matrices.insert(matrices.end(), matrix, matrix + 16);
    }
    TestGpuPropertyValues sheet;
    sheet.Set(Id("nuvro_ObjectToWorldArray"), 2, matrices);
    FillInstanceBufferFromSource(layout, uploads, 0, 6, nullptr, InstanceSource(&sheet, nullptr, nullptr, nullptr, 0));
    // Instance 2: scale 3, moved by 2; its inverse scales by 1/3 and moves back.
    EXPECT_EQ(FloatAt(2 * 128 + 0), 3.0f);
    EXPECT_EQ(FloatAt(2 * 128 + 48), 2.0f);
    EXPECT_FLOAT_EQ(FloatAt(2 * 128 + 64), 1.0f / 3.0f);
    // Undoing a move of 2 after a scale of 3 gives -2/3. The inverse starts at byte 64 of the
    // instance, and its translation 48 bytes further on.
    EXPECT_FLOAT_EQ(FloatAt(2 * 128 + 64 + 48), -2.0f / 3.0f);
    // Instances 4 and 5 have no matrix: zeros and zero inverses.
    for (size_t at = 4 * 128; at < 6 * 128; at += 4)
        EXPECT_EQ(FloatAt(at), 0.0f) << at;
}

// Covers both ways of filling the first-order group: as one 12-float block when the coefficients
// are given, and member by member when they are not.
TEST_F(InstanceFillTest, ProbeCoefficientsOfTheSourceAndTheDefaultMask)
{
    const Vector4f defaults[7] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}, {6, 6, 6, 6}, {7, 7, 7, 7}};
    SetDefaultLightProbeCoefficients(defaults);
    // Bits 2, 4, 7 and 12 add up to 0x1094. Giving first-order coefficients removes bit 4, worth
    // 0x10, and leaves 0x1084.
    EXPECT_EQ(InstanceSource().mergeSuppression, 0x1094u);
    const Vector4f first[3] = {{10, 0, 0, 0}, {11, 0, 0, 0}, {12, 0, 0, 0}};
    const InstanceSource given(nullptr, first, nullptr, nullptr, 0);
    EXPECT_EQ(given.mergeSuppression, 0x1084u);
    EXPECT_EQ(given.probes[3].x, 4.0f) << "second order stays at the defaults";

    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("nuvro_SHAr", 1, kInstancedFloat32, 4, 0, 64, 4));
    layout.properties.push_back(TestInstancedProperty("nuvro_SHAg", 1, kInstancedFloat32, 4, 16, 64, 5));
    layout.properties.push_back(TestInstancedProperty("nuvro_SHAb", 1, kInstancedFloat32, 4, 32, 64, 6));
    layout.properties.push_back(TestInstancedProperty("nuvro_ProbesOcclusion", 1, kInstancedFloat32, 4, 48, 64, kInstancedProbesOcclusion));
    layout.mergedGroupMask = 1u << 4;
    FillInstanceBufferFromSource(layout, uploads, 0, 3, nullptr, given);
    // Instance 2 starts at byte 128. The block spans 48 bytes, so byte 32 is the x of its third
    // vector, and the occlusion follows at 48 as a property of its own.
    EXPECT_EQ(FloatAt(2 * 64 + 0), 10.0f);
    EXPECT_EQ(FloatAt(2 * 64 + 32), 12.0f);
    EXPECT_EQ(FloatAt(2 * 64 + 48), 1.0f) << "no occlusion anywhere: ones";

    // Without coefficients the group is filled member by member from the sheet.
    upload.assign(upload.size(), 0xEE);
    TestGpuPropertyValues sheet;
    sheet.Set(Id("nuvro_SHAg"), 1, {8, 8, 8, 8});
    FillInstanceBufferFromSource(layout, uploads, 0, 2, nullptr, InstanceSource(&sheet, nullptr, nullptr, nullptr, 0));
    // The sheet has no nuvro_SHAr, and the result is zero although the default coefficient is 1:
    // the fill does not write defaults that were not given.
    EXPECT_EQ(FloatAt(0), 0.0f);
    EXPECT_EQ(FloatAt(16), 8.0f);
    EXPECT_EQ(FloatAt(64 + 16), 0.0f) << "the array holds one element";
}

TEST_F(InstanceFillTest, ANamedArrayWritesOnlyItsOwnProperty)
{
    InstancingLayout layout;
    layout.properties.push_back(TestInstancedProperty("_PatchST", 1, kInstancedFloat32, 4, 0, 32));
    layout.properties.push_back(TestInstancedProperty("_Other", 1, kInstancedFloat32, 4, 16, 32));
    layout.properties.push_back(TestInstancedProperty("_Count", 0, kInstancedInt32, 1, 28, 32));
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    NamedArrayInstanceSource source;
    source.values = values;
    source.shape = 1;
    source.count = 2;
    source.nameId = Id("_PatchST");
    TestGpuPropertyValues fallback;
    fallback.Set(Id("_PatchST"), 1, {9, 9, 9, 9});
    LogCapture capture;
    // Three instances over two elements: the first two read the array and the third, at byte 64,
    // takes the fall-back vector.
    FillInstanceBufferFromArray(layout, uploads, 0, 3, &fallback, source);
    EXPECT_EQ(FloatAt(0), 1.0f);
    // Instance 1 starts at byte 32, and 12 bytes on is its fourth component, the last of the eight
    // values.
    EXPECT_EQ(FloatAt(32 + 12), 8.0f);
    EXPECT_EQ(FloatAt(64), 9.0f);
    EXPECT_EQ(upload[16], 0xEE) << "other names are left alone";
    EXPECT_EQ(upload[28], 0xEE) << "integers are not written from a named array";
    // Passing over another name or an integer property is normal for a named array and must not
    // log anything.
    EXPECT_EQ(capture.Records().size(), 0u);

    // The layout's property is a vector, so a scalar source no longer matches and the fill must
    // warn.
    source.shape = 0;
    FillInstanceBufferFromArray(layout, uploads, 0, 1, &fallback, source);
    EXPECT_TRUE(capture.Contains("Instancing: Property '_PatchST' type mismatched. Values are undefined."));
}
