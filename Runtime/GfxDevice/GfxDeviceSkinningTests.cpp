/*
 * Runs the skinning, blend shape and bone upload operations against a recording device and fake
 * compute services, and checks what they ask for. The fakes write each load, value, buffer binding
 * and dispatch into one global record, which the tests clear between cases and compare with
 * expected lists. Loaded shaders outlive a single test, so the fixture drops them before and after
 * each one. The bone upload test instead uses the real job system and follows the reference count
 * of the job's record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"

namespace
{
// What the fake compute shader service was asked.
struct ComputeCalls
{
    std::vector<std::string> loaded;
    std::vector<std::pair<int, uint32_t>> values; // name id, first word
    std::vector<std::pair<int, GfxBuffer*>> buffers;
    std::vector<std::vector<uint32_t>> dispatches; // kernel, x, y, z
    bool failLoad = false;
};
// The fakes are lambdas without captures, so they can reach their record only as a global.
ComputeCalls s_Calls;
// Only the address is used, as a non-null shader handle.
int s_Shader = 0;

// An id is 100 plus the position in the table, so "g_mBones" is 100 and "g_VertCount", which both
// shaders read, is 104. An unlisted name gives -1.
int NameId(const char* name)
{
    static const char* const kNames[] = {"g_mBones", "g_SourceVBO", "g_SourceSkin", "g_MeshVertsOut", "g_VertCount", "inOutMeshVertices", "inBlendShapeVertices",
        "g_FirstVert", "g_Weight"};
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (std::strcmp(kNames[i], name) == 0)
            return 100 + i;
    return -1;
}

void InstallFakeComputeShaders()
{
    GfxDeviceServices& services = GetGfxDeviceServices();
    services.getPropertyNameID = &NameId;
    services.loadBuiltinComputeShader = [](const char* name) -> void* {
        s_Calls.loaded.push_back(name);
        return s_Calls.failLoad ? nullptr : &s_Shader;
    };
    services.setComputeValue = [](void*, int nameId, size_t bytes, const void* values) {
        uint32_t word = 0;
        // Copies at most four bytes, so a float such as the blend weight is recorded as its bit
        // pattern.
        std::memcpy(&word, values, std::min<size_t>(bytes, 4));
        s_Calls.values.emplace_back(nameId, word);
    };
    services.setComputeBuffer = [](void*, int, int nameId, GfxBuffer* buffer) { s_Calls.buffers.emplace_back(nameId, buffer); };
    services.dispatchCompute = [](void*, int kernel, uint32_t x, uint32_t y, uint32_t z) { s_Calls.dispatches.push_back({uint32_t(kernel), x, y, z}); };
}

class SkinningTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        // The base SetUp resets the services, so the fakes have to be installed after it or they
        // would be wiped.
        GfxDeviceTest::SetUp();
        s_Calls = ComputeCalls();
        ResetSkinningComputeShaders();
        InstallFakeComputeShaders();
    }
    void TearDown() override
    {
        // Drops the handle to the fake shader, so that a later test does not start with it already
        // loaded.
        ResetSkinningComputeShaders();
        GfxDeviceTest::TearDown();
    }
    RecordingGfxDevice device;
};

TEST_F(SkinningTest, SkinningRunsTheKernelOfTheLayoutOverGroupsOf64Vertices)
{
    GfxBufferDesc desc;
    GfxBuffer source(desc), skin(desc), bones(desc), output(desc);
    struct Case { int bones; uint32_t mask; uint32_t vertices; int kernel; uint32_t groups; };
    // Group counts round up: 64 vertices fill one group, 65 need two. A kernel of -1 marks a case
    // that must dispatch nothing.
    const Case cases[] = {
        {2, 0x7, 100, 7, 2},
        {4, 0x1, 64, 8, 1},
        {1, 0x3, 65, 1, 2},
        {2, 0x0, 100, -1, 0},  // no position: nothing dispatched
        {4, 0x9, 100, -1, 0},  // a channel the kernels do not handle
    };
    for (const Case& c : cases)
    {
        s_Calls.dispatches.clear();
        s_Calls.buffers.clear();
        GPUSkinningInfo info{&source, &skin, &bones, &output, c.vertices, c.bones, c.mask};
        device.SkinOnGPUCompute(info);
        if (c.kernel < 0)
        {
            EXPECT_TRUE(s_Calls.dispatches.empty()) << c.mask;
            continue;
        }
        ASSERT_EQ(s_Calls.dispatches.size(), 1u) << c.mask;
        EXPECT_EQ(s_Calls.dispatches[0], (std::vector<uint32_t>{uint32_t(c.kernel), c.groups, 1, 1}));
        const std::vector<std::pair<int, GfxBuffer*>> bound = {{100, &bones}, {101, &source}, {102, &skin}, {103, &output}};
        EXPECT_EQ(s_Calls.buffers, bound);
        // The values are not cleared between cases, so the newest entry is the one to compare.
        EXPECT_EQ(s_Calls.values.back(), (std::pair<int, uint32_t>{104, c.vertices}));
    }
    // The shader is loaded before the layout is checked, and all five cases share that single
    // load.
    EXPECT_EQ(s_Calls.loaded, std::vector<std::string>{"Internal-Skinning.compute"}) << "loaded once";
}

TEST_F(SkinningTest, BlendShapesPickTheirKernelAndAFailedLoadIsNotRetried)
{
    GfxBufferDesc desc;
    GfxBuffer vertices(desc), deltas(desc);
    struct Case { uint32_t mask; uint32_t vertices; int kernel; };
    // Here -1 covers two reasons for no dispatch: a mask without a kernel (0x8) and a valid mask
    // with zero vertices.
    const Case cases[] = {{0x5, 10, 0}, {0x3, 10, 1}, {0x7, 200, 2}, {0x7, 0, -1}, {0x8, 10, -1}};
    for (const Case& c : cases)
    {
        s_Calls.dispatches.clear();
        device.ApplyBlendShapesOnGPU(GPUBlendShapeInfo{&vertices, &deltas, 0.5f, c.vertices, 3, c.mask});
        if (c.kernel < 0)
            EXPECT_TRUE(s_Calls.dispatches.empty()) << c.mask;
        else
            EXPECT_EQ(s_Calls.dispatches, (std::vector<std::vector<uint32_t>>{{uint32_t(c.kernel), (c.vertices + 63) / 64, 1, 1}})) << c.mask;
    }

    ResetSkinningComputeShaders();
    // The list still holds the blend shape load; a new record makes the count below cover skinning
    // alone.
    s_Calls = ComputeCalls();
    s_Calls.failLoad = true;
    GfxBuffer buffer(desc);
    for (int i = 0; i < 2; ++i)
        device.SkinOnGPUCompute(GPUSkinningInfo{&buffer, &buffer, &buffer, &buffer, 10, 1, 1});
    // The second call finds the load already tried and returns without asking the service again.
    EXPECT_EQ(s_Calls.loaded.size(), 1u);
    EXPECT_TRUE(s_Calls.dispatches.empty());
}

int s_Destroyed = 0;
// Gives bone i a translation of i + 1 along x, so matrices[1] at x = 2 proves that the job ran.
void WriteBones(void* data)
{
    SkinPoseJobData& job = *static_cast<SkinPoseJobData*>(data);
    // The record exposes the matrices as const; the storage is the test's own writable vector.
    Matrix4x4f* matrices = const_cast<Matrix4x4f*>(job.matrices);
    for (uint32_t i = 0; i < job.boneCount; ++i)
        matrices[i].SetTranslate(Vector3f(float(i + 1), 0, 0));
}

TEST_F(SkinningTest, PoseUploadsWaitForTheirJobAndDropTheirReference)
{
    InitJobSystem();
    GfxBufferDesc desc;
    desc.size = 2 * 64; // room for two of the three matrices
    desc.target = kGfxBufferTargetStructured;
    GfxBuffer* bones = device.CreateBuffer(desc);
    GPUSkinPoseBuffer pose;
    pose.bones = bones;
    std::vector<Matrix4x4f> matrices(3);
    SkinPoseJobData* data = new SkinPoseJobData();
    data->matrices = matrices.data();
    data->boneCount = 3;
    data->destroy = [](SkinPoseJobData* record) {
        ++s_Destroyed;
        delete record;
    };
    data->references.store(2); // the producer keeps one
    s_Destroyed = 0;
    // The fence lives inside the record, so the record must outlive the job; the upload waits on
    // that fence before dropping its reference.
    ScheduleJob(data->fence, &WriteBones, data);
    device.UpdateComputeSkinPoseBuffer(&pose, data);
    EXPECT_EQ(device.CountCalls("SetComputeBufferData"), 1);
    // The upload took the count from 2 to 1, so the record is still alive for the producer.
    EXPECT_EQ(s_Destroyed, 0);
    EXPECT_EQ(matrices[1].GetPosition().x, 2.0f) << "the job ran before the upload";
    // Takes the count from 1 to 0 and runs the destroy callback, which deletes the record.
    ReleaseSkinPoseJobData(data);
    EXPECT_EQ(s_Destroyed, 1);
    device.DeleteBuffer(bones);
    ShutdownJobSystem();
    CleanupJobSystem();
}
} // namespace
