// Whole players drawing their frames: a player in render-texture mode whose target differs
// from the video's size, driven through its updates by the test platform playback, draws
// the fitted frame into its target in the post-late pass through the decode shader's
// composite, on a device that records the quads, the faces they land on and the
// projection; a cube target gets a quad per face from the frame's cube layout.

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Video/TestVideoDecodeShader.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoManager.h"
#include "Modules/Video/VideoPlayerTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureGraphicsTestSupport.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
GpuProgram* MakeDrawTestProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// A quad vertex as drawn: texture coordinates, position, the cube face of the target (-1
// for a flat one) and the projection's x scale and offset.
struct DrawnVertex
{
    float u, v, x, y, z;
    int face;
    float scaleX, offsetX;
};

class FaceRecordingDevice : public RecordingGfxDevice
{
public:
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        m_Face = setup.cubemapFace;
        RecordingGfxDevice::SetRenderTargets(setup);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        m_U = x;
        m_V = y;
        RecordingGfxDevice::ImmediateTexCoordAll(x, y, z);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        vertices.push_back({m_U, m_V, x, y, z, m_Face, projection.Get(0, 0), projection.Get(0, 3)});
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }
    // The pass the composite applies stands for a bound vertex program.
    bool IsShaderStageActive(int stage) const override { return stage == 0 || RecordingGfxDevice::IsShaderStageActive(stage); }

    std::vector<DrawnVertex> vertices;

private:
    int m_Face = -1;
    float m_U = 0.0f, m_V = 0.0f;
};

class VideoPlayerDrawTest : public VideoPlayerTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        VideoPlayerTest::RegisterMoreTestClasses();
        RegisterShaderClasses();
        RegisterScriptMapperClass();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        // Other tests' players may have looked for the decode shader and remembered that
        // none was loaded; these tests load one.
        ReleaseVideoDecodeResources();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        InstallShaderGfxDeviceServices();
        ResetGraphicsCaps();
        m_Device.SetRenderer(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        PrepareTexturesForDrawingTests();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetMetalGpuProgramFactory(&MakeDrawTestProgram);
        ShaderPassContext::CreateGlobal();
        m_Mapper = NewObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, m_Mapper);
        m_Shader = NewObject<Shader>();
        m_Shader->SetName(kVideoDecodeShaderName);
        m_Shader->GetParsedForm()->m_Name = kVideoDecodeShaderName;
        DescribeTestVideoDecodeShader(*m_Shader->GetParsedForm(), AllTestVideoDecodePasses());
        m_Mapper->AddShader(*m_Shader);
        m_Shader->SetNeedsParse();
        m_Shader->EnsureRuntimeShader();
        SetRenderBufferManager(&m_Pool);
    }
    void TearDown() override
    {
        // Players give their outputs back to the pool, which destroys them.
        DestroyCreatedGameObjects();
        m_Pool.Cleanup();
        SetRenderBufferManager(nullptr);
        RenderTexture::SetActive(nullptr);
        ReleaseVideoDecodeResources();
        Object::DestroyPersistentAware(m_Shader);
        Object::DestroyPersistentAware(m_Mapper);
        SetManagerInContext(kScriptMapper, nullptr);
        ShaderPassContext::DestroyGlobal();
        VideoPlayerTest::TearDown();
        Shader::HandleErrors();
        Shader::UnloadDefaultShaders();
        SetMetalGpuProgramFactory(nullptr);
        SetDynamicVBOFactory(nullptr);
        Texture::CleanupClass();
        ResetRenderTextureRegistries();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        ResetGfxDeviceServices();
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        FastPropertyName::CleanupRegistry();
    }

    // A player in render-texture mode playing a video of this size into the target,
    // prepared and with its first frame shown.
    VideoPlayer* MakePlayingPlayer(RenderTexture* target, uint32_t width, uint32_t height, int32_t aspect)
    {
        VideoPlayer* player = MakePlayer(MakeClip());
        player->m_RenderMode = kVideoRenderRenderTexture;
        player->m_AspectRatio = aspect;
        player->m_TargetTexture = PPtr<RenderTexture>(target);
        player->SetPlayCondition(kVideoPlayRequested);
        TestVideoNativePlayback* playback = m_Factory.last;
        playback->width = width;
        playback->height = height;
        playback->ready = true;
        Frame();
        playback->hasFrame = true;
        playback->nextFrame = 0;
        Frame();
        EXPECT_TRUE(player->IsFirstFrameShown());
        EXPECT_FALSE(player->IsOutputTargetTexture());
        return player;
    }
    RenderTexture* MakeCubeTexture(int size)
    {
        RenderTexture* texture = MakeTexture(size, size);
        texture->SetDimension(kTexDimCUBE);
        return texture;
    }

    FaceRecordingDevice m_Device;
    RenderBufferManager m_Pool;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
};

bool SameVertex(const DrawnVertex& a, const DrawnVertex& b)
{
    return a.u == b.u && a.v == b.v && a.x == b.x && a.y == b.y && a.z == b.z && a.face == b.face;
}
} // namespace

// Before its first frame a player draws nothing; afterwards its target, of another size
// than the video, is cleared and gets one quad over the unit square at depth 0 sampling the
// whole frame, through a projection that fits the square frame into the middle half of the
// wide target; the active target is put back.
TEST_F(VideoPlayerDrawTest, ATargetOfAnotherSizeIsClearedAndGetsTheFittedFrame)
{
    RenderTexture* target = MakeTexture(32, 16);
    VideoPlayer* player = MakePlayer(MakeClip());
    player->m_RenderMode = kVideoRenderRenderTexture;
    player->m_AspectRatio = kVideoAspectFitVertically;
    player->m_TargetTexture = PPtr<RenderTexture>(target);
    player->SetPlayCondition(kVideoPlayRequested);
    TestVideoNativePlayback* playback = m_Factory.last;
    playback->ready = true;
    Frame();
    UpdateVideoPostLate();
    EXPECT_TRUE(m_Device.vertices.empty());
    EXPECT_EQ(0, m_Device.CountCalls("Clear"));

    playback->hasFrame = true;
    playback->nextFrame = 0;
    Frame();
    ASSERT_TRUE(player->IsFirstFrameShown());
    RenderTexture* previous = MakeTexture(8, 8);
    RenderTexture::SetActive(previous);
    UpdateVideoPostLate();
    EXPECT_EQ(1, m_Device.CountCalls("Clear"));
    const DrawnVertex expected[] = {{0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 1, 0, -1, 0, 0}, {1, 1, 1, 1, 0, -1, 0, 0}, {1, 0, 1, 0, 0, -1, 0, 0}};
    ASSERT_EQ(4u, m_Device.vertices.size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(SameVertex(expected[i], m_Device.vertices[i])) << i;
        // x 0 to 1 lands on -0.5 to 0.5 of the target's -1 to 1.
        EXPECT_FLOAT_EQ(1.0f, m_Device.vertices[i].scaleX) << i;
        EXPECT_FLOAT_EQ(-0.5f, m_Device.vertices[i].offsetX) << i;
    }
    EXPECT_EQ(previous, RenderTexture::GetActive());
}

// A cube target takes a quad per face, in face order, from the cells of the layout the
// frame's shape chooses: a 6:1 frame is a horizontal strip, a 3:4 frame a vertical cross
// whose last face (-Z, the bottom cell) is drawn rotated; faces are never cleared.
TEST_F(VideoPlayerDrawTest, ACubeTargetTakesAFacePerCellOfTheFramesLayout)
{
    const struct
    {
        const char* name;
        uint32_t width, height;
        float columns, rows;
        int cells[6][2];
    } cases[] = {
        {"horizontal strip", 96, 16, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"vertical cross", 12, 16, 3, 4, {{2, 2}, {0, 2}, {1, 3}, {1, 1}, {1, 2}, {1, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device.vertices.clear();
        VideoPlayer* player = MakePlayingPlayer(MakeCubeTexture(16), c.width, c.height, kVideoAspectStretch);
        const int clears = m_Device.CountCalls("Clear");
        player->RenderToTargetTexture();
        EXPECT_EQ(clears, m_Device.CountCalls("Clear"));
        ASSERT_EQ(24u, m_Device.vertices.size());
        for (int face = 0; face < 6; ++face)
        {
            const float uMin = c.cells[face][0] / c.columns, uMax = (c.cells[face][0] + 1) / c.columns;
            const float vMin = c.cells[face][1] / c.rows, vMax = (c.cells[face][1] + 1) / c.rows;
            // Faces are drawn flipped vertically, the vertical cross's last one rotated.
            const bool rotated = c.columns == 3 && face == 5;
            const float xMin = rotated ? 1.0f : 0.0f, yMin = rotated ? 0.0f : 1.0f, xMax = rotated ? 0.0f : 1.0f, yMax = rotated ? 1.0f : 0.0f;
            const DrawnVertex expected[] = {{uMin, vMin, xMin, yMin, 0, face, 0, 0},
                                            {uMin, vMax, xMin, yMax, 0, face, 0, 0},
                                            {uMax, vMax, xMax, yMax, 0, face, 0, 0},
                                            {uMax, vMin, xMax, yMin, 0, face, 0, 0}};
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_TRUE(SameVertex(expected[corner], m_Device.vertices[size_t(face * 4 + corner)])) << "face " << face << " corner " << corner;
        }
        player->Stop();
    }
}
