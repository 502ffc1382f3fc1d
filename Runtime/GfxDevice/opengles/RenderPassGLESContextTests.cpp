// Passes and contexts on a real OpenGL ES context (Mesa's software rasteriser without a
// display), checked by reading the pixels back. They skip when there is no EGL device.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The context map is built with FindPassTexture, so surfaces' texture ids are resolved through
// this table. SetUp enters the one texture under id 1 and TearDown empties the table, because a
// driver name means nothing once its context is gone.
std::map<uint32_t, GLESTextureRecord> s_PassTextures;
// Gives null for an unknown id. The pointer refers to the map's own entry, so it holds only until
// that entry is erased or the table is assigned anew.
const GLESTextureRecord* FindPassTexture(uint32_t id)
{
    auto it = s_PassTextures.find(id);
    return it != s_PassTextures.end() ? &it->second : nullptr;
}

NativeContextHandle CurrentPassContext()
{
    return NativeContextHandle(GetCurrentNativeGLContext());
}

// The whole target is read back at once: 8 x 8 pixels of 4 bytes make 256 bytes. Rows of 32 bytes
// meet GL's default pack alignment of 4, so no padding appears between them.
constexpr int kSide = 8;

class GLESRenderPassContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here, but gtest still runs TearDown, which is why that one has to
        // cope with a null api and null contexts.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the pass tests that need one";
        ASSERT_TRUE(CreateMainGLContext(3));
        // Both capability records are global, so values left by an earlier test must go before the
        // layer is initialised.
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        SetCurrentNativeContextFunc(CurrentPassContext);
        api = new ApiLayerGLES();
        GLContextLevel level = kGLContextLevelES31AEP;
        {
            LogCapture quiet;
            api->Init(level);
        }
        contexts = new ContextMapGLES(FindPassTexture);
        // The record belongs to the map. The fixture only borrows the pointer, which is dead once
        // contexts is deleted.
        record = contexts->MakeCurrent(*api, GetCurrentNativeContext());
        // Name 0 is GL's own default framebuffer. It is paired with the context handle because the
        // tests later compare this whole pair, not just the name.
        record->framebuffers.SetDefaultFramebuffer(GLESContextObject{0, api->GetContextHandle()});

        texture = api->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, kSide, kSide, 1);
        s_PassTextures = {{1, {texture, 1}}};
        // The colour surface names its texture by table id, while the depth surface below carries
        // its renderbuffer directly and needs no table entry.
        color.textureId = 1;
        color.format = 8;
        color.width = color.height = kSide;
        depth.renderbuffer = api->CreateRenderbuffer(1, 91, kSide, kSide);
        depth.format = 91;
        depth.isColor = false;
        depth.width = depth.height = kSide;
        ASSERT_TRUE(GLES_CHECK(*api, "set-up"));
    }
    void TearDown() override
    {
        if (api != nullptr)
        {
            // Framebuffers that use texture 1 go first, while the texture and its table entry
            // still exist. SetUp assigns record straight after contexts, so a non-null map means
            // the record is set too.
            if (contexts != nullptr)
                record->framebuffers.DeleteFramebuffersUsingTexture(1);
            api->DeleteTexture(texture);
            api->DeleteRenderbuffer(depth.renderbuffer);
            EXPECT_TRUE(GLES_CHECK(*api, "tear-down"));
        }
        delete contexts;
        contexts = nullptr;
        delete api;
        api = nullptr;
        s_PassTextures.clear();
        SetCurrentNativeContextFunc(nullptr);
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
        // The context is released last, since the GL deletions and the error check above need it
        // to be current.
        ClearCurrentContext();
    }

    FramebufferManagerGLES& Manager() { return record->framebuffers; }

    // Every pixel of the bound colour target, RGBA.
    std::vector<uint8_t> ReadBack()
    {
        // glReadPixels reads from the read framebuffer, so the target is bound to slot 1 for the
        // read and the earlier binding put back. A check therefore leaves the bindings as the test
        // had them.
        const GLESContextObject previous = api->GetFramebufferBinding(1);
        api->BindFramebuffer(1, Manager().GetBoundFramebuffer());
        std::vector<uint8_t> pixels(kSide * kSide * 4);
        api->glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api->BindFramebuffer(1, previous);
        return pixels;
    }
    static std::vector<uint8_t> Filled(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < kSide * kSide; ++i)
            pixels.insert(pixels.end(), {r, g, b, a});
        return pixels;
    }
    // Colour slot 0 and depth share the same load and store action; everything else stays as
    // MakeRenderTargetDescription set it.
    RenderTargetDescGLES TargetSetup(uint8_t load, uint8_t store)
    {
        RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, &depth);
        desc.colorLoadAction[0] = desc.depthLoadAction = load;
        desc.colorStoreAction[0] = desc.depthStoreAction = store;
        return desc;
    }

    // These stay null until SetUp reaches them, and TearDown relies on that after a skip or an
    // early failure.
    ApiLayerGLES* api = nullptr;
    ContextMapGLES* contexts = nullptr;
    ContextRecordGLES* record = nullptr;
    GLuint texture = 0;
    RenderSurfaceGLES color, depth;
};
}

TEST_F(GLESRenderPassContextTest, LoadsKeepOrClearTheTargetAndStoresDiscardIt)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    EXPECT_TRUE(gles.hasInvalidateFramebuffer) << "ES 3 invalidates framebuffers";
    // Clear-on-load is only the fallback when don't-care loads are not invalidated, so
    // invalidation is switched off first. Invalidated contents are undefined and could not be
    // compared with a fixed colour.
    gles.invalidateOnLoad = false;
    gles.clearOnLoad = true;

    const float red[4] = {1, 0, 0, 1};
    Manager().SetRenderTargets(TargetSetup(kGLESLoadActionLoad, kGLESStoreActionStore));
    Manager().Clear(kGLESClearColor, red, 0, 1.0f);
    // A non-zero name shows that the pixels come from an offscreen framebuffer and not from the
    // default one.
    EXPECT_NE(Manager().GetBoundFramebuffer().name, 0u);
    EXPECT_EQ(ReadBack(), Filled(255, 0, 0, 255));

    // A loading pass keeps the contents.
    Manager().SetRenderTargets(TargetSetup(kGLESLoadActionLoad, kGLESStoreActionStore));
    // Nothing is cleared or drawn in this pass, so applying it by hand is what carries out the
    // load action before the read.
    Manager().ApplyPendingPass();
    EXPECT_EQ(ReadBack(), Filled(255, 0, 0, 255));

    // A don't-care pass with clear-on-load starts from opaque black.
    Manager().SetRenderTargets(TargetSetup(kGLESLoadActionDontCare, kGLESStoreActionDiscard));
    Manager().ApplyPendingPass();
    // The target was red before, so black proves that the load action cleared it and did not keep
    // the contents.
    EXPECT_EQ(ReadBack(), Filled(0, 0, 0, 255));
    ASSERT_TRUE(GLES_CHECK(*api, "load"));

    // Ending the discarding pass invalidates its attachments; the driver accepts the list.
    Manager().UseDefaultTargets();
    // Discarded contents are undefined, so only the driver's error state is checked here, not the
    // pixels.
    EXPECT_TRUE(GLES_CHECK(*api, "store"));

    // A full clear of a don't-care pass is the only clear and leaves the cleared colour.
    const float blue[4] = {0, 0, 1, 1};
    Manager().SetRenderTargets(TargetSetup(kGLESLoadActionDontCare, kGLESStoreActionStore));
    Manager().Clear(kGLESClearColor | kGLESClearDepth, blue, 0, 1.0f);
    // A load clear running after the explicit one would have left opaque black in place of blue.
    EXPECT_EQ(ReadBack(), Filled(0, 0, 255, 255));
    EXPECT_TRUE(GLES_CHECK(*api, "clear"));
}

TEST_F(GLESRenderPassContextTest, DestroyingTheActiveTextureSwitchesToTheDefaultTarget)
{
    const float green[4] = {0, 1, 0, 1};
    Manager().SetRenderTargets(TargetSetup(kGLESLoadActionLoad, kGLESStoreActionStore));
    Manager().Clear(kGLESClearColor, green, 0, 1.0f);
    EXPECT_EQ(ReadBack(), Filled(0, 255, 0, 255));
    // Taken before the surface is destroyed, because afterwards the manager reports the default
    // framebuffer and the old value could not be compared.
    const GLESContextObject target = Manager().GetBoundFramebuffer();

    LogCapture capture;
    Manager().OnSurfaceDestroyed(color, *contexts);
    EXPECT_TRUE(capture.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    // Slot 0 is asked of the layer as well as the manager, so the switch must have reached the
    // actual binding.
    EXPECT_EQ(api->GetFramebufferBinding(0), (GLESContextObject{0, api->GetContextHandle()}));
    EXPECT_EQ(Manager().GetFramebufferCount(), 1u) << "only the default framebuffer is left";
    EXPECT_EQ(Manager().GetBoundFramebuffer(), Manager().GetDefaultFramebuffer());
    EXPECT_NE(target, Manager().GetDefaultFramebuffer());
    EXPECT_TRUE(GLES_CHECK(*api, "destroy"));
}

TEST_F(GLESRenderPassContextTest, TheContextKeepsItsVertexArray)
{
    ASSERT_TRUE(GetGraphicsCapsGLES().hasVertexArrayObject);
    // The driver knows a generated name only once it has been bound; a record binds its
    // array at once, so the first check does not replace it with another.
    GLESContextObject unbound = api->GenVertexArray();
    EXPECT_FALSE(api->IsVertexArray(unbound));
    api->DeleteVertexArray(unbound);
    {
        ContextRecordGLES fresh(*api, GetCurrentNativeContext(), FindPassTexture, nullptr);
        EXPECT_TRUE(api->IsVertexArray(fresh.vertexArray));
        // This record is built outside the map, and the test deletes its array itself while the
        // context is current.
        api->DeleteVertexArray(fresh.vertexArray);
    }

    // The fresh record bound an array of its own, and deleting a bound array drops GL's binding to
    // zero. The layer is therefore given the long-lived record's state again before the checks
    // below.
    api->ResetState(record->GetStateRecord());
    const GLESContextObject vertexArray = record->vertexArray;
    EXPECT_NE(vertexArray.name, 0u);
    EXPECT_EQ(contexts->MakeCurrent(*api, GetCurrentNativeContext()), record);
    // The marker stands for whichever context is current, so it must lead to the same record as
    // the real handle.
    EXPECT_EQ(contexts->MakeCurrent(*api, kGLESCurrentContextMarker), record);
    EXPECT_EQ(record->vertexArray, vertexArray) << "the driver still knows it: it is not replaced";
    GLint bound = 0;
    // Asks the driver directly, so a stale value remembered by the layer could not satisfy the
    // check.
    api->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), vertexArray.name);
    EXPECT_TRUE(GLES_CHECK(*api, "vertex array"));
}
