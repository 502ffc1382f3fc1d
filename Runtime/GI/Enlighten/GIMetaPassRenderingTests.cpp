#include "Runtime/GI/Enlighten/GIMetaPassRendering.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/GIMeshTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
// A component standing for a terrain: the terrain manager tells what it is drawn with.
class TestTerrainComponent : public Nuvro::Component
{
public:
    TestTerrainComponent(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

std::vector<std::string> s_ConsoleLines;
bool KeepConsoleLine(LogType, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    s_ConsoleLines.push_back(line);
    return false;
}

class GIMetaPassTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterTextureClass();
        RegisterRenderTextureClass();
        RegisterMeshClass();
        RegisterRendererClass();
        RegisterMeshRendererClass();
        RegisterObjectClass({&TestTerrainComponent::s_Type, Nuvro::Component::GetTypeStatic(), "TestTerrainComponent", "", "Core", 100041,
                             sizeof(TestTerrainComponent), &ProduceObjectOfType<TestTerrainComponent>});
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender);
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        InstallSharedMeshDataReleaser();
        ResetRenderTextureRegistries();
        m_BackColor = m_Device.AllocRenderSurface(true);
        m_BackDepth = m_Device.AllocRenderSurface(false);
        m_BackColor->width = m_BackDepth->width = 64;
        m_BackColor->height = m_BackDepth->height = 64;
        m_Device.SetBackBufferColorDepthSurface(m_BackColor, m_BackDepth);
        SetRenderBufferManager(&m_Pool);
        SetITerrainManager(&m_Terrains);
        s_ConsoleLines.clear();
        SetConsolePrintHook(&KeepConsoleLine);
        // The target reads back as what it was cleared to, unless a test paints it.
        m_Device.onReadback = [this](ImageReference& image, int, int, int width, int height, int, int) {
            m_ReadFormats.push_back(image.GetFormat());
            const float* clear = m_Device.GetLastClearColor();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    if (image.GetFormat() == 17)
                    {
                        uint16_t* texel = reinterpret_cast<uint16_t*>(image.GetRowPtr(y)) + size_t(x) * 4;
                        for (int c = 0; c < 4; ++c)
                            texel[c] = Geo::GeoFloatToHalf(m_PaintHalf ? m_Paint[c] : clear[c]);
                    }
                    else
                    {
                        // Bytes as the target holds them: A, R, G, B.
                        uint8_t* texel = image.GetRowPtr(y) + size_t(x) * 4;
                        const float* rgba = m_PaintBytes ? m_Paint : clear;
                        texel[0] = uint8_t(rgba[3] * 255.0f + 0.5f);
                        for (int c = 0; c < 3; ++c)
                            texel[c + 1] = uint8_t(rgba[c] * 255.0f + 0.5f);
                    }
                }
            return m_ReadbackSucceeds;
        };
    }
    void TearDown() override
    {
        m_Device.onReadback = nullptr;
        SetConsolePrintHook(nullptr);
        SetITerrainManager(nullptr);
        RenderTexture::SetActive(nullptr);
        dynamic_array<Object*> objects(kMemTempAlloc);
        for (const TypeRecord* type : {MeshRenderer::GetTypeStatic(), TestTerrainComponent::GetTypeStatic(), Mesh::GetTypeStatic()})
        {
            objects.clear();
            Object::FindAllDerivedObjects(type, objects, false);
            for (Object* object : objects)
                Object::DestroyPersistentAware(object);
        }
        m_Pool.Cleanup();
        SetRenderBufferManager(nullptr);
        MaterialTest::TearDown();
        ResetRenderTextureRegistries();
        m_Device.DeallocRenderSurface(m_BackColor);
        m_Device.DeallocRenderSurface(m_BackDepth);
        SetSharedMeshDataReleaser(nullptr);
    }

    // A shader whose pass 1 of 2 is its meta pass, or of plain passes only.
    Shader* MakeMetaShader(const char* name, bool withMeta)
    {
        Shader* shader = AddShader(name);
        SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
        AddPass(subShader, "FORWARD");
        AddPass(subShader, withMeta ? "META" : "OTHER", withMeta ? LightMode("META") : 0);
        SerializedProperty& texture = shader->GetParsedForm()->m_PropInfo.m_Props.emplace_back();
        texture.m_Name = "_MainTex";
        texture.m_Type = material_test::kTexture;
        texture.m_DefTexture.m_TexDim = 2;
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
        return shader;
    }
    // The draws go through passes without device programs, which only the null renderer
    // takes; RenderGIAlbedo itself refuses that renderer, so they are rendered directly.
    bool RenderAlbedoImage(const MetaPassObject* objects, size_t count, Image& image, float boost = 1.0f)
    {
        m_Device.SetRenderer(kGfxRendererNull);
        const bool rendered = RenderMetaPass(kMetaPassAlbedo, objects, count, kMetaPassOutputAlbedo, image, true, boost);
        m_Device.SetRenderer(kGfxRendererMetal);
        return rendered;
    }
    MeshRenderer* MakeRenderer(Mesh& mesh, std::initializer_list<Material*> materials)
    {
        MeshRenderer* renderer = NewObject<MeshRenderer>();
        renderer->SetMesh(mesh.GetInstanceID());
        renderer->SetMaterialCount(uint32_t(materials.size()));
        uint32_t slot = 0;
        for (Material* material : materials)
            renderer->SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, slot++);
        return renderer;
    }
    static MetaPassObject ObjectFor(const Object& object, Vector4f st = Vector4f(1, 1, 0, 0))
    {
        MetaPassObject entry;
        entry.rendererInstanceID = object.GetInstanceID();
        entry.lightmapScaleOffset[0] = st.x, entry.lightmapScaleOffset[1] = st.y;
        entry.lightmapScaleOffset[2] = st.z, entry.lightmapScaleOffset[3] = st.w;
        return entry;
    }
    std::vector<uint32_t> DrawnSubMeshes() const
    {
        std::vector<uint32_t> subMeshes;
        for (const RecordingGfxDevice::DrawnRange& drawn : m_Device.GetDrawnRanges())
            subMeshes.push_back(drawn.range.firstIndexByte / 6);
        return subMeshes;
    }
    Vector4f Global(const char* name) const
    {
        const ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
        const int index = globals.FindVectorIndex(ID(name));
        return index >= 0 ? globals.GetVector(index) : Vector4f(-1, -1, -1, -1);
    }

    RenderBufferManager m_Pool;
    TestTerrainManager m_Terrains;
    RenderSurfaceBase* m_BackColor = nullptr;
    RenderSurfaceBase* m_BackDepth = nullptr;
    std::vector<TextureFormat> m_ReadFormats;
    bool m_ReadbackSucceeds = true;
    bool m_PaintBytes = false;
    bool m_PaintHalf = false;
    float m_Paint[4] = {0, 0, 0, 0};
};
} // namespace

// With nothing to draw, the images are the clear colours: albedo transparent black, emission
// opaque black; each read back once, at the rendered size, halved for the kit.
TEST_F(GIMetaPassTest, WithoutObjectsTheImagesAreTheClearColours)
{
    MakeMetaShader("Standard", true);
    Material* plain = Material::CreateMaterial(MakeMetaShader("Test/Plain", true), 0);
    const MetaPassObject objects[] = {ObjectFor(*plain)}; // a material is neither renderer nor terrain
    std::vector<uint8_t> albedo(4 * 4 * 4, 0xCD);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, objects, 1, albedo.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f));
    for (uint8_t byte : albedo)
        ASSERT_EQ(byte, 0);
    std::vector<uint16_t> emission(4 * 4 * 4, 0xCDCD);
    ASSERT_TRUE(RenderGIEmission(8, 8, objects, 1, emission.data(), 1, 1, kMetaPassOutputRealtimeEmission, true, nullptr, 1.0f));
    for (size_t i = 0; i < emission.size(); ++i)
        ASSERT_EQ(Geo::GeoHalfToFloat(emission[i]), i % 4 == 3 ? 1.0f : 0.0f) << i;
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    EXPECT_EQ(m_ReadFormats, (std::vector<TextureFormat>{5, 17}));
    EXPECT_EQ(m_Pool.GetInUseTextureCount(), 0u) << "every temporary target is handed back";
}

// Three slots over a renderer batched with two sub-meshes from sub-mesh 2 draw 2, 3, 3;
// everything is drawn again in wireframe, which is off again afterwards; the control
// vectors are zero after the render, the renderer's own property values go with each
// draw, and the read-back albedo comes out in R, G, B, A order.
TEST_F(GIMetaPassTest, EachSlotDrawsItsSubMeshTwiceTheSecondTimeInWireframe)
{
    MakeMetaShader("Standard", true);
    Material* lit = Material::CreateMaterial(MakeMetaShader("Test/Lit", true), 0);
    MeshRenderer* renderer = MakeRenderer(*gi_test::MakeFourSubMeshMesh(), {lit, lit, lit});
    renderer->SetStaticBatchInfo(2, 2);
    renderer->GetWritablePropertySheet().SetFloat(ID("_Glossiness"), 0.5f);
    const MetaPassObject objects[] = {ObjectFor(*renderer, Vector4f(0.5f, 0.25f, 0.125f, 0.0f))};
    m_PaintBytes = true;
    const float paint[4] = {20.0f / 255.0f, 40.0f / 255.0f, 60.0f / 255.0f, 1.0f};
    std::memcpy(m_Paint, paint, sizeof(paint));
    Image image(4, 4, 5);

    ASSERT_TRUE(RenderAlbedoImage(objects, 1, image, 2.0f));
    EXPECT_EQ(DrawnSubMeshes(), (std::vector<uint32_t>{2, 3, 3, 2, 3, 3}));
    EXPECT_EQ(m_Device.CountCalls("SetShaderPropertiesShared"), 6) << "the renderer's own values go with each draw";
    // The wireframe goes on between the two rounds of draws and off after them.
    std::vector<const char*> order;
    for (const char* call : m_Device.Calls())
        if (std::strcmp(call, "DrawBuffers") == 0 || std::strcmp(call, "SetWireframe") == 0)
            order.push_back(call);
    ASSERT_EQ(order.size(), 8u);
    EXPECT_STREQ(order[3], "SetWireframe");
    EXPECT_STREQ(order[7], "SetWireframe");
    EXPECT_FALSE(m_Device.GetWireframe());
    EXPECT_EQ(Global("nuvro_MetaVertexControl"), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(Global("nuvro_MetaFragmentControl"), Vector4f(0, 0, 0, 0));
    const ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
    EXPECT_EQ(globals.GetFloat(globals.FindPropertyIndex(ID("nuvro_OneOverOutputBoost"), kShaderPropFloat)), 0.5f);
    for (int texel = 0; texel < 16; ++texel)
        EXPECT_EQ(std::vector<uint8_t>(image.GetImageData() + texel * 4, image.GetImageData() + texel * 4 + 4), (std::vector<uint8_t>{20, 40, 60, 255})) << texel;
    // The render leaves the device's matrices and the back buffer as they were.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_Device.GetWorldMatrix().m_Data[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

// Emission draws only materials that are realtime emissive and not black (lightmap flags
// 5 are skipped, 1 is drawn), into a half-float target.
TEST_F(GIMetaPassTest, EmissionDrawsOnlyRealtimeEmissiveMaterials)
{
    MakeMetaShader("Standard", true);
    Shader* lit = MakeMetaShader("Test/Lit", true);
    Material* black = Material::CreateMaterial(lit, 0);
    black->SetLightmapFlags(5);
    Material* glowing = Material::CreateMaterial(lit, 0);
    glowing->SetLightmapFlags(1);
    MeshRenderer* renderer = MakeRenderer(*gi_test::MakeFourSubMeshMesh(), {black, glowing});
    const MetaPassObject objects[] = {ObjectFor(*renderer)};
    m_PaintHalf = true;
    m_Paint[0] = 2.0f, m_Paint[3] = 1.0f;
    std::vector<uint16_t> emission(2 * 2 * 4);

    m_Device.SetRenderer(kGfxRendererNull);
    ASSERT_TRUE(RenderGIEmission(4, 4, objects, 1, emission.data(), 1, 1, kMetaPassOutputRealtimeEmission, true, nullptr, 1.0f));
    m_Device.SetRenderer(kGfxRendererMetal);
    EXPECT_EQ(DrawnSubMeshes(), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(m_Device.GetLastClearColor()[3], 1.0f);
    EXPECT_EQ(Geo::GeoHalfToFloat(emission[0]), 2.0f);
    EXPECT_EQ(Global("nuvro_MetaFragmentControl"), Vector4f(0, 0, 0, 0));
}

// A material without a meta pass is drawn with the default material; when that has none
// either, the pair is left out with a console line naming it, and the render still works.
namespace
{
class GIMetaPassFallbackTest : public GIMetaPassTest
{
protected:
    void RenderWithoutMetaPass(bool standardHasMeta)
    {
        MakeMetaShader("Standard", standardHasMeta);
        Material* plain = Material::CreateMaterial(MakeMetaShader("Test/Plain", false), 0);
        MeshRenderer* renderer = MakeRenderer(*gi_test::MakeFourSubMeshMesh(), {plain});
        const MetaPassObject objects[] = {ObjectFor(*renderer)};
        Image image(4, 4, 5);
        EXPECT_TRUE(RenderAlbedoImage(objects, 1, image));
    }
};
} // namespace

TEST_F(GIMetaPassFallbackTest, TheDefaultMaterialsMetaPassDrawsAMaterialWithoutOne)
{
    RenderWithoutMetaPass(true);
    EXPECT_EQ(m_Device.GetDrawnRanges().size(), 2u);
    EXPECT_TRUE(s_ConsoleLines.empty());
}

TEST_F(GIMetaPassFallbackTest, WithoutAnyMetaPassTheObjectIsLeftOutWithAConsoleLine)
{
    RenderWithoutMetaPass(false);
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    ASSERT_EQ(s_ConsoleLines.size(), 2u) << "once for each round of draws";
    EXPECT_NE(s_ConsoleLines[0].find("does not have Meta pass, and could not find default material"), std::string::npos) << s_ConsoleLines[0];
    EXPECT_NE(s_ConsoleLines[0].find(std::string("material '") + Material::GetDefaultMaterial()->GetName() + "'"), std::string::npos) << s_ConsoleLines[0];
}

// A terrain is drawn with its terrain manager's material over its GI mesh (sub-mesh 0),
// the material's main texture put back as it was after the draws; a component the
// manager knows nothing of draws nothing.
TEST_F(GIMetaPassTest, ATerrainDrawsItsManagersMaterialOverItsGIMesh)
{
    MakeMetaShader("Standard", true);
    Material* terrainMaterial = Material::CreateMaterial(MakeMetaShader("Test/Terrain", true), 0);
    TestTerrainComponent* terrain = NewObject<TestTerrainComponent>();
    TestTerrainComponent* unknown = NewObject<TestTerrainComponent>();
    m_Terrains.giDrawings[terrain->GetInstanceID()] = {terrainMaterial, gi_test::MakeFourSubMeshMesh(), nullptr};
    MetaPassObject objects[] = {ObjectFor(*terrain), ObjectFor(*unknown)};
    objects[0].mainTextureScale[0] = 4.0f, objects[0].mainTextureOffset[1] = 0.5f;
    Image image(4, 4, 5);

    ASSERT_TRUE(RenderAlbedoImage(objects, 2, image));
    EXPECT_EQ(DrawnSubMeshes(), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(terrainMaterial->GetTextureScaleAndOffset(ID("_MainTex")), Vector4f(1, 1, 0, 0));
}

// Failures: no device that renders (an error, albedo only), a failed read-back (the
// device's state put back, false), sizes the passes cannot halve, and emission without an
// emission output.
TEST_F(GIMetaPassTest, FailuresReturnFalseAndLeaveTheDeviceAsItWas)
{
    MakeMetaShader("Standard", true);
    std::vector<uint8_t> albedo(64);
    std::vector<uint16_t> emission(64);
    {
        m_Device.SetRenderer(kGfxRendererNull);
        LogCapture log;
        EXPECT_FALSE(RenderGIAlbedo(4, 4, nullptr, 0, albedo.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message, "Error: Global Illumination requires a graphics device to render albedo.");
        m_Device.SetRenderer(kGfxRendererMetal);
    }
    m_ReadbackSucceeds = false;
    m_Device.SetWireframe(true);
    EXPECT_FALSE(RenderGIAlbedo(4, 4, nullptr, 0, albedo.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f));
    EXPECT_FALSE(RenderGIEmission(4, 4, nullptr, 0, emission.data(), 1, 1, kMetaPassOutputRealtimeEmission, true, nullptr, 1.0f));
    EXPECT_TRUE(m_Device.GetWireframe());
    EXPECT_EQ(m_Pool.GetInUseTextureCount(), 0u);
    m_ReadbackSucceeds = true;
    m_ReadFormats.clear();
    EXPECT_FALSE(RenderGIAlbedo(5, 4, nullptr, 0, albedo.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f)) << "an odd width";
    EXPECT_FALSE(RenderGIAlbedo(0, 4, nullptr, 0, albedo.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f));
    EXPECT_FALSE(RenderGIEmission(4, 4, nullptr, 0, emission.data(), 1, 1, kMetaPassOutputAlbedo, true, nullptr, 1.0f))
        << "no emission output asked for: nothing to hand on, so nothing is rendered";
    EXPECT_TRUE(m_ReadFormats.empty());
}
