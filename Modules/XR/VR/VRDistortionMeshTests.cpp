/*
 * Checks the distortion meshes against a fake plug-in whose grid has known coordinates, drawing
 * through a recording device so that draws and index counts can be read back. The fixture points
 * the global s_Grid at its own grid record, and the callbacks fill meshes from it and log their
 * calls there. Tests either build one eye mesh directly and compare vertices, or draw through
 * VRDistortionMeshes and compare object IDs and call counts to tell reuse from rebuilding.
 */
#include "Modules/XR/VR/VRDistortionMesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// A plug-in grid: every vertex at (x, y) = (column / (columns - 1), row / (rows - 1)),
// its uv the same, two triangles per cell; it notes the sizes it was asked for.
struct GridPlugin
{
    // One entry per call of the filler, so its size counts the eye meshes built so far.
    std::vector<int32_t> eyes;
    uint32_t columns = 0, rows = 0;
    // Written over the grid's first vertex and first index when set.
    bool firstVertexAtOneHalf = false;
    // 0 leaves the grid's own index alone, which is 0 anyway.
    uint32_t firstIndex = 0;
    bool rebuildOnMaterial = false;
    int materialCalls = 0;
};
// The callbacks are plain function pointers without a user argument, so they reach the running
// test's record through this pointer. It is valid only between SetUp and TearDown.
GridPlugin* s_Grid = nullptr;

// Needs at least two columns and two rows, since the coordinates divide by columns - 1 and rows -
// 1. In a 3 by 2 grid vertex 4 is row 1, column 1, at (0.5, 1).
void FillGrid(int32_t eye, uint32_t columns, uint32_t rows, void* positions, void* uvs, void* indices)
{
    s_Grid->eyes.push_back(eye);
    s_Grid->columns = columns;
    s_Grid->rows = rows;
    float* p = static_cast<float*>(positions);
    float* t = static_cast<float*>(uvs);
    uint32_t* i = static_cast<uint32_t*>(indices);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
        {
            const uint32_t v = row * columns + column;
            p[2 * v] = t[2 * v] = float(column) / float(columns - 1);
            p[2 * v + 1] = t[2 * v + 1] = float(row) / float(rows - 1);
        }
    uint32_t n = 0;
    for (uint32_t row = 0; row + 1 < rows; ++row)
        for (uint32_t column = 0; column + 1 < columns; ++column)
        {
            const uint32_t a = row * columns + column;
            // For the first cell of a 3 by 2 grid a is 0, which gives the triangles 0, 1, 3 and 1,
            // 4, 3; both share the diagonal from 1 to 3.
            const uint32_t cell[6] = {a, a + 1, a + columns, a + 1, a + columns + 1, a + columns};
            for (uint32_t corner : cell)
                i[n++] = corner;
        }
    // The overrides come after the loops, which would otherwise write over them.
    if (s_Grid->firstVertexAtOneHalf)
    {
        p[0] = t[0] = 1.0f;
        p[1] = t[1] = 0.5f;
    }
    if (s_Grid->firstIndex != 0)
        i[0] = s_Grid->firstIndex;
}

// The return value is what PrepareMaterial hands on as the rebuild request.
bool MaterialHook(void*)
{
    ++s_Grid->materialCalls;
    return s_Grid->rebuildOnMaterial;
}

// Supplies the classes, device and shader support that the meshes and the material need, together
// with a small default grid and a list of objects to destroy afterwards.
class VRDistortionMeshTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterMeshClass();
        RegisterTextureClass();
        RegisterTexture2DClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        Texture::InitializeClass();
        s_Grid = &grid;
        // 3 by 2 is the grid behind the expected numbers in the tests that don't change it: 6
        // vertices, 2 cells and 12 indices per eye.
        source.columns = 3;
        source.rows = 2;
        source.fillGrid = &FillGrid;
        source.prepareMaterial = &MaterialHook;
    }
    void TearDown() override
    {
        // The meshes and the material are destroyed first, while the object system, the texture
        // class and the shared mesh data releaser are still set up; the base class is torn down
        // last for the same reason.
        meshes.reset();
        for (Object* object : created)
            Object::DestroyPersistentAware(object);
        s_Grid = nullptr;
        Texture::CleanupClass();
        SetSharedMeshDataReleaser(nullptr);
        MaterialTest::TearDown();
    }
    // The object is listed in created, so TearDown destroys it and the test must not.
    Mesh& NewMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        created.push_back(mesh);
        return *mesh;
    }
    Texture2D* NewTexture()
    {
        Texture2D* texture = NewObject<Texture2D>();
        created.push_back(texture);
        return texture;
    }
    static Vector3f Position(const Mesh& mesh, uint32_t vertex) { return *mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(vertex); }
    static Vector2f UV(const Mesh& mesh, uint32_t vertex) { return *mesh.GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<Vector2f>(vertex); }
    // Null once the mesh is destroyed, which the tests use to prove destruction. The cast is
    // unchecked, so pass only mesh IDs.
    static Mesh* MeshOf(int32_t id) { return static_cast<Mesh*>(Object::IDToPointer(id)); }

    GridPlugin grid;
    VRDistortionSource source;
    // Held by pointer so that a test can destroy it early and look at what the destructor leaves
    // behind.
    std::unique_ptr<VRDistortionMeshes> meshes = std::make_unique<VRDistortionMeshes>();
    std::vector<Object*> created;
};
} // namespace

// 40 * 40 = 1600 vertices and 6 * 39 * 39 = 9126 indices; the channel mask 17 is 1 + 16, the
// position and first texture coordinate bits.
TEST_F(VRDistortionMeshTest, AGridOfNoSizeIsFortyByFortyWithTwoTrianglesPerCell)
{
    source.columns = 0;
    source.rows = 0;
    Mesh& mesh = NewMesh();
    BuildVRDistortionEyeMesh(source, 0, mesh, false, 1.0f);
    EXPECT_EQ(grid.columns, 40u);
    EXPECT_EQ(grid.rows, 40u);
    EXPECT_EQ(mesh.GetVertexCount(), 1600u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 17u);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.ExtractTriangles(triangles);
    EXPECT_EQ(triangles.size(), 9126u);
    EXPECT_STREQ(mesh.GetName(), "DistortMesh");
    EXPECT_EQ(mesh.GetHideFlags(), 61u);
}

TEST_F(VRDistortionMeshTest, EachEyeFillsItsHalfOfTheWindowAndADoubleWideEyeItsHalfOfTheTexture)
{
    // The first vertex becomes (1, 0.5) in both position and uv. At the grid's right edge halving
    // and offset both show: x is 0.5 for eye 0 and 1 for eye 1, and a double-wide u is 1 / 2 = 0.5
    // or 0.5 + 0.5 = 1.
    grid.firstVertexAtOneHalf = true;
    struct Case
    {
        int32_t eye;
        bool doubleWide;
        float divisor;
        Vector3f position;
        Vector2f uv;
    };
    const Case cases[] = {
        {0, false, 1.0f, {0.5f, 0.5f, 0.0f}, {1.0f, 0.5f}},
        {1, false, 1.0f, {1.0f, 0.5f, 0.0f}, {1.0f, 0.5f}},
        {0, true, 2.0f, {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f}},
        {1, true, 2.0f, {1.0f, 0.5f, 0.0f}, {1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewMesh();
        BuildVRDistortionEyeMesh(source, c.eye, mesh, c.doubleWide, c.divisor);
        EXPECT_EQ(grid.eyes.back(), c.eye);
        EXPECT_EQ(Position(mesh, 0), c.position) << c.eye << " " << c.doubleWide;
        EXPECT_EQ(UV(mesh, 0), c.uv) << c.eye << " " << c.doubleWide;
    }
}

TEST_F(VRDistortionMeshTest, AnIndexOutsideThePluginsGridNamesItsFirstVertex)
{
    // The grid has only the vertices 0 to 5, so 1000 has to come back as 0 while the other eleven
    // indices stay in range.
    grid.firstIndex = 1000;
    Mesh& mesh = NewMesh();
    BuildVRDistortionEyeMesh(source, 0, mesh, false, 1.0f);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.ExtractTriangles(triangles);
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_EQ(triangles[0], 0u);
    for (uint32_t index : triangles)
        EXPECT_LT(index, 6u);
}

TEST_F(VRDistortionMeshTest, EachEyeIsDrawnWithItsTextureThroughTheDistortionMaterial)
{
    // The shader must exist before the first draw, because VRDistortionMeshes looks it up only
    // once.
    MakeShader(kVRDistortionShaderName, {{"_MainTex", material_test::kTexture, 0.0f}});
    Texture2D* left = NewTexture();
    Texture2D* right = NewTexture();
    meshes->DrawEyes(source, left, right, nullptr);
    ASSERT_EQ(m_Device.GetDrawnRanges().size(), 2u);
    for (const RecordingGfxDevice::DrawnRange& drawn : m_Device.GetDrawnRanges())
        EXPECT_EQ(drawn.range.indexCount, 12u);
    Material* material = static_cast<Material*>(Object::IDToPointer(meshes->GetMaterialID()));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetHideFlags(), 125u);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), 0) << "cleared after the eyes";
    EXPECT_EQ(grid.eyes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(grid.materialCalls, 1);

    // Kept while the plug-in asks for nothing new; rebuilt when it does.
    const int32_t leftMesh = meshes->GetEyeMeshID(0);
    // The hook is called again but returns false, so the ID stays the same and the filler gets no
    // further call.
    meshes->DrawEyes(source, left, right, nullptr);
    EXPECT_EQ(meshes->GetEyeMeshID(0), leftMesh);
    EXPECT_EQ(grid.eyes.size(), 2u);
    grid.rebuildOnMaterial = true;
    meshes->DrawEyes(source, left, right, nullptr);
    EXPECT_NE(meshes->GetEyeMeshID(0), leftMesh);
    EXPECT_EQ(MeshOf(leftMesh), nullptr) << "the old mesh is destroyed";
    // Two calls from the first draw and two from the rebuild.
    EXPECT_EQ(grid.eyes.size(), 4u);

    // A destroyed material is made again.
    Object::DestroyPersistentAware(material);
    // The stored ID no longer leads to an object, so PrepareMaterial makes a new material from the
    // shader it kept.
    meshes->DrawEyes(source, left, right, nullptr);
    EXPECT_NE(meshes->GetMaterialID(), 0);
    EXPECT_NE(Object::IDToPointer(meshes->GetMaterialID()), nullptr);
}

TEST_F(VRDistortionMeshTest, ADoubleWideTextureIsDrawnOnceThroughBothEyesCombined)
{
    MakeShader(kVRDistortionShaderName, {{"_MainTex", material_test::kTexture, 0.0f}});
    meshes->DrawDoubleWide(source, NewTexture());
    ASSERT_EQ(m_Device.GetDrawnRanges().size(), 1u);
    // 12 indices for each eye, in one draw.
    EXPECT_EQ(m_Device.GetDrawnRanges()[0].range.indexCount, 24u);
    Mesh* combined = MeshOf(meshes->GetCombinedMeshID());
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->GetVertexCount(), 12u);
    EXPECT_EQ(combined->GetSubMeshCount(), 1u);
    // The right eye's last vertex: window x 1.0, texture u 0.5 + 1 / 2.
    EXPECT_EQ(Position(*combined, 11), Vector3f(1.0f, 1.0f, 0.0f));
    // The right eye's vertices follow the left eye's six, so its last one, 5, is 11 in the
    // combined mesh.
    EXPECT_EQ(UV(*combined, 11), Vector2f(1.0f, 1.0f));
    // Vertex 2 ends the left eye's first row: u = 1 / 2 and v = 0.
    EXPECT_EQ(UV(*combined, 2), Vector2f(0.5f, 0.0f)) << "the left eye ends at the middle";

    const int32_t combinedID = meshes->GetCombinedMeshID();
    meshes->DrawDoubleWide(source, NewTexture());
    EXPECT_EQ(meshes->GetCombinedMeshID(), combinedID);
    // Still the two calls of the first draw: a live combined mesh is drawn again without asking
    // for the eye meshes.
    EXPECT_EQ(grid.eyes.size(), 2u);
}

// No shader is made here, so there is no material and the hook is never reached; the meshes are
// built all the same.
TEST_F(VRDistortionMeshTest, WithoutTheShaderNothingIsDrawnAndFreeingDestroysEverything)
{
    meshes->DrawEyes(source, NewTexture(), NewTexture(), nullptr);
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    EXPECT_EQ(meshes->GetMaterialID(), 0);
    const int32_t eyeMeshes[2] = {meshes->GetEyeMeshID(0), meshes->GetEyeMeshID(1)};
    meshes->DrawDoubleWide(source, NewTexture());
    const int32_t combined = meshes->GetCombinedMeshID();
    ASSERT_NE(MeshOf(combined), nullptr);
    // The destructor does the freeing, without an explicit call of Free.
    meshes.reset();
    EXPECT_EQ(MeshOf(eyeMeshes[0]), nullptr);
    EXPECT_EQ(MeshOf(combined), nullptr);
}
