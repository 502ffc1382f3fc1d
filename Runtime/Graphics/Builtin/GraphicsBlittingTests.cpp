#include "Runtime/Graphics/Builtin/CustomRenderTextureDrawing.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTargetClear.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureGraphicsTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
using material_test::kTexture;
using material_test::MaterialTest;

constexpr int kStereoInstancingKeyword = 29;

// Every program the fixture's passes ask for is made, so each pass applies each time.
GpuProgram* MakeBlitTestProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// Materials and shaders with render textures on the recording device, whose dynamic
// vertex buffer records the blit quad.
class GraphicsBlitTest : public MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        PrepareTexturesForDrawingTests();
        m_BackColor = m_Device.AllocRenderSurface(true);
        m_BackDepth = m_Device.AllocRenderSurface(false);
        m_BackColor->width = m_BackDepth->width = 640;
        m_BackColor->height = m_BackDepth->height = 480;
        m_Device.SetBackBufferColorDepthSurface(m_BackColor, m_BackDepth);
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeBlitTestProgram);
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (Object* texture : m_Textures)
            Object::DestroyPersistentAware(texture);
        ForgetBuiltinBlitMaterials();
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        SetDynamicVBOFactory(nullptr);
        Texture::CleanupClass();
        SetMetalGpuProgramFactory(nullptr);
        MaterialTest::TearDown();
        ResetRenderTextureRegistries();
        m_Device.DeallocRenderSurface(m_BackColor);
        m_Device.DeallocRenderSurface(m_BackDepth);
        ResetGfxDeviceServices();
    }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Textures.push_back(texture);
        return texture;
    }
    // The copy shader with `passes` passes and the source property.
    Shader* MakeCopyShader(const char* name = "Hidden/BlitCopy", int passes = 1) { return MakeShader(name, {{"_MainTex", kTexture, 0.0f}}, passes); }
    TestDynamicVBO& Buffer()
    {
        m_Device.GetDynamicVBO();
        return *TestDynamicVBO::Last();
    }
    // The texture coordinates (u, v) of the four quad vertices written last.
    std::vector<float> QuadUVs()
    {
        std::vector<float> uvs;
        const std::vector<uint8_t>& bytes = Buffer().vertices;
        for (size_t vertex = 0; vertex < 4 && (vertex + 1) * 20 <= bytes.size(); ++vertex)
        {
            float uv[2];
            std::memcpy(uv, bytes.data() + vertex * 20 + 12, sizeof(uv));
            uvs.push_back(uv[0]);
            uvs.push_back(uv[1]);
        }
        return uvs;
    }
    static Vector4f SheetVector(const ShaderPropertySheet* sheet, const char* name)
    {
        const int index = sheet != nullptr ? sheet->FindVectorIndex(ID(name)) : -1;
        return index >= 0 ? sheet->GetVector(index) : Vector4f(-9, -9, -9, -9);
    }
    ShaderPassContext& State() { return *GetGlobalShaderPassContext(); }

    RenderSurfaceBase* m_BackColor = nullptr;
    RenderSurfaceBase* m_BackDepth = nullptr;
    std::vector<Object*> m_Textures;
};

// A missing shader is reported on every try; once it exists the material is made with the
// built-in hide flags and kept.
TEST_F(GraphicsBlitTest, BuiltinMaterialsAreMadeOnceTheirShaderExists)
{
    LogCapture capture;
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialCopy), nullptr);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialCopy), nullptr);
    EXPECT_EQ(capture.Count("Unable to blit. Shader is not yet initialized!"), 2);
    EXPECT_EQ(GetBuiltinBlitMaterial(-1), nullptr);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBuiltinBlitMaterialCount), nullptr);

    Shader* convert = MakeCopyShader("Hidden/ConvertTexture");
    Material* material = GetConvertTextureMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), convert);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialConvertTexture), material);
    // A destroyed material is made again.
    Object::DestroyPersistentAware(material);
    Material* again = GetConvertTextureMaterial();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetInstanceID(), 0);
    EXPECT_EQ(capture.Count("Unable to blit. Shader is not yet initialized!"), 2);
}

// A kind whose shader the device cannot run gets no material: one made on the error
// shader's programs would write their colour, or depth, into the blit's target.
TEST_F(GraphicsBlitTest, AKindWhoseShaderTheDeviceCannotRunGetsNoMaterial)
{
    Shader* shader = AddShader("Hidden/BlitToDepth_MSAA");
    SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
    AddPass(subShader, "PASS", 0, false, true);
    {
        LogCapture capture;
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
    }
    ASSERT_FALSE(shader->IsSupported());
    LogCapture capture;
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialToDepthMSAA), nullptr);
    EXPECT_EQ(capture.Count("Unable to blit. Shader is not yet initialized!"), 0);
    RenderTexture* target = MakeTarget(8, 8);
    EXPECT_FALSE(BlitTextureWithBuiltinMaterial(target, Vector2f(0, 0), Vector2f(1, 1), nullptr, Vector2f(0, 0), Vector2f(1, 1), false,
                                                kBlitMaterialToDepthMSAA, 0.0f, 0.0f));
}

// A device without a dynamic vertex buffer (a real device before it has one) has no quad
// to draw: the blit gives up quietly, as does a custom texture's initialisation blit.
TEST_F(GraphicsBlitTest, WithoutADynamicVertexBufferABlitGivesUpQuietly)
{
    MakeCopyShader();
    RenderTexture* source = MakeTarget(32, 32);
    RenderTexture* destination = MakeTarget(32, 32);
    SetDynamicVBOFactory(nullptr);
    ASSERT_FALSE(m_Device.HasDynamicVBO());
    LogCapture capture;
    EXPECT_FALSE(BlitTexture(State(), source, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    EXPECT_EQ(capture.ConsoleText(), "");
    EXPECT_FALSE(m_Device.HasDynamicVBO());
}

TEST_F(GraphicsBlitTest, BlittingATextureOntoItselfOrNothingOntoNothingDrawsNothing)
{
    MakeCopyShader();
    RenderTexture* texture = MakeTarget(64, 64);
    const int targetsBefore = m_Device.GetSetRenderTargetsCount();
    EXPECT_FALSE(BlitTexture(State(), texture, texture, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    EXPECT_FALSE(BlitTexture(State(), nullptr, nullptr, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    EXPECT_EQ(Buffer().draws, 0);
    EXPECT_EQ(m_Device.GetSetRenderTargetsCount(), targetsBefore);
}

// The copy blit draws every pass into the destination with the source and the caller's
// scale and offset; a depth source takes the depth copy material.
TEST_F(GraphicsBlitTest, TheCopyBlitDrawsEveryPassIntoTheDestination)
{
    Shader* copy = MakeCopyShader("Hidden/BlitCopy", 2);
    Shader* depthCopy = MakeCopyShader("Hidden/BlitCopyDepth");
    RenderTexture* source = MakeTarget(32, 32);
    RenderTexture* destination = MakeTarget(64, 32);
    std::vector<Vector4f> mainST;
    Buffer().onDraw = [&] {
        mainST.push_back(SheetVector(m_Device.GetLastCopiedProperties(), "_MainTex_ST"));
        EXPECT_EQ(RenderTexture::GetActive(), destination);
    };
    ASSERT_TRUE(BlitTexture(State(), source, destination, 0, Vector2f(2, 3), Vector2f(0.25f, 0.5f), kBlitSetRenderTarget));
    ASSERT_EQ(mainST.size(), 2u);
    for (const Vector4f& value : mainST)
        EXPECT_EQ(value, Vector4f(2, 3, 0.25f, 0.5f));
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialCopy)->GetShader(), copy);

    RenderTexture* depthSource = MakeTarget(32, 32);
    depthSource->SetFormat(kRTFormatDepth);
    Buffer().draws = 0;
    Buffer().onDraw = nullptr;
    ASSERT_TRUE(BlitTexture(State(), depthSource, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    EXPECT_EQ(Buffer().draws, 1);
    ASSERT_NE(GetBuiltinBlitMaterial(kBlitMaterialCopyDepth), nullptr);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialCopyDepth)->GetShader(), depthCopy);
}

// Pass -1 draws all passes, a pass in range that one, any other the error and nothing
// else: no draw, no target change, the matrices as they were.
// The installed functions hand out the copy materials (the depth copy's for a depth
// source, none while the shader is missing). A blit through one into a cube while a
// multisampled texture is bound binds the cube again at the blit's own face.
TEST_F(GraphicsBlitTest, ACopyThroughTheCopyMaterialBindsAMultisampledCubeAtItsFace)
{
    const GraphicsBlitFunctions saved = GetGraphicsBlitFunctions();
    InstallGraphicsBlitFunctions();
    const GraphicsBlitFunctions& blits = GetGraphicsBlitFunctions();
    ASSERT_NE(blits.getCopyMaterial, nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(blits.getCopyMaterial(false), 0);
    }
    MakeCopyShader();
    MakeCopyShader("Hidden/BlitCopyDepth");
    const int32_t copy = blits.getCopyMaterial(false);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(copy, GetBuiltinBlitMaterial(kBlitMaterialCopy)->GetInstanceID());
    EXPECT_EQ(blits.getCopyMaterial(true), GetBuiltinBlitMaterial(kBlitMaterialCopyDepth)->GetInstanceID());

    RenderTexture* source = MakeTarget(16, 16);
    RenderTexture* cube = MakeTarget(16, 16);
    cube->SetDimension(kTexDimCUBE);
    cube->SetAntiAliasing(2);
    std::vector<int> drawnFaces;
    Buffer().onDraw = [&] {
        EXPECT_EQ(RenderTexture::GetActive(), cube);
        drawnFaces.push_back(m_Device.GetLastRenderTargetSetup().cubemapFace);
    };
    RenderTexture::SetActive(cube, 0, 1);
    ASSERT_TRUE(blits.blitWithMaterial(source, cube, 0, copy, -1, 0, 3, Vector2f(1, 1), Vector2f(0, 0), nullptr));
    EXPECT_EQ(drawnFaces, std::vector<int>{3});
    SetGraphicsBlitFunctions(saved);
}

TEST_F(GraphicsBlitTest, APassOutsideTheShaderIsRefused)
{
    Shader* shader = MakeCopyShader("Test/OnePass", 1);
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("Blur");
    Shader* twoPasses = MakeCopyShader("Test/TwoPasses", 2);
    Material* both = Material::CreateMaterial(twoPasses, 0);
    RenderTexture* source = MakeTarget(16, 16);
    RenderTexture* destination = MakeTarget(16, 16);
    struct Case
    {
        Material* material;
        int pass;
        int draws;
    };
    const Case cases[] = {{both, -1, 2}, {both, 1, 1}, {material, 0, 1}, {material, 3, 0}, {material, -2, 0}};
    for (const Case& c : cases)
    {
        LogCapture quiet;
        Buffer().draws = 0;
        BlitWithMaterial(State(), source, destination, 0, *c.material, c.pass, kBlitSetRenderTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
        EXPECT_EQ(Buffer().draws, c.draws) << c.pass;
    }

    LogCapture capture;
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();
    const int targetsBefore = m_Device.GetSetRenderTargetsCount();
    EXPECT_FALSE(BlitWithMaterial(State(), source, destination, 0, *material, 3, kBlitSetRenderTarget, -1, Vector2f(1, 1), Vector2f(0, 0)));
    EXPECT_EQ(capture.Count("Invalid pass number (3) for Graphics.Blit (Material \"Blur\" with 1 passes)"), 1);
    EXPECT_EQ(m_Device.GetSetRenderTargetsCount(), targetsBefore);
    EXPECT_EQ(std::memcmp(&m_Device.GetProjectionMatrix(), &projection, sizeof(projection)), 0);
    // A caller's name stands for the material's.
    BlitWithMaterial(State(), source, destination, 0, *material, 3, 0, -1, Vector2f(1, 1), Vector2f(0, 0), "(Unknown material)");
    EXPECT_EQ(capture.Count("Invalid pass number (3) for Graphics.Blit (Material \"(Unknown material)\" with 1 passes)"), 1);
}

// A source stored upside down is sampled with v running from 1 to 0; matrices and the
// wireframe flag come back after the blit.
TEST_F(GraphicsBlitTest, AnUpsideDownSourceIsSampledFlipped)
{
    MakeCopyShader();
    RenderTexture* destination = MakeTarget(16, 16);
    struct Case
    {
        bool flipped;
        float uvs[8];
    };
    const Case cases[] = {
        {false, {0, 0, 0, 1, 1, 1, 1, 0}},
        {true, {0, 1, 0, 0, 1, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        RenderTexture* source = MakeTarget(16, 16);
        source->CorrectVerticalTexelSize(!c.flipped);
        m_Device.SetWireframe(true);
        const Matrix4x4f view = m_Device.GetViewMatrix();
        ASSERT_TRUE(BlitTexture(State(), source, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
        const std::vector<float> uvs = QuadUVs();
        ASSERT_EQ(uvs.size(), 8u);
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(uvs[size_t(i)], c.uvs[i]) << c.flipped << " " << i;
        EXPECT_TRUE(m_Device.GetWireframe());
        EXPECT_EQ(std::memcmp(&m_Device.GetViewMatrix(), &view, sizeof(view)), 0);
    }
}

// A two-eye destination with two slices is drawn once, instanced, with the instancing
// keyword on during the draw; with one slice twice, double-wide, each eye in its half.
// The keyword and the device's stereo mode are back to where they were afterwards.
TEST_F(GraphicsBlitTest, TwoEyeTargetsAreDrawnInSinglePassStereo)
{
    MakeCopyShader();
    RenderTexture* source = MakeTarget(16, 16);
    struct Case
    {
        int volumeDepth;
        int expectedMode;
        std::vector<Vector4f> depthST;
        std::vector<int> eyes;
    };
    const Case cases[] = {
        {2, kSinglePassStereoInstancing, {Vector4f(1, 1, 0, 0)}, {3}},
        {1, kSinglePassStereoSideBySide, {Vector4f(0.5f, 1, 0, 0), Vector4f(0.5f, 1, 0.5f, 0)}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        RenderTexture* destination = MakeTarget(32, 16);
        destination->SetVRUsage(2);
        destination->SetVolumeDepth(c.volumeDepth);
        std::vector<Vector4f> depthST;
        std::vector<int> eyes;
        Buffer().onDraw = [&] {
            EXPECT_EQ(m_Device.GetSinglePassStereo(), c.expectedMode);
            EXPECT_EQ(State().keywords.IsEnabled(kStereoInstancingKeyword), c.expectedMode == kSinglePassStereoInstancing);
            depthST.push_back(SheetVector(m_Device.GetLastCopiedProperties(), "_CameraDepthTexture_ST"));
            eyes.push_back(m_Device.GetStereoActiveEye());
        };
        ASSERT_TRUE(BlitTexture(State(), source, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
        EXPECT_EQ(depthST, c.depthST) << c.volumeDepth;
        EXPECT_EQ(eyes, c.eyes) << c.volumeDepth;
        EXPECT_EQ(m_Device.GetSinglePassStereo(), kSinglePassStereoNone);
        EXPECT_EQ(m_Device.GetStereoActiveEye(), 3);
        EXPECT_FALSE(State().keywords.IsEnabled(kStereoInstancingKeyword));
    }
}

bool BlitTestCamera(CurrentCameraInfo& info)
{
    info.pixelRect = Rectf(2.4f, 3.5f, 10.0f, 6.0f);
    return true;
}

// Without a source the current target is grabbed into the destination.
TEST_F(GraphicsBlitTest, WithoutASourceTheActiveTargetIsGrabbed)
{
    RenderTexture* destination = MakeTarget(32, 32);
    const uint32_t grabs = GetRenderTextureGrabCount();
    EXPECT_TRUE(BlitTexture(State(), nullptr, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    RenderTargetCameraFunctions functions;
    functions.getCurrentCamera = &BlitTestCamera;
    SetRenderTargetCameraFunctions(functions);
    EXPECT_TRUE(BlitTexture(State(), nullptr, destination, 0, Vector2f(1, 1), Vector2f(0, 0), kBlitSetRenderTarget));
    EXPECT_EQ(GetRenderTextureGrabCount(), grabs + 2);
    EXPECT_EQ(m_Device.CountCalls("GrabIntoRenderSurface"), 2);
    EXPECT_EQ(Buffer().draws, 0);
}
} // namespace

namespace
{
// Custom render textures drawn by the engine's renderer: its materials are real.
class CustomRenderTextureDrawingTest : public GraphicsBlitTest
{
protected:
    void RegisterTestClasses() override
    {
        GraphicsBlitTest::RegisterTestClasses();
        RegisterCustomRenderTextureClass();
    }
    void SetUp() override
    {
        GraphicsBlitTest::SetUp();
        InstallCustomRenderTextureMaterialFunctions();
    }
    void TearDown() override
    {
        SetCustomRenderTextureMaterialFunctions(CustomRenderTextureMaterialFunctions());
        GraphicsBlitTest::TearDown();
    }
    CustomRenderTexture* MakeCustom(int width, int height)
    {
        CustomRenderTexture* texture = NewObject<CustomRenderTexture>();
        texture->SetName("Ripples");
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Textures.push_back(texture);
        return texture;
    }
    EngineCustomRenderTextureRenderer m_Renderer;
};

// Each update command is one procedural draw of six vertices per zone, with the pass the
// command names; the material's zone arrays are sized for sixteen zones beforehand.
TEST_F(CustomRenderTextureDrawingTest, AnUpdateDrawsEachCommandOfItsZones)
{
    Shader* shader = MakeShader("Test/Zones", {}, 2);
    Material* material = Material::CreateMaterial(shader, 0);
    CustomRenderTexture* texture = MakeCustom(64, 64);
    texture->m_Material = PPtr<Object>(material->GetInstanceID());
    UpdateZoneInfo zone;
    texture->m_UpdateZones.assign(20, zone);
    texture->m_UpdateZones[19].passIndex = 1;
    EXPECT_TRUE(m_Renderer.IsMaterialUsable(texture->GetManagerTarget()));
    m_Renderer.PrepareMaterial(texture->GetManagerTarget());
    EXPECT_TRUE(material->HasProperty(ID("CustomRenderTextureCenters")));
    texture->PrepareFrame(0.0f);
    m_Device.ClearCalls();
    m_Renderer.RenderUpdate(texture->GetManagerTarget(), 0);
    EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 3) << "16 zones, 3 zones, then the zone of pass 1";
    EXPECT_EQ(m_Device.GetViewport(), (RectInt{0, 0, 64, 64}));

    // A material that does not resolve draws nothing.
    texture->m_Material = PPtr<Object>();
    m_Device.ClearCalls();
    m_Renderer.RenderUpdate(texture->GetManagerTarget(), 0);
    EXPECT_EQ(m_Device.CountCalls("DrawProcedural"), 0);
    EXPECT_FALSE(m_Renderer.IsMaterialUsable(texture->GetManagerTarget()));
}

// Without an initialisation texture the target is cleared to the colour; with one it is
// blitted through the renderer's own copy material tinted with the colour.
TEST_F(CustomRenderTextureDrawingTest, InitialisationClearsOrBlitsTheInitialisationTexture)
{
    MakeCopyShader();
    CustomRenderTexture* texture = MakeCustom(16, 16);
    texture->m_InitColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    m_Renderer.CreateResources();
    ASSERT_NE(m_Renderer.GetBlitMaterial(), nullptr);
    EXPECT_EQ(m_Renderer.GetBlitMaterial()->GetHideFlags(), 61u);
    EXPECT_NE(m_Renderer.GetBlitMaterial(), GetBuiltinBlitMaterial(kBlitMaterialCopy)) << "its own material, not the shared copy";

    RenderTexture::SetActive(texture);
    m_Renderer.Initialize(texture->GetManagerTarget(), 0);
    EXPECT_EQ(m_Device.GetLastClearFlags(), uint32_t(kClearColor));
    EXPECT_EQ(m_Device.GetLastClearColor()[2], 0.75f);
    EXPECT_EQ(Buffer().draws, 0);

    RenderTexture* source = MakeTarget(16, 16);
    texture->m_InitTexture = source;
    m_Renderer.Initialize(texture->GetManagerTarget(), 0);
    EXPECT_EQ(Buffer().draws, 1);
    EXPECT_EQ(m_Renderer.GetBlitMaterial()->GetTexture(ID("_MainTex")), source->GetInstanceID());
    RenderTexture::SetActive(nullptr);
}
} // namespace

// The immediate-mode quad blit: the array slice reaches only the array kinds.
TEST_F(GraphicsBlitTest, TheQuadBlitGivesTheArraySliceOnlyToArrayKinds)
{
    using material_test::kFloat;
    MakeShader("Hidden/BlitCopyDepth", {{"_MainTex", kTexture, 0.0f}, {"_ArraySliceIndex", kFloat, 0.0f}});
    MakeShader("Hidden/VR/BlitTexArraySliceToDepth", {{"_MainTex", kTexture, 0.0f}, {"_ArraySliceIndex", kFloat, 0.0f}});
    RenderTexture* source = MakeTarget(16, 16);
    source->CreateIfNeeded();
    RenderTexture* destination = MakeTarget(16, 16);
    m_Device.ClearCalls();
    ASSERT_TRUE(BlitTextureWithBuiltinMaterial(source, Vector2f(0, 0), Vector2f(1, 1), destination, Vector2f(0, 0), Vector2f(1, 1), false,
                                               kBlitMaterialCopyDepth, 3.0f, 0.0f));
    EXPECT_EQ(m_Device.CountCalls("ImmediateEnd"), 1) << "one quad for the one pass";
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialCopyDepth)->GetFloat(ID("_ArraySliceIndex")), 0.0f) << "kind 2 leaves the slice alone";

    ASSERT_TRUE(BlitTextureWithBuiltinMaterial(source, Vector2f(0, 0), Vector2f(1, 1), destination, Vector2f(0, 0), Vector2f(1, 1), false,
                                               kBlitMaterialTexArraySliceToDepth, 3.0f, 0.0f));
    EXPECT_EQ(m_Device.CountCalls("ImmediateEnd"), 2);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitMaterialTexArraySliceToDepth)->GetFloat(ID("_ArraySliceIndex")), 3.0f);
    EXPECT_EQ(RenderTexture::GetActive(), destination);
}

TEST_F(GraphicsBlitTest, ANegativeDepthSliceDrawsTheQuadForBothEyesAndPutsStereoBack)
{
    MakeCopyShader();
    RenderTexture* destination = MakeTarget(16, 16);
    EXPECT_TRUE(BlitTextureWithBuiltinMaterial(nullptr, Vector2f(0, 0), Vector2f(1, 1), destination, Vector2f(0, 0), Vector2f(1, 1), true,
                                               kBlitMaterialCopy, 0.0f, -1.0f));
    EXPECT_EQ(m_Device.GetSinglePassStereo(), kSinglePassStereoNone);
    EXPECT_FALSE(State().keywords.IsEnabled(kStereoInstancingKeyword));
    ForgetBuiltinBlitMaterials();
    LogCapture capture;
    EXPECT_FALSE(BlitTextureWithBuiltinMaterial(nullptr, Vector2f(0, 0), Vector2f(1, 1), destination, Vector2f(0, 0), Vector2f(1, 1), false,
                                                kBlitMaterialToDepth, 0.0f, 0.0f))
        << "no shader for the kind";
    EXPECT_EQ(capture.Count("Unable to blit. Shader is not yet initialized!"), 1);
}
