#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleInstancing.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticlesAtPointsTestSupport.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// Particles of size 1 at the origin, alive, white.
struct MeshTestParticles
{
    explicit MeshTestParticles(size_t count) : particles(ParticleSystemParticles::Create())
    {
        particles->Resize(count);
        for (size_t i = 0; i < count; ++i)
            SetRestingGeometryParticle(*particles, i, 0.0f, uint32_t(i * 7 + 3));
        particles->PadLastGroup();
    }
    ~MeshTestParticles() { particles->Release(); }
    MeshTestParticles(const MeshTestParticles&) = delete;
    MeshTestParticles& operator=(const MeshTestParticles&) = delete;

    ParticleSystemParticles* particles;
};

const uint8_t kMeshTestStreams[5] = {0, 1, 2, 3, 45};
constexpr uint32_t kMeshTestStride = 44; // position, normal, tangent, colour

class MeshParticleGeometryTest : public ParticleSystemComponentTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSystemComponentTest::RegisterMoreTestClasses();
        RegisterMeshClass();
    }
    void SetUp() override
    {
        ParticleSystemComponentTest::SetUp();
        ResetGraphicsCaps();
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        ParticleSystemComponentTest::TearDown();
    }

    // A mesh of `vertices` vertices on a line along x (normals +z, tangents +x, w -1 when
    // asked for), one triangle list over the first three, repeated.
    Mesh* MakeLineMesh(uint32_t vertices, uint32_t channels = 1u << kShaderChannelVertex, int32_t indexFormat = kMeshIndexFormat16)
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->ResizeVertices(vertices, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator positions = mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
        for (uint32_t v = 0; v < vertices; ++v)
        {
            float* p = positions.As<float>(v);
            p[0] = float(v % 3);
            p[1] = float(v % 2);
            p[2] = 0.0f;
        }
        if ((channels & (1u << kShaderChannelNormal)) != 0)
        {
            const StrideIterator normals = mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
            for (uint32_t v = 0; v < vertices; ++v)
            {
                float* n = normals.As<float>(v);
                n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;
            }
        }
        if ((channels & (1u << kShaderChannelTangent)) != 0)
        {
            const StrideIterator tangents = mesh->GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4);
            for (uint32_t v = 0; v < vertices; ++v)
            {
                float* t = tangents.As<float>(v);
                t[0] = 1.0f, t[1] = 0.0f, t[2] = 0.0f, t[3] = -1.0f;
            }
        }
        mesh->RecalculateBounds();
        std::vector<uint32_t> indices32 = {0, 1, 2};
        std::vector<uint16_t> indices16 = {0, 1, 2};
        SubMesh part;
        part.indexCount = 3;
        part.topology = kMeshTopologyTriangles;
        if (indexFormat == kMeshIndexFormat32)
            mesh->SetIndexData(kMeshIndexFormat32, indices32.data(), 3, &part, 1);
        else
            mesh->SetIndexData(kMeshIndexFormat16, indices16.data(), 3, &part, 1);
        return mesh;
    }

    ParticleSystemRenderer* MakeMeshRenderer(std::initializer_list<Mesh*> meshes)
    {
        GameObject* gameObject = MakeGameObject("meshes");
        ParticleSystemRenderer* renderer = Add<ParticleSystemRenderer>(gameObject);
        int slot = 0;
        for (Mesh* mesh : meshes)
            renderer->SetMeshID(slot++, mesh->GetInstanceID());
        renderer->renderMode = ParticleSystemRenderer::kRenderMesh;
        renderer->UpdateCachedMeshes();
        return renderer;
    }

    // The kernel's output for one particle of a mesh, with the fixed layout of
    // kMeshTestStreams.
    std::vector<float> Transform(Mesh& mesh, const MeshParticleTransform& transform, uint32_t color = 0xFFFFFFFFu)
    {
        MeshTestParticles particles(1);
        ParticleMeshRecord record;
        record.mesh = &mesh.GetSharedMeshData();
        record.vertexCount = mesh.GetVertexCount();
        ParticleRendererSettings settings;
        std::memcpy(settings.vertexStreams, kMeshTestStreams, sizeof(kMeshTestStreams));
        std::vector<uint8_t> bytes(record.vertexCount * kMeshTestStride + 8, 0xCD);
        ParticleStreamTable table;
        uint8_t* end = TransformMeshParticleVertices(record, 0, ParticleGeometryParameters(), 0.0f, color, settings, transform, *particles.particles, 0,
                                                     table, bytes.data());
        EXPECT_EQ(bytes.data() + record.vertexCount * kMeshTestStride, end);
        for (size_t b = record.vertexCount * kMeshTestStride; b < bytes.size(); ++b)
            EXPECT_EQ(0xCD, bytes[b]);
        std::vector<float> out(record.vertexCount * kMeshTestStride / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    static MeshParticleTransform Scaled(float x, float y, float z)
    {
        MeshParticleTransform t;
        t.c[0] = Vector3f(x, 0, 0);
        t.c[1] = Vector3f(0, y, 0);
        t.c[2] = Vector3f(0, 0, z);
        t.c[3] = Vector3f(5, 0, 0);
        t.r[0] = Vector3f(1, 0, 0);
        t.r[1] = Vector3f(0, 1, 0);
        t.r[2] = Vector3f(0, 0, 1);
        return t;
    }

    RecordingGfxDevice m_Device;
};
} // namespace

TEST(MeshParticleIndicesTest, CopiesWholeTrianglesBetweenWidths)
{
    const uint16_t source16[7] = {0, 1, 2, 2, 1, 3, 9};
    const uint32_t source32[3] = {65535, 1, 2};
    struct Case
    {
        bool destination32, source32;
        uint32_t count, offset;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {false, false, 7, 10, {10, 11, 12, 12, 11, 13}},
        {true, false, 6, 70000, {70000, 70001, 70002, 70002, 70001, 70003}},
        {false, true, 3, 1, {0, 2, 3}}, // the low 16 bits of 65536
        {true, true, 3, 0, {65535, 1, 2}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(8 * 4, 0xEE);
        const uint8_t* source = c.source32 ? reinterpret_cast<const uint8_t*>(source32) : reinterpret_cast<const uint8_t*>(source16);
        uint8_t* end = CopyMeshParticleIndices(out.data(), c.destination32, source, c.source32, c.count, c.offset);
        const size_t width = c.destination32 ? 4 : 2;
        EXPECT_EQ(out.data() + c.count * width, end) << "advanced by the whole count";
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            uint32_t value = 0;
            std::memcpy(&value, out.data() + i * width, width);
            EXPECT_EQ(c.expected[i], value) << i;
        }
        for (size_t b = c.expected.size() * width; b < out.size(); ++b)
            EXPECT_EQ(0xEE, out[b]) << "the remainder is left";
    }
}

TEST(MeshParticleRandomTest, MeshChoiceAndFlipDrawsFollowTheSeed)
{
    MeshTestParticles particles(64);
    ParticleMeshBlock block;
    block.meshCount = 2;
    for (size_t i = 0; i < 64; ++i)
    {
        uint32_t draw;
        ParticleRandomStream(particles.particles->randomSeed[i], 0xBC524E5Fu, &draw, 1);
        EXPECT_EQ(int(draw & 1u), GetParticleMeshIndex(block, *particles.particles, i)) << "mesh 1 when the draw is odd";
    }
    // The first output of a stream is the folded one-step form.
    const uint32_t seed = 12345u;
    const uint32_t x = seed + 0xEE4F2BC1u;
    const uint32_t w = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const uint32_t t = x ^ (x << 11);
    uint32_t draws[3];
    ParticleRandomStream(seed, 0xEE4F2BC1u, draws, 3);
    EXPECT_EQ(w ^ (w >> 19) ^ t ^ (t >> 8), draws[0]);
    EXPECT_NE(draws[0], draws[1]);
}

TEST_F(MeshParticleGeometryTest, VertexKernelNormalsColoursAndDegenerateScales)
{
    Mesh* plain = MakeLineMesh(3);
    // No colour channel: exactly the particle colour; no normals or tangents: zero, w 0.
    std::vector<float> out = Transform(*plain, Scaled(2, 2, 2), 0x80402010u);
    EXPECT_EQ(5.0f, out[0]) << "vertex 0 (the mesh origin) sits at the translation";
    EXPECT_EQ(7.0f, out[11]) << "vertex 1 (1, 1, 0) scaled by 2";
    EXPECT_EQ(2.0f, out[12]);
    for (int c = 3; c < 10; ++c)
        EXPECT_EQ(0.0f, out[c]) << c;
    uint32_t color;
    std::memcpy(&color, &out[10], 4);
    EXPECT_EQ(0x80402010u, color);

    Mesh* lit = MakeLineMesh(3, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent));
    struct Case
    {
        const char* name;
        MeshParticleTransform transform;
        float normalZ;
        float tangentX;
    };
    const Case cases[] = {
        {"uniform scale keeps unit normals", Scaled(3, 3, 3), 1.0f, 1.0f},
        {"tiny uniform scale too", Scaled(1e-6f, 1e-6f, 1e-6f), 1.0f, 1.0f},
        {"negligible scale gives zero", Scaled(1e-17f, 1e-17f, 1e-17f), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> v = Transform(*lit, c.transform);
        EXPECT_NEAR(c.normalZ, v[5], 1e-5f) << c.name;
        EXPECT_NEAR(c.tangentX, v[6], 1e-5f) << c.name;
        EXPECT_EQ(-1.0f, v[9]) << c.name << ": w copied";
    }
    // Flattened along z: the pseudo-inverse, nothing infinite or NaN.
    const std::vector<float> flat = Transform(*lit, Scaled(1, 1, 0));
    for (size_t i = 0; i < flat.size(); ++i)
    {
        const bool colourBytes = i % 11 == 10;
        EXPECT_TRUE(colourBytes || std::isfinite(flat[i])) << "float " << i;
    }
}

TEST_F(MeshParticleGeometryTest, PreparationFitsTheIndexLimit)
{
    GetGraphicsCaps().has32BitIndexBuffer = false;
    Mesh* mesh = MakeLineMesh(300);
    ParticleSystemRenderer* renderer = MakeMeshRenderer({mesh});
    MeshTestParticles particles(250);
    ParticleMeshBlock block;
    LogCapture log;
    EXPECT_TRUE(PrepareMeshParticleBuffers(*renderer, *particles.particles, block));
    EXPECT_EQ(218u * 300u, block.vertexTotal);
    EXPECT_EQ(218u * 3u, block.indexTotal);
    EXPECT_EQ(0u, block.index32);
    EXPECT_EQ(1, log.Count("Mesh particle system has too many vertices - some particles will be ignored (75000 exceeds limit of 65535)"));
    ReleaseParticleMeshReferences(block);

    // A 32-bit mesh on a device without 32-bit indices cannot be drawn.
    Mesh* wide = MakeLineMesh(4, 1u << kShaderChannelVertex, kMeshIndexFormat32);
    ParticleSystemRenderer* wideRenderer = MakeMeshRenderer({wide});
    EXPECT_FALSE(PrepareMeshParticleBuffers(*wideRenderer, *particles.particles, block));
    ReleaseParticleMeshReferences(block);
    EXPECT_EQ(1, wide->GetSharedMeshData().RefCount()) << "the references taken are released";
}

TEST_F(MeshParticleGeometryTest, ExpandedDrawingWritesWhatWasReserved)
{
    GetGraphicsCaps().has32BitIndexBuffer = false;
    Mesh* mesh = MakeLineMesh(1000);
    ParticleSystemRenderer* renderer = MakeMeshRenderer({mesh});
    MeshTestParticles particles(100);
    particles.particles->lifetimePercentage[1] = 100.0f;
    ParticleMeshBlock block;
    LogCapture log;
    ASSERT_TRUE(PrepareMeshParticleBuffers(*renderer, *particles.particles, block));
    EXPECT_EQ(65000u, block.vertexTotal) << "65 particles; the 66th would reach 66000";
    renderer->UpdateVertexStreamLayout(true);
    ParticleRendererSettings settings;
    CopyParticleRendererSettings(settings, *renderer);
    settings.pivot = Vector3f(0, 0.5f, 0);
    ASSERT_EQ(16u, settings.vertexStride) << "position and colour for a mesh without normals or UVs";
    ParticleGeometryParameters parameters;
    ParticleGeometryScratch scratch;
    scratch.Allocate(100, false, false);
    std::memcpy(scratch.colors, particles.particles->color.data(), 100 * 4);
    const size_t vertexBytes = size_t(block.vertexTotal) * settings.vertexStride;
    std::vector<uint8_t> vertices(vertexBytes + 64, 0xCD);
    std::vector<uint8_t> indices(size_t(block.indexTotal) * 2 + 64, 0xCD);
    EXPECT_EQ(vertexBytes, GenerateMeshParticleGeometry(block, parameters, *particles.particles, scratch, settings, vertices.data(), indices.data()));
    scratch.Free();
    for (size_t b = vertexBytes; b < vertices.size(); ++b)
        ASSERT_EQ(0xCD, vertices[b]) << "vertex guard " << b;
    for (size_t b = size_t(block.indexTotal) * 2; b < indices.size(); ++b)
        ASSERT_EQ(0xCD, indices[b]) << "index guard " << b;
    // The pivot (0, 0.5, 0) on a mesh 1 unit high moves every vertex up by 0.5.
    float first[3];
    std::memcpy(first, vertices.data(), 12);
    EXPECT_NEAR(0.5f, first[1], 1e-5f);
    // The dead second particle collapses onto its position.
    float dead[3];
    std::memcpy(dead, vertices.data() + size_t(1000 + 1) * settings.vertexStride, 12);
    EXPECT_EQ(0.0f, dead[0]);
    EXPECT_EQ(0.0f, dead[1]);
    // Indices of the second particle are shifted by the first one's vertices.
    uint16_t shifted;
    std::memcpy(&shifted, indices.data() + 3 * 2, 2);
    EXPECT_EQ(1000u, shifted);
    ReleaseParticleMeshReferences(block);
}

// The reservation walks the particles in index order; a sorted draw order that would fit
// more of them still writes no more than was reserved.
TEST_F(MeshParticleGeometryTest, SortedMixedMeshesStayWithinTheReservation)
{
    GetGraphicsCaps().has32BitIndexBuffer = false;
    Mesh* small = MakeLineMesh(100);
    Mesh* large = MakeLineMesh(30000);
    ParticleSystemRenderer* renderer = MakeMeshRenderer({small, large});
    // Three large meshes first, then fifty small ones.
    MeshTestParticles particles(53);
    ParticleMeshBlock probe;
    probe.meshCount = 2;
    uint32_t seed = 1;
    for (size_t i = 0; i < 53; ++i)
    {
        const int wanted = i < 3 ? 1 : 0;
        do
            particles.particles->randomSeed[i] = seed++;
        while (GetParticleMeshIndex(probe, *particles.particles, i) != wanted);
    }
    ParticleMeshBlock block;
    LogCapture log;
    ASSERT_TRUE(PrepareMeshParticleBuffers(*renderer, *particles.particles, block));
    ASSERT_EQ(60000u, block.vertexTotal) << "the third large mesh ends the walk";
    renderer->UpdateVertexStreamLayout(true);
    ParticleRendererSettings settings;
    CopyParticleRendererSettings(settings, *renderer);
    ParticleGeometryScratch scratch;
    scratch.Allocate(53, false, true);
    std::memcpy(scratch.colors, particles.particles->color.data(), 53 * 4);
    // Drawn back to front: the small meshes first.
    for (uint32_t i = 0; i < 53; ++i)
        scratch.sortEntries[i] = {52 - i, 0.0f};
    const size_t reserved = size_t(block.vertexTotal) * settings.vertexStride;
    std::vector<uint8_t> vertices(reserved + 64, 0xCD);
    std::vector<uint8_t> indices(size_t(block.indexTotal) * 2 + 64, 0xCD);
    const size_t written = GenerateMeshParticleGeometry(block, ParticleGeometryParameters(), *particles.particles, scratch, settings, vertices.data(), indices.data());
    scratch.Free();
    EXPECT_LE(written, reserved);
    for (size_t b = reserved; b < vertices.size(); ++b)
        ASSERT_EQ(0xCD, vertices[b]) << "vertex guard " << b;
    for (size_t b = size_t(block.indexTotal) * 2; b < indices.size(); ++b)
        ASSERT_EQ(0xCD, indices[b]) << "index guard " << b;
    ReleaseParticleMeshReferences(block);
}

TEST_F(MeshParticleGeometryTest, SpriteFramesMapTheMeshCoordinatesIntoTheirRectangles)
{
    Mesh* mesh = MakeLineMesh(2, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    const StrideIterator uvs = mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
    uvs.As<float>(0)[0] = 0.0f, uvs.As<float>(0)[1] = 0.0f;
    uvs.As<float>(1)[0] = 1.0f, uvs.As<float>(1)[1] = 1.0f;
    const SpriteFrame sprites[2] = {{Vector2f(0.0f, 0.0f), Vector2f(0.5f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)},
                                    {Vector2f(0.5f, 0.25f), Vector2f(1.0f, 0.75f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)}};
    const struct
    {
        float frame;
        float low[2], high[2];
    } cases[] = {
        {0.25f, {0.0f, 0.0f}, {0.5f, 1.0f}},
        {0.75f, {0.5f, 0.25f}, {1.0f, 0.75f}},
        {1.0f, {0.5f, 0.25f}, {1.0f, 0.75f}}, // a position of 1 stays on the last sprite
    };
    for (const auto& c : cases)
    {
        MeshTestParticles particles(1);
        ParticleMeshRecord record;
        record.mesh = &mesh->GetSharedMeshData();
        record.vertexCount = mesh->GetVertexCount();
        ParticleRendererSettings settings;
        std::memcpy(settings.vertexStreams, kMeshTestStreams, sizeof(kMeshTestStreams));
        settings.texCoordStreams = 1;
        ParticleGeometryParameters parameters;
        parameters.flags = 1u | (1u << kParticleTilesYShift) | (0x3Fu << kParticleUVChannelShift) | kParticleSheetActive;
        parameters.frameCount = 2.0f;
        parameters.spriteFrames = sprites;
        parameters.spriteCount = 2;
        const uint32_t stride = kMeshTestStride + 8;
        std::vector<uint8_t> bytes(record.vertexCount * stride + 8, 0xCD);
        ParticleStreamTable table;
        uint8_t* end = TransformMeshParticleVertices(record, 0, parameters, c.frame, 0xFFFFFFFFu, settings, Scaled(1, 1, 1), *particles.particles, 0,
                                                     table, bytes.data());
        ASSERT_EQ(bytes.data() + record.vertexCount * stride, end);
        float low[2], high[2];
        std::memcpy(low, bytes.data() + kMeshTestStride, 8);
        std::memcpy(high, bytes.data() + stride + kMeshTestStride, 8);
        EXPECT_EQ(low[0], c.low[0]) << c.frame;
        EXPECT_EQ(low[1], c.low[1]) << c.frame;
        EXPECT_EQ(high[0], c.high[0]) << c.frame;
        EXPECT_EQ(high[1], c.high[1]) << c.frame;
    }
}

TEST(MeshParticleInstancingTest, TheInstanceRecordHoldsTheTransformColourAndTheOtherStreams)
{
    // Position is a 3x4 transform (48 bytes), Color a packed colour (4); normals, tangents
    // and mesh UVs come from the mesh; everything else is the custom part.
    struct Case
    {
        std::vector<uint8_t> streams;
        uint32_t recordBytes;
        uint32_t customBytes;
    };
    const Case cases[] = {
        {{0, 1, 3, 4, 45}, 52, 0},
        {{0, 3, 21, 45}, 56, 4},     // AgePercent
        {{0, 2, 5, 26, 45}, 64, 16}, // StableRandomXYZW
        {{3, 45}, 4, 0},
        {{45}, 0, 0},
    };
    for (const Case& c : cases)
    {
        const ParticleInstanceLayout layout = ComputeParticleInstanceLayout(c.streams.data());
        EXPECT_EQ(layout.recordBytes, c.recordBytes) << c.streams.size();
        EXPECT_EQ(layout.customBytes, c.customBytes) << c.streams.size();
    }
    LogCapture log;
    const uint8_t unknown[] = {0, 50, 3, 45};
    EXPECT_EQ(ComputeParticleInstanceLayout(unknown).recordBytes, 52u);
    EXPECT_TRUE(log.Contains("Unexpected Particle System vertex stream (50)"));
    EXPECT_EQ(log.Records().size(), 1u);
}

TEST(MeshParticleInstancingTest, EachMeshCountsTheParticlesThatDrawIt)
{
    MeshTestParticles particles(100);
    ParticleMeshBlock block;
    block.meshCount = 1;
    block.meshes[1].instanceCount = 9; // left from an earlier frame
    CountParticleMeshInstances(block, *particles.particles);
    EXPECT_EQ(block.meshes[0].instanceCount, 100u);
    EXPECT_EQ(block.meshes[1].instanceCount, 0u);

    block.meshCount = 3;
    CountParticleMeshInstances(block, *particles.particles);
    uint32_t expected[3] = {0, 0, 0};
    for (size_t i = 0; i < 100; ++i)
        ++expected[GetParticleMeshIndex(block, *particles.particles, i)];
    uint32_t total = 0;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(block.meshes[k].instanceCount, expected[k]) << k;
        total += block.meshes[k].instanceCount;
    }
    EXPECT_EQ(total, 100u);
    EXPECT_EQ(block.meshes[3].instanceCount, 0u);
}

TEST(MeshParticleInstancingTest, TheUVShiftDescribesAnActiveSheet)
{
    const uint32_t sheet4x2 = 4u | (2u << kParticleTilesYShift) | kParticleSheetActive;
    struct Case
    {
        bool enabled;
        uint32_t flags;
        uint32_t texCoords;
        Vector4f expected;
    };
    const Case cases[] = {
        {true, sheet4x2 | (1u << kParticleUVChannelShift), 1, Vector4f(1.0f, 4.0f, 0.25f, 0.5f)},
        {true, sheet4x2 | (1u << kParticleUVChannelShift), 0, Vector4f(0.0f, 4.0f, 0.25f, 0.5f)},
        {true, sheet4x2, 1, Vector4f(0.0f, 4.0f, 0.25f, 0.5f)},
        {false, sheet4x2, 1, Vector4f(0.0f, 1.0f, 1.0f, 1.0f)},
        {true, sheet4x2 & ~kParticleSheetActive, 1, Vector4f(0.0f, 1.0f, 1.0f, 1.0f)},
        {true, kParticleSheetActive, 1, Vector4f(0.0f, 1.0f, 1.0f, 1.0f)}, // no tiles read as one
    };
    for (const Case& c : cases)
    {
        const Vector4f shift = ParticleInstanceUVShift(c.enabled, c.flags, c.texCoords);
        EXPECT_EQ(shift.x, c.expected.x) << c.flags;
        EXPECT_EQ(shift.y, c.expected.y) << c.flags;
        EXPECT_EQ(shift.z, c.expected.z) << c.flags;
        EXPECT_EQ(shift.w, c.expected.w) << c.flags;
    }
}

TEST_F(MeshParticleGeometryTest, TheInstancingBufferGrowsInStepsOf32AndIsKeptWhileItFits)
{
    ParticleSystem* system = MakeSystem("fx");
    ParticleSystemRenderer* renderer = Add<ParticleSystemRenderer>(system->GetGameObject());
    EXPECT_EQ(renderer->GetInstanceBuffer(), nullptr);
    struct Step
    {
        size_t particles;
        uint32_t stride;
        bool kept;
        uint64_t elements;
    };
    const Step steps[] = {
        {40, 56, false, 64}, {64, 56, true, 64}, {1, 56, true, 64}, {65, 56, false, 96}, {10, 60, false, 32},
    };
    const ComputeBuffer* previous = nullptr;
    for (const Step& step : steps)
    {
        const ComputeBuffer* buffer = renderer->EnsureInstanceBuffer(step.particles, step.stride);
        ASSERT_NE(buffer, nullptr);
        if (step.kept)
        {
            EXPECT_EQ(buffer, previous) << step.particles;
        }
        EXPECT_EQ(buffer->GetCount(), step.elements) << step.particles;
        EXPECT_EQ(buffer->GetStride(), step.stride) << step.particles;
        EXPECT_EQ(renderer->GetInstanceBuffer(), buffer);
        previous = buffer;
    }
    renderer->ReleaseInstanceBuffer();
    EXPECT_EQ(renderer->GetInstanceBuffer(), nullptr);
    renderer->EnsureInstanceBuffer(5, 52);
    // Destroying the renderer frees its buffer (the allocation checks of the test run see
    // a leak otherwise).
    Object::DestroyPersistentAware(system->GetGameObject());
}

TEST_F(MeshParticleGeometryTest, InstancedDrawingWritesEveryParticlesRecordGroupedByMesh)
{
    // 1000 vertices x 100 particles would not fit 16-bit indices expanded; instanced, every
    // particle gets its record.
    GetGraphicsCaps().has32BitIndexBuffer = false;
    ParticleSystemRenderer* renderer = MakeMeshRenderer({MakeLineMesh(1000), MakeLineMesh(4)});
    MeshTestParticles particles(100);
    for (size_t i = 0; i < 100; ++i)
        particles.particles->position[0][i] = float(i);
    ParticleMeshBlock block;
    block.instanced = 1;
    ASSERT_TRUE(PrepareMeshParticleBuffers(*renderer, *particles.particles, block));
    ASSERT_EQ(2, block.meshCount);
    EXPECT_EQ(1, block.instanced) << "the flag survives the preparation";
    CountParticleMeshInstances(block, *particles.particles);
    constexpr uint32_t kRecord = 56;
    block.instanceStride = kRecord;
    ParticleRendererSettings settings;
    settings.renderAlignment = ParticleSystemRenderer::kAlignWorld;
    ParticleGeometryScratch scratch;
    scratch.Allocate(100, false, false);
    for (uint32_t i = 0; i < 100; ++i)
        scratch.colors[i] = 0xFF000000u | i;
    std::vector<uint8_t> records(100 * kRecord + kRecord, 0xCD);
    const size_t written = GenerateMeshParticleGeometry(block, ParticleGeometryParameters(), *particles.particles, scratch, settings, records.data(), nullptr);
    EXPECT_EQ(100u * kRecord, written);
    for (size_t b = 100 * kRecord; b < records.size(); ++b)
        ASSERT_EQ(0xCD, records[b]) << "byte " << b << " past the records";
    // Slots of mesh 0 first, each particle found by its translation; colour, then frame 0.
    std::vector<int> seen(100, 0);
    for (uint32_t slot = 0; slot < 100; ++slot)
    {
        float record[14];
        std::memcpy(record, records.data() + slot * kRecord, sizeof(record));
        const uint32_t particle = uint32_t(record[9]);
        ASSERT_LT(particle, 100u);
        ++seen[particle];
        const int expectedMesh = slot < block.meshes[0].instanceCount ? 0 : 1;
        EXPECT_EQ(expectedMesh, GetParticleMeshIndex(block, *particles.particles, particle)) << slot;
        EXPECT_EQ(1.0f, record[0]) << "unit size, world aligned";
        uint32_t color;
        std::memcpy(&color, &record[12], 4);
        EXPECT_EQ(0xFF000000u | particle, color);
        EXPECT_EQ(0.0f, record[13]) << "no frames";
    }
    for (int count : seen)
        EXPECT_EQ(1, count);
    scratch.Free();
    ReleaseParticleMeshReferences(block);
}

namespace
{
// Notes the base instance each copied property sheet carries.
class InstancePropertyDevice : public RecordingGfxDevice
{
public:
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        const int index = properties.FindPropertyIndex(GetPropertyNameID("nuvro_BaseInstanceID"), kShaderPropFloat);
        baseInstances.push_back(index >= 0 ? properties.GetFloat(index) : -1.0f);
        RecordingGfxDevice::SetShaderPropertiesCopied(properties);
    }
    std::vector<float> baseInstances;
};
} // namespace

TEST_F(MeshParticleGeometryTest, InstancedSystemsDrawEachUsedMeshFromWhereItsRecordsStart)
{
    struct Case
    {
        uint32_t counts[2];
        std::vector<uint32_t> drawnCounts, firstInstances;
        std::vector<float> baseInstances;
    };
    const Case cases[] = {
        {{5, 0}, {5}, {0}, {0.5f}},              // no particle picked the second mesh
        {{3, 2}, {3, 2}, {0, 3}, {0.5f, 3.5f}},
        {{0, 4}, {4}, {0}, {0.5f}},
    };
    Mesh* meshes[2] = {MakeLineMesh(6), MakeLineMesh(9)};
    for (Mesh* mesh : meshes)
        mesh->UploadMeshData(false); // the instanced draw uses the meshes' own buffers
    ParticleSystemRenderer* renderer = MakeMeshRenderer({meshes[0], meshes[1]});
    ComputeBuffer* buffer = renderer->EnsureInstanceBuffer(5, 56);
    for (const Case& c : cases)
    {
        InstancePropertyDevice device;
        SetGfxDevice(&device);
        RenderNodeQueue queue;
        queue.nodes.emplace_back();
        ParticleRenderNodeData node;
        node.renderMode = ParticleSystemRenderer::kRenderMesh;
        ParticleRenderData& data = node.data;
        data.particleCount = c.counts[0] + c.counts[1];
        data.instanced = 1;
        data.meshCount = 2;
        data.instanceBuffer = buffer;
        for (int k = 0; k < 2; ++k)
        {
            data.instanceMeshes[k] = renderer->GetCachedMesh(k);
            data.instanceCounts[k] = c.counts[k];
        }
        queue.nodes[0].rendererData = &node;
        const ParticleDrawEntry entry{0, 0};
        DrawMeshParticlesBatch(queue, &entry, 1, 0);
        const auto& ranges = device.GetDrawnRanges();
        ASSERT_EQ(c.drawnCounts.size(), ranges.size()) << c.counts[0] << " " << c.counts[1];
        for (size_t d = 0; d < ranges.size(); ++d)
        {
            EXPECT_EQ(c.drawnCounts[d], ranges[d].range.instanceCount) << d;
            EXPECT_EQ(c.firstInstances[d], ranges[d].range.instanceOffset) << d;
        }
        EXPECT_EQ(c.baseInstances, device.baseInstances);
        EXPECT_EQ(0, device.CountCalls("DrawBuffersAfterGeometryJobs")) << "nothing expanded";
        SetGfxDevice(&m_Device);
    }
    Object::DestroyPersistentAware(renderer->GetGameObject());
}

TEST_F(MeshParticleGeometryTest, InstancingNeedsTheSettingTheDeviceAndAMaterial)
{
    ParticleSystemRenderer* renderer = MakeMeshRenderer({MakeLineMesh(3)});
    GetGraphicsCaps().hasInstancing = true;
    EXPECT_FALSE(renderer->UsesGPUInstancing()) << "no material";
    renderer->SetMaterialCount(1);
    renderer->SetMaterialID(12345, 0);
    EXPECT_FALSE(renderer->UsesGPUInstancing()) << "a material reference that loads nothing";
    renderer->enableGPUInstancing = false;
    EXPECT_FALSE(renderer->UsesGPUInstancing());
    Object::DestroyPersistentAware(renderer->GetGameObject());
}
