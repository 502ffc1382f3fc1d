/*
 * Describes constant buffers by hand, without a compiled shader, and checks the layout built from
 * them, together with the built-in array table and the capabilities the layout depends on. A
 * typical test fills a parameter set through the fixture, passes it to Build and compares the
 * properties, masks and limits with numbers worked out beforehand. The capabilities and the
 * current device are global, so the fixture resets them around its tests. A test that needs a
 * certain device selects it before Build, because the same buffers give different limits on
 * different devices.
 */
#include <map>
#include <string>

#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
int InstancedPropertyId(const char* name)
{
    return TestPropertyNames::Id(name);
}

// One struct member as a test writes it down. More than one row makes it a matrix, otherwise it is
// a vector, and a scalar is 1 x 1. Type 0 ends up stored as 32-bit floats and type 3 as 16-bit
// floats.
struct Member { const char* name; int offset; int type; int rows; int columns; };

class InstancingLayoutTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        TestPropertyNames::Install();
        // The capabilities outlive a test, so each one starts from the defaults, with no flags set
        // and no runtime limit.
        GetInstancingCaps() = InstancingCaps();
    }
    void TearDown() override
    {
        GetInstancingCaps() = InstancingCaps();
        // The device is a member of this fixture and dies with it, so the global pointer must be
        // cleared before that.
        SetRealGfxDevice(nullptr);
        GfxDeviceTest::TearDown();
    }
    // One instancing buffer holding one struct array.
    int AddArray(GpuProgramParamSet& set, const char* buffer, int size, int arraySize, int stride, std::initializer_list<Member> members)
    {
        const int index = set.AddConstantBuffer(buffer, size, 0, kGpuConstantBufferInstancing, nullptr);
        // The struct index returned here ties the members below to the array; their offsets count
        // from the start of one element.
        const int array = set.AddStruct(index, "props", 0, stride, arraySize);
        for (const Member& m : members)
        {
            if (m.rows > 1)
                set.AddMatrixParam(m.name, m.offset, 0, m.type, m.rows, m.columns, index, array, 1, nullptr);
            else
                set.AddVectorParam(m.name, m.offset, 0, m.type, m.columns, index, array, nullptr);
        }
        return index;
    }
    void UseDevice(GfxDeviceRenderer renderer, int maxConstantBuffer, int maxRuntime)
    {
        device.SetRenderer(renderer);
        SetRealGfxDevice(&device);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasInstancing = true;
        caps.maxConstantBufferSize = maxConstantBuffer;
        caps.maxInstancesForRuntimeArrays = maxRuntime;
        // Has to come last, because it derives the flags and limits from the renderer and the
        // graphics capabilities set above.
        UpdateInstancingCaps();
    }
    RecordingGfxDevice device;
};
}

TEST(BuiltinInstancedArrays, TableNamesAndGroups)
{
    EXPECT_EQ(FindBuiltinInstancedArray("nuvro_LODFadeArray"), 1);
    EXPECT_STREQ(GetBuiltinInstancedArray(1).singleName, "nuvro_LODFade");
    EXPECT_EQ(FindBuiltinInstancedArray("nuvro_SHArArray"), 4);
    EXPECT_EQ(FindBuiltinInstancedArray("nuvro_ObjectToWorldArray"), 14);
    // Only the array form of a name is found; the single form and ordinary property names give -1.
    EXPECT_EQ(FindBuiltinInstancedArray("nuvro_LODFade"), -1);
    EXPECT_EQ(FindBuiltinInstancedArray("_Color"), -1);
    // Only the first array of a group carries the group's size, so {4, 3} covers indices 4 to 6
    // and no two groups overlap.
    std::vector<std::pair<int, int>> groups;
    for (int i = 0; i < kBuiltinInstancedArrayCount; ++i)
        if (GetBuiltinInstancedArray(i).groupSize != 0)
            groups.emplace_back(i, GetBuiltinInstancedArray(i).groupSize);
    EXPECT_EQ(groups, (std::vector<std::pair<int, int>>{{2, 2}, {4, 3}, {7, 4}, {12, 2}, {14, 2}}));
}

TEST_F(InstancingLayoutTest, CapsFollowTheRenderer)
{
    struct Case { GfxDeviceRenderer renderer; int limit; uint32_t flags; uint32_t bytes; int runtime; };
    // 0x7 is supported, constant buffers and fixed array size; 0xB has exact size in place of
    // fixed size; 0x1 is supported alone. The second case asks for 1 MB and is held to 65536
    // bytes. The runtime limit of 128 is passed in each time but shows up only for OpenGL ES 3,
    // and a buffer limit of 0 takes even Metal down to 0x1.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 16384, 0x7, 16384, 128},
        {kGfxRendererMetal, 1 << 20, 0xB, 65536, -1},
        {kGfxRendererOpenGLES20, 16384, 0x1, 16384, -1},
        {kGfxRendererMetal, 0, 0x1, 0, -1},
    };
    for (const Case& c : cases)
    {
        UseDevice(c.renderer, c.limit, 128);
        EXPECT_EQ(GetInstancingCaps().flags, c.flags) << int(c.renderer);
        EXPECT_EQ(GetInstancingCaps().maxBufferBytes, c.bytes) << int(c.renderer);
        EXPECT_EQ(GetInstancingCaps().maxRuntimeInstances, c.runtime) << int(c.renderer);
    }
    EXPECT_TRUE(UsesFixedInstancingArraySize() == false);
    GetGraphicsCaps().hasInstancing = false;
    UpdateInstancingCaps();
    EXPECT_FALSE(IsInstancingSupported());
}

TEST_F(InstancingLayoutTest, MembersBecomePropertiesAndBuiltinsAreRecognised)
{
    GpuProgramParamSet set;
    // 100 elements of 80 bytes fill the 8000 bytes. In one element the matrix takes bytes 0 to 63,
    // the fade 64 to 71 and the four half floats of _Tint 72 to 79.
    AddArray(set, "NuvroInstancingProps", 8000, 100, 80,
        {{"nuvro_ObjectToWorldArray", 0, 0, 4, 4}, {"nuvro_LODFadeArray", 64, 0, 1, 2}, {"_Tint", 72, 3, 1, 4},
         {"_Twin", 72, 0, 1, 4}, {"_Weird", 76, 2, 1, 1}});
    set.AddVectorParam("_PerDraw", 0, 0, 0, 4, -1, -1, nullptr);
    const GpuProgramParamSet* sets[2] = {&set, nullptr};
    InstancingLayout layout;
    layout.Build(sets, 2);
    ASSERT_TRUE(layout.IsUsable());
    EXPECT_FALSE(layout.runtimeSized);
    EXPECT_EQ(layout.maxInstances, 100u);
    // _Twin shares _Tint's offset and is dropped; the boolean _Weird has no storage format.
    ASSERT_EQ(layout.properties.size(), 3u);
    EXPECT_EQ(layout.properties[0].builtinIndex, 14);
    // The matrix keeps the name of its array, whereas the fade below is stored under its single
    // name.
    EXPECT_EQ(layout.properties[0].nameId, InstancedPropertyId("nuvro_ObjectToWorldArray"));
    EXPECT_EQ(layout.properties[0].shapeAndFormat, 32);
    // Four rows by four columns.
    EXPECT_EQ(layout.properties[0].componentCount, 16);
    EXPECT_EQ(layout.properties[1].builtinIndex, 1);
    EXPECT_EQ(layout.properties[1].nameId, InstancedPropertyId("nuvro_LODFade"));
    EXPECT_EQ(layout.properties[2].builtinIndex, kNotBuiltinInstancedArray);
    EXPECT_EQ(layout.properties[2].shapeAndFormat, 16 | kInstancedFloat16);
    EXPECT_EQ(layout.properties[2].stride, 80);
    // Built-in members are recorded as bits here and are absent from the fetch list, which holds
    // just _Tint and _PerDraw.
    EXPECT_EQ(layout.builtinMask, (1u << 14) | (1u << 1));
    EXPECT_EQ(layout.mergedGroupMask, 0u) << "the world-to-object matrix is missing";
    ASSERT_EQ(layout.fetch.size(), 2u);
    EXPECT_EQ(layout.fetch[0].nameId, InstancedPropertyId("_Tint"));
    EXPECT_EQ(layout.fetch[0].kind, 1);
    // Kind 3 marks a value read once per draw, here the vector declared outside any constant
    // buffer.
    EXPECT_EQ(layout.fetch[1].kind, 3);
    // _Tint ends at 72 + 4 x 2 = 80, beyond the matrix at 64 and the fade at 72, so it is the one
    // that decides how many bytes the last instance needs.
    EXPECT_EQ(layout.lastProperty[0], 2);
    EXPECT_EQ(layout.bufferKeys[0], uint64_t(uint32_t(InstancedPropertyId("NuvroInstancingProps"))) | (8000ull << 32));
}

TEST_F(InstancingLayoutTest, ProbeGroupsMergeOnlyWithoutGaps)
{
    struct Case { int gap; uint32_t merged; };
    // The three vectors are 16 bytes each, so they touch when the third starts at 32. Moving it to
    // 36 leaves a hole, and the bit of the group's leader, index 4, must then stay clear.
    for (const Case& c : {Case{0, 1u << 4}, Case{4, 0u}})
    {
        GpuProgramParamSet set;
        AddArray(set, "NuvroInstancingProbes", 4096, 10, 64,
            {{"nuvro_SHArArray", 0, 0, 1, 4}, {"nuvro_SHAgArray", 16, 0, 1, 4}, {"nuvro_SHAbArray", 32 + c.gap, 0, 1, 4}});
        const GpuProgramParamSet* sets[1] = {&set};
        InstancingLayout layout;
        layout.Build(sets, 1);
        EXPECT_EQ(layout.mergedGroupMask, c.merged) << c.gap;
        EXPECT_EQ(layout.properties[0].nameId, InstancedPropertyId("nuvro_SHAr"));
    }
}

TEST_F(InstancingLayoutTest, RuntimeSizedLayoutsTakeTheirMaximumFromTheBuffer)
{
    struct Case { GfxDeviceRenderer renderer; int runtime; uint32_t expected; };
    // The buffer declares only two elements, yet the maximum comes from the device. On Metal 818
    // instances of 80 bytes take 65440 of the 65536 bytes; on OpenGL ES 3 the runtime limit of 128
    // is the smaller bound.
    const Case cases[] = {{kGfxRendererMetal, -1, 818}, {kGfxRendererOpenGLES3x, 128, 128}};
    for (const Case& c : cases)
    {
        UseDevice(c.renderer, 65536, c.runtime);
        GpuProgramParamSet set;
        AddArray(set, "NuvroInstancingRuntime", 160, 2, 80, {{"_A", 0, 0, 1, 4}, {"_B", 64, 0, 1, 4}});
        const GpuProgramParamSet* sets[1] = {&set};
        InstancingLayout layout;
        layout.Build(sets, 1);
        EXPECT_TRUE(layout.runtimeSized);
        EXPECT_EQ(layout.maxInstances, c.expected) << int(c.renderer);
    }
}

TEST_F(InstancingLayoutTest, UnusableBuffersWarnAndLeaveTheLayoutUnusable)
{
    GpuProgramParamSet set;
    const int plain = set.AddConstantBuffer("NuvroInstancingFlat", 64, 0, kGpuConstantBufferInstancing, nullptr);
    // The struct index of -1 puts this array directly in the buffer, outside any struct, which
    // draws the first warning.
    set.AddVectorParam("_Loose", 0, 4, 0, 4, plain, -1, nullptr);
    const int buffer = set.AddConstantBuffer("NuvroInstancingSingle", 64, 1, kGpuConstantBufferInstancing, nullptr);
    // An array size of 0 declares a single struct instead of an array, which draws the second
    // warning. Neither buffer yields a property, so maxInstances keeps its unusable value.
    set.AddStruct(buffer, "single", 0, 16, 0);
    LogCapture capture;
    const GpuProgramParamSet* sets[1] = {&set};
    InstancingLayout layout;
    layout.Build(sets, 1);
    EXPECT_FALSE(layout.IsUsable());
    EXPECT_TRUE(capture.Contains("Instancing: CB 'NuvroInstancingFlat' has non-struct arrays. Ignoring."));
    EXPECT_TRUE(capture.Contains("Instancing: Ignore non-array property 'single' declared in CB 'NuvroInstancingSingle'."));
}

TEST_F(InstancingLayoutTest, RendererSheetsThatCanBeInstanced)
{
    GpuProgramParamSet set;
    AddArray(set, "NuvroInstancingProps", 4096, 32, 32, {{"_Tint", 0, 0, 1, 4}, {"_Glow", 16, 0, 1, 1}});
    set.AddVectorParam("_PerDraw", 0, 0, 0, 4, -1, -1, nullptr);
    const GpuProgramParamSet* sets[1] = {&set};
    InstancingLayout layout;
    layout.Build(sets, 1);
    struct Case { const char* name; int shape; int floats; bool texture; bool expected; };
    // Shape counts 0 for a scalar, 1 for a vector and 2 for a matrix. Eight floats of shape 1 are
    // two vectors, which is why that case counts as an array.
    const Case cases[] = {
        {nullptr, 0, 0, false, true},       // an empty sheet
        {"_Tint", 1, 4, false, true},
        {"_Glow", 0, 1, false, true},
        {"_Unread", 2, 16, false, true},    // names the programs do not read do not matter
        {"_Tint", 0, 1, false, false},      // a float where the programs read a vector
        {"_Tint", 1, 8, false, false},      // an array
        {"_PerDraw", 1, 4, false, false},   // read per draw
        {"_MainTex", 0, 0, true, false},    // any texture
    };
    for (const Case& c : cases)
    {
        TestGpuPropertyValues sheet;
        if (c.texture)
            sheet.SetTexture(InstancedPropertyId(c.name), 1, 2);
        else if (c.name != nullptr)
            sheet.Set(InstancedPropertyId(c.name), c.shape, std::vector<float>(size_t(c.floats), 1.0f));
        EXPECT_EQ(layout.CanInstanceSheet(sheet), c.expected) << (c.name != nullptr ? c.name : "empty");
    }
}
