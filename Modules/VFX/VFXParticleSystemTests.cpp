/*
 * Checks how a particle system is built from an asset description, which commands it records per
 * frame and which draws it issues. The fixtures assemble the asset in memory, Build turns its
 * first system description into a live system, and UpdateKeys runs one frame and returns the
 * recorded command keys. Draws go through the callback from GetRenderCallback and end in a
 * recording device, whose lists the tests compare. Spawn progress lives in the system, so
 * successive updates of one system build on each other.
 */
#include "Modules/VFX/Public/VFXParticleSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/VFXSystemOwnerFixture.h"
#include "Modules/VFX/VFXTestMesh.h"
#include "Modules/VFX/VFXTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// The defaulted comparison lets EXPECT_EQ compare whole vectors of draws, so a surplus or missing
// draw fails a test just as a wrong count does.
struct ProceduralDraw
{
    GfxPrimitiveType topology;
    bool indexed;
    int count;
    int instances;
    bool operator==(const ProceduralDraw&) const = default;
};

// Each override calls the base recorder first and then appends the arguments the tests look at.
// The lists keep growing until a test clears them, so a test that draws repeatedly must clear
// between draws or expect the sum.
class ProceduralDrawDevice : public RecordingGfxDevice
{
public:
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        RecordingGfxDevice::DrawProcedural(topology, vertexCount, instanceCount);
        draws.push_back({topology, false, vertexCount, instanceCount});
    }
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int indexCount, int instanceCount) override
    {
        RecordingGfxDevice::DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
        draws.push_back({topology, indexBuffer != nullptr, indexCount, instanceCount});
    }
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        // One call may carry several ranges, one per sub-mesh drawn, and each becomes its own
        // entry. The number of entries therefore says nothing about the number of calls.
        for (int i = 0; i < rangeCount; ++i)
            meshDraws.push_back({ranges[i].firstIndexByte, ranges[i].instanceCount});
    }
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, GfxPrimitiveType topology,
                             VertexDeclaration* declaration, ComputeBufferID arguments, uint32_t argumentsOffset) override
    {
        RecordingGfxDevice::DrawBuffersIndirect(indexBuffer, indexSize, streams, streamCount, topology, declaration, arguments, argumentsOffset);
        indirectOffsets.push_back(argumentsOffset);
    }
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t byteOffset) override
    {
        RecordingGfxDevice::DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, byteOffset);
        indirectOffsets.push_back(byteOffset);
    }
    std::vector<ProceduralDraw> draws;
    // First index byte and instance count of each direct mesh draw.
    std::vector<std::pair<uint32_t, uint32_t>> meshDraws;
    // Filled by both the mesh and the procedural indirect draws, so an offset alone does not tell
    // which path was taken.
    std::vector<uint32_t> indirectOffsets;
};

// Particle systems of one asset: CPU buffer 0 is the spawner's output (spawnCount first),
// GPU buffer 0 the attributes.
class VFXParticleSystemTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterVisualEffectAssetClass();
        RegisterComputeShaderClass();
        RegisterVFXManagerClass();
        RegisterMeshClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The reset comes before the capabilities are set, because it would otherwise undo them.
        ResetGraphicsCaps();
        GetGraphicsCaps().hasComputeShaders = true;
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        m_Asset = NewObject<VisualEffectAsset>();
        VisualEffectInfo& infos = m_Asset->GetInfos();
        VFXCPUBufferDesc& spawner = infos.m_CPUBuffers.emplace_back();
        spawner.layout.push_back(MakeVFXLayoutElement("spawnCount", VFXValueType::kFloat, 0));
        spawner.capacity = 1;
        spawner.stride = 1;
        VFXGPUBufferDesc& attributes = infos.m_Buffers.emplace_back();
        attributes.size = 400;
        attributes.stride = 4;
        m_Kernels = NewObject<ComputeShader>();
        ComputeShaderVariant& variant = m_Kernels->GetVariants().emplace_back();
        // The variant has to name the renderer that m_Device reports, set above, for its kernels
        // to match the device.
        variant.targetRenderer = kGfxRendererMetal;
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        kernel.name = GetPropertyNameID("CSMain");
        kernel.code.push_back(1);
        m_Kernels->CreateKernels();
        m_Output = MakeShader("output", {});
        m_Manager = NewObject<VFXManager>();
        SetManagerInContext(kVFXManager, m_Manager);
    }
    // Teardown runs from the dependents to what they depend on: the system, then the owner built
    // on the asset, then the asset. The manager releases its graphics resources while the device
    // is still installed, and the device pointers are cleared before m_Device dies with the
    // fixture.
    void TearDown() override
    {
        m_System.reset();
        m_Owner.reset();
        Object::DestroyPersistentAware(m_Asset);
        m_Manager->ReleaseGraphicsResources();
        SetManagerInContext(kVFXManager, nullptr);
        Object::DestroyPersistentAware(m_Manager);
        Object::DestroyPersistentAware(m_Kernels);
        MaterialTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        FastPropertyName::CleanupRegistry();
    }
    // A system reading the spawner's output, with one initialize task, updateCount update
    // tasks and one quad output.
    VFXSystemDesc& AddSystem(int32_t flags, uint32_t capacity, int updateCount = 1)
    {
        VFXSystemDesc& system = m_Asset->GetSystems().emplace_back();
        system.type = kVFXSystemParticle;
        system.flags = flags;
        system.capacity = capacity;
        // Both mappings say index 0 but count in different lists: the spawner input in the CPU
        // buffers, the attribute buffer in the GPU buffers. Tests edit them by position, as
        // buffers[0] and buffers[1], so keep this order.
        system.buffers.push_back(MakeVFXMapping("spawner_input", 0));
        system.buffers.push_back(MakeVFXMapping("attributeBuffer", 0));
        // Task positions matter to the tests: initialize is 0, the updates follow from 1, and the
        // output is at 1 + updateCount. With the default single update the output is task 2, the
        // index passed to GetRenderCallback.
        AddTask(system, kVFXTaskInitialize, m_Kernels);
        for (int i = 0; i < updateCount; ++i)
            AddTask(system, kVFXTaskUpdate, m_Kernels);
        AddTask(system, kVFXTaskOutputQuad, m_Output);
        return system;
    }
    static VFXTaskDesc& AddTask(VFXSystemDesc& system, int32_t type, NamedObject* processor)
    {
        VFXTaskDesc& task = system.tasks.emplace_back();
        task.type = type;
        task.processor = processor;
        return task;
    }
    // Builds the system at index 0, so a test that tries several descriptions must clear the
    // asset's systems before adding the next. Returns null when Create rejects the description,
    // and Init is then skipped. A new owner is made on each call, so values written to the
    // previous one are lost.
    VFXParticleSystem* Build()
    {
        m_Owner = std::make_unique<VFXSystemOwnerFixture>(*m_Asset);
        m_System.reset(VFXSystem::Create(*m_Owner, 0));
        if (m_System != nullptr)
            m_System->Init();
        return static_cast<VFXParticleSystem*>(m_System.get());
    }
    // The keys one update records for the given spawn count.
    std::vector<uint32_t> UpdateKeys(VFXParticleSystem& system, float spawnCount, bool culled = false)
    {
        m_Owner->SetSpawnCount(0, spawnCount);
        VFXFrameData frame = m_Owner->Frame(0.1f);
        frame.culled = culled;
        // Both lists start empty, so the keys come from this call alone. Keys recorded in the
        // render list are not returned; a test that cares about them has to call Update itself.
        // The call also advances the system's spawn index.
        VFXCommandList update;
        VFXCommandList render;
        system.Update(frame, update, render);
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < update.GetCommandCount(); ++i)
            keys.push_back(update.GetEntry(i).key);
        return keys;
    }

    ProceduralDrawDevice m_Device;
    VFXManager* m_Manager = nullptr;
    VisualEffectAsset* m_Asset = nullptr;
    ComputeShader* m_Kernels = nullptr;
    Shader* m_Output = nullptr;
    // Declared before m_System, so that implicit destruction, which runs in reverse order, would
    // also remove the system first.
    std::unique_ptr<VFXSystemOwnerFixture> m_Owner;
    std::unique_ptr<VFXSystem> m_System;
};

// With 30 requested per frame and room for 100, a system without deaths spawns 30, 30, 30, then
// the remaining 10, then nothing. With the kill flag the spawn count is not cut, so six frames
// bring the spawn index to 6 * 30 = 180.
TEST_F(VFXParticleSystemTest, SpawnsStopAtCapacityUnlessParticlesCanDie)
{
    const struct
    {
        int32_t flags;
        std::vector<uint32_t> spawned;
        uint32_t spawnIndex;
    } cases[] = {
        {0, {30, 30, 30, 10, 0, 0}, 100},
        {kVFXSystemHasKill, {30, 30, 30, 30, 30, 30}, 180},
    };
    for (const auto& c : cases)
    {
        m_Asset->GetSystems().clear();
        VFXSystemDesc& system = AddSystem(c.flags, 100);
        if ((c.flags & kVFXSystemHasKill) != 0)
        {
            VFXGPUBufferDesc& deadList = m_Asset->GetInfos().m_Buffers.emplace_back();
            deadList.size = 100;
            deadList.stride = 4;
            // Index 1 is the buffer just added, since SetUp made buffer 0. This holds because a
            // single case takes this branch: a second one would append buffer 2 while the mappings
            // still named 1.
            system.buffers.push_back(MakeVFXMapping("deadList", 1));
            system.buffers.push_back(MakeVFXMapping("deadListCount", 1));
        }
        VFXParticleSystem* particles = Build();
        ASSERT_NE(nullptr, particles) << c.flags;
        std::vector<uint32_t> spawned;
        for (size_t frame = 0; frame < c.spawned.size(); ++frame)
        {
            UpdateKeys(*particles, 30.0f);
            spawned.push_back(particles->GetSpawnedThisFrame());
        }
        EXPECT_EQ(c.spawned, spawned) << c.flags;
        EXPECT_EQ(c.spawnIndex, particles->GetSpawnIndex()) << c.flags;
        // The spawn index may pass the capacity when particles can die, but the particle count
        // stays at 100.
        EXPECT_EQ((c.flags & kVFXSystemHasKill) != 0 ? 100u : c.spawnIndex, particles->GetParticleCount());
    }
}

TEST_F(VFXParticleSystemTest, FrameCommandsFollowTheStepsOfTheLayer)
{
    VFXSystemDesc& desc = AddSystem(0, 1000, 2);
    desc.layer = 2;
    VFXParticleSystem* system = Build();
    ASSERT_NE(nullptr, system);
    // The layer occupies the bits above the low 16 and the step the bits below, so layer 2 at step
    // 3 gives 0x20003.
    const uint32_t layer = 2u << 16;
    const struct
    {
        float spawnCount;
        bool culled;
        std::vector<uint32_t> keys;
    } cases[] = {
        // Initialize at step 3, update task i at 4 + i, the output's material set-up after them.
        {5.0f, false, {layer | 3, layer | 4, layer | 5, layer | 6}},
        // Fractions and negative counts spawn no particle, so nothing is initialized.
        {0.75f, false, {layer | 4, layer | 5, layer | 6}},
        {-3.0f, false, {layer | 4, layer | 5, layer | 6}},
        // A culled frame still simulates but sets up no output.
        {2.0f, true, {layer | 3, layer | 4, layer | 5}},
    };
    // The rows run in order on one system, which is why the spawn index afterwards is 5 + 0 + 0 +
    // 2 = 7. Reordering them is harmless to that sum, but changing a count is not.
    for (const auto& c : cases)
        EXPECT_EQ(c.keys, UpdateKeys(*system, c.spawnCount, c.culled)) << c.spawnCount << (c.culled ? " culled" : "");
    EXPECT_EQ(7u, system->GetSpawnIndex()) << "5 then 2 particles";

    dynamic_array<VFXRenderItem> items(kMemTempAlloc);
    // The last update was culled, yet the output is still listed. Its task index is 3 because one
    // initialize and two update tasks precede it.
    system->CollectRenderItems(items);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(3u, items[0].taskIndex);
    EXPECT_EQ(0, items[0].sortPriority);
    ASSERT_NE(nullptr, items[0].material);
    EXPECT_EQ(m_Output, items[0].material->GetShader());
}

// Each edit breaks one thing in a description that otherwise builds. The lambdas capture nothing,
// so they convert to plain function pointers, and they address buffers and tasks by the positions
// AddSystem gives them.
TEST_F(VFXParticleSystemTest, DescriptionsThatCannotRunMakeNoSystem)
{
    const struct
    {
        const char* what;
        void (*edit)(VFXSystemDesc&);
    } cases[] = {
        {"no attribute buffer", [](VFXSystemDesc& s) { s.buffers.erase(s.buffers.begin() + 1); }},
        {"a spawner input past the CPU buffers", [](VFXSystemDesc& s) { s.buffers[0].index = 1; }},
        {"an initialize task after an update task", [](VFXSystemDesc& s) { std::swap(s.tasks[0], s.tasks[1]); }},
        {"an update task without a compute shader", [](VFXSystemDesc& s) { s.tasks[1].processor = nullptr; }},
        {"an output without a shader", [](VFXSystemDesc& s) { s.tasks[2].processor = nullptr; }},
        {"dying particles without a dead list", [](VFXSystemDesc& s) { s.flags = kVFXSystemHasKill; }},
        {"indirect draws without their buffer", [](VFXSystemDesc& s) { s.flags = kVFXSystemIndirectDraw; }},
        {"a mesh output without its mesh", [](VFXSystemDesc& s) { s.tasks[2].type = kVFXTaskOutputMesh; }},
    };
    // Building the unedited description first shows that the null results below come from the
    // edits and not from the common setup.
    AddSystem(0, 10);
    ASSERT_NE(nullptr, Build()) << "the unedited description";
    for (const auto& c : cases)
    {
        m_Asset->GetSystems().clear();
        c.edit(AddSystem(0, 10));
        EXPECT_EQ(nullptr, Build()) << c.what;
    }
}
// Up to 16384 quads or 8192 cubes go out as one instance holding all indices. One more particle
// switches to fixed batches of 2048 quads or 1024 cubes, with the instance count rounded up: 16385
// / 2048 gives 9. Points take one vertex per particle and lines two.
TEST_F(VFXParticleSystemTest, DirectDrawsOfManyQuadsOrCubesGoAsInstancesOfTheSharedIndexBuffers)
{
    const struct
    {
        int32_t output;
        float particles;
        ProceduralDraw draw;
    } cases[] = {
        {kVFXTaskOutputPoint, 5, {kPrimitivePoints, false, 5, 1}},
        {kVFXTaskOutputLine, 5, {kPrimitiveLines, false, 10, 1}},
        {kVFXTaskOutputQuad, 16384, {kPrimitiveTriangles, true, 6 * 16384, 1}},
        {kVFXTaskOutputQuad, 16385, {kPrimitiveTriangles, true, 6 * 2048, 9}},
        {kVFXTaskOutputCube, 8192, {kPrimitiveTriangles, true, 36 * 8192, 1}},
        {kVFXTaskOutputCube, 8193, {kPrimitiveTriangles, true, 36 * 1024, 9}},
    };
    for (const auto& c : cases)
    {
        m_Asset->GetSystems().clear();
        // The capacity of 20000 exceeds the largest particle count in the table, so no case is cut
        // short by it.
        AddSystem(0, 20000).tasks[2].type = c.output;
        VFXParticleSystem* system = Build();
        ASSERT_NE(nullptr, system);
        UpdateKeys(*system, c.particles);
        const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
        ASSERT_NE(nullptr, callback.draw);
        // The device outlives the cases, so draws of the previous one must go before the
        // comparison with a single expected draw.
        m_Device.draws.clear();
        callback.draw(callback.arguments, 0);
        EXPECT_EQ(std::vector<ProceduralDraw>{c.draw}, m_Device.draws) << c.output << " " << c.particles;
    }
    EXPECT_EQ(nullptr, m_System->GetRenderCallback(nullptr, 1).draw) << "an update task draws nothing";
}
// Mesh outputs read the mesh (expression 0) and the sub-mesh mask (expression 1) from
// the effect's values.
class VFXParticleMeshOutputTest : public VFXParticleSystemTest
{
protected:
    void SetUp() override
    {
        VFXParticleSystemTest::SetUp();
        dynamic_array<VFXExpression>& expressions = m_Asset->GetInfos().m_Expressions.m_Expressions;
        // The second argument matches where BuildMeshOutput writes the value: the mesh at 0 and
        // the mask at word 2.
        expressions.push_back(MakeVFXExpression(1, 0, 0, 0, 0, VFXValueType::kMesh));
        expressions.push_back(MakeVFXExpression(1, 2, 0, 0, 0, VFXValueType::kUint));
        // This becomes GPU buffer 1, which BuildMeshOutput maps as the indirect buffer when asked
        // for indirect draws.
        VFXGPUBufferDesc& indirect = m_Asset->GetInfos().m_Buffers.emplace_back();
        indirect.size = 100;
        indirect.stride = 4;
        m_Mesh = MakeVFXTestMesh(3);
    }
    void TearDown() override
    {
        // The system goes before the mesh it draws. The base teardown resets m_System again, which
        // does nothing on an empty pointer.
        m_System.reset();
        Object::DestroyPersistentAware(m_Mesh);
        VFXParticleSystemTest::TearDown();
    }
    VFXParticleSystem* BuildMeshOutput(bool indirect, uint32_t mask)
    {
        VFXSystemDesc& system = AddSystem(indirect ? kVFXSystemIndirectDraw : 0, 1000);
        VFXTaskDesc& output = system.tasks[2];
        output.type = kVFXTaskOutputMesh;
        output.params.push_back(MakeVFXMapping("mesh", 0));
        output.params.push_back(MakeVFXMapping("subMeshMask", 1));
        if (indirect)
        {
            output.params.push_back(MakeVFXMapping("indirectDraw", 0));
            system.buffers.push_back(MakeVFXMapping("indirectBuffer", 1));
        }
        VFXParticleSystem* particles = Build();
        if (particles != nullptr)
        {
            // The values belong to the owner that Build creates, so they can be written only after
            // it returns.
            m_Owner->GetValues().SetObject(0, m_Mesh->GetInstanceID());
            *m_Owner->GetValues().GetWords(2, 1) = mask;
        }
        return particles;
    }

    Mesh* m_Mesh = nullptr;
};

// Mask 0b101 selects sub-meshes 0 and 2 of three, hence two records and two count copies. Each
// sub-mesh has 3 indices, so the third starts at index 6.
TEST_F(VFXParticleMeshOutputTest, IndirectDrawsTakeOneArgumentsRecordPerSelectedSubMesh)
{
    VFXParticleSystem* system = BuildMeshOutput(true, 0b101);
    ASSERT_NE(nullptr, system);
    const std::vector<uint32_t> keys = UpdateKeys(*system, 10.0f);
    // Update task 0 is step 4, so the output's set-up is step 5 and its count copies step 6.
    EXPECT_EQ(2, std::count(keys.begin(), keys.end(), 6u));
    VFXIndirectArgsTable& table = m_Manager->GetIndirectArgs();
    ASSERT_EQ(2u, table.GetCount());
    const VFXIndirectArgsRecord first = table.GetRecord(0);
    const VFXIndirectArgsRecord second = table.GetRecord(1);
    EXPECT_EQ((std::vector<int32_t>{4, 3, 0, 0}), (std::vector<int32_t>{first.kind, first.a, first.b, first.c}));
    EXPECT_EQ((std::vector<int32_t>{4, 3, 6, 0}), (std::vector<int32_t>{second.kind, second.a, second.b, second.c})) << "sub-mesh 2 starts at index 6";

    GetGraphicsCaps().hasInstancing = true;
    const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
    ASSERT_NE(nullptr, callback.draw);
    callback.draw(callback.arguments, 1u << kShaderChannelVertex);
    // Records are 20 bytes apart, so records 0 and 1 are read at offsets 0 and 20.
    EXPECT_EQ((std::vector<uint32_t>{0, 20}), m_Device.indirectOffsets);
}

TEST_F(VFXParticleMeshOutputTest, DirectDrawsInstanceEveryParticleAndNeedInstancing)
{
    VFXParticleSystem* system = BuildMeshOutput(false, 0b110);
    ASSERT_NE(nullptr, system);
    UpdateKeys(*system, 7.0f);
    const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
    ASSERT_NE(nullptr, callback.draw);

    // Instancing is checked when the callback draws, not when it is obtained: the same callback
    // logs an error here and draws once the capability is switched on.
    GetGraphicsCaps().hasInstancing = false;
    {
        LogCapture log;
        callback.draw(callback.arguments, 1u << kShaderChannelVertex);
        EXPECT_EQ(1, log.Count("VFXMesh rendering requires instancing"));
    }
    EXPECT_TRUE(m_Device.meshDraws.empty());

    GetGraphicsCaps().hasInstancing = true;
    callback.draw(callback.arguments, 1u << kShaderChannelVertex);
    // Mask 0b110 selects sub-meshes 1 and 2, starting at indices 3 and 6. The offsets are in bytes
    // at 2 bytes per index, giving 6 and 12, each with 7 instances for the 7 particles.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{6, 7}, {12, 7}}), m_Device.meshDraws);

    *m_Owner->GetValues().GetWords(2, 1) = 0;
    // The mask is read again on this call, so changing the value takes effect without another
    // update or rebuild.
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 2).draw) << "an empty mask draws nothing";
}
TEST_F(VFXParticleSystemTest, IndirectQuadsReadTheirRecordAndCameraSortedUpdatesRunPerCamera)
{
    VFXSystemDesc& desc = AddSystem(kVFXSystemIndirectDraw, 1000);
    VFXGPUBufferDesc& indirect = m_Asset->GetInfos().m_Buffers.emplace_back();
    indirect.size = 1000;
    indirect.stride = 4;
    desc.buffers.push_back(MakeVFXMapping("indirectBuffer", 1));
    desc.tasks[1].type = kVFXTaskCameraSortUpdate;
    desc.tasks[2].params.push_back(MakeVFXMapping("indirectDraw", 0));
    VFXParticleSystem* system = Build();
    ASSERT_NE(nullptr, system);

    // With record 0 taken, this system's record is 1, so a draw that ignored its record index
    // would show offset 0 instead of 20.
    m_Manager->GetIndirectArgs().Allocate(); // another system's record comes first
    m_Owner->SetSpawnCount(0, 4.0f);
    VFXCommandList update;
    VFXCommandList render;
    // Update is called directly because UpdateKeys would discard the render list checked here.
    system->Update(m_Owner->Frame(0.1f), update, render);
    // The sorted update goes to the per-camera list, not the frame's.
    EXPECT_EQ(1u, render.GetCommandCount());
    VFXIndirectArgsTable& table = m_Manager->GetIndirectArgs();
    ASSERT_EQ(2u, table.GetCount());
    EXPECT_EQ(2, table.GetRecord(1).kind) << "the quad output's kind";
    const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
    ASSERT_NE(nullptr, callback.draw);
    callback.draw(callback.arguments, 0);
    EXPECT_EQ(std::vector<uint32_t>{20}, m_Device.indirectOffsets) << "record 1 of 20-byte arguments";

    VFXFrameData culled = m_Owner->Frame(0.1f);
    culled.culled = true;
    VFXCommandList culledUpdate;
    VFXCommandList culledRender;
    system->Update(culled, culledUpdate, culledRender);
    EXPECT_EQ(0u, culledRender.GetCommandCount()) << "a culled frame sorts for no camera";
}
} // namespace
