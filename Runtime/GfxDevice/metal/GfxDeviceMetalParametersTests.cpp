/*
 * Binds a small vertex program on a Metal test device and checks what its parameters turn into:
 * bytes in the constant buffers' CPU copies, buffer bindings, built-in matrices and active stages.
 * The tests share one fixture, which compiles the program first and then binds it together with a
 * parameter set. Binding has to come before the values, because it declares the constant buffers
 * that packed values and matrices are written into. Packed streams are built word by word and fed
 * straight to the device, so their layout here must match what its reader expects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

namespace
{
const char kParameterVertexSource[] = "vertex float4 vert(uint id [[vertex_id]]) { return float4(0); }\n";

// The word goes in with the machine's own byte order and without padding, so a stream can be cut
// at any byte.
void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    uint8_t raw[4];
    std::memcpy(raw, &word, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}
// Floats travel as their bit patterns, whatever type the parameter has: -3.7 stays -3.7 in the
// stream and is converted when it is written into the buffer.
void AppendFloats(std::vector<uint8_t>& bytes, const std::vector<float>& values)
{
    for (float value : values)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        AppendWord(bytes, word);
    }
}

class MetalParameterTest : public MetalDeviceTest
{
protected:
    // The base set-up and Create() run first, since device and metal are used afterwards. The
    // source length leaves out the terminating zero.
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        Create();
        MetalProgramContext context{device.get(), false};
        ASSERT_TRUE(vertex.CreateFromSource(context, 1, kParameterVertexSource, sizeof(kParameterVertexSource) - 1, "vert"));
    }
    // No packed values are passed, so this declares the constant buffers and looks up the built-in
    // matrices but writes no values. The device keeps the pointer to params, so the set must
    // outlive its use there.
    void Bind(const GpuProgramParamSet& params)
    {
        GfxShaderProgramSet programs;
        programs.programs[1] = &vertex;
        programs.params[1] = &params;
        metal->SetShadersThreadable(programs, nullptr, nullptr);
    }

    GpuProgramMetal vertex;
};
}

TEST_F(MetalParameterTest, ConstantBufferValuesLandWhereTheLayoutPutsThem)
{
    GpuProgramParamSet params;
    const int buffer = params.AddConstantBuffer("MetalParameterTestBuffer", 80, 1, 0, nullptr);
    // Expected bytes: pairs 0 to 23 with a stride of 8, triples 32 to 63 with a stride of 16,
    // flags 64 to 66, small 68 to 69, whole 72 to 75. The gaps between them expose stray writes.
    params.AddVectorParam("pairs", 0, 3, 0, 2, buffer, -1, nullptr);
    params.AddVectorParam("triples", 32, 2, 0, 3, buffer, -1, nullptr);
    params.AddVectorParam("flags", 64, 3, 2, 1, buffer, -1, nullptr);
    params.AddVectorParam("small", 68, 0, 4, 1, buffer, -1, nullptr);
    params.AddVectorParam("whole", 72, 0, 1, 1, buffer, -1, nullptr);
    params.MakeReady();
    Bind(params);
    const GpuConstantBufferParameter& declared = params.GetConstantBuffers()[size_t(buffer)];
    const int binding = metal->GetConstantBuffers().FindBinding(declared.Key());
    ASSERT_GE(binding, 0) << "the program's buffer is declared";
    // Bytes that still read 0xAB later were not touched by the packed write.
    std::vector<uint8_t> fill(80, 0xAB);
    ASSERT_TRUE(metal->GetConstantBuffers().WriteConstantBuffer(binding, 0, fill.data(), fill.size()));

    // Packed values: each vector element takes 16 bytes, each scalar 4.
    const std::map<std::string, std::vector<float>> packed = {
        {"pairs", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"triples", {21, 22, 23, 24, 25, 26, 27, 28}},
        {"flags", {0.0f, 2.5f, -1.0f}},
        {"small", {-3.7f}},
        {"whole", {-7.9f}},
    };
    std::vector<uint8_t> bytes;
    AppendWord(bytes, 0xFFFF);
    // A header names its parameter by position in declared.values, so the data is looked up by
    // name and the test does not rely on the order of the calls above.
    for (size_t position = 0; position < declared.values.size(); ++position)
    {
        const std::vector<float>& values = packed.at(std::string(declared.values[position].name.c_str()));
        // A vector element takes four floats whatever its column count: the 12 floats of pairs
        // make a count of 3, and at position 0 the header would be 0x00030000.
        const uint32_t count = declared.values[position].columns == 1 ? uint32_t(values.size()) : uint32_t(values.size() / 4);
        AppendWord(bytes, (count << 16) | uint32_t(position));
        AppendFloats(bytes, values);
    }
    AppendWord(bytes, 0xFFFF);
    AppendWord(bytes, 0);            // textures
    AppendWord(bytes, 0xFFFFFFFFu);  // buffer parameters
    AppendWord(bytes, 0);            // samplers
    // Reading ends at the buffer list's end word, so the sampler word behind it is not consumed.
    metal->ApplyPackedShaderValues(1, params, bytes.data(), bytes.size());

    const uint8_t* contents = metal->GetConstantBuffers().GetBindingContents(binding);
    ASSERT_NE(contents, nullptr);
    auto floatAt = [contents](size_t offset) {
        float value;
        std::memcpy(&value, contents + offset, 4);
        return value;
    };
    // The unused floats of an element must be dropped: pair 1 is packed as 5, 6, 7, 8, of which 5
    // and 6 land at bytes 8 and 12, and pair 2 follows at 16.
    const struct
    {
        const char* what;
        size_t offset;
        float expected;
    } floats[] = {
        {"pair 0 x", 0, 1}, {"pair 0 y", 4, 2}, {"pair 1 x", 8, 5}, {"pair 1 y", 12, 6}, {"pair 2 x", 16, 9}, {"pair 2 y", 20, 10},
        {"triple 0 z", 40, 23}, {"triple 1 x", 48, 25}, {"triple 1 z", 56, 27},
    };
    for (const auto& c : floats)
        EXPECT_EQ(floatAt(c.offset), c.expected) << c.what;
    const struct
    {
        const char* what;
        size_t offset;
        uint8_t expected;
    } untouched[] = {{"after the pairs", 24, 0xAB}, {"triple 0's fourth", 44, 0xAB}, {"triple 1's fourth", 60, 0xAB}, {"after the flags", 67, 0xAB}};
    for (const auto& c : untouched)
        EXPECT_EQ(contents[c.offset], c.expected) << c.what;
    // Flags take one byte each and become 0 or 1: 0.0 gives 0, while 2.5 and -1.0 both give 1.
    EXPECT_EQ(contents[64], 0);
    EXPECT_EQ(contents[65], 1);
    EXPECT_EQ(contents[66], 1);
    // Conversion to integers cuts towards zero, so -3.7 gives -3 and not -4; the 32-bit value
    // below goes from -7.9 to -7 likewise.
    int16_t small;
    std::memcpy(&small, contents + 68, 2);
    EXPECT_EQ(small, -3);
    int32_t whole;
    std::memcpy(&whole, contents + 72, 4);
    EXPECT_EQ(whole, -7);
}

TEST_F(MetalParameterTest, BuffersArePassedOnAndShortPackedValuesStopTheReading)
{
    GpuProgramParamSet params;
    // Parameter 0 carries slot 3, which is why the checks ask for slot 3 of stage 1.
    params.AddBufferParam("MetalParameterTestData", 3, -1, 0, nullptr);
    params.MakeReady();
    Bind(params);
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetStructured;
    desc.id = 9;
    GfxBuffer* buffer = metal->CreateBuffer(desc);
    metal->InitializeBuffer(buffer, nullptr, 0);
    const BufferMetal& storage = *static_cast<BufferMetal*>(buffer);

    std::vector<uint8_t> bytes;
    AppendWord(bytes, 0xFFFF);  // no values, no constant buffers
    AppendWord(bytes, 0);       // no textures
    AppendWord(bytes, 0);       // parameter 0 ...
    AppendWord(bytes, 9);       // ... gets buffer 9
    AppendWord(bytes, 0xFFFFFFFFu);
    AppendWord(bytes, 0);

    // The texture count fills bytes 4 to 7, the position 8 to 11 and the id 12 to 15, so 6 cuts
    // the count and 14 cuts the id. The whole stream runs last, so its binding is still there for
    // the offset check after the loop.
    const struct
    {
        const char* name;
        size_t size;
        bool bound;
    } cases[] = {
        {"cut inside the buffer pair", 14, false},
        {"cut inside the texture count", 6, false},
        {"no bytes", 0, false},
        {"whole", bytes.size(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, a binding left by an earlier case could pass for one made by this case.
        metal->GetBufferBindings().Clear();
        // A copy of exactly the given size, so a read past it would be caught.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.size));
        metal->ApplyPackedShaderValues(1, params, cut.data(), cut.size());
        EXPECT_EQ(metal->GetBufferBindings().GetBuffer(1, 3) == storage.GetStorage().buffer, c.bound);
    }
    EXPECT_EQ(metal->GetBufferBindings().GetOffset(1, 3), storage.GetStorage().offset) << "the binding starts at the hidden counter";
    metal->DeleteBuffer(buffer);
}

TEST_F(MetalParameterTest, BuiltInMatricesAreWrittenBeforeDrawsWhenTheyChanged)
{
    InitBuiltinShaderParamNames();
    // A destructor does the cleanup because a failing ASSERT returns from the test at once.
    struct NamesCleanup
    {
        ~NamesCleanup() { CleanupBuiltinShaderParamNames(); }
    } cleanup;
    GpuProgramParamSet params;
    const int buffer = params.AddConstantBuffer("VGlobals", 128, 1, 0, nullptr);
    params.AddMatrixParam("nuvro_ObjectToWorld", 0, 0, 0, 4, 4, buffer, -1, 1, nullptr);
    params.AddMatrixParam("nuvro_MatrixVP", 64, 0, 0, 4, 4, buffer, -1, 1, nullptr);
    params.MakeReady();
    Bind(params);
    const int binding = metal->GetConstantBuffers().FindBinding(params.GetConstantBuffers()[size_t(buffer)].Key());
    ASSERT_GE(binding, 0);
    // With no contents the result is all zeros, so the comparison fails instead of reading through
    // null.
    auto matrixAt = [&](size_t offset) {
        Matrix4x4f read;
        std::memset(read.GetPtr(), 0, sizeof(read));
        if (metal->GetConstantBuffers().GetBindingContents(binding) == nullptr)
            return read;
        std::memcpy(read.GetPtr(), metal->GetConstantBuffers().GetBindingContents(binding) + offset, sizeof(read));
        return read;
    };
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(Matrix4x4f)) == 0; };

    Matrix4x4f view, projection, world;
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    world.SetTranslate(Vector3f(1, 2, 3));
    metal->SetViewMatrix(view);
    metal->SetProjectionMatrix(projection);
    metal->UpdateViewProjectionMatrix();
    metal->SetWorldMatrix(world);
    metal->BeforeDrawCall();
    EXPECT_TRUE(same(matrixAt(0), world));
    const Matrix4x4f viewProjection = metal->GetBuiltinParams().GetMatrix(kBuiltinMatrixViewProjection);
    EXPECT_TRUE(same(matrixAt(64), viewProjection));

    // A new world matrix alone leaves the camera's bytes as they are.
    const std::vector<uint8_t> marks(64, 0xCD);
    metal->GetConstantBuffers().WriteConstantBuffer(binding, 64, marks.data(), marks.size());
    world.SetTranslate(Vector3f(4, 5, 6));
    metal->SetWorldMatrix(world);
    metal->BeforeDrawCall();
    EXPECT_TRUE(same(matrixAt(0), world));
    EXPECT_EQ(std::memcmp(metal->GetConstantBuffers().GetBindingContents(binding) + 64, marks.data(), 64), 0);
    // The view is the same as before, yet setting it again counts as a change: the marks must be
    // overwritten by the matrix.
    metal->SetViewMatrix(view);
    metal->BeforeDrawCall();
    EXPECT_TRUE(same(matrixAt(64), metal->GetBuiltinParams().GetMatrix(kBuiltinMatrixViewProjection)));
}

TEST_F(MetalParameterTest, StagesAreActiveWhileAProgramIsBoundForThem)
{
    EXPECT_FALSE(metal->IsShaderStageActive(1));
    GpuProgramParamSet params;
    params.MakeReady();
    Bind(params);
    // Stages 4 and 5 need a patch kernel, which this plain vertex program does not have, so they
    // stay inactive although the vertex stage is bound.
    const struct
    {
        int stage;
        bool active;
    } cases[] = {{0, false}, {1, true}, {2, false}, {4, false}, {5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(metal->IsShaderStageActive(c.stage), c.active) << "stage " << c.stage;
}

TEST_F(MetalParameterTest, DestroyingABoundProgramUnbindsItsStage)
{
    // The program is on the heap and not the fixture's member, because it is handed to
    // DestroyGpuProgram and not touched afterwards.
    GpuProgramMetal* bound = new GpuProgramMetal();
    MetalProgramContext context{device.get(), false};
    ASSERT_TRUE(bound->CreateFromSource(context, 1, kParameterVertexSource, sizeof(kParameterVertexSource) - 1, "vert"));
    GpuProgramParamSet params;
    params.MakeReady();
    GfxShaderProgramSet programs;
    programs.programs[1] = bound;
    programs.params[1] = &params;
    metal->SetShadersThreadable(programs, nullptr, nullptr);
    ASSERT_TRUE(metal->IsShaderStageActive(1));
    metal->DestroyGpuProgram(bound);
    EXPECT_FALSE(metal->IsShaderStageActive(1));
    EXPECT_EQ(metal->GetBoundVertexProgram(), nullptr);
}
