/*
 * Checks how a compute shader turns the kernels of its chosen variant into device programs and
 * what it binds and logs when one is dispatched. The tests fill a variant by hand, call
 * CreateKernels, set resources by kernel index and property name, then dispatch. Results are read
 * from the return values, the captured log and the copies the test device keeps of its last calls.
 * The graphics caps, the current device, the log-once set and the property name registry are
 * global, so the fixture resets them around each test.
 */
#include "Runtime/Shaders/Asset/ComputeShaderKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
// A recording device whose compute programs are real handles (none for empty code), and
// which keeps what the last dispatch bound.
class KernelsTestDevice : public RecordingGfxDevice
{
public:
    // Handles count up from lastProgram, so the first program with code gets 101. Empty code
    // returns 0 and uses up no number, but its label is still kept.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize, const char* label) override
    {
        RecordingGfxDevice::CreateComputeProgram(code, codeSize, label);
        labels.emplace_back(label);
        return codeSize == 0 ? 0 : ++lastProgram;
    }
    void BindComputeResourceList(const ComputeResourceList& resources) override
    {
        // The base call comes first in these overrides because it does the recording that
        // CountCalls reads.
        RecordingGfxDevice::BindComputeResourceList(resources);
        // Copies the counts and pointers but not the arrays behind them, so the bound lists can be
        // read only while the kernel that owns them still exists.
        bound = resources;
    }
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override
    {
        RecordingGfxDevice::DispatchComputeProgram(program, x, y, z);
        // One row per dispatch: the program handle, then the three group counts.
        dispatched.push_back({uint32_t(program), x, y, z});
    }

    void UpdateComputeConstantBuffers(int count, const ComputeConstantBufferHandle* handles, uint32_t dirtyMask, size_t totalSize, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints) override
    {
        RecordingGfxDevice::UpdateComputeConstantBuffers(count, handles, dirtyMask, totalSize, data, sizes, offsets, bindPoints);
        // Unlike the resource list, the bytes themselves are copied. Each update replaces those of
        // the one before.
        constantData.assign(data, data + totalSize);
    }

    ComputeProgramHandle lastProgram = 100;
    std::vector<uint8_t> constantData;
    std::vector<std::string> labels;
    ComputeResourceList bound;
    std::vector<std::vector<uint32_t>> dispatched;
};

// Builds a resource as a stored shader would list it. A dimension of -1 accepts a texture of
// another dimension: the limits test binds a texture of dimension 2 to such entries and its
// dispatch succeeds.
ComputeShaderResource KernelsResource(const char* name, int bindPoint, int dimension = -1)
{
    ComputeShaderResource resource;
    resource.name = GetPropertyNameID(name);
    resource.bindPoint = bindPoint;
    resource.texDimension = dimension;
    return resource;
}

class ComputeShaderKernelsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterComputeShaderClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RunStaticInitializers(); // creates the log-once set
        ResetGraphicsCaps();
        // Has to follow the reset, which would otherwise clear it; with the flag off a dispatch is
        // refused before its kernel is used.
        GetGraphicsCaps().hasComputeShaders = true;
        // The set outlives a single test, so a message logged once by an earlier test would
        // otherwise be missing from the counts here.
        ClearLogMessageOnceSet();
        m_Device.SetRenderer(kGfxRendererMetal);
        // The device must be current, with its renderer chosen, before CreateKernels, which picks
        // the variant by that renderer.
        SetGfxDevice(&m_Device);
        m_Shader = NewObject<ComputeShader>();
        // The name shows up in program labels such as "Blur.CSMain" and in the expected log
        // messages.
        m_Shader->SetName("Blur");
    }
    void TearDown() override
    {
        // The shader goes first, while the device it made its programs on is still current and the
        // property names it uses are still registered.
        Object::DestroyPersistentAware(m_Shader);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        ClearLogMessageOnceSet();
        FastPropertyName::CleanupRegistry();
        ObjectModelTest::TearDown();
    }
    // The result refers to an element of the variants array, so it should not be held across
    // another call that adds a variant.
    ComputeShaderVariant& AddVariant(int renderer = kGfxRendererMetal, int level = 0)
    {
        ComputeShaderVariant& variant = m_Shader->GetVariants().emplace_back();
        variant.targetRenderer = renderer;
        variant.targetLevel = level;
        return variant;
    }
    // One byte of code is enough for the test device to hand out a handle. Without code the handle
    // is 0, which makes the kernel invalid.
    static ComputeShaderKernel& AddKernel(ComputeShaderVariant& variant, const char* name, bool withCode = true)
    {
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyNameID(name);
        if (withCode)
            kernel.code.push_back(1);
        return kernel;
    }
    // One kernel reading "_Input" (2D) and "_Data", writing "_Output" and a counter.
    void AddBlurKernel()
    {
        ComputeShaderKernel& kernel = AddKernel(AddVariant(), "CSMain");
        kernel.textures.push_back(KernelsResource("_Input", 0, 2));
        kernel.inBuffers.push_back(KernelsResource("_Data", 1));
        kernel.outBuffers.push_back(KernelsResource("_Output", 2));
        kernel.outBuffers.push_back(KernelsResource("_Output_counterBuf", 3));
    }
    void SetBlurResources()
    {
        // The dimension 2 matches the one "_Input" asks for. The ids 7, 8 and 9 differ so that a
        // swapped binding would show, and the counter buffer is left unset.
        m_Shader->SetTextureParam(0, GetPropertyNameID("_Input"), 7, 2, 0, false, false);
        m_Shader->SetBufferParam(0, GetPropertyNameID("_Data"), 8, false);
        m_Shader->SetBufferParam(0, GetPropertyNameID("_Output"), 9, false);
    }

    KernelsTestDevice m_Device;
    ComputeShader* m_Shader = nullptr;
};

// A kernel whose program could not be created keeps its place in the list, so the indices of its
// neighbours do not shift. Lookup still finds it, and the failure shows when it is dispatched.
TEST_F(ComputeShaderKernelsTest, ProgramPerKernelAndInvalidKernelsReportedOnEveryDispatch)
{
    ComputeShaderVariant& variant = AddVariant();
    AddKernel(variant, "CSMain");
    AddKernel(variant, "Broken", false);
    m_Shader->CreateKernels();
    ASSERT_EQ(2, m_Shader->GetKernelCount());
    EXPECT_EQ((std::vector<std::string>{"Blur.CSMain", "Blur.Broken"}), m_Device.labels);
    // Resources are resolved for both kernels, including the one whose program handle is 0.
    EXPECT_EQ(2, m_Device.CountCalls("ResolveComputeProgramResources"));
    EXPECT_EQ(1, m_Shader->FindKernel(GetPropertyNameID("Broken")));
    EXPECT_TRUE(m_Shader->HasKernel(GetPropertyNameID("CSMain")));

    // Capturing starts after CreateKernels, so the counts below cover the lookups and dispatches
    // alone.
    LogCapture log;
    // FindKernel logs a missing name while HasKernel stays silent: the count is checked between
    // the two calls, and a caller that is merely probing can use HasKernel.
    EXPECT_EQ(-1, m_Shader->FindKernel(GetPropertyNameID("Missing")));
    EXPECT_EQ(1, log.Count("Kernel 'Missing' not found"));
    EXPECT_FALSE(m_Shader->HasKernel(GetPropertyNameID("Missing")));
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(m_Shader->Dispatch(1, 1, 1, 1, nullptr));
    // Two dispatches give two messages, so this error does not go through the log-once set as the
    // missing-resource messages do.
    EXPECT_EQ(2, log.Count("Kernel at index (1) is invalid"));
    // With two kernels the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_FALSE(m_Shader->Dispatch(2, 1, 1, 1, nullptr));
    EXPECT_EQ(1, log.Count("Kernel index (2) out of range"));
    EXPECT_TRUE(m_Device.dispatched.empty());

    // Kernel 0 is valid, which leaves the missing capability as the reason for the refusal.
    GetGraphicsCaps().hasComputeShaders = false;
    EXPECT_FALSE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
    EXPECT_EQ(1, log.Count("Platform does not support compute shaders"));

    m_Shader->ReleaseKernels();
    EXPECT_EQ(1, m_Device.CountCalls("DestroyComputeProgram")); // only the created one
}

// Neither variant fits a level 3 device: the first has another renderer and the second needs level
// 5. The lookup then appends an empty variant for the running renderer, which explains the third
// entry and the kernel count of 0.
TEST_F(ComputeShaderKernelsTest, NoVariantForTheDeviceGivesAShaderWithoutKernels)
{
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    GetGraphicsCaps().glesLevel = 3;
    AddKernel(AddVariant(kGfxRendererMetal), "CSMain");
    AddKernel(AddVariant(kGfxRendererOpenGLES3x, 5), "CSMain");
    m_Shader->CreateKernels();
    EXPECT_EQ(0, m_Shader->GetKernelCount());
    ASSERT_EQ(3u, m_Shader->GetVariants().size());
    EXPECT_EQ(kGfxRendererOpenGLES3x, m_Shader->GetVariants()[2].targetRenderer);
    LogCapture log;
    EXPECT_EQ(-1, m_Shader->FindKernel(GetPropertyNameID("CSMain")));
    EXPECT_EQ(1, log.Count("Kernel 'CSMain' not found"));
}

// Each list is one entry over its limit. The surplus is reported when the kernels are created, and
// the kernel still runs with the entries that were kept.
TEST_F(ComputeShaderKernelsTest, ResourceCountsAboveTheLimitsAreReportedAndDropped)
{
    ComputeShaderVariant& variant = AddVariant();
    ComputeShaderKernel& kernel = AddKernel(variant, "CSMain");
    for (int i = 0; i < 17; ++i)
        kernel.cbs.push_back(KernelsResource(("CB" + std::to_string(i)).c_str(), i));
    // The 65 textures share one name, so a single SetTextureParam call below fills every kept
    // slot. The buffers get names of their own and have to be set one by one.
    for (int i = 0; i < 65; ++i)
        kernel.textures.push_back(KernelsResource("_Tex", i));
    kernel.builtinSamplers.resize(33);
    for (int i = 0; i < 33; ++i)
        kernel.inBuffers.push_back(KernelsResource(("_In" + std::to_string(i)).c_str(), i));
    for (int i = 0; i < 9; ++i)
        kernel.outBuffers.push_back(KernelsResource(("_Out" + std::to_string(i)).c_str(), i));

    // The limits are checked in CreateKernels, so the capture must start before it.
    LogCapture log;
    m_Shader->CreateKernels();
    const struct
    {
        const char* message;
        // Pointer to the count to look up in the bound list. It is null for constant buffers,
        // which have no count in ComputeResourceList.
        uint32_t ComputeResourceList::*count;
        uint32_t kept;
    } cases[] = {
        {"There are more constant buffers (17) than the maximum supported (16) in ComputeShader 'Blur' kernel 'CSMain'.", nullptr, 16},
        {"There are more textures (65) than the maximum supported (64) in ComputeShader 'Blur' kernel 'CSMain'.", &ComputeResourceList::textureCount, 64},
        {"There are more texture samplers (33) than the maximum supported (32) in ComputeShader 'Blur' kernel 'CSMain'.", &ComputeResourceList::builtinSamplerCount, 32},
        {"There are more buffers (33) than the maximum supported (32) in ComputeShader 'Blur' kernel 'CSMain'.", &ComputeResourceList::bufferCount, 32},
        {"There are more uavs (9) than the maximum supported (8) in ComputeShader 'Blur' kernel 'CSMain'.", &ComputeResourceList::uavCount, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    // One error per kind and nothing else, however many entries were dropped.
    EXPECT_EQ(5, log.CountOfType(kLogTypeError));

    m_Shader->SetTextureParam(0, GetPropertyNameID("_Tex"), 5, 2, 0, false, false);
    // Sets "_In0" to "_In31" and leaves "_In32" unset. The dispatch still succeeds, which shows
    // that a dropped resource is no longer required.
    for (int i = 0; i < 32; ++i)
        m_Shader->SetBufferParam(0, GetPropertyNameID(("_In" + std::to_string(i)).c_str()), 6, false);
    for (int i = 0; i < 8; ++i)
        m_Shader->SetBufferParam(0, GetPropertyNameID(("_Out" + std::to_string(i)).c_str()), 6, false);
    // Must stop the test on failure: without a bind the arrays in bound are null, and the read of
    // textureIDs below would go through a null pointer.
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
    for (const auto& c : cases)
    {
        if (c.count != nullptr)
        {
            EXPECT_EQ(c.kept, m_Device.bound.*c.count) << c.message;
        }
    }
    // Index 63 is the last of the 64 kept textures, so the whole list was filled and not just its
    // start.
    EXPECT_EQ(5, m_Device.bound.textureIDs[63]);
}

// The group counts are checked late: a refused dispatch has already bound its resources, but it
// never reaches DispatchComputeProgram.
TEST_F(ComputeShaderKernelsTest, ThreadGroupSizeAboveZeroIsCheckedAfterBinding)
{
    AddBlurKernel();
    m_Shader->CreateKernels();
    SetBlurResources();
    LogCapture log;
    // The counts are signed, so a negative one such as -1 has to be refused as well, before it
    // could turn into a huge unsigned number.
    const int zeroes[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, -1}};
    for (const auto& groups : zeroes)
    {
        const int bindsBefore = m_Device.CountCalls("BindComputeResourceList");
        EXPECT_FALSE(m_Shader->Dispatch(0, groups[0], groups[1], groups[2], nullptr));
        EXPECT_EQ(bindsBefore + 1, m_Device.CountCalls("BindComputeResourceList"));
    }
    // Logged for each of the three refusals, not once.
    EXPECT_EQ(3, log.Count("Thread group size must be above zero"));
    EXPECT_TRUE(m_Device.dispatched.empty());

    ASSERT_TRUE(m_Shader->Dispatch(0, 4, 2, 1, nullptr));
    ASSERT_EQ(1u, m_Device.dispatched.size());
    // 101 is the first handle the test device gives out; after it come the groups 4, 2 and 1.
    EXPECT_EQ((std::vector<uint32_t>{101, 4, 2, 1}), m_Device.dispatched[0]);
    // The counter passes unbound; the UAV with a buffer is one, without a texture bit.
    EXPECT_EQ(9, m_Device.bound.uavBufferHandles[0]);
    // The counter is the second entry of outBuffers. Being unset, it is bound as handle 0 instead
    // of refusing the dispatch as an unset "_Output" would.
    EXPECT_EQ(0, m_Device.bound.uavBufferHandles[1]);
    EXPECT_EQ(2, m_Device.bound.uavBindPoints[0]);
}

// The cases build on one another, because what one sets stays set for the next. They follow the
// order of the checks: textures, then input buffers, then outputs. Reordering them would change
// which property is reported first.
TEST_F(ComputeShaderKernelsTest, MissingResourcesRefuseTheDispatchWithOneMessageEach)
{
    AddBlurKernel();
    m_Shader->CreateKernels();
    const int32_t input = GetPropertyNameID("_Input");
    const int32_t output = GetPropertyNameID("_Output");
    const struct
    {
        const char* name;
        void (*set)(ComputeShader&, int32_t, int32_t);
        const char* message;
    } cases[] = {
        {"nothing set", nullptr, "Compute shader (Blur): Property (_Input) at kernel index (0) is not set"},
        {"3D input", [](ComputeShader& s, int32_t in, int32_t) { s.SetTextureParam(0, in, 7, 3, 0, false, false); },
         "Compute shader (Blur): Property (_Input) at kernel index (0) has mismatching texture dimension (expected 2, got 3)"},
        {"buffer missing", [](ComputeShader& s, int32_t in, int32_t) { s.SetTextureParam(0, in, 7, 2, 0, false, false); },
         "Compute shader (Blur): Property (_Data) at kernel index (0) is not set"},
        {"output texture without id", [](ComputeShader& s, int32_t, int32_t out) {
             // Supplies the buffer the case before lacked, so the check gets as far as the output.
             // Its texture id of 0 counts as not set.
             s.SetBufferParam(0, GetPropertyNameID("_Data"), 8, false);
             s.SetTextureParam(0, out, 0, 2, 0, false, false);
         },
         "Compute shader (Blur): Property (_Output) at kernel index (0) is not set"},
        {"output buffer missing", [](ComputeShader& s, int32_t, int32_t out) { s.SetBufferParam(0, out, 0, false); },
         "Compute shader (Blur): Property (_Output) at kernel index (0) is not set"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Needed in particular for the last two cases, which expect the same text: without
        // clearing, the second of them would log nothing.
        ClearLogMessageOnceSet();
        if (c.set != nullptr)
            c.set(*m_Shader, input, output);
        LogCapture log;
        // The second dispatch is refused too but adds no message, so a dispatch repeated every
        // frame does not flood the log.
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
        EXPECT_EQ(1, log.Count(c.message));
        // The dispatch stops at the first missing resource, so later ones are not reported along
        // with it.
        EXPECT_EQ(1u, log.Records().size()) << log.Records().back().message;
    }
    // Missing resources are found before anything is bound, unlike bad group counts, which are
    // found after.
    EXPECT_EQ(0, m_Device.CountCalls("BindComputeResourceList"));
    // A texture refused as a UAV leaves the output as it was.
    LogCapture log;
    // This call differs from the accepted ones in its last argument, which asks for the texture to
    // be bound as a UAV.
    EXPECT_FALSE(m_Shader->SetTextureParam(0, output, 12, 2, 0, false, true));
    EXPECT_EQ(1, log.Count("Attempting to bind Texture ID 12 as UAV, the texture wasn't created with the UAV usage flag set!"));
    // "_Input" and "_Data" are still set from the third and fourth cases, so a valid output buffer
    // is all the dispatch still needs.
    m_Shader->SetBufferParam(0, output, 9, false);
    EXPECT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
}

// A resource set on the shader wins over a property of the same name. One left unset is taken from
// the sheet passed to the dispatch.
TEST_F(ComputeShaderKernelsTest, UnsetResourcesFollowThePropertiesExplicitOnesStay)
{
    ComputeShaderKernel& kernel = AddKernel(AddVariant(), "CSMain");
    kernel.textures.push_back(KernelsResource("_Explicit", 0));
    kernel.textures.push_back(KernelsResource("_Followed", 1));
    kernel.inBuffers.push_back(KernelsResource("_Data", 2));
    m_Shader->CreateKernels();
    m_Shader->SetTextureParam(0, GetPropertyNameID("_Explicit"), 5, 2, 0, false, false);

    ShaderPropertySheet sheet(kMemShader);
    sheet.SetBuffer(GetPropertyNameID("_Data"), 44);
    // Two rounds, because the value found in the first must not stick: "_Followed" has to change
    // from 30 to 31.
    for (int32_t id : {30, 31})
    {
        // The sheet offers 130 and then 131 for "_Explicit"; neither may replace the 5 set on the
        // shader.
        sheet.SetTextureWithID(GetPropertyNameID("_Explicit"), id + 100, 2, 0);
        sheet.SetTextureWithID(GetPropertyNameID("_Followed"), id, 2, 0);
        ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
        EXPECT_EQ(5, m_Device.bound.textureIDs[0]);
        EXPECT_EQ(id, m_Device.bound.textureIDs[1]);
        EXPECT_EQ(44, m_Device.bound.bufferHandles[0]);
    }
}

// Follows the dirty mask, which holds one bit per constant buffer of the variant: "Params" is bit
// 0 and "Other" is bit 1.
TEST_F(ComputeShaderKernelsTest, ConstantBufferWritesKeepDirtyBitsUntilADispatchUsesThem)
{
    ComputeShaderVariant& variant = AddVariant();
    ComputeShaderKernel& kernel = AddKernel(variant, "CSMain");
    // The kernel lists "Params" and not "Other", so its dispatches upload just the first buffer.
    kernel.cbs.push_back(KernelsResource("Params", 3));
    for (const char* name : {"Params", "Other"})
    {
        ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
        buffer.name = GetPropertyNameID(name);
        buffer.byteSize = 32;
    }
    // Four floats at offset 16 fill bytes 16 to 31 of the 32-byte buffer. "_Count" below is one
    // integer at offset 0.
    variant.constantBuffers[0].params.push_back(ComputeShaderParam{GetPropertyNameID("_Scale"), 0, 16, 0, 1, 4});
    variant.constantBuffers[0].params.push_back(ComputeShaderParam{GetPropertyNameID("_Count"), 1, 0, 0, 1, 1});
    m_Shader->CreateKernels();
    EXPECT_EQ(1, m_Device.CountCalls("CreateComputeConstantBuffers"));
    // Both bits start set, since neither buffer has been uploaded yet.
    EXPECT_EQ(0x3u, m_Shader->GetDirtyConstantBuffers());

    const float scale[4] = {1, 2, 3, 4};
    m_Shader->SetVectorParam(GetPropertyNameID("_Scale"), sizeof(scale), scale, false);
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
    EXPECT_EQ(0x2u, m_Shader->GetDirtyConstantBuffers()); // the unused buffer stays dirty
    m_Shader->SetVectorParam(GetPropertyNameID("_Scale"), sizeof(scale), scale, false);
    // Writing the bytes that are already there leaves bit 0 clear, which saves an upload.
    EXPECT_EQ(0x2u, m_Shader->GetDirtyConstantBuffers());
    const float changed[4] = {1, 2, 3, 5};
    m_Shader->SetVectorParam(GetPropertyNameID("_Scale"), sizeof(changed), changed, false);
    // One changed float is enough: bit 0 joins bit 1, and 0x2 becomes 0x3.
    EXPECT_EQ(0x3u, m_Shader->GetDirtyConstantBuffers());

    // An integer parameter left unset takes the sheet's float, converted.
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, nullptr));
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(GetPropertyNameID("_Count"), 3.0f);
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    const int32_t three = 3;
    // The dispatch stored the sheet's 3.0f as the integer 3. Had it copied the float's bits
    // instead, this write would differ from them and set bit 0 again.
    m_Shader->SetVectorParam(GetPropertyNameID("_Count"), sizeof(three), &three, false);
    EXPECT_EQ(0x2u, m_Shader->GetDirtyConstantBuffers()); // same bytes as the converted value
}
TEST_F(ComputeShaderKernelsTest, UnsetBuiltinParametersComeFromTheDeviceState)
{
    ComputeShaderVariant& variant = AddVariant();
    ComputeShaderKernel& kernel = AddKernel(variant, "CSMain");
    kernel.cbs.push_back(KernelsResource("Params", 0));
    ComputeShaderCB& buffer = variant.constantBuffers.emplace_back();
    buffer.name = GetPropertyNameID("Params");
    buffer.byteSize = 96;
    const int32_t cameraPos = GetPropertyNameID("_WorldSpaceCameraPos");
    const int32_t view = GetPropertyNameID("nuvro_MatrixV");
    const int32_t tint = GetPropertyNameID("_Tint");
    // The top two bits of a property name tell its kind, 1 for a built-in vector and 2 for a
    // built-in matrix. The low 30 bits are the index into the device's array of that kind.
    ASSERT_EQ(1u, uint32_t(cameraPos) >> 30);
    ASSERT_EQ(2u, uint32_t(view) >> 30);
    // The layout is packed: the vector takes bytes 0 to 15, the matrix 16 to 79 and the tint 80 to
    // 95, which adds up to the byteSize of 96.
    buffer.params.push_back(ComputeShaderParam{cameraPos, 0, 0, 0, 1, 4});
    buffer.params.push_back(ComputeShaderParam{view, 0, 16, 0, 4, 4});
    buffer.params.push_back(ComputeShaderParam{tint, 0, 80, 0, 1, 4});
    m_Shader->CreateKernels();

    BuiltinShaderParams& builtins = m_Device.GetBuiltinParams();
    const int cameraIndex = int(uint32_t(cameraPos) & 0x3FFFFFFFu);
    const float position[4] = {1, 2, 3, 1};
    std::memcpy(builtins.vectors[cameraIndex], position, sizeof(position));
    Matrix4x4f matrix;
    // Sixteen different values, from 10 to 25, so a transposed or shifted matrix would show.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i + 10);
    builtins.matrices[int(uint32_t(view) & 0x3FFFFFFFu)] = matrix;
    ShaderPropertySheet sheet(kMemShader);
    // "_Tint" is no built-in, so its value has to come from the sheet.
    sheet.SetVector(tint, Vector4f(0.5f, 0.25f, 0.125f, 1.0f));

    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    // Guards the copy below, which reads 24 floats, or 96 bytes.
    ASSERT_EQ(96u, m_Device.constantData.size());
    float written[24];
    std::memcpy(written, m_Device.constantData.data(), sizeof(written));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(position[i], written[i]) << i;
    // The matrix starts at byte 16, which is float 4, and arrives in the order of m_Data.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i + 10), written[4 + i]) << i;
    // Byte 80 is float 20, so the tint fills floats 20 to 23.
    EXPECT_EQ(0.5f, written[20]);
    EXPECT_EQ(1.0f, written[23]);

    // Built-in values are read again at every dispatch.
    const float moved[4] = {7, 8, 9, 1};
    // Changes the device state alone. No setter is called on the shader, so nothing but the
    // dispatch itself can pick up the new position.
    std::memcpy(builtins.vectors[cameraIndex], moved, sizeof(moved));
    ASSERT_TRUE(m_Shader->Dispatch(0, 1, 1, 1, &sheet));
    std::memcpy(written, m_Device.constantData.data(), sizeof(written));
    EXPECT_EQ(7.0f, written[0]);
}
} // namespace
