// The shell's contexts and layers on the real EGL driver: share groups, drawable storage
// of the layer's pixel size and presents that copy the frame and leave the bindings as
// they were. The tests skip when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>

#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLContext.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Fixture for the tests that need a real driver. SetUp skips when no context can be had, and
// TearDown unbinds whatever context a test left current, so no test starts with another's binding.
class EAGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call makes the main OpenGL ES 3 context and then unbinds it; later calls
        // return the remembered answer. It also opens the EGL display, which the window
        // presentation test on this fixture relies on.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
    }
    // GoogleTest runs this after a failed ASSERT too, so a test that returns early still ends with
    // no context current.
    void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
};

// A framebuffer over a new renderbuffer that is the layer's drawable, cleared to a colour.
GLuint MakeLayerFramebuffer(EAGLContext& context, CAEAGLLayer& layer, GLuint& renderbuffer, const float color[4])
{
    // The order matters: the storage call acts on the renderbuffer bound to GL_RENDERBUFFER, so
    // the new name is bound first. Both bindings are left in place, because the callers present
    // the bound renderbuffer and compare the bound framebuffer.
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(context.renderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    return framebuffer;
}
}

// Shows sharing by its effect: a texture name made in one context is looked up from a member of
// its group and from a context outside it.
TEST_F(EAGLContextTest, ContextsOfOneShareGroupSeeEachOthersObjects)
{
    std::unique_ptr<EAGLContext> master = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(master, nullptr);
    std::unique_ptr<EAGLContext> member = EAGLContext::initWithAPI(master->API(), master.get());
    std::unique_ptr<EAGLContext> stranger = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(member->sharegroup(), master->sharegroup());
    EXPECT_NE(stranger->sharegroup(), master->sharegroup());

    ASSERT_TRUE(EAGLContext::setCurrentContext(master.get()));
    EXPECT_EQ(EAGLContext::currentContext(), master.get());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name. The texture object exists from its first bind, and
    // without it glIsTexture would be false in every context.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Completes the texture's creation before another context looks for it.
    glFinish();
    // The group outlives the context that made it.
    master.reset();
    // Destroying the current context must also clear it as the thread's current one, or
    // currentContext would hand out a dangling pointer.
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(member.get()));
    EXPECT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(EAGLContext::setCurrentContext(stranger.get()));
    // The stranger's group has made no textures, so the same number names nothing there.
    EXPECT_FALSE(glIsTexture(texture));
    ASSERT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST_F(EAGLContextTest, OnlyTheTwoOpenGLESApisMakeContexts)
{
    LogCapture capture;
    EXPECT_EQ(EAGLContext::initWithAPI(4), nullptr);
    EXPECT_TRUE(capture.Contains("No OpenGL ES context of API 4 can be made"));
    std::unique_ptr<EAGLContext> es2 = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(es2, nullptr);
    EXPECT_EQ(es2->API(), 2);
}

// Traces points to pixels: 375 x 667 points at scale 2 give a renderbuffer of 750 x 1334.
TEST_F(EAGLContextTest, DrawableStorageHasTheLayersPixelSize)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(375.0f, 667.0f);
    layer.setContentsScale(2.0f);
    GLuint renderbuffer = 0;
    // Generating a name does not bind it, so the first storage call below still finds renderbuffer
    // 0 bound.
    glGenRenderbuffers(1, &renderbuffer);
    // No renderbuffer bound, or another target: refused.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // A renderbuffer is bound by now, so the target alone is the cause of this refusal.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_TEXTURE_2D, &layer));
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    GLint width = 0, height = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
    EXPECT_EQ(format, GL_RGBA8);
    EXPECT_EQ(layer.StorageRenderbuffer(), renderbuffer);

    // Releasing the drawable leaves the renderbuffer without storage.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    // The same renderbuffer is still bound, so the query shows that its storage went while its
    // name stayed valid.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(width, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
}

// Runs the whole cycle once per API, since OpenGL ES 2 presents by reading the frame back into the
// layer's memory and so takes another path than OpenGL ES 3.
TEST_F(EAGLContextTest, PresentCopiesTheFrameAndKeepsTheBindings)
{
    for (int api : {kEAGLRenderingAPIOpenGLES3, kEAGLRenderingAPIOpenGLES2})
    {
        SCOPED_TRACE(api);
        std::unique_ptr<EAGLContext> context = EAGLContext::initWithAPI(api);
        ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
        // Declared after the context so that it is destroyed first; the layer keeps plain pointers
        // to the contexts it was used with.
        CAEAGLLayer layer;
        layer.setBounds(16.0f, 8.0f);
        // A fractional scale: 16 x 8 points at 1.5 give 24 x 12 pixels, the size expected from the
        // read below.
        layer.setContentsScale(1.5f);
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        GLuint renderbuffer = 0;
        GLuint framebuffer = MakeLayerFramebuffer(*context, layer, renderbuffer, blue);
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        EXPECT_FALSE(layer.ReadPresentedPixels(pixels, width, height));

        // The scissor test also clips framebuffer blits, so it is state a present may have to
        // change. Enabling it for OpenGL ES 3 lets the check after the present see that it comes
        // back enabled.
        if (api >= 3)
            glEnable(GL_SCISSOR_TEST);
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
        EXPECT_EQ(layer.PresentedFrameCount(), 1u);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), framebuffer);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), api >= 3 ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(EAGLContext::currentContext(), context.get());

        ASSERT_TRUE(layer.ReadPresentedPixels(pixels, width, height));
        EXPECT_EQ(width, 24u);
        EXPECT_EQ(height, 12u);
        // Four bytes a pixel: 24 * 12 * 4 = 1152.
        ASSERT_EQ(pixels.size(), 24u * 12u * 4u);
        // Red and blue of the first pixel, then blue of the last one at 1152 - 2 = 1150. Checking
        // both ends shows that the copy covers the frame from corner to corner.
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[2], 255);
        EXPECT_EQ(pixels[pixels.size() - 2], 255);
        EXPECT_EQ(EAGLContext::currentContext(), context.get());

        // A renderbuffer that is no layer's drawable presents nothing.
        GLuint loose = 0;
        glGenRenderbuffers(1, &loose);
        glBindRenderbuffer(GL_RENDERBUFFER, loose);
        // This name never went through renderbufferStorageFromDrawable, so no layer claims it, and
        // the layer's frame count must stay at 1.
        EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
        EXPECT_EQ(layer.PresentedFrameCount(), 1u);
        glDeleteRenderbuffers(1, &loose);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
        glDisable(GL_SCISSOR_TEST);
    }
}

TEST_F(EAGLContextTest, WindowPresentationIsChosenBeforeTheFirstContext)
{
    // The display of the contexts exists already: layers keep presenting to pbuffers.
    LogCapture capture;
    // SetUp has already opened the display through HasGLDevice, which is enough for the refusal.
    EXPECT_FALSE(EnableWindowPresentation());
    EXPECT_TRUE(capture.Contains("Window presentation must be chosen before the first OpenGL ES context is made"));
}

// Runs where an X display exists and no context was made before in the process (run it
// alone: --gtest_filter=EAGLWindowPresentationTest.*); skips elsewhere.
TEST(EAGLWindowPresentationTest, LayersPresentIntoWindows)
{
    // A plain TEST, because the fixture's SetUp would open the surfaceless display and so rule out
    // window presentation before this body runs.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "No X display";
    {
        // Takes in the message logged on a refusal, which is an expected outcome here; the inner
        // block ends the capture before the real checks.
        LogCapture quiet;
        if (!EnableWindowPresentation())
            GTEST_SKIP() << "Window presentation cannot be had in this process";
    }
    std::unique_ptr<EAGLContext> context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(64.0f, 32.0f);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    GLuint renderbuffer = 0;
    GLuint framebuffer = MakeLayerFramebuffer(*context, layer, renderbuffer, green);
    // Several presents in a row check that later frames go through as the first does and that each
    // one is counted.
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(layer.PresentedFrameCount(), 3u);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    // There is no fixture to do this, so the test unbinds the context itself while the context and
    // the layer are still alive.
    EAGLContext::setCurrentContext(nullptr);
}
