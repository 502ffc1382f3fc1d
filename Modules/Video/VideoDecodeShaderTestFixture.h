#pragma once
// Test support: materials, textures and render textures on a recording device (standing
// for Metal) that also keeps the immediate-mode quads drawn, with the decode shader made
// from its test description on request, as the decode passes and the platform frames'
// blits through them are tested.

#include <vector>

#include "Modules/Video/TestVideoDecodeShader.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureGraphicsTestSupport.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

inline GpuProgram* MakeDecodeTestProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// The recording device that also keeps the immediate-mode quad's texture coordinates and
// positions, as (u, v, x, y, z) per vertex.
class QuadRecordingDevice : public RecordingGfxDevice
{
public:
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        m_U = x;
        m_V = y;
        RecordingGfxDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back({m_U, m_V, x, y, z});
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }
    // The pass the composite applies stands for a bound vertex program.
    bool IsShaderStageActive(int stage) const override { return stage == 0 || RecordingGfxDevice::IsShaderStageActive(stage); }
    std::vector<std::vector<float>> vertices;

private:
    float m_U = 0.0f, m_V = 0.0f;
};

// Materials, textures and render textures on a device that records the quads drawn.
class VideoDecodeShaderTest : public material_test::MaterialTest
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
        m_Quads.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Quads);
        SetRealGfxDevice(&m_Quads);
        PrepareTexturesForDrawingTests();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeDecodeTestProgram);
        InstallGraphicsBlitFunctions();
    }
    void TearDown() override
    {
        ReleaseVideoDecodeResources();
        RenderTexture::SetActive(nullptr);
        for (Object* texture : m_Textures)
            Object::DestroyPersistentAware(texture);
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        SetDynamicVBOFactory(nullptr);
        Texture::CleanupClass();
        SetMetalGpuProgramFactory(nullptr);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        MaterialTest::TearDown();
        ResetRenderTextureRegistries();
        ResetGfxDeviceServices();
    }
    // The decode shader with these passes in its first subshader.
    Shader* MakeDecodeShader(const std::vector<const char*>& passes)
    {
        Shader* shader = AddShader(kVideoDecodeShaderName);
        DescribeTestVideoDecodeShader(*shader->GetParsedForm(), passes);
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
        return shader;
    }
    Shader* MakeFullDecodeShader() { return MakeDecodeShader(AllTestVideoDecodePasses()); }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Textures.push_back(texture);
        return texture;
    }
    Texture2D* MakePlane(int width, int height)
    {
        Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
        texture->InitializeStorage(width, height, kTexFormatAlpha8, 0u, 1, 1);
        m_Textures.push_back(texture);
        return texture;
    }
    int QuadDraws()
    {
        m_Quads.GetDynamicVBO();
        return TestDynamicVBO::Last()->draws;
    }

    QuadRecordingDevice m_Quads;
    std::vector<Object*> m_Textures;
};
