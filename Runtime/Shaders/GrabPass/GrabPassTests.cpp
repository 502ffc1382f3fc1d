/*
 * Runs grabs against a recording graphics device and checks how often pixels are copied, which
 * textures the pool still holds and what the context's sheet contains. The fixture installs a
 * pool, a fake current camera and a 128 by 64 active target, so a test only has to call Apply, or
 * Prepare followed by ApplyFromMap. Copies are counted through the device's recorded calls, while
 * texture turnover is read from the pool's request and release counts. Grab state outlives a
 * single test, so teardown has to empty it.
 */
#include "Runtime/Shaders/GrabPass/GrabPass.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// File-level because the camera callback is a plain function pointer and cannot reach the fixture;
// tests edit it to change what the callback reports.
CurrentCameraInfo s_GrabCamera;

bool GrabTestCamera(CurrentCameraInfo& info)
{
    info = s_GrabCamera;
    return true;
}

class GrabPassTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        GrabPass::Initialize();
        SetRenderBufferManager(&m_Pool);
        // Reset for each test, since the descriptor test changes the format and dynamic resolution
        // of this shared camera.
        s_GrabCamera = CurrentCameraInfo();
        s_GrabCamera.pixelRect = Rectf(0, 0, 320, 240);
        RenderTargetCameraFunctions functions;
        functions.getCurrentCamera = &GrabTestCamera;
        SetRenderTargetCameraFunctions(functions);
        m_Target = MakeRenderTexture(128, 64);
        RenderTexture::SetActive(m_Target);
        FastPropertyName::Init(m_NamedTexture, "_Refraction");
        // Drops the calls recorded during setup, so that Grabs() starts from zero.
        m_Device.ClearCalls();
    }
    void TearDown() override
    {
        // The grabs go back while the pool is still installed; the manager pointer is cleared only
        // afterwards, before the pool member dies with the fixture.
        GrabPass::ReleaseFrameTextures();
        m_Map.Clear();
        RenderTexture::SetActive(nullptr);
        SetRenderBufferManager(nullptr);
        RenderTargetTest::TearDown();
    }
    int Grabs() const { return m_Device.CountCalls("GrabIntoRenderSurface"); }
    bool SheetHas(const ShaderPassContext& context, int32_t name) const { return context.properties.FindTextureValueOffset(name) >= 0; }

    RenderBufferManager m_Pool;
    RenderTexture* m_Target = nullptr;
    ShaderPassContext m_Context;
    GrabPassMap m_Map;
    int32_t m_NamedTexture = -1;
};

// Two passes make two requests and two copies; the second pass releases the first texture, so 2 -
// 1 = 1 texture stays live.
TEST_F(GrabPassTest, DefaultNameGrabsAtEveryPass)
{
    GrabPass::Apply(-1, m_Context);
    GrabPass::Apply(-1, m_Context);
    EXPECT_EQ(Grabs(), 2);
    EXPECT_EQ(m_Pool.GetRequestCount(), 2);
    EXPECT_EQ(m_Pool.GetReleaseCount(), 1) << "the first grab goes back to the pool";
    ASSERT_EQ(m_Pool.GetLiveTextures().size(), 1u);
    RenderTexture* grab = m_Pool.GetLiveTextures()[0];
    EXPECT_STREQ(grab->GetName(), "GrabPass Temp");
    EXPECT_EQ(grab->GetSettings().m_FilterMode, 1);
    EXPECT_TRUE(SheetHas(m_Context, GrabPass::GetDefaultTextureName()));
}

TEST_F(GrabPassTest, NamedTextureGrabsOnceAFrame)
{
    // The default name is passed here as its stored ID instead of -1, and that alone makes it
    // behave like any named texture: one copy for two passes.
    for (int32_t name : {m_NamedTexture, GrabPass::GetDefaultTextureName()})
    {
        m_Device.ClearCalls();
        GrabPass::Apply(name, m_Context);
        GrabPass::Apply(name, m_Context);
        EXPECT_EQ(Grabs(), 1) << FastPropertyName::GetName(name) << ": a stored name takes the named path";
        EXPECT_TRUE(SheetHas(m_Context, name));
    }
    // One entry for each of the two names, because the second Apply of a name reuses its texture.
    EXPECT_EQ(GrabPass::GetFrameTextureCount(), 2u);
    GrabPass::ReleaseFrameTextures();
    EXPECT_EQ(GrabPass::GetFrameTextureCount(), 0u);
    EXPECT_TRUE(m_Pool.GetLiveTextures().empty());
    m_Device.ClearCalls();
    GrabPass::Apply(m_NamedTexture, m_Context);
    EXPECT_EQ(Grabs(), 1) << "a new frame grabs again";
}

TEST_F(GrabPassTest, DescriptorFlagWords)
{
    const RenderTextureFormat hdr = m_Device.GetDefaultHDRRenderTextureFormat();
    struct Case
    {
        RenderTextureFormat format;
        bool dynamicScale;
        uint32_t flags;
    };
    GetGraphicsCaps().hasDynamicResolution = true;
    // The words are sums: 130 + 4 = 134 for a format other than the default HDR one, 134 + 1024 =
    // 1158 with dynamic scale, and 130 + 1024 = 1154 for HDR with dynamic scale.
    for (const Case c : {Case{0, false, 134}, Case{0, true, 1158}, Case{hdr, false, 130}, Case{hdr, true, 1154}})
    {
        RenderTexture* source = MakeRenderTexture(64, 32);
        source->SetFormat(c.format);
        source->SetUseDynamicScale(c.dynamicScale);
        RenderTexture::SetActive(source);
        RectInt rect;
        const RenderTextureDesc desc = GrabPass::BuildGrabDescriptor(s_GrabCamera, rect);
        EXPECT_EQ(desc.flags, c.flags) << c.format << " " << c.dynamicScale;
        EXPECT_EQ(desc.depthFormat, 0);
        EXPECT_EQ(rect, (RectInt{0, 0, 64, 32}));
    }
    // Without an active render texture the descriptor falls back to the camera, so the size
    // becomes its 320 by 240 pixel rectangle.
    RenderTexture::SetActive(nullptr);
    s_GrabCamera.renderFormat = hdr;
    s_GrabCamera.allowDynamicResolution = true;
    RectInt rect;
    const RenderTextureDesc desc = GrabPass::BuildGrabDescriptor(s_GrabCamera, rect);
    EXPECT_EQ(desc.flags, 1154u);
    EXPECT_EQ(desc.width, 320);
    EXPECT_EQ(rect, (RectInt{0, 0, 320, 240}));
}

TEST_F(GrabPassTest, PreparedGrabsCopyWhenPassesApplyThem)
{
    ShaderPassContext global;
    ASSERT_TRUE(GrabPass::Prepare(m_Map, m_NamedTexture, s_GrabCamera, global));
    ASSERT_TRUE(GrabPass::Prepare(m_Map, -1, s_GrabCamera, global));
    EXPECT_TRUE(GrabPass::Prepare(m_Map, m_NamedTexture, s_GrabCamera, global)) << "already in the map";
    EXPECT_EQ(m_Map.GetCount(), 2u);
    EXPECT_EQ(Grabs(), 0) << "preparing copies nothing";
    EXPECT_TRUE(SheetHas(global, m_NamedTexture));
    EXPECT_EQ(m_Map.Find(m_NamedTexture)->rect, (RectInt{0, 0, 128, 64})) << "the camera rectangle clipped to the texture";

    // Two rounds give 1 copy for the named texture and 2 for the default one, 3 in all.
    for (int pass = 0; pass < 2; ++pass)
    {
        GrabPass::ApplyFromMap(m_NamedTexture, m_Context, m_Map);
        GrabPass::ApplyFromMap(-1, m_Context, m_Map);
    }
    EXPECT_EQ(Grabs(), 3) << "the named texture once, the default one at each pass";
    EXPECT_TRUE(SheetHas(m_Context, m_NamedTexture));
    // A name that was never prepared has no record in the map, so the count stays at 3.
    GrabPass::ApplyFromMap(12345, m_Context, m_Map);
    EXPECT_EQ(Grabs(), 3);
}

TEST_F(GrabPassTest, NothingHappensWithoutCameraOrPool)
{
    // An empty function table means no current camera, so Apply stops before it asks the pool for
    // a texture. The second half restores the camera and removes the pool instead.
    SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
    GrabPass::Apply(-1, m_Context);
    EXPECT_EQ(m_Pool.GetRequestCount(), 0);
    RenderTargetCameraFunctions functions;
    functions.getCurrentCamera = &GrabTestCamera;
    SetRenderTargetCameraFunctions(functions);
    SetRenderBufferManager(nullptr);
    GrabPass::Apply(-1, m_Context);
    EXPECT_EQ(Grabs(), 0);
    EXPECT_FALSE(SheetHas(m_Context, GrabPass::GetDefaultTextureName()));
}
}
