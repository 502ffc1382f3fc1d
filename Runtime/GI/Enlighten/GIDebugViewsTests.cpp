/*
 * Checks the GI debug views on two levels. The plain tests feed numbers to the viewport, decode
 * and wire box computations and compare the results, with no device involved. The fixture tests
 * install a recording device, create the debug shaders by name and then judge a draw by the calls,
 * viewports and index ranges recorded and by the properties left on the debug materials. Since the
 * device and the terrain manager are installed globally, each has to be taken out again before the
 * object behind it goes.
 */
#include "Runtime/GI/Enlighten/GIDebugViews.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GI/Enlighten/GIMeshTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Brings up the object model and adds no debug shaders, which is the state its one test needs.
class GIWireBoxTest : public ObjectModelTest
{
};
}

// Here the width is the limit. The height is rounded down to 253 first and the width derived from
// it, which is why 1012 is expected and not the 1014 pixels available.
TEST(GIDebugViews, AScaledOverlayFitsTheScreenAtTheTexturesAspect)
{
    const GIOverlayViewports view = ComputeGIOverlayViewports(256, 64, 1024, 768, 1.0f);
    EXPECT_TRUE(view.scaled);
    EXPECT_EQ(view.width, 1012);
    EXPECT_EQ(view.height, 253);
    const int32_t border[4] = {4, 4, 1014, 255};
    const int32_t texture[4] = {5, 5, 1012, 253};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.border[i], border[i]) << i;
        EXPECT_EQ(view.texture[i], texture[i]) << i;
    }
}

TEST(GIDebugViews, OverlaySizesForScalesAndShapes)
{
    // Texture size and scale go in; the overlay's size and its scaled flag are expected back. The
    // screen is 1024 x 768 throughout.
    struct Case
    {
        int32_t tw, th;
        float scale;
        int32_t w, h;
        bool scaled;
    };
    // In the tall case the aspect is 4, so the width would allow 4056; the available 758 limits
    // it, and 758 / 4 = 189.5 is rounded down to 189. At scale 0.5 the available height is
    // floor(758.5 * 0.5) = 379, and a square texture takes that for both sides. The empty texture
    // still counts as scaled, because the flag depends on the scale alone.
    const Case cases[] = {
        {256, 64, 0.0f, 256, 64, false},   // own size
        {256, 64, -1.0f, 256, 64, false},  // no scale given
        {64, 256, 1.0f, 189, 758, true},   // tall: the height limits
        {128, 128, 0.5f, 379, 379, true},  // half of the shorter side
        {0, 64, 1.0f, 0, 0, true},         // an empty texture shows nothing
    };
    for (const Case& c : cases)
    {
        const GIOverlayViewports view = ComputeGIOverlayViewports(c.tw, c.th, 1024, 768, c.scale);
        EXPECT_EQ(view.width, c.w) << c.tw << "x" << c.th << " at " << c.scale;
        EXPECT_EQ(view.height, c.h) << c.tw << "x" << c.th << " at " << c.scale;
        EXPECT_EQ(view.scaled, c.scaled);
    }
}

TEST(GIDebugViews, DecodeParametersFollowTheTextureType)
{
    // Neither 2 nor 2.2 occurs among the fixed decode values, so a baked result can't be mistaken
    // for one of them.
    const Vector4f baked(2.0f, 2.2f, 0.0f, 0.0f);
    struct Case
    {
        int32_t type;
        bool rgb9e5;
        bool gamma;
        float decodeX;
        bool linear;
        bool staticUV;
    };
    // The first irradiance row has neither format support nor gamma, the second has both, so the 5
    // and the linear conversion are seen separately. Type 1 in gamma shows that the colour space
    // alone does not ask for conversion.
    const Case cases[] = {
        {5, true, true, 2.0f, false, true},    // baked lightmaps keep their own decode
        {12, true, false, -1.0f, false, true}, // texel validity: baked UVs
        {13, true, false, -1.0f, false, true}, // UV overlap: baked UVs
        {3, false, false, 5.0f, false, false}, // RGBM irradiance
        {3, true, true, -1.0f, true, false},
        {2, true, true, -1.0f, true, false},
        {1, true, true, -1.0f, false, false},
        {4, true, false, -1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        const GIDebugDecode decode = GetDebugDecodeParameters(c.type, baked, c.rgb9e5, c.gamma);
        EXPECT_EQ(decode.decode.x, c.decodeX) << c.type;
        // The fixed y, z and w apply to every type but 5, whose y is the 2.2 passed in.
        if (c.type != 5)
        {
            EXPECT_EQ(decode.decode.y, 1.0f) << c.type;
            EXPECT_EQ(decode.decode.z, 0.0f) << c.type;
            EXPECT_EQ(decode.decode.w, 0.0f) << c.type;
        }
        EXPECT_EQ(decode.convertToLinear, c.linear) << c.type;
        EXPECT_EQ(decode.staticUV, c.staticUV) << c.type;
    }
}

// The extents (100, 10, 1) grow to (101, 10.1, 1.01) around the centre (1, 2, 3), which gives
// corners from (-100, -8.1, 1.99) to (102, 12.1, 4.01). Three different extents show that the
// growth is relative to each axis.
TEST(GIDebugViews, TheWireBoxIsTheBoundsGrownByOnePercent)
{
    const GIWireBoxBatches box = ComputeGIWireBox(AABB(Vector3f(1, 2, 3), Vector3f(100, 10, 1)));
    const Vector3f bottom[5] = {Vector3f(-100, -8.1f, 1.99f), Vector3f(102, -8.1f, 1.99f), Vector3f(102, -8.1f, 4.01f), Vector3f(-100, -8.1f, 4.01f),
                                Vector3f(-100, -8.1f, 1.99f)};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(box.bottom[i].x, bottom[i].x, 1e-4f) << i;
        EXPECT_NEAR(box.bottom[i].y, bottom[i].y, 1e-4f) << i;
        EXPECT_NEAR(box.bottom[i].z, bottom[i].z, 1e-4f) << i;
        EXPECT_NEAR(box.top[i].y, 12.1f, 1e-4f) << i;
        // Both faces take x from the same table, so exact equality holds here, while the computed
        // corners need a tolerance.
        EXPECT_EQ(box.top[i].x, box.bottom[i].x);
    }
    // Edge 2 has to stand on corner 2 of the bottom face and end at the height of the top face.
    EXPECT_EQ(box.edges[2][0].x, box.bottom[2].x);
    EXPECT_EQ(box.edges[2][0].z, box.bottom[2].z);
    EXPECT_EQ(box.edges[2][1].y, box.top[2].y);
}

TEST_F(GIWireBoxTest, WithoutTheUnlitColourShaderTheWireBoxDrawsNothing)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Matrix4x4f world{Matrix4x4f::IdentityTag()};
    // The draw sets an identity matrix, whose value here is 0. An offset of 5 therefore reveals a
    // return path that fails to put the caller's matrix back.
    world.Get(0, 3) = 5.0f;
    device.SetWorldMatrix(world);
    // Forgets the calls made by the set-up, so that the counts below belong to the draw alone.
    device.ClearCalls();
    DrawWireBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 5.0f);
    EXPECT_EQ(device.CountCalls("ImmediateBegin"), 0);
    EXPECT_EQ(device.CountCalls("ImmediateVertex"), 0);
    // The device is a local of this test, so it must not stay installed once the test returns.
    SetGfxDevice(nullptr);
}

namespace
{
// A component standing for a terrain: the terrain manager knows what it is drawn with.
class GIDebugTerrainComponent : public Nuvro::Component
{
public:
    GIDebugTerrainComponent(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    // The record gets its place under Component when RegisterTestClasses registers it. The
    // overlay's check for a component depends on that link.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// A device that keeps every viewport it is given.
class ViewportRecordingDevice : public RecordingGfxDevice
{
public:
    // Notes the rectangle and passes it on, so the base device still holds the current viewport
    // that the overlay reads and later restores.
    void SetViewport(const RectInt& rect) override
    {
        viewports.push_back(rect);
        RecordingGfxDevice::SetViewport(rect);
    }
    std::vector<RectInt> viewports;
};

// Runs the overlay against the recording device with a 256 x 64 texture, and gives access to the
// debug materials so that their properties can be read after a draw.
class GITextureOverlayTest : public material_test::MaterialTest
{
protected:
    // Base types are registered ahead of those derived from them, Texture before Texture2D and
    // TestTexture, Renderer before MeshRenderer. Keep that order when adding a type.
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterObjectClass({&GIDebugTerrainComponent::s_Type, Nuvro::Component::GetTypeStatic(), "GIDebugTerrainComponent", "", "Core", 100043,
                             sizeof(GIDebugTerrainComponent), &ProduceObjectOfType<GIDebugTerrainComponent>});
        RegisterObjectClass({&TestTexture::s_Type, Texture::GetTypeStatic(), "TestTexture", "", "Core", 100027, sizeof(TestTexture),
                             &ProduceObjectOfType<TestTexture>});
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Viewports);
        // This is the viewport the tests expect to find again after a draw. Setting it is recorded
        // too, hence the clear that follows.
        m_Viewports.SetViewport(RectInt{0, 0, 1024, 768});
        m_Viewports.viewports.clear();
        m_Texture = NewObject<TestTexture>();
        m_Texture->width = 256;
        m_Texture->height = 64;
    }
    // The terrain manager is cleared here as well as in the test that sets it, because a failed
    // ASSERT leaves the test body before its own clean-up. The base fixture's device goes back in
    // before the base teardown, since m_Viewports is destroyed with this fixture.
    void TearDown() override
    {
        Object::DestroyPersistentAware(m_Texture);
        SetITerrainManager(nullptr);
        SetGfxDevice(&m_Device);
        MaterialTest::TearDown();
        SetSharedMeshDataReleaser(nullptr);
    }
    // With textureUV false only the border's shader exists, which is how a test reaches the path
    // with a missing texture material.
    void MakeDebugShaders(bool textureUV)
    {
        using namespace material_test;
        MakeShader("Unlit/Color", {{"_Color", kColor, 1.0f}});
        if (textureUV)
            MakeShader("Hidden/GIDebug/TextureUV", {{"_MainTex", kTexture, 0.0f}, {"_StaticUV1", kFloat, 0.0f}, {"_Decode_HDR", kVector, 0.0f},
                                                    {"_ConvertToLinearSpace", kFloat, 0.0f}, {"_Exposure", kFloat, 0.0f}});
    }
    // The drawing code keeps its materials in function-local statics, so a test finds them by
    // searching the live materials for the shader's name. Null means that no draw has created one
    // yet.
    static Material* MaterialOf(const char* shader)
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindAllDerivedObjects(Material::GetTypeStatic(), materials, false);
        for (Object* object : materials)
        {
            Material* material = static_cast<Material*>(object);
            if (material->GetShader() != nullptr && material->GetShader()->GetName() == std::string(shader))
                return material;
        }
        return nullptr;
    }

    ViewportRecordingDevice m_Viewports;
    TestTexture* m_Texture = nullptr;
};
}

TEST_F(GITextureOverlayTest, TheOverlayDrawsItsBorderAndTextureAndLeavesTheDeviceAsItWas)
{
    MakeDebugShaders(true);
    const struct
    {
        float scale;
        RectInt border, texture;
        ColorRGBAf borderColour;
    } cases[] = {
        {1.0f, {4, 4, 1014, 255}, {5, 5, 1012, 253}, ColorRGBAf(1, 1, 1, 1)},
        {0.0f, {4, 4, 258, 66}, {5, 5, 256, 64}, ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        m_Viewports.viewports.clear();
        m_Viewports.ClearCalls();
        EXPECT_TRUE(DrawGITextureOverlay(m_Texture, c.scale, 13, 1024, 768, Vector4f(2, 2, 0, 0))) << c.scale;
        // Three viewports are set per draw: border, texture, and the restored one. The ASSERT
        // stops the test before the indexing below could run past the end.
        ASSERT_EQ(m_Viewports.viewports.size(), 3u) << c.scale;
        EXPECT_EQ(m_Viewports.viewports[0], c.border) << c.scale;
        EXPECT_EQ(m_Viewports.viewports[1], c.texture) << c.scale;
        EXPECT_EQ(m_Viewports.viewports[2], (RectInt{0, 0, 1024, 768})) << "the viewport is put back";
        EXPECT_EQ(m_Viewports.CountCalls("ImmediateBegin"), 2);
        // Two quads of four corners each.
        EXPECT_EQ(m_Viewports.CountCalls("ImmediateVertex"), 8);
        Material* border = MaterialOf("Unlit/Color");
        ASSERT_NE(border, nullptr);
        // Both cases use the same cached material, so its colour has to be read after each draw,
        // before the next one overwrites it.
        EXPECT_EQ(border->GetColor(ID("_Color")), c.borderColour) << c.scale;
    }
    // Type 13 lives in the baked UVs and decodes as (-1, 1, 0, 0).
    Material* texture = MaterialOf("Hidden/GIDebug/TextureUV");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFloat(ID("_StaticUV1")), 1.0f);
    // The decode vector is read back as a colour. The (2, 2, 0, 0) passed to the draw must not
    // appear, as type 13 takes the fixed values.
    const ColorRGBAf decode = texture->GetColor(ID("_Decode_HDR"));
    EXPECT_EQ(decode, ColorRGBAf(-1, 1, 0, 0));
}

TEST_F(GITextureOverlayTest, WithoutItsTextureMaterialOnlyTheBorderIsDrawn)
{
    MakeDebugShaders(false);
    EXPECT_FALSE(DrawGITextureOverlay(m_Texture, 1.0f, 1, 1024, 768, Vector4f(1, 1, 0, 0)));
    EXPECT_EQ(m_Viewports.CountCalls("ImmediateBegin"), 1);
    ASSERT_FALSE(m_Viewports.viewports.empty());
    // The last viewport is the original one, so the restore also happens when the texture's quad
    // is left out.
    EXPECT_EQ(m_Viewports.viewports.back(), (RectInt{0, 0, 1024, 768}));
    EXPECT_FALSE(DrawGITextureOverlay(nullptr, 1.0f, 1, 1024, 768, Vector4f(1, 1, 0, 0)));
}

TEST_F(GITextureOverlayTest, TheSelectionsDrawingBoxesAMeshRendererAndOverlaysTheTexture)
{
    MakeDebugShaders(true);
    Texture2D* texture = NewObject<Texture2D>();
    MeshRenderer* renderer = NewObject<MeshRenderer>();
    const struct
    {
        Object* target;
        // A wire box takes six line batches, two faces and four upright edges. The overlay's two
        // quads are added in the comparison, so the renderer expects 8 and the plain texture
        // object 2.
        int lineBatches;
    } cases[] = {{renderer, 6}, {m_Texture, 0}};
    for (const auto& c : cases)
    {
        m_Viewports.ClearCalls();
        // The shader for the UV layout is not created in this test, so the layout pass fails and
        // adds nothing to the count.
        DrawGIOverlayForTarget(*texture, *c.target, 3);
        EXPECT_EQ(m_Viewports.CountCalls("ImmediateBegin"), c.lineBatches + 2) << c.lineBatches;
    }
    Object::DestroyPersistentAware(renderer);
    Object::DestroyPersistentAware(texture);
}

// Over a scaled texture the selection's lightmap UVs are drawn in wireframe in the
// highlight colour: a renderer batched with two sub-meshes from sub-mesh 2 draws 2, 3, 3
// for its three slots, a terrain its GI mesh's sub-mesh 0; baked texture types show the
// baked UVs; at the texture's own size no layout is drawn; the wireframe flag is put back.
TEST_F(GITextureOverlayTest, TheSelectionsUVLayoutIsDrawnInWireframeOverAScaledTexture)
{
    using namespace material_test;
    MakeDebugShaders(true);
    MakeShader("Hidden/GIDebug/UV1sAsPositions", {{"_Color", kColor, 0.0f}, {"_StaticUV1", kFloat, 0.0f}});
    Mesh* mesh = gi_test::MakeFourSubMeshMesh();
    MeshRenderer* renderer = NewObject<MeshRenderer>();
    renderer->SetMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(3);
    renderer->SetStaticBatchInfo(2, 2);
    GIDebugTerrainComponent* terrain = NewObject<GIDebugTerrainComponent>();
    TestTerrainManager terrains;
    // Registered under the component's own ID, which is the one the overlay uses to look up a GI
    // mesh.
    terrains.giDrawings[terrain->GetInstanceID()].mesh = mesh;
    SetITerrainManager(&terrains);

    const struct
    {
        const char* name;
        Object* target;
        float scale;
        int32_t type;
        std::vector<uint32_t> subMeshes;
        // The value expected in _StaticUV1. A negative one marks a case in which no layout is
        // drawn, so the material checks are skipped.
        float staticUV;
    } cases[] = {
        {"a renderer, realtime UVs", renderer, 1.0f, 3, {2, 3, 3}, 0.0f},
        {"a renderer, baked UVs", renderer, 1.0f, 13, {2, 3, 3}, 1.0f},
        {"a terrain", terrain, 1.0f, 3, {0}, 0.0f},
        {"at its own size", renderer, 0.0f, 3, {}, -1.0f},
        {"no selection", nullptr, 1.0f, 3, {}, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Viewports.ClearDrawnRanges();
        m_Viewports.ClearCalls();
        EXPECT_TRUE(DrawGITextureOverlay(m_Texture, c.scale, c.type, 1024, 768, Vector4f(1, 1, 0, 0), c.target));
        std::vector<uint32_t> drawn;
        // Turns the byte offset of the first index into a sub-mesh number: offsets 12, 18 and 18
        // stand for sub-meshes 2, 3 and 3.
        for (const RecordingGfxDevice::DrawnRange& range : m_Viewports.GetDrawnRanges())
            drawn.push_back(range.range.firstIndexByte / 6);
        EXPECT_EQ(drawn, c.subMeshes);
        // One call switches wireframe on and one puts the flag back, however many sub-meshes are
        // drawn in between.
        EXPECT_EQ(m_Viewports.CountCalls("SetWireframe"), c.subMeshes.empty() ? 0 : 2);
        EXPECT_FALSE(m_Viewports.GetWireframe());
        if (c.staticUV < 0.0f)
            continue;
        Material* layout = MaterialOf("Hidden/GIDebug/UV1sAsPositions");
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->GetFloat(ID("_StaticUV1")), c.staticUV);
        EXPECT_EQ(layout->GetColor(ID("_Color")), ColorRGBAf(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f));
    }
    // The manager is a local, so it is taken out before the test ends. The renderer is then
    // destroyed before the mesh it refers to.
    SetITerrainManager(nullptr);
    Object::DestroyPersistentAware(terrain);
    Object::DestroyPersistentAware(renderer);
    Object::DestroyPersistentAware(mesh);
}
