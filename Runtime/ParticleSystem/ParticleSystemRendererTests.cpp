/*
 * Checks the particle renderer's settings, its serialized forms, its mesh cache and its mask
 * stencil states against a recording device. The fixture makes renderers and small meshes, and
 * every test builds its own objects on top of it. Upgrade tests describe an old record once and
 * visit that description twice, first to build a type tree and then to write the bytes, so the
 * checked read sees matching layout and data. Mesh tests set references by slot, call
 * UpdateCachedMeshes and then look at the packed cache, which changes only through that call or a
 * mesh's notification. Stencil states must be created before they are asked for, and TearDown
 * releases them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The renderer's fields as older data stores them, written straight from the layout: the
// stream list or the legacy mask of the version, the meshes null.
struct OldRendererRecord
{
    // Version 6 has the layout the plain stream read accepts as it stands; the upgrade tests lower
    // it and read through the type tree instead.
    int version = 6;
    uint16_t renderMode = 0;
    float lengthScale = 2.0f;
    int32_t alignment = 0;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    bool useCustomVertexStreams = false;
    std::vector<uint8_t> streams{0, 1, 3, 4};
    bool hasMask = false;
    // The legacy mask that matches the default list: 27 is 1 + 2 + 8 + 16, so bits 0, 1, 3 and 4
    // are set, which are the ids in streams.
    int32_t mask = 27;

    // Used with both TypeTreeFields and StreamWriteFields, so the order of calls is the stored
    // layout. A field added, moved or left out here changes the tree and the bytes together, but a
    // plain stream read, which goes by position, would then read the wrong bytes.
    template<typename Fields>
    void Visit(Fields& fields)
    {
        fields.Version(version);
        uint16_t sort = 0;
        fields.Basic("m_RenderMode", renderMode);
        fields.Basic("m_SortMode", sort);
        float floats[8] = {0.0f, 0.5f, 0.0f, 0.0f, lengthScale, 0.0f, 1.0f, 0.0f};
        const char* names[8] = {"m_MinParticleSize", "m_MaxParticleSize", "m_CameraVelocityScale", "m_VelocityScale",
                                "m_LengthScale",     "m_SortingFudge",     "m_NormalDirection",     "m_ShadowBias"};
        for (int i = 0; i < 8; ++i)
            fields.Basic(names[i], floats[i]);
        fields.Basic("m_RenderAlignment", alignment);
        Vector3f flip(0.0f, 0.0f, 0.0f);
        auto vector = [&](const char* name, Vector3f& v) {
            fields.Record(name, "Vector3f", &v, [&] {
                fields.Basic("x", v.x);
                fields.Basic("y", v.y);
                fields.Basic("z", v.z);
            });
        };
        vector("m_Pivot", pivot);
        vector("m_Flip", flip);
        // Only the first flag follows the record. The other three are stored as true, so a
        // renderer that reads false for one of them got it from the version upgrade and not from
        // the data.
        bool flags[4] = {useCustomVertexStreams, true, true, true};
        fields.Basic("m_UseCustomVertexStreams", flags[0]);
        fields.Basic("m_EnableGPUInstancing", flags[1]);
        fields.Basic("m_ApplyActiveColorSpace", flags[2]);
        fields.Basic("m_AllowRoll", flags[3]);
        // Four one-byte flags already fill a word, yet the alignment is part of the layout and has
        // to be declared at the same place as in the renderer's own transfer.
        fields.Align();
        // The list and the mask exclude each other and sit at different places: the list comes
        // before the meshes, the mask after them.
        if (!hasMask)
        {
            fields.Array("m_VertexStreams", streams, [&](uint8_t& id) { fields.Basic("data", id); });
            // The list holds single bytes, so its length may leave the position off a word
            // boundary; a list of three needs one byte of padding before the mesh references.
            fields.Align();
        }
        PPtr<Mesh> none;
        for (const char* name : {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"})
            fields.Reference(name, none, "Mesh");
        if (hasMask)
            fields.Basic("m_VertexStreamMask", mask);
        int32_t maskInteraction = 0;
        fields.Basic("m_MaskInteraction", maskInteraction);
    }
};

// Puts a recording device in place of a real one, so the tests run without graphics hardware. The
// mesh class is registered on top of what the component fixture registers, because the tests
// create meshes and refer to them by instance ID.
class ParticleSystemRendererTest : public ParticleSystemComponentTest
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
        // The stencil states go while m_Device is still the current device. The steps after it
        // undo SetUp, and the base fixture, which was set up first, is torn down last.
        ParticleSystemRenderer::ReleaseMaskStencilStates();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        ParticleSystemComponentTest::TearDown();
    }

    ParticleSystemRenderer* MakeRenderer()
    {
        // The name matters: the message about an unreadable mesh quotes it, and a test compares
        // that text.
        GameObject* gameObject = MakeGameObject("fx");
        return Add<ParticleSystemRenderer>(gameObject);
    }
    // A readable mesh of four vertices in one sub-mesh of the topology.
    Mesh* MakeMesh(std::vector<uint16_t> indices, int32_t topology, uint32_t subMeshes = 1)
    {
        Mesh* mesh = NewObject<Mesh>();
        mesh->ResizeVertices(4, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        // The parts do not divide the indices: each is given the full index count, since the one
        // caller that asks for two parts cares only about their number.
        std::vector<SubMesh> parts(subMeshes);
        for (SubMesh& part : parts)
        {
            part.indexCount = static_cast<uint32_t>(indices.size());
            part.topology = topology;
        }
        mesh->SetIndexData(kMeshIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), parts.data(), subMeshes);
        return mesh;
    }

    // Reads the renderer's own fields from a record written by `record`, through the
    // type tree the same record describes.
    void ReadOld(ParticleSystemRenderer& renderer, OldRendererRecord& record)
    {
        // The tree is completed before any byte is written, and the checked read walks the bytes
        // by it. The root pair BeginField and EndField has to wrap the fields here and again in
        // the read below.
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "ParticleSystemRenderer", nullptr, 0);
            TypeTreeFields fields(build);
            record.Visit(fields);
            build.EndField();
        }
        StreamWriteTransfer writer;
        StreamWriteFields out(writer);
        record.Visit(out);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
        transfer.BeginField("Base", "ParticleSystemRenderer", nullptr, false);
        CheckedReadFields fields(transfer);
        // Calls TransferFields and not a whole-object read, because the record holds only the
        // renderer's own fields and nothing of its base classes.
        renderer.TransferFields(fields);
        transfer.EndField();
        // Being in bounds shows that tree and bytes agree in size; a field declared in one and
        // missing in the other could push the reader past the end.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }

    static std::vector<uint8_t> StreamsOf(const ParticleSystemRenderer& renderer)
    {
        // Copies just the counted entries, so the end marker stored after them does not take part
        // in comparisons.
        return std::vector<uint8_t>(renderer.GetVertexStreams(), renderer.GetVertexStreams() + renderer.GetVertexStreamCount());
    }

    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(ParticleSystemRendererTest, ANewRendererHasTheDefaultSettings)
{
    ParticleSystemRenderer& renderer = *MakeRenderer();
    EXPECT_EQ(StreamsOf(renderer), (std::vector<uint8_t>{0, 1, 3, 4}));
    // The slot right after the last counted entry holds the end marker, so the list can be walked
    // without its count.
    EXPECT_EQ(renderer.GetVertexStreams()[4], ParticleSystemRenderer::kVertexStreamEnd);
    EXPECT_EQ(renderer.lengthScale, 2.0f);
    EXPECT_EQ(renderer.maxParticleSize, 0.5f);
    EXPECT_EQ(renderer.normalDirection, 1.0f);
    EXPECT_TRUE(renderer.enableGPUInstancing);
    EXPECT_TRUE(renderer.applyActiveColorSpace);
    EXPECT_TRUE(renderer.allowRoll);
    EXPECT_FALSE(renderer.useCustomVertexStreams);
    EXPECT_EQ(renderer.GetRendererType(), kRendererParticleSystem);
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetLightProbeUsage(), 0u);
    EXPECT_EQ(renderer.GetMeshCount(), 0);
}

// Each case gives raw values and what CheckConsistency must leave. The minimum size is raised to
// 0, the maximum is raised to the minimum, and the flip axes and the normal direction are held
// within 0 to 1.
TEST_F(ParticleSystemRendererTest, ConsistencyKeepsSizesOrderedAndFlipsInRange)
{
    struct Case
    {
        float minSize, maxSize;
        Vector3f flip;
        float normal;
        float expectedMin, expectedMax;
        Vector3f expectedFlip;
        float expectedNormal;
    };
    // A NaN minimum must come out as 0. It compares false with everything, so a clamp written with
    // the comparison the wrong way round would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the second case the maximum 0.1 lies under the minimum 0.3, and the maximum gives way:
    // both end at 0.3. Its flip of (-1, 0.5, 3) becomes (0, 0.5, 1), so each axis is clamped by
    // itself.
    const Case cases[] = {
        {-1.0f, -2.0f, Vector3f(0, 0, 0), 1.0f, 0.0f, 0.0f, Vector3f(0, 0, 0), 1.0f},
        {0.3f, 0.1f, Vector3f(-1.0f, 0.5f, 3.0f), 2.0f, 0.3f, 0.3f, Vector3f(0.0f, 0.5f, 1.0f), 1.0f},
        {nan, 0.4f, Vector3f(0, 1, 0), -1.0f, 0.0f, 0.4f, Vector3f(0, 1, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = *MakeRenderer();
        renderer.minParticleSize = c.minSize;
        renderer.maxParticleSize = c.maxSize;
        renderer.flip = c.flip;
        renderer.normalDirection = c.normal;
        renderer.CheckConsistency();
        EXPECT_EQ(renderer.minParticleSize, c.expectedMin) << c.minSize;
        EXPECT_EQ(renderer.maxParticleSize, c.expectedMax) << c.maxSize;
        EXPECT_EQ(renderer.flip, c.expectedFlip) << c.minSize;
        EXPECT_EQ(renderer.normalDirection, c.expectedNormal) << c.normal;
    }
}

// Writes one renderer and reads the bytes back twice, by position and through a type tree,
// expecting the same settings from both. The values set here mostly differ from a new renderer's,
// so a field that is skipped shows up.
TEST_F(ParticleSystemRendererTest, EveryTransferFormRoundTripsTheSettings)
{
    ParticleSystemRenderer& source = *MakeRenderer();
    source.renderMode = ParticleSystemRenderer::kRenderMesh;
    source.sortMode = 2;
    source.minParticleSize = 0.1f;
    source.velocityScale = 0.75f;
    source.renderAlignment = ParticleSystemRenderer::kAlignFacing;
    source.pivot = Vector3f(1.0f, 2.0f, 3.0f);
    source.flip = Vector3f(0.5f, 0.0f, 1.0f);
    source.useCustomVertexStreams = true;
    source.allowRoll = false;
    const uint8_t streams[3] = {0, 7, 44};
    source.SetVertexStreams(streams, 3);
    Mesh* mesh = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    // Slot 2 is filled and slot 0 left empty, so the check also proves that references keep their
    // slots in storage; packing happens only in the mesh cache.
    source.SetMeshID(2, mesh->GetInstanceID());
    source.maskInteraction = 2;

    StreamWriteTransfer writer;
    source.WriteToStream(writer);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    auto expectSame = [&](const ParticleSystemRenderer& read, const char* form) {
        EXPECT_EQ(read.renderMode, source.renderMode) << form;
        EXPECT_EQ(read.sortMode, 2) << form;
        EXPECT_EQ(read.minParticleSize, 0.1f) << form;
        EXPECT_EQ(read.velocityScale, 0.75f) << form;
        EXPECT_EQ(read.renderAlignment, source.renderAlignment) << form;
        EXPECT_EQ(read.pivot, source.pivot) << form;
        EXPECT_EQ(read.flip, source.flip) << form;
        EXPECT_TRUE(read.useCustomVertexStreams) << form;
        EXPECT_FALSE(read.allowRoll) << form;
        EXPECT_EQ(StreamsOf(read), (std::vector<uint8_t>{0, 7, 44})) << form;
        EXPECT_EQ(read.GetMeshID(2), mesh->GetInstanceID()) << form;
        EXPECT_EQ(read.GetMeshID(0), 0) << form;
        EXPECT_EQ(read.maskInteraction, 2) << form;
        EXPECT_EQ(read.GetStreamLayoutHash(), 0u) << form;
    };
    ParticleSystemRenderer& fast = *MakeRenderer();
    // The hash belongs to the stream list the renderer had before. A read replaces that list, so
    // any nonzero value must be dropped to 0, or the old layout would be taken as still valid.
    fast.SetStreamLayoutHash(99);
    StreamReadTransfer reader(bytes.data(), bytes.size());
    fast.ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    expectSame(fast, "stream");

    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "ParticleSystemRenderer", nullptr, 0);
        // The tree comes from the source itself, so it describes exactly the bytes written above,
        // base class fields included.
        source.BuildTypeTree(build);
        build.EndField();
    }
    ParticleSystemRenderer& checked = *MakeRenderer();
    checked.SetStreamLayoutHash(99);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    transfer.BeginField("Base", "ParticleSystemRenderer", nullptr, false);
    checked.ReadWithTypeTree(transfer);
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    expectSame(checked, "type tree");
    // The source still refers to the mesh by ID, so it is destroyed only after both comparisons
    // have used it.
    DestroyObjectImmediate(mesh);
}

TEST_F(ParticleSystemRendererTest, OldDataIsUpgradedByItsVersion)
{
    struct Case
    {
        int version;
        bool hasMask;
        int32_t mask;
        bool storedCustom;
        std::vector<uint8_t> streams;
        bool custom;
    };
    // The mask expands to stream ids, and one bit may give several. 0x2000 is bit 13 and yields 25
    // and 27; 0x30 is bits 4 and 5, where bit 4 yields 4 and bit 5 yields 5, 5, 8 and 9, the
    // repeat being kept. Version 1 also turns the custom switch on when the mask is not 27, while
    // version 2 leaves the switch as stored.
    const Case cases[] = {
        {2, true, 27, false, {0, 1, 3, 4}, false},
        {2, false, 0, false, {0, 1, 3, 4}, false}, // no mask stored: 27
        {1, true, 27, false, {0, 1, 3, 4}, false}, // the default mask leaves the switch alone
        {1, true, 27, true, {0, 1, 3, 4}, true},
        {1, true, 0x2000, false, {25, 27}, true},
        {2, true, 0x2000, false, {25, 27}, false},
        {2, true, 0x30, false, {4, 5, 5, 8, 9}, false},
    };
    for (const Case& c : cases)
    {
        OldRendererRecord record;
        record.version = c.version;
        record.hasMask = c.hasMask;
        record.mask = c.mask;
        record.useCustomVertexStreams = c.storedCustom;
        if (!c.hasMask)
        {
            // Data of that age without the field at all.
            record.hasMask = false;
            // Visit still writes the list when there is no mask, so it is emptied; the four
            // default ids then cannot have come from the record.
            record.streams.clear();
        }
        ParticleSystemRenderer& renderer = *MakeRenderer();
        ReadOld(renderer, record);
        EXPECT_EQ(StreamsOf(renderer), c.streams) << c.version << " " << c.mask;
        EXPECT_EQ(renderer.useCustomVertexStreams, c.custom) << c.version << " " << c.mask;
        // The record stores true for this flag and the next one, so false proves that the upgrade
        // overrode the data.
        EXPECT_FALSE(renderer.enableGPUInstancing) << "data of version 4 or older draws without instancing";
        EXPECT_FALSE(renderer.applyActiveColorSpace);
    }

    struct ModeCase
    {
        uint16_t mode;
        int version;
        int32_t alignment;
        Vector3f pivot;
    };
    // Every record starts with world alignment and pivot (2, 4, 6). At version 3 the mesh mode is
    // moved to local alignment, and the stretch mode has its pivot halved to (1, 2, 3). The
    // version 4 and 6 rows show newer data staying as stored.
    const ModeCase modes[] = {
        {ParticleSystemRenderer::kRenderMesh, 3, ParticleSystemRenderer::kAlignLocal, Vector3f(2.0f, 4.0f, 6.0f)},
        {ParticleSystemRenderer::kRenderStretch, 3, ParticleSystemRenderer::kAlignWorld, Vector3f(1.0f, 2.0f, 3.0f)},
        {ParticleSystemRenderer::kRenderMesh, 4, ParticleSystemRenderer::kAlignWorld, Vector3f(2.0f, 4.0f, 6.0f)},
        {ParticleSystemRenderer::kRenderStretch, 6, ParticleSystemRenderer::kAlignWorld, Vector3f(2.0f, 4.0f, 6.0f)},
    };
    for (const ModeCase& m : modes)
    {
        OldRendererRecord record;
        record.version = m.version;
        record.renderMode = m.mode;
        record.alignment = ParticleSystemRenderer::kAlignWorld;
        record.pivot = Vector3f(2.0f, 4.0f, 6.0f);
        ParticleSystemRenderer& renderer = *MakeRenderer();
        ReadOld(renderer, record);
        EXPECT_EQ(renderer.renderAlignment, m.alignment) << m.mode << " v" << m.version;
        EXPECT_EQ(renderer.pivot, m.pivot) << m.mode << " v" << m.version;
    }
}

TEST_F(ParticleSystemRendererTest, AStoredStreamListLongerThanTheArrayIsCutWithOneWarning)
{
    OldRendererRecord record;
    record.streams.clear();
    // Sixty entries against room for 45. The ids wrap at 45, so entry 44 is 44 while entries 45 to
    // 59 are 0 to 14 again and would be noticed if they overwrote the start.
    for (int i = 0; i < 60; ++i)
        record.streams.push_back(static_cast<uint8_t>(i % 45));
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    record.Visit(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    ParticleSystemRenderer& renderer = *MakeRenderer();
    LogCapture log;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    // This plain read has no names to find its place by: the 15 surplus bytes must be consumed as
    // well, or the meshes and the mask interaction would be read from the wrong position.
    renderer.TransferFields(fields);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(renderer.GetVertexStreamCount(), 45);
    EXPECT_EQ(renderer.GetVertexStreams()[44], 44);
    // The end marker sits at index 45, so the array needs one more slot than the longest list.
    EXPECT_EQ(renderer.GetVertexStreams()[45], ParticleSystemRenderer::kVertexStreamEnd);
    // One warning covers the whole cut, not one for each dropped entry.
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    EXPECT_EQ(renderer.maskInteraction, 0) << "the fields after the list are read in place";
}

// Slot 0 stays empty, slot 1 has a good mesh, slot 2 one with two parts and slot 3 an unreadable
// one. Only the good mesh is cached, and it moves to cached index 0, so cached indices and
// reference slots must not be mixed up.
TEST_F(ParticleSystemRendererTest, TheUsableMeshesAreCachedPackedFromTheFirstSlot)
{
    ParticleSystemRenderer& renderer = *MakeRenderer();
    Mesh* triangles = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    Mesh* twoParts = MakeMesh({0, 1, 2}, kMeshTopologyTriangles, 2);
    Mesh* hidden = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    hidden->SetName("hidden");
    hidden->SetIsReadable(false);
    renderer.SetMeshID(1, triangles->GetInstanceID());
    renderer.SetMeshID(2, twoParts->GetInstanceID());
    renderer.SetMeshID(3, hidden->GetInstanceID());
    // Counts the references that are set, whether or not their meshes can be used; the cache is
    // not built yet.
    EXPECT_EQ(renderer.GetMeshCount(), 3);

    LogCapture log;
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(renderer.GetCachedMesh(0), triangles);
    EXPECT_EQ(renderer.GetCachedMesh(1), nullptr);
    EXPECT_TRUE(log.Contains("Particle system meshes will only work with exactly one (1) sub mesh"));
    EXPECT_TRUE(log.Contains("No mesh data available for mesh hidden on particle system fx. Make sure Read/Write Enabled is set in the "
                             "importer to work on the particle system renderer"));
    ASSERT_FALSE(log.Records().empty());
    // The messages carry the renderer's ID and not the mesh's, so a click in the log leads to the
    // component to change.
    for (const auto& record : log.Records())
        EXPECT_EQ(record.instanceID, renderer.GetInstanceID());
    EXPECT_EQ(renderer.GetMeshID(3), 0) << "an unreadable mesh is forgotten";
    EXPECT_EQ(renderer.GetMeshID(2), twoParts->GetInstanceID()) << "a mesh of two parts stays set";
    EXPECT_EQ(renderer.GetMeshCount(), 2);
    EXPECT_EQ(renderer.GetMeshBoundsMin(), triangles->GetLocalAABB().GetMin());

    // A deleted mesh leaves its cached slot; the reference is left to the next rebuild.
    triangles->NotifyUsers(GetDidModifyMeshDeleteMessage());
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    // The notification clears just the cached pointer, which would otherwise dangle; the stored ID
    // stays until UpdateCachedMeshes runs.
    EXPECT_EQ(renderer.GetMeshID(1), triangles->GetInstanceID());
    for (Mesh* mesh : {triangles, twoParts, hidden})
        DestroyObjectImmediate(mesh);
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    // The count falls from 2 to 0: the rebuild drops references to destroyed meshes, including the
    // two-part mesh that it kept while that mesh existed.
    EXPECT_EQ(renderer.GetMeshCount(), 0);
}

TEST_F(ParticleSystemRendererTest, AStripMeshKeepsItsTrianglesAndANonStripMeshNoStaleList)
{
    ParticleSystemRenderer& renderer = *MakeRenderer();
    Mesh* list = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    Mesh* strip = MakeMesh({0, 1, 2, 3, 3, 2}, kMeshTopologyTriangleStrip);
    renderer.SetMeshID(0, list->GetInstanceID());
    renderer.SetMeshID(1, strip->GetInstanceID());
    renderer.UpdateCachedMeshes();
    // A triangle list can be used straight from the mesh, so no index copy is cached for it.
    EXPECT_TRUE(renderer.GetCachedMeshIndices(0).empty());
    const dynamic_array<uint32_t>& triangles = renderer.GetCachedMeshIndices(1);
    // The strip 0 1 2 3 3 2 has four windows. 0 1 2 is taken as it is, 1 2 3 is odd and becomes 2
    // 1 3, and 2 3 3 and 3 3 2 repeat an index and are dropped, which leaves six indices.
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}))
        << "the degenerate triangles are skipped, the odd one keeps the winding";

    // The strip moves to slot 0 and a list mesh takes slot 1, whose old strip list must go.
    Mesh* other = MakeMesh({1, 2, 3}, kMeshTopologyTriangles);
    // With slot 0 cleared, the strip in slot 1 packs to cached index 0 and the new mesh in slot 2
    // to index 1. Index 1 held the strip's six indices before, so the rebuild must empty it and
    // not only skip filling it.
    renderer.SetMeshID(0, 0);
    renderer.SetMeshID(2, other->GetInstanceID());
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(renderer.GetCachedMesh(0), strip);
    EXPECT_EQ(renderer.GetCachedMesh(1), other);
    EXPECT_EQ(renderer.GetCachedMeshIndices(0).size(), 6u);
    EXPECT_TRUE(renderer.GetCachedMeshIndices(1).empty());
    for (Mesh* mesh : {list, strip, other})
        DestroyObjectImmediate(mesh);
}

TEST_F(ParticleSystemRendererTest, MaskInteractionWritesItsPropertyAndPicksAStencilState)
{
    // The states are shared by all renderers and must exist before GetDrawStencilState is called;
    // TearDown releases them.
    ParticleSystemRenderer::CreateMaskStencilStates();
    struct Case
    {
        int32_t interaction;
        float property;
        int state;
    };
    // The interaction value doubles as the index of the state. Value 0 is the exception: state 0
    // exists, but the renderer answers null and the property is 0.
    const Case cases[] = {{0, 0.0f, -1}, {1, 1.0f, 1}, {2, 1.0f, 2}};
    const int32_t id = GetPropertyNameID("_MaskInteractionEnabled");
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = *MakeRenderer();
        renderer.maskInteraction = c.interaction;
        renderer.UpdateMaskInteractionProperty();
        const ShaderPropertySheet* sheet = renderer.GetPropertySheet();
        // A new renderer's sheet is looked up only after the update, which has to write the
        // property even when its value is 0.
        ASSERT_NE(sheet, nullptr);
        const int index = sheet->FindPropertyIndex(id, kShaderPropFloat);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sheet->GetFloat(index), c.property) << c.interaction;
        EXPECT_EQ(renderer.GetDrawStencilState(), c.state < 0 ? nullptr : ParticleSystemRenderer::GetMaskStencilState(c.state)) << c.interaction;
    }
    struct StateCase
    {
        bool enabled;
        uint8_t writeMask;
        uint8_t compare;
    };
    // The two enabled states have a write mask of 0, so particles test the stencil buffer without
    // changing what the masks put there. They differ only in the comparison.
    const StateCase states[3] = {{false, 0xFF, 8}, {true, 0, 4}, {true, 0, 5}};
    for (int i = 0; i < 3; ++i)
    {
        const DeviceStencilState* state = ParticleSystemRenderer::GetMaskStencilState(i);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->sourceState.stencilEnable, states[i].enabled) << i;
        EXPECT_EQ(state->sourceState.readMask, 0xFF) << i;
        EXPECT_EQ(state->sourceState.writeMask, states[i].writeMask) << i;
        EXPECT_EQ(state->sourceState.stencilFuncFront, states[i].compare) << i;
        EXPECT_EQ(state->sourceState.stencilFuncBack, states[i].compare) << i;
        EXPECT_EQ(state->sourceState.stencilPassOpFront, 0) << i;
    }
    EXPECT_EQ(ParticleSystemRenderer::kMaskStencilReference, 1);
}

TEST_F(ParticleSystemRendererTest, LoadingGivesTheTrailsAMaterialSlot)
{
    ParticleSystemRenderer& renderer = *MakeRenderer();
    renderer.SetMaterialCount(1);
    renderer.OnLoaded(0);
    EXPECT_EQ(renderer.GetMaterialCount(), 2u);
    // A count of 3 already leaves room for the trails, so loading must not cut it back to 2.
    renderer.SetMaterialCount(3);
    renderer.OnLoaded(0);
    EXPECT_EQ(renderer.GetMaterialCount(), 3u);
    renderer.SetStreamLayoutHash(5);
    // The slot is the second argument, unlike in SetMeshID. Writing slot 1 keeps the hash of 5;
    // writing slot 0 clears it, even though the ID written is 0 both times.
    renderer.SetMaterialID(0, 1);
    EXPECT_EQ(renderer.GetStreamLayoutHash(), 5u) << "only the first material decides the layout";
    renderer.SetMaterialID(0, 0);
    EXPECT_EQ(renderer.GetStreamLayoutHash(), 0u);
}

namespace
{
// Maps the instance IDs it knows and counts what it is asked.
struct MeshRemapper : GenerateIDFunctor
{
    int32_t from = 0;
    int32_t to = 0;
    int asked = 0;
    int32_t GenerateID(int32_t instanceID, uint32_t) override
    {
        // Only the searched ID is counted, so lookups of other references the renderer may hold do
        // not disturb the total.
        asked += instanceID == from ? 1 : 0;
        // Unknown IDs come back unchanged, which is why the empty slot 1 still reads 0 after a
        // pass that writes back.
        return instanceID == from ? to : instanceID;
    }
};
} // namespace

TEST_F(ParticleSystemRendererTest, RemappingVisitsTheMeshReferencesAndWritesThemBackWhenAsked)
{
    ParticleSystemRenderer& renderer = *MakeRenderer();
    Mesh* first = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    Mesh* second = MakeMesh({0, 1, 2}, kMeshTopologyTriangles);
    renderer.SetMeshID(0, first->GetInstanceID());
    renderer.SetMeshID(3, first->GetInstanceID());
    MeshRemapper remapper;
    remapper.from = first->GetInstanceID();
    remapper.to = second->GetInstanceID();
    // The read-only pass has to come first: after the writing pass the slots hold the second mesh,
    // and the searched ID would no longer be found.
    for (bool writeBack : {false, true})
    {
        RemapTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&remapper);
        renderer.RemapReferences(transfer);
        const int32_t expected = writeBack ? second->GetInstanceID() : first->GetInstanceID();
        EXPECT_EQ(renderer.GetMeshID(0), expected) << writeBack;
        EXPECT_EQ(renderer.GetMeshID(3), expected) << writeBack;
        EXPECT_EQ(renderer.GetMeshID(1), 0) << writeBack;
    }
    // Two slots on two passes make 4. The same mesh in slots 0 and 3 is asked for twice, so equal
    // references are not merged.
    EXPECT_EQ(remapper.asked, 4) << "both references on both passes";
    for (Mesh* mesh : {first, second})
        DestroyObjectImmediate(mesh);
}
