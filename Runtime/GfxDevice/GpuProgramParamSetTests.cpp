#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"

namespace
{
int PropertyId(const char* name)
{
    return TestPropertyNames::Id(name);
}

// The shared test values, addressed by name.
class FakeValues : public TestGpuPropertyValues
{
public:
    void Set(const char* name, int shape, std::vector<float> values) { TestGpuPropertyValues::Set(PropertyId(name), shape, std::move(values)); }
    void SetTexture(const char* name, uint32_t id, int dimension) { TestGpuPropertyValues::SetTexture(PropertyId(name), id, dimension); }
    FakeValues() { SetBuffer(PropertyId("_Out"), 0xB0F); }
};

std::vector<uint32_t> Words(const dynamic_array<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

class GpuProgramParamSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPropertyNames::Install();
        InitBuiltinShaderParamNames();
    }
    void TearDown() override
    {
        CleanupBuiltinShaderParamNames();
        ResetGfxDeviceServices();
    }
};
}

TEST_F(GpuProgramParamSetTest, AnEmptySetPacksToItsFourEndWords)
{
    GpuProgramParamSet set;
    set.MakeReady();
    dynamic_array<uint8_t> out;
    set.WriteAllValues(nullptr, nullptr, nullptr, out);
    EXPECT_EQ(Words(out), (std::vector<uint32_t>{0xFFFF, 0, 0xFFFFFFFFu, 0}));
    EXPECT_EQ(set.GetPackedValuesSize(), 16);
    EXPECT_EQ(set.GetBuiltinParam(5).index, -1);
}

TEST_F(GpuProgramParamSetTest, ValuesSortByShapeAndPackTheirArrays)
{
    GpuProgramParamSet set;
    GpuProgramParamSet::PropertyIdList used;
    set.AddMatrixParam("_M", 0, 0, 0, 4, 4, -1, -1, 1, &used);
    set.AddVectorParam("_V", 1, 3, 0, 4, -1, -1, &used);
    set.AddVectorParam("_F", 2, 0, 0, 1, -1, -1, &used);
    set.AddMatrixParam("nuvro_ObjectToWorld", 3, 0, 0, 4, 4, -1, -1, 1, &used);
    set.AddMatrixParam("nuvro_MatrixVP", 4, 0, 0, 4, 4, -1, -1, 3, &used);
    set.MakeReady();
    // The object matrix is fed through its slot only; the camera one is a value too.
    ASSERT_EQ(set.GetValueParams().size(), 4u);
    EXPECT_EQ(set.GetValueParams()[0].name, "_F");
    EXPECT_EQ(set.GetValueParams()[1].name, "_V");
    EXPECT_EQ(set.GetValueParams()[2].name, "_M");
    EXPECT_EQ(set.GetValueParams()[3].name, "nuvro_MatrixVP");
    EXPECT_EQ(set.GetBuiltinParam(0).index, 3);
    EXPECT_EQ(set.GetBuiltinParam(5).index, 4);
    EXPECT_TRUE(set.GetBuiltinParam(5).vectorised);
    EXPECT_EQ(set.GetScalarCount(), 1);
    EXPECT_EQ(set.GetVectorCount(), 1);
    EXPECT_EQ(set.GetMatrixCount(), 2);
    EXPECT_EQ(used.size(), 3u) << "_M, _V and _F; the built-in names are not used names";

    FakeValues first, second;
    first.Set("_V", 1, {1, 2, 3, 4});  // one of three elements
    second.Set("_F", 0, {0.5f});
    second.Set("_V", 1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});  // the first source wins
    dynamic_array<uint8_t> out;
    set.WriteAllValues(&first, &second, nullptr, out);
    EXPECT_LE(int(out.size()), set.GetPackedValuesSize());
    const std::vector<uint32_t> words = Words(out);
    EXPECT_EQ(words[0], (1u << 16) | 0u);
    EXPECT_EQ(words[1], Bits(0.5f));
    EXPECT_EQ(words[2], (3u << 16) | 1u);
    EXPECT_EQ(words[3], Bits(1.0f));
    EXPECT_EQ(words[6], Bits(4.0f));
    for (int i = 7; i < 15; ++i)
        EXPECT_EQ(words[size_t(i)], 0u) << "missing elements are zero";
    EXPECT_EQ(words[15], (1u << 16) | 2u);
    EXPECT_EQ(words[15 + 17], (1u << 16) | 3u);
    EXPECT_EQ(words[15 + 34], 0xFFFFu);

    // The sheet writer packs only what the sheet holds, only as many as it has.
    dynamic_array<uint8_t> sheetOut;
    set.WriteSheetValues(first, sheetOut);
    EXPECT_EQ(Words(sheetOut), (std::vector<uint32_t>{(1u << 16) | 1u, Bits(1), Bits(2), Bits(3), Bits(4), 0xFFFF, 0, 0xFFFFFFFFu, 0}));
}

TEST_F(GpuProgramParamSetTest, ValueArraysLongerThanAHeaderCanCountAreLeftOut)
{
    struct Case
    {
        int arraySize;
        bool kept;
    };
    const Case cases[] = {{0xFFFF, true}, {0x10000, false}, {0x7FFFFFFF, false}};
    for (const Case& c : cases)
    {
        for (const bool matrix : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "array size " << c.arraySize << (matrix ? ", matrix" : ", vector"));
            GpuProgramParamSet set;
            const int buffer = set.AddConstantBuffer("Buffer", 64, 0, kGpuConstantBufferPlain, nullptr);
            for (const int list : {-1, buffer})
            {
                if (matrix)
                    set.AddMatrixParam("_Big", 0, c.arraySize, 0, 4, 4, list, -1, 1, nullptr);
                else
                    set.AddVectorParam("_Big", 0, c.arraySize, 0, 4, list, -1, nullptr);
            }
            set.MakeReady();
            const size_t kept = c.kept ? 1u : 0u;
            ASSERT_EQ(set.GetValueParams().size(), kept);
            ASSERT_EQ(set.GetConstantBuffers()[0].values.size(), kept);
            const int elementBytes = matrix ? 64 : 16;
            const int valueBytes = c.kept ? 4 + elementBytes * c.arraySize : 0;
            EXPECT_EQ(set.GetPackedValuesSize(), 2 * (valueBytes + 4) + 12);

            dynamic_array<uint8_t> out;
            set.WriteAllValues(nullptr, nullptr, nullptr, out);
            ASSERT_EQ(int(out.size()), set.GetPackedValuesSize());
            const std::vector<uint32_t> words = Words(out);
            if (c.kept)
            {
                // Each block: the header with the whole count, the zeros, the block end.
                const size_t blockWords = size_t(valueBytes) / 4 + 1;
                for (const size_t block : {size_t(0), blockWords})
                {
                    EXPECT_EQ(words[block], uint32_t(c.arraySize) << 16);
                    EXPECT_EQ(words[block + blockWords - 1], 0xFFFFu);
                }
            }
            else
            {
                EXPECT_EQ(words, (std::vector<uint32_t>{0xFFFF, 0xFFFF, 0, 0xFFFFFFFFu, 0}));
            }
        }
    }
}

TEST_F(GpuProgramParamSetTest, AListKeepsOnlyTheValuesAHeaderCanPlaceAndItsSizeDoesNotWrap)
{
    // A damaged program may declare more values than a header's 16-bit place can name:
    // the later ones are left out, so that every header names its own value.
    GpuProgramParamSet set;
    for (size_t i = 0; i < kGpuMaxPackedValueCount + 2; ++i)
        set.AddVectorParam("_V", int(i), 0, 0, 1, -1, -1, nullptr);
    set.MakeReady();
    ASSERT_EQ(set.GetValueParams().size(), kGpuMaxPackedValueCount);
    dynamic_array<uint8_t> out;
    set.WriteAllValues(nullptr, nullptr, nullptr, out);
    const std::vector<uint32_t> words = Words(out);
    for (size_t i = 0; i < kGpuMaxPackedValueCount; ++i)
        ASSERT_EQ(words[2 * i], (1u << 16) | uint32_t(i)) << "value " << i;
    EXPECT_EQ(words[2 * kGpuMaxPackedValueCount], 0xFFFFu);

    // Long matrix arrays whose bytes sum past an int: the reserved size stops at the
    // largest int instead of wrapping to a negative one.
    GpuProgramParamSet large;
    for (int i = 0; i < 600; ++i)
        large.AddMatrixParam("_M", i, kGpuMaxPackedArraySize, 0, 4, 4, -1, -1, 1, nullptr);
    large.MakeReady();
    EXPECT_EQ(large.GetPackedValuesSize(), INT32_MAX);
}

TEST_F(GpuProgramParamSetTest, ConstantBuffersTexturesUAVsAndSamplers)
{
    GpuProgramParamSet set;
    const int plain = set.AddConstantBuffer("Globals", 16, 0, kGpuConstantBufferPlain, nullptr);
    set.AddConstantBuffer("NuvroInstancing", 64, 1, kGpuConstantBufferInstancing, nullptr);
    set.AddConstantBuffer("Stereo", 64, 2, kGpuConstantBufferStereo, nullptr);
    set.AddVectorParam("_C", 0, 0, 0, 4, plain, -1, nullptr);
    set.AddTextureParam("_Any", 0, 3, false, 1, nullptr);
    set.AddTextureParam("_Cube", 1, -1, false, 4, nullptr);
    set.AddUAVParam("_Out", 2, nullptr);
    set.AddSampler(0x55, 7);
    set.MakeReady();
    EXPECT_EQ(set.GetPackedValuesSize(), 4 + 24 + 4 + 4 + (4 + 32) + (4 + 20) + (4 + 8));

    FakeValues sheet;
    sheet.Set("_C", 1, {5, 6, 7, 8});
    sheet.SetTexture("_Any", 11, 3);
    sheet.SetTexture("_Cube", 12, 2); // a 2D texture for a cube parameter
    dynamic_array<uint8_t> all;
    set.WriteAllValues(&sheet, nullptr, nullptr, all);
    EXPECT_LE(int(all.size()), set.GetPackedValuesSize());
    std::vector<uint32_t> words = Words(all);
    const std::vector<uint32_t> head = {0xFFFF, 1u << 16, Bits(5), Bits(6), Bits(7), Bits(8), 0xFFFF, 0xFFFF, 0xFFFF, 2};
    EXPECT_EQ(std::vector<uint32_t>(words.begin(), words.begin() + 10), head);
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 10, words.begin() + 14), (std::vector<uint32_t>{11, 0, 3, 1}));
    const std::vector<uint32_t> tail = {0, 0xB0F, 0xFFFFFFFFu, 1, 7, 0x55};
    EXPECT_EQ(std::vector<uint32_t>(words.end() - 6, words.end()), tail);

    // The sheet writer fills instancing buffers too, skips stereo ones and textures of
    // another dimension, and ends with an empty sampler list.
    dynamic_array<uint8_t> sheetOut;
    set.WriteSheetValues(sheet, sheetOut);
    words = Words(sheetOut);
    const std::vector<uint32_t> expected = {0xFFFF, 1u << 16, Bits(5), Bits(6), Bits(7), Bits(8), 0xFFFF, 0xFFFF, 0xFFFF,
        1, 11, 0, 3, 1, 0, 0xB0F, 0xFFFFFFFFu, 0};
    EXPECT_EQ(words, expected);
}

TEST_F(GpuProgramParamSetTest, BuiltinNamesReadTheDevicesBlock)
{
    GpuProgramParamSet set;
    // A built-in vector id (top bits 01) is read from the device's built-in values.
    GetGfxDeviceServices().getPropertyNameID = [](const char*) { return int(0x40000000u | 20u); };
    set.AddVectorParam("nuvro_SpotDirection4", 0, 0, 0, 4, -1, -1, nullptr);
    set.MakeReady();
    BuiltinShaderParams builtins;
    builtins.vectors[20][0] = 3.0f;
    FakeValues sheet;
    dynamic_array<uint8_t> out;
    set.WriteAllValues(&sheet, nullptr, &builtins, out);
    EXPECT_EQ(Words(out)[1], Bits(3.0f));
}

// A built-in texture id (top bits 11), such as a reflection probe's cube, binds the
// texture of the device's entry; an empty entry binds none.
TEST_F(GpuProgramParamSetTest, BuiltinTexturesBindTheDevicesEntry)
{
    GpuProgramParamSet set;
    GetGfxDeviceServices().getPropertyNameID = [](const char*) { return int(0xC0000000u | 21u); };
    set.AddTextureParam("nuvro_SpecCube0", 2, -1, false, 4, nullptr);
    set.MakeReady();
    for (const uint32_t entry : {69u, 0u})
    {
        BuiltinShaderParams builtins;
        const int32_t fields[2] = {int32_t(entry), 4};
        std::memcpy(&builtins.textures[21], fields, sizeof(fields));
        FakeValues sheet;
        dynamic_array<uint8_t> out;
        set.WriteAllValues(&sheet, nullptr, &builtins, out);
        const std::vector<uint32_t> words = Words(out);
        ASSERT_GE(words.size(), 6u);
        EXPECT_EQ(std::vector<uint32_t>(words.begin() + 1, words.begin() + 6), (std::vector<uint32_t>{1, entry, 2, 0xFFFFFFFFu, 4})) << entry;
    }
}

TEST_F(GpuProgramParamSetTest, ValuesNotAnsweredByTheFirstSheetArePatchedAtTheirPositions)
{
    GpuProgramParamSet set;
    set.AddVectorParam("_Own", 0, 0, 0, 1, -1, -1, nullptr);     // first sheet: no record
    set.AddVectorParam("_Shared", 1, 2, 0, 4, -1, -1, nullptr);  // second sheet, 1 of 2
    set.AddMatrixParam("_Missing", 2, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.AddTextureParam("_Main", 3, 5, false, 1, nullptr);       // second sheet
    set.AddTextureParam("_Default", 4, -1, false, 1, nullptr);   // default: needs patching
    set.AddUAVParam("_Out", 6, nullptr);                         // first sheet (FakeValues)
    set.MakeReady();
    FakeValues first, second;
    first.Set("_Own", 0, {1});
    second.Set("_Shared", 1, {2, 2, 2, 2});
    second.SetTexture("_Main", 9, 2);

    dynamic_array<uint8_t> out;
    GpuPatchList patches;
    bool needsPatch = false;
    set.WriteAllValues(&first, &second, nullptr, out, 1000, &patches, &needsPatch);
    EXPECT_TRUE(needsPatch);

    // Layout: [_Own header, 1 float] [_Shared header, 2 vectors] [_Missing header, matrix] end,
    // texture count, two bindings, UAV pair and end, sampler count.
    struct Expected { int kind; size_t records; uint32_t total; uint64_t position; uint16_t available; uint16_t required; };
    const Expected expected[] = {
        {kGpuPatchFloat, 0, 0, 0, 0, 0},
        {kGpuPatchVector, 1, 2, 1000 + 12, 1, 2},
        {kGpuPatchMatrix, 1, 1, 1000 + 12 + 32 + 4, 0, 1},
        {kGpuPatchTexture, 2, 2, 1000 + 12 + 32 + 4 + 64 + 4 + 4, 1, 1},
        {kGpuPatchUAV, 0, 0, 0, 0, 0},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.kind);
        ASSERT_EQ(patches.records[e.kind].size(), e.records);
        EXPECT_EQ(patches.totals[e.kind], e.total);
        if (e.records == 0)
            continue;
        const GpuPatchRecord& record = patches.records[e.kind][0];
        EXPECT_EQ(record.position, e.position);
        EXPECT_EQ(record.available, e.available);
        EXPECT_EQ(record.required, e.required);
        EXPECT_LT(record.sourceOffset, 0);
    }
    const GpuPatchRecord& texture = patches.records[kGpuPatchTexture][0];
    EXPECT_EQ(texture.property, uint32_t(PropertyId("_Main")));
    EXPECT_EQ(texture.textureIndex, 3u);
    EXPECT_EQ(texture.samplerIndex, 5u);
    EXPECT_EQ(patches.records[kGpuPatchTexture][1].position, texture.position + 16);

    // Without a patch list the bytes are the same.
    dynamic_array<uint8_t> plain;
    set.WriteAllValues(&first, &second, nullptr, plain);
    EXPECT_EQ(Words(plain), Words(out));
}

// Both writers append after what the buffer holds, and keep every byte when they write
// more than the reserved packed size (a parameter added after MakeReady): the result is
// what a set readied with the same parameters writes, after the same prefix.
TEST_F(GpuProgramParamSetTest, WritersAppendAfterThePrefixAndGrowPastAShortReservation)
{
    FakeValues sheet;
    sheet.Set("_V", 1, {1, 2, 3, 4});
    std::vector<float> matrices(16 * 8);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i] = float(i);
    sheet.Set("_Ms", 2, matrices);
    sheet.SetTexture("_Tex", 7, 2);

    auto addValues = [](GpuProgramParamSet& set) {
        set.AddVectorParam("_V", 0, 0, 0, 4, -1, -1, nullptr);
        set.AddTextureParam("_Tex", 0, 0, false, 2, nullptr);
    };
    GpuProgramParamSet readied;
    addValues(readied);
    readied.AddMatrixParam("_Ms", 1, 8, 0, 4, 4, -1, -1, 1, nullptr);
    readied.MakeReady();
    GpuProgramParamSet stale;
    addValues(stale);
    stale.MakeReady();
    stale.AddMatrixParam("_Ms", 1, 8, 0, 4, 4, -1, -1, 1, nullptr); // after its size was counted
    ASSERT_LT(stale.GetPackedValuesSize(), readied.GetPackedValuesSize());

    const struct
    {
        const char* name;
        size_t prefix;
        bool sheetWriter;
    } cases[] = {
        {"all values, empty buffer", 0, false},
        {"all values after 6 bytes", 6, false},
        {"all values after 1000 bytes", 1000, false},
        {"sheet values, empty buffer", 0, true},
        {"sheet values after 6 bytes", 6, true},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> expected, actual;
        for (dynamic_array<uint8_t>* out : {&expected, &actual})
        {
            out->resize_uninitialized(c.prefix);
            for (size_t i = 0; i < c.prefix; ++i)
                (*out)[i] = uint8_t(0xA0 + i);
        }
        if (c.sheetWriter)
        {
            readied.WriteSheetValues(sheet, expected);
            stale.WriteSheetValues(sheet, actual);
        }
        else
        {
            readied.WriteAllValues(&sheet, nullptr, nullptr, expected);
            stale.WriteAllValues(&sheet, nullptr, nullptr, actual);
        }
        ASSERT_EQ(expected.size(), actual.size()) << c.name;
        EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size())) << c.name;
        for (size_t i = 0; i < c.prefix; ++i)
            ASSERT_EQ(uint8_t(0xA0 + i), actual[i]) << c.name;
        // The last matrix element's last float lands where the layout puts it.
        float last = 0.0f;
        const size_t lastAt = c.prefix + 4 + 16 + 4 + 8 * 64 - 4;
        std::memcpy(&last, actual.data() + lastAt, 4);
        EXPECT_EQ(float(16 * 8 - 1), last) << c.name;
    }
}

namespace
{
// Forwards to a source without its stamp, so packing asks it by name at every call.
class ByName : public GpuPropertyValues
{
public:
    explicit ByName(const GpuPropertyValues& source) : m_Source(source) {}
    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override { return m_Source.FindValues(nameId, shape, elements, count); }
    bool FindTexture(int nameId, TextureID& texture, int& dimension) const override { return m_Source.FindTexture(nameId, texture, dimension); }
    bool FindBuffer(int nameId, uint32_t& handle) const override { return m_Source.FindBuffer(nameId, handle); }
    void ForEachProperty(PropertyVisitor visit, void* userData) const override { m_Source.ForEachProperty(visit, userData); }

private:
    const GpuPropertyValues& m_Source;
};

struct Packed
{
    std::vector<uint32_t> words;
    std::vector<std::vector<uint64_t>> patches; // per kind: position, property, available, required
    bool operator==(const Packed&) const = default;
};

// Packed after `prefix` bytes already in the buffer, the prefix included in the words.
Packed Pack(const GpuProgramParamSet& set, const GpuPropertyValues* first, const GpuPropertyValues* second, const BuiltinShaderParams* builtins, size_t prefix = 0)
{
    dynamic_array<uint8_t> out;
    out.resize_uninitialized(prefix);
    for (size_t i = 0; i < prefix; ++i)
        out[i] = uint8_t(0x5A + i);
    GpuPatchList patches;
    set.WriteAllValues(first, second, builtins, out, 64, &patches);
    Packed packed{Words(out), {}};
    for (const dynamic_array<GpuPatchRecord>& records : patches.records)
    {
        std::vector<uint64_t>& flat = packed.patches.emplace_back();
        for (const GpuPatchRecord& record : records)
            flat.insert(flat.end(), {record.position, record.property, record.available, record.required});
    }
    return packed;
}

int NameOrBuiltinVector(const char* name)
{
    return std::strcmp(name, "nuvro_Builtin") == 0 ? int(0x40000000u | 20u) : TestPropertyNames::Id(name);
}

// Loose values, a plain constant buffer and an instancing one, a built-in vector.
void AddMixedValues(GpuProgramParamSet& set)
{
    GetGfxDeviceServices().getPropertyNameID = &NameOrBuiltinVector;
    set.AddVectorParam("_A", 0, 0, 0, 4, -1, -1, nullptr);
    set.AddVectorParam("_B", 1, 3, 0, 1, -1, -1, nullptr);
    set.AddVectorParam("nuvro_Builtin", 2, 0, 0, 4, -1, -1, nullptr);
    const int plain = set.AddConstantBuffer("Plain", 128, 0, kGpuConstantBufferPlain, nullptr);
    set.AddMatrixParam("_C", 0, 0, 0, 4, 4, plain, -1, 1, nullptr);
    set.AddVectorParam("_A", 64, 0, 0, 4, plain, -1, nullptr);
    const int instanced = set.AddConstantBuffer("Instanced", 64, 1, kGpuConstantBufferInstancing, nullptr);
    set.AddVectorParam("_D", 0, 0, 0, 4, instanced, -1, nullptr);
    set.AddTextureParam("_Tex", 0, 0, false, 2, nullptr);
}
}

// Packing keeps where each value was found per layout and pair of sources; every change
// a source or the program can go through must still give the bytes and patch records of
// asking by name.
TEST_F(GpuProgramParamSetTest, RepeatedPacksFollowEveryChangeOfTheirSources)
{
    GpuProgramParamSet set;
    AddMixedValues(set);
    set.MakeReady();
    FakeValues first, second, other;
    first.Set("_A", 1, {1, 2, 3, 4});
    second.Set("_B", 0, {5, 6});
    second.SetTexture("_Tex", 3, 2);
    other.Set("_C", 2, std::vector<float>(16, 7.0f));
    BuiltinShaderParams builtins;
    builtins.vectors[20][1] = 8.0f;

    struct Step
    {
        const char* change;
        void (*apply)(FakeValues& first, FakeValues& second, FakeValues& other, BuiltinShaderParams& builtins, GpuProgramParamSet& set);
    };
    const Step steps[] = {
        {"as set up", [](FakeValues&, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet&) {}},
        {"the first rewrites a value", [](FakeValues& f, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet&) { f.Set("_A", 1, {9, 9, 9, 9}); }},
        {"the second gains a value", [](FakeValues&, FakeValues& s, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet&) { s.Set("_C", 2, std::vector<float>(16, 2.0f)); }},
        {"the first gains one the second has", [](FakeValues& f, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet&) { f.Set("_B", 0, {1, 2, 3, 4}); }},
        {"the built-in block changes", [](FakeValues&, FakeValues&, FakeValues&, BuiltinShaderParams& b, GpuProgramParamSet&) { b.vectors[20][1] = -1.0f; }},
        {"the first is assigned another", [](FakeValues& f, FakeValues&, FakeValues& o, BuiltinShaderParams&, GpuProgramParamSet&) { f = o; }},
        {"the second is moved from", [](FakeValues&, FakeValues& s, FakeValues& o, BuiltinShaderParams&, GpuProgramParamSet&) { o = std::move(s); }},
        {"the program gains a value", [](FakeValues&, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet& p) { p.AddVectorParam("_E", 3, 0, 0, 4, -1, -1, nullptr); }},
        {"the program is readied again", [](FakeValues&, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet& p) { p.MakeReady(); }},
        {"a value list is handed out", [](FakeValues&, FakeValues&, FakeValues&, BuiltinShaderParams&, GpuProgramParamSet& p) { p.GetValueParams()[0].arraySize = 2; }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.apply(first, second, other, builtins, set);
        const ByName firstByName(first), secondByName(second);
        const Packed expected = Pack(set, &firstByName, &secondByName, &builtins);
        EXPECT_EQ(Pack(set, &first, &second, &builtins), expected);
        EXPECT_EQ(Pack(set, &first, &second, &builtins), expected) << "packed again";
        EXPECT_EQ(Pack(set, &second, &first, &builtins), Pack(set, &secondByName, &firstByName, &builtins)) << "the sources swapped";
        EXPECT_EQ(Pack(set, &first, nullptr, nullptr), Pack(set, &firstByName, nullptr, nullptr)) << "the first alone";
    }
}

// A source's stamp is read from a field it keeps: a copy or move made of a source, and
// the source itself, each follow their own stamp, so a change made to either after both
// were packed is packed again, and never in place of the other's values.
TEST_F(GpuProgramParamSetTest, CopiesAndMovesOfASourceEachPackTheirOwnChanges)
{
    GpuProgramParamSet set;
    AddMixedValues(set);
    set.MakeReady();

    struct Case
    {
        const char* name;
        void (*make)(FakeValues& first, std::optional<FakeValues>& second);
        bool secondChanges; // otherwise the first
        bool newStamp;      // the changed one's
        void (*change)(FakeValues& first, FakeValues& second);
    };
    const auto copy = [](FakeValues& f, std::optional<FakeValues>& s) { s.emplace(f); };
    const auto move = [](FakeValues& f, std::optional<FakeValues>& s) { s.emplace(std::move(f)); };
    const auto assign = [](FakeValues& f, std::optional<FakeValues>& s) {
        s.emplace();
        s->Set("_C", 2, std::vector<float>(16, 4.0f));
        *s = f;
    };
    const auto moveAssign = [](FakeValues& f, std::optional<FakeValues>& s) {
        s.emplace();
        *s = std::move(f);
    };
    const Case cases[] = {
        {"copied, the copy gains a value", copy, true, true, [](FakeValues&, FakeValues& s) { s.Set("_B", 0, {7, 8}); }},
        {"copied, the copy sets its value again", copy, true, true, [](FakeValues&, FakeValues& s) { s.Set("_A", 1, {-1, -2, -3, -4}); }},
        {"copied, the original sets its value again", copy, false, true, [](FakeValues& f, FakeValues&) { f.Set("_A", 1, {5, 5, 5, 5}); }},
        {"copied, the copy rewrites its texture in place", copy, true, false, [](FakeValues&, FakeValues& s) { s.SetTexture("_Tex", 9, 2); }},
        {"moved, the new one gains a value", move, true, true, [](FakeValues&, FakeValues& s) { s.Set("_B", 0, {1, 2}); }},
        {"moved, the moved-from gains values again", move, false, true, [](FakeValues& f, FakeValues&) {
             f.Set("_A", 1, {6, 6, 6, 6});
             f.SetTexture("_Tex", 10, 2);
         }},
        {"assigned, the assigned one gains a value", assign, true, true, [](FakeValues&, FakeValues& s) { s.Set("_D", 1, {3, 3, 3, 3}); }},
        {"assigned, the original sets its value again", assign, false, true, [](FakeValues& f, FakeValues&) { f.Set("_A", 1, {8, 8, 8, 8}); }},
        {"move-assigned, the assigned one rewrites its texture in place", moveAssign, true, false, [](FakeValues&, FakeValues& s) { s.SetTexture("_Tex", 11, 2); }},
        {"move-assigned, the moved-from gains a value", moveAssign, false, true, [](FakeValues& f, FakeValues&) { f.Set("_C", 2, std::vector<float>(16, -3.0f)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeValues first;
        first.Set("_A", 1, {1, 2, 3, 4});
        first.SetTexture("_Tex", 3, 2);
        Pack(set, &first, nullptr, nullptr);
        std::optional<FakeValues> second;
        c.make(first, second);
        // Both packed before the change, so each has a record of where its values were.
        Pack(set, &first, nullptr, nullptr);
        Pack(set, &*second, nullptr, nullptr);
        Pack(set, &*second, &first, nullptr);
        const uint64_t firstBefore = first.GetValuesStamp(), secondBefore = second->GetValuesStamp();
        EXPECT_NE(firstBefore, secondBefore);
        c.change(first, *second);
        EXPECT_NE(first.GetValuesStamp(), second->GetValuesStamp());
        EXPECT_EQ(first.GetValuesStamp() != firstBefore, !c.secondChanges && c.newStamp) << "the first's stamp";
        EXPECT_EQ(second->GetValuesStamp() != secondBefore, c.secondChanges && c.newStamp) << "the second's stamp";
        const ByName firstByName(first), secondByName(*second);
        EXPECT_EQ(Pack(set, &first, nullptr, nullptr), Pack(set, &firstByName, nullptr, nullptr)) << "the first";
        EXPECT_EQ(Pack(set, &*second, nullptr, nullptr), Pack(set, &secondByName, nullptr, nullptr)) << "the second";
        EXPECT_EQ(Pack(set, &*second, &first, nullptr), Pack(set, &secondByName, &firstByName, nullptr)) << "both";
    }
}

// More pairs of sources than the record of where values were found can hold, packed in
// turn and then again: each pack writes its own pair's values.
TEST_F(GpuProgramParamSetTest, ManyPairsPackedInTurnEachWriteTheirOwnValues)
{
    GpuProgramParamSet set;
    AddMixedValues(set);
    set.MakeReady();
    constexpr int kSheets = 30;
    std::vector<FakeValues> firsts(kSheets), seconds(kSheets);
    for (int i = 0; i < kSheets; ++i)
    {
        firsts[size_t(i)].Set("_A", 1, {float(i), 0, 0, 1});
        seconds[size_t(i)].Set("_B", 0, {float(i), 2, 3});
        seconds[size_t(i)].Set("_C", 2, std::vector<float>(16, float(-i)));
    }
    int mismatches = 0;
    for (int round = 0; round < 2; ++round)
        for (int f = 0; f < kSheets; ++f)
            for (int s = 0; s < kSheets; ++s)
            {
                const ByName firstByName(firsts[size_t(f)]), secondByName(seconds[size_t(s)]);
                if (!(Pack(set, &firsts[size_t(f)], &seconds[size_t(s)], nullptr) == Pack(set, &firstByName, &secondByName, nullptr)))
                    ++mismatches;
            }
    EXPECT_EQ(mismatches, 0);
}

// Each thread keeps its own record of where values were found: threads packing one
// program from the same sources all write the same bytes.
TEST_F(GpuProgramParamSetTest, ThreadsPackingOneProgramWriteTheSameBytes)
{
    GpuProgramParamSet set;
    AddMixedValues(set);
    set.MakeReady();
    FakeValues first, second;
    first.Set("_A", 1, {1, 2, 3, 4});
    second.Set("_C", 2, std::vector<float>(16, 7.0f));
    const ByName firstByName(first), secondByName(second);
    const Packed expected = Pack(set, &firstByName, &secondByName, nullptr);
    constexpr int kThreads = 4;
    int matching[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                matching[t] += Pack(set, &first, &second, nullptr) == expected ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(matching[t], 50) << "thread " << t;
}

// Textures and values are taken from where packing found them while the sources' stamps
// hold: small programs (packed from their kept image, to the end without UAVs) and one
// with a long array (packed value by value) write what asking by name writes, through
// changes of layout, storage and values rewritten in place.
TEST_F(GpuProgramParamSetTest, PacksFromFoundPlacesMatchFreshLookupsThroughSheetChanges)
{
    struct Program
    {
        const char* name;
        int longArray; // elements of an extra matrix array, 0 for none
        bool uavAndSamplers;
    };
    const Program programs[] = {
        {"small", 0, false},
        {"small, with a UAV and samplers", 0, true},
        {"with a long array", 200, true},
    };
    for (const Program& program : programs)
    {
        SCOPED_TRACE(program.name);
        GpuProgramParamSet set;
        AddMixedValues(set);
        set.AddTextureParam("_Bump", 1, 1, false, 2, nullptr);
        set.AddTextureParam("_Mask", 2, -1, false, 3, nullptr);
        if (program.longArray != 0)
            set.AddMatrixParam("_Bones", 4, program.longArray, 0, 4, 4, -1, -1, 1, nullptr);
        if (program.uavAndSamplers)
        {
            set.AddUAVParam("_Out", 0, nullptr);
            set.AddUAVParam("_Missing", 1, nullptr);
        }
        set.AddSampler(0x1234, 3);
        set.AddSampler(0x5678, 4);
        set.MakeReady();
        FakeValues first, second, other;
        first.Set("_A", 1, {1, 2, 3, 4});
        first.SetTexture("_Tex", 4, 2);
        second.Set("_B", 0, {5, 6});
        second.SetTexture("_Bump", 6, 2);
        second.SetTexture("_Tex", 7, 2);
        other.SetTexture("_Mask", 8, 3);
        BuiltinShaderParams builtins;

        struct Step
        {
            const char* change;
            void (*apply)(FakeValues& first, FakeValues& second, FakeValues& other);
        };
        const Step steps[] = {
            {"as set up", [](FakeValues&, FakeValues&, FakeValues&) {}},
            {"the first rewrites a texture in place", [](FakeValues& f, FakeValues&, FakeValues&) { f.SetTexture("_Tex", 9, 2); }},
            {"the first's texture is cleared in place", [](FakeValues& f, FakeValues&, FakeValues&) { f.SetTexture("_Tex", 0, 2); }},
            {"the second gains a texture", [](FakeValues&, FakeValues& s, FakeValues&) { s.SetTexture("_Mask", 10, 3); }},
            {"the first gains the texture the second has", [](FakeValues& f, FakeValues&, FakeValues&) { f.SetTexture("_Bump", 11, 2); }},
            {"the first rewrites a value in place", [](FakeValues& f, FakeValues&, FakeValues&) { f.Rewrite(PropertyId("_A"), 1, {-1, -2, -3, -4}); }},
            {"the second rewrites a short array in place", [](FakeValues&, FakeValues& s, FakeValues&) { s.Rewrite(PropertyId("_B"), 0, {7, 8}); }},
            {"the second gains the long array", [](FakeValues&, FakeValues& s, FakeValues&) { s.Set("_Bones", 2, std::vector<float>(16 * 3, 0.5f)); }},
            {"the second rewrites the long array in place", [](FakeValues&, FakeValues& s, FakeValues&) { s.Rewrite(PropertyId("_Bones"), 2, std::vector<float>(16 * 3, -0.25f)); }},
            {"the first's cleared texture is set again", [](FakeValues& f, FakeValues&, FakeValues&) { f.SetTexture("_Tex", 12, 2); }},
            {"the first is assigned another", [](FakeValues& f, FakeValues&, FakeValues& o) { f = o; }},
            {"the other's texture is rewritten after the copy", [](FakeValues& f, FakeValues&, FakeValues& o) {
                 o.SetTexture("_Mask", 13, 3);
                 f.SetTexture("_Mask", 14, 3);
             }},
            {"the second is moved from", [](FakeValues&, FakeValues& s, FakeValues& o) { o = std::move(s); }},
            {"the moved-from second gains values again", [](FakeValues&, FakeValues& s, FakeValues&) {
                 s.SetTexture("_Tex", 15, 2);
                 s.Set("_C", 2, std::vector<float>(16, 3.0f));
             }},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.change);
            step.apply(first, second, other);
            const ByName firstByName(first), secondByName(second);
            EXPECT_EQ(Pack(set, &first, &second, &builtins), Pack(set, &firstByName, &secondByName, &builtins));
            EXPECT_EQ(Pack(set, &second, &first, nullptr), Pack(set, &secondByName, &firstByName, nullptr)) << "the sources swapped";
            EXPECT_EQ(Pack(set, &first, nullptr, &builtins), Pack(set, &firstByName, nullptr, &builtins)) << "the first alone";
            bool needsPatch = false, needsPatchByName = false;
            dynamic_array<uint8_t> packed, packedByName;
            set.WriteAllValues(&first, &second, nullptr, packed, 0, nullptr, &needsPatch);
            set.WriteAllValues(&firstByName, &secondByName, nullptr, packedByName, 0, nullptr, &needsPatchByName);
            EXPECT_EQ(Words(packed), Words(packedByName)) << "without patch records";
            EXPECT_EQ(needsPatch, needsPatchByName);
        }
    }
}

// A pack appends after what the buffer holds, also when the buffer must grow for it: the
// bytes and patch records of packing from where the values were found, the image's in
// particular, are those of asking by name after the same prefix, packed once and again.
TEST_F(GpuProgramParamSetTest, PacksAfterAPrefixMatchAskingByNameAfterIt)
{
    struct Program
    {
        const char* name;
        bool uav;
    };
    const Program programs[] = {
        {"packed to its end from its image", false},
        {"packed from its image, then its UAV", true},
    };
    const size_t prefixes[] = {0, 4, 12, 1000};
    FakeValues first, second;
    first.Set("_A", 1, {1, 2, 3, 4});
    first.SetTexture("_Tex", 4, 2);
    second.Set("_B", 0, {5, 6});
    second.SetTexture("_Bump", 6, 2);
    BuiltinShaderParams builtins;
    builtins.vectors[20][2] = 3.0f;
    const ByName firstByName(first), secondByName(second);
    for (const Program& program : programs)
    {
        GpuProgramParamSet set;
        AddMixedValues(set);
        set.AddTextureParam("_Bump", 1, 1, false, 2, nullptr);
        if (program.uav)
            set.AddUAVParam("_Out", 0, nullptr);
        set.AddSampler(0x1234, 3);
        set.MakeReady();
        for (const size_t prefix : prefixes)
        {
            SCOPED_TRACE(testing::Message() << program.name << ", after " << prefix << " bytes");
            const Packed expected = Pack(set, &firstByName, &secondByName, &builtins, prefix);
            // The packed size is exact without UAVs (it reserves more for each UAV).
            if (!program.uav)
            {
                ASSERT_EQ(expected.words.size() * 4, prefix + size_t(set.GetPackedValuesSize()));
            }
            EXPECT_EQ(Pack(set, &first, &second, &builtins, prefix), expected);
            EXPECT_EQ(Pack(set, &first, &second, &builtins, prefix), expected) << "packed again";
            EXPECT_EQ(Pack(set, &first, &second, nullptr, prefix), Pack(set, &firstByName, &secondByName, nullptr, prefix)) << "without built-ins";
        }
    }
}

namespace
{
// A source with a stamp but no change log: its values may change unnoted, so packing
// copies them at every pack.
class WithoutChangeLog : public GpuPropertyValues
{
public:
    explicit WithoutChangeLog(const GpuPropertyValues& source) : m_Source(source) { FollowValuesStamp(&m_Stamp); }
    bool FindValues(int nameId, int shape, const void*& elements, int& count) const override { return m_Source.FindValues(nameId, shape, elements, count); }
    bool FindTexture(int nameId, TextureID& texture, int& dimension) const override { return m_Source.FindTexture(nameId, texture, dimension); }
    TexturePlace FindTexturePlace(int nameId, const uint32_t*& textureId) const override { return m_Source.FindTexturePlace(nameId, textureId); }
    bool FindBuffer(int nameId, uint32_t& handle) const override { return m_Source.FindBuffer(nameId, handle); }
    void ForEachProperty(PropertyVisitor visit, void* userData) const override { m_Source.ForEachProperty(visit, userData); }

private:
    const GpuPropertyValues& m_Source;
    uint64_t m_Stamp = NewGpuValuesStamp();
};

// The draw's sources: a material, the global values, and a copy or move made of either.
struct DrawSources
{
    FakeValues material, global;
    std::optional<FakeValues> made;
};
}

// Packing keeps each program's packed image per pair of sources and copies into it only
// the rewrites the sources' change logs noted since its last pack: each kind of value
// rewritten on either source, up to and past what a log holds, and rewrites of copies and
// moves of a source reach the next pack of their own sources and no other, also when a
// second program packed from the same sources in between.
TEST_F(GpuProgramParamSetTest, EveryNotedRewriteReachesTheNextPack)
{
    GpuProgramParamSet set, other;
    AddMixedValues(set);
    set.AddTextureParam("_Bump", 1, 1, false, 2, nullptr);
    set.AddMatrixParam("_Bones", 4, 3, 0, 4, 4, -1, -1, 1, nullptr);
    set.MakeReady();
    other.AddVectorParam("_A", 0, 0, 0, 4, -1, -1, nullptr);
    other.AddTextureParam("_Tex", 0, 0, false, 2, nullptr);
    other.MakeReady();
    BuiltinShaderParams builtins;
    builtins.vectors[20][0] = 2.0f;

    DrawSources sources;
    sources.material.Set("_A", 1, {1, 2, 3, 4});
    sources.material.Set("_B", 0, {5, 6, 7});
    sources.material.Set("_Bones", 2, std::vector<float>(16 * 3, 1.0f));
    sources.material.SetTexture("_Tex", 3, 2);
    sources.global.Set("_C", 2, std::vector<float>(16, 7.0f));
    sources.global.Set("_B", 0, {-1});
    sources.global.SetTexture("_Bump", 4, 2);
    sources.global.SetTexture("_Tex", 5, 2);

    // `count` rewrites: the first of a value written only then, the others alternately of
    // two more, so that a log that lost its oldest write loses a value.
    struct Rewritten
    {
        const char* name;
        int shape;
    };
    const auto rewrites = [](FakeValues& values, const Rewritten (&names)[3], int count) {
        for (int i = 0; i < count; ++i)
        {
            const Rewritten& value = names[i == 0 ? 0 : 1 + i % 2];
            values.Rewrite(PropertyId(value.name), value.shape, std::vector<float>(16 * 3, float(count * 100 + i)));
        }
    };
    struct Step
    {
        const char* rewrite;
        void (*apply)(DrawSources& sources);
    };
    const Step steps[] = {
        {"the material's vector", [](DrawSources& d) { d.material.Rewrite(PropertyId("_A"), 1, {9, 8, 7, 6}); }},
        {"the material's float array", [](DrawSources& d) { d.material.Rewrite(PropertyId("_B"), 0, {1, 1, 1}); }},
        {"one float of the material's array", [](DrawSources& d) { d.material.Rewrite(PropertyId("_B"), 0, {-5}); }},
        {"the material's matrix array", [](DrawSources& d) { d.material.Rewrite(PropertyId("_Bones"), 2, std::vector<float>(16 * 3, -0.5f)); }},
        {"the material's texture", [](DrawSources& d) { d.material.SetTexture("_Tex", 13, 2); }},
        {"the material's texture cleared", [](DrawSources& d) { d.material.SetTexture("_Tex", 0, 2); }},
        {"the material's texture set again", [](DrawSources& d) { d.material.SetTexture("_Tex", 14, 2); }},
        {"the global matrix", [](DrawSources& d) { d.global.Rewrite(PropertyId("_C"), 2, std::vector<float>(16, -7.0f)); }},
        {"the global float the material hides", [](DrawSources& d) { d.global.Rewrite(PropertyId("_B"), 0, {-2}); }},
        {"the global texture", [](DrawSources& d) { d.global.SetTexture("_Bump", 15, 2); }},
        {"the global texture the material hides", [](DrawSources& d) { d.global.SetTexture("_Tex", 16, 2); }},
        {"the material and the global values", [](DrawSources& d) {
             d.material.Rewrite(PropertyId("_A"), 1, {4, 4, 4, 4});
             d.global.Rewrite(PropertyId("_C"), 2, std::vector<float>(16, 3.0f));
         }},
        {"a copy of the material made", [](DrawSources& d) { d.made.emplace(d.material); }},
        {"the copy's vector", [](DrawSources& d) { d.made->Rewrite(PropertyId("_A"), 1, {-9, -9, -9, -9}); }},
        {"the material's vector beside its copy", [](DrawSources& d) { d.material.Rewrite(PropertyId("_A"), 1, {6, 6, 6, 6}); }},
        {"the copy's texture", [](DrawSources& d) { d.made->SetTexture("_Tex", 17, 2); }},
        {"the material moved into the copy", [](DrawSources& d) { *d.made = std::move(d.material); }},
        {"the moved-to one's matrix array", [](DrawSources& d) { d.made->Rewrite(PropertyId("_Bones"), 2, std::vector<float>(16 * 3, 0.75f)); }},
        {"the moved-from material refilled", [](DrawSources& d) {
             d.material.Set("_A", 1, {0, 0, 0, 1});
             d.material.Set("_B", 0, {2, 3});
             d.material.Set("_Bones", 2, std::vector<float>(16, 2.0f));
             d.material.SetTexture("_Tex", 18, 2);
         }},
        {"the refilled material's vector", [](DrawSources& d) { d.material.Rewrite(PropertyId("_A"), 1, {0, 0, 1, 1}); }},
    };
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const ByName materialByName(sources.material), globalByName(sources.global);
        const WithoutChangeLog materialWithoutLog(sources.material);
        // The other program takes the material's and the global rewrites from their logs first.
        EXPECT_EQ(Pack(other, &sources.material, &sources.global, nullptr), Pack(other, &materialByName, &globalByName, nullptr)) << "the other program";
        EXPECT_EQ(Pack(set, &sources.material, &sources.global, &builtins), Pack(set, &materialByName, &globalByName, &builtins));
        EXPECT_EQ(Pack(set, &sources.global, &sources.material, nullptr), Pack(set, &globalByName, &materialByName, nullptr)) << "swapped";
        EXPECT_EQ(Pack(set, &sources.material, nullptr, nullptr), Pack(set, &materialByName, nullptr, nullptr)) << "the material alone";
        EXPECT_EQ(Pack(set, &materialWithoutLog, &sources.global, nullptr), Pack(set, &materialByName, &globalByName, nullptr)) << "without a log";
        dynamic_array<uint8_t> packed, packedByName;
        set.WriteAllValues(&sources.material, &sources.global, &builtins, packed);
        set.WriteAllValues(&materialByName, &globalByName, &builtins, packedByName);
        EXPECT_EQ(Words(packed), Words(packedByName)) << "without patch records";
        if (sources.made)
        {
            const ByName madeByName(*sources.made);
            EXPECT_EQ(Pack(set, &*sources.made, &sources.global, &builtins), Pack(set, &madeByName, &globalByName, &builtins)) << "the copy or move";
        }
    };
    check("before any rewrite");
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.rewrite);
        step.apply(sources);
        check("once");
        check("again");
    }
    // Writes noted up to and past what a log holds between two packs.
    for (int count = 1; count <= int(GpuValuesChangeLog::kLength) + 2; ++count)
    {
        SCOPED_TRACE(testing::Message() << count << " rewrites of the material, then of the global values");
        rewrites(sources.material, {{"_Bones", 2}, {"_A", 1}, {"_B", 0}}, count);
        check("the material's");
        rewrites(sources.global, {{"_C", 2}, {"_B", 0}, {"_B", 0}}, count);
        check("the global");
    }
}

// Packed images are kept by stamp, so two sources made on different threads must never
// share one: stamps taken on several threads at once, each taking more than a thousand,
// are all different and none is 0.
TEST(GpuValuesStamp, StampsTakenOnManyThreadsAreAllDifferent)
{
    constexpr int kThreads = 4;
    constexpr int kStampsPerThread = 2500;
    std::vector<std::vector<uint64_t>> taken(kThreads + 1);
    const auto take = [&](int thread) {
        for (int i = 0; i < kStampsPerThread; ++i)
            taken[size_t(thread)].push_back(NewGpuValuesStamp());
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back(take, thread);
    take(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint64_t> all;
    for (const std::vector<uint64_t>& stamps : taken)
        all.insert(all.end(), stamps.begin(), stamps.end());
    std::sort(all.begin(), all.end());
    EXPECT_NE(0u, all.front());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end())) << "a stamp handed out twice";
}
