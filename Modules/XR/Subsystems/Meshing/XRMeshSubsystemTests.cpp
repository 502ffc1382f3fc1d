/*
 * Checks the mesh allocator's buffer layout, its reuse and refusal of sizes, the filtering of lent
 * arrays, and the subsystem's static plug-in entries. The layout test compares block offsets from
 * the buffer start with a worked table, while the others look at the state the allocator or
 * subsystem keeps after a call. Everything is called directly on local objects, so no plug-in or
 * running subsystem is needed.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// Gives a block's distance from the buffer start in bytes, with -1 for an absent block so that the
// table can list it like an offset.
ptrdiff_t Offset(const NuvroXRMeshDataAllocator& allocator, const void* pointer)
{
    return pointer == nullptr ? -1 : static_cast<const uint8_t*>(pointer) - allocator.GetBuffer();
}
// Returns a value different from the default's 1, so a result shows which function sits in a slot.
int32_t ProviderSecond(XRSubsystem*, void*, void*) { return 42; }
} // namespace

TEST(XRMeshDataAllocator, TheBufferHoldsPositionsThenTheAllowedAttributesThenIndices)
{
    // Every row uses 4 vertices and 6 indices. With all attributes the blocks take 48, 48, 64, 32
    // and 16 bytes, so 16-bit indices start at 208 and end at 220. With texture coordinates and
    // colours alone they start at 48 + 32 + 16 = 96 and end at 108. Format 2 has no indices, so
    // its buffer stops at 208.
    struct Case
    {
        uint32_t allowed;
        int32_t indexFormat;
        size_t capacity;
        ptrdiff_t normals, tangents, uvs, colors, indices;
    } cases[] = {
        {15, 0, 220, 48, 96, 160, 192, 208},
        {0, 0, 60, -1, -1, -1, -1, 48},
        {15, 1, 232, 48, 96, 160, 192, 208},
        {15, 2, 208, 48, 96, 160, 192, -1},
        {4 | 8, 0, 108, -1, -1, 48, 80, 96},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << " format " << c.indexFormat);
        // A fresh allocator per row, because capacity never shrinks and a larger earlier row would
        // hide a wrong size.
        NuvroXRMeshDataAllocator allocator;
        allocator.SetAllowedAttributes(c.allowed);
        // Asks for all four attributes (15) in every row, so the allowed mask alone decides what
        // is laid out.
        const NuvroXRMeshDescriptor* mesh = allocator.AllocateMesh(4, 6, c.indexFormat, 15, 7);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(allocator.GetCapacity(), c.capacity);
        EXPECT_EQ(Offset(allocator, mesh->positions), 0);
        EXPECT_EQ(Offset(allocator, mesh->normals), c.normals);
        EXPECT_EQ(Offset(allocator, mesh->tangents), c.tangents);
        EXPECT_EQ(Offset(allocator, mesh->textureCoordinates), c.uvs);
        EXPECT_EQ(Offset(allocator, mesh->colors), c.colors);
        EXPECT_EQ(Offset(allocator, mesh->indices), c.indices);
        EXPECT_EQ(mesh->vertexCount, 4u);
        EXPECT_EQ(mesh->indexCount, 6u);
        EXPECT_EQ(mesh->lastArgument, 7);
        EXPECT_TRUE(allocator.IsEngineOwned());
    }
}

TEST(XRMeshDataAllocator, ASmallerMeshReusesTheBufferAndOversizedCountsAreRefused)
{
    NuvroXRMeshDataAllocator allocator;
    allocator.SetAllowedAttributes(15);
    // Needs 100 * 52 + 300 * 4 = 6400 bytes, far more than the 220 of the next mesh, which
    // therefore fits without a new allocation.
    ASSERT_NE(allocator.AllocateMesh(100, 300, 1, 15, 0), nullptr);
    const uint8_t* buffer = allocator.GetBuffer();
    const size_t capacity = allocator.GetCapacity();
    ASSERT_NE(allocator.AllocateMesh(4, 6, 0, 15, 0), nullptr);
    EXPECT_EQ(allocator.GetBuffer(), buffer);
    EXPECT_EQ(allocator.GetCapacity(), capacity);
    // The vertex bytes overflow here, at 52 bytes a vertex; in the next call it is the index
    // bytes, at 4 an index. Both must fail before the buffer is touched.
    EXPECT_EQ(allocator.AllocateMesh(UINT64_MAX / 8, 0, 0, 15, 0), nullptr);
    EXPECT_EQ(allocator.AllocateMesh(0, UINT64_MAX / 2, 1, 0, 0), nullptr);
    EXPECT_EQ(allocator.GetCapacity(), capacity);
}

TEST(XRMeshDataAllocator, LentBuffersKeepOnlyAllowedAttributes)
{
    NuvroXRMeshDataAllocator allocator;
    allocator.SetAllowedAttributes(kXRMeshTangents);
    // Left unset on purpose: only the addresses are compared, since lending copies no data.
    float positions[3], normals[3], tangents[4];
    NuvroXRMeshDescriptor lent{};
    lent.positions = positions;
    lent.normals = normals;
    lent.tangents = tangents;
    lent.vertexCount = 1;
    xr::MeshSubsystem::SetMesh(&allocator, &lent);
    EXPECT_FALSE(allocator.IsEngineOwned());
    EXPECT_EQ(allocator.GetEngineDescriptor().normals, nullptr) << "normals are not allowed";
    EXPECT_EQ(allocator.GetEngineDescriptor().tangents, tangents);
    // The plug-in's view keeps the normals it lent, although the engine's view has dropped them.
    EXPECT_EQ(allocator.GetPluginDescriptor().normals, normals);
    EXPECT_EQ(allocator.GetAttributesInUse(), uint32_t(kXRMeshTangents));
}

TEST(XRMeshSubsystem, EveryEntryToleratesANullFirstArgument)
{
    EXPECT_EQ(xr::MeshSubsystem::AllocateMeshInfos(nullptr, 3), nullptr);
    EXPECT_EQ(xr::MeshSubsystem::AllocateMesh(nullptr, 4, 6, 0, 15, 0), nullptr);
    xr::MeshSubsystem::SetMesh(nullptr, nullptr);
    xr::MeshSubsystem::SetPointer(nullptr, nullptr);
    xr::MeshSubsystem::RegisterMeshProvider(nullptr, nullptr);

    dynamic_array<XRMeshInfo> infos(kMemVR);
    XRMeshInfo* data = static_cast<XRMeshInfo*>(xr::MeshSubsystem::AllocateMeshInfos(&infos, 3));
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(data, infos.data());
    // The list is resized without initialising it, so zero bytes here prove the separate clearing
    // step.
    for (const XRMeshInfo& info : infos)
        for (uint8_t byte : info.bytes)
            EXPECT_EQ(byte, 0);
}

TEST(XRMeshSubsystem, AProviderReplacesOnlyTheFunctionsItSets)
{
    xr::MeshSubsystem subsystem;
    int userData = 0;
    // Sets the middle slot alone; the null slots on both sides must keep the default.
    const xr::MeshProvider provider = {&userData, {nullptr, &ProviderSecond, nullptr}};
    xr::MeshSubsystem::RegisterMeshProvider(&subsystem, &provider);
    const xr::MeshProvider& stored = subsystem.GetProvider();
    EXPECT_EQ(stored.userData, &userData);
    EXPECT_EQ(stored.functions[0](&subsystem, nullptr, nullptr), 1);
    EXPECT_EQ(stored.functions[1](&subsystem, nullptr, nullptr), 42);
    EXPECT_EQ(stored.functions[2](&subsystem, nullptr, nullptr), 1);

    // A null provider on a valid subsystem means unregister: the user data and the functions all
    // go back.
    xr::MeshSubsystem::RegisterMeshProvider(&subsystem, nullptr);
    EXPECT_EQ(subsystem.GetProvider().userData, nullptr);
    EXPECT_EQ(subsystem.GetProvider().functions[1](&subsystem, nullptr, nullptr), 1) << "back to the defaults";
}
