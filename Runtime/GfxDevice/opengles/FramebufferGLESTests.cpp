/*
 * Checks the framebuffer cache and the GL layer beneath it against a fake GL that records calls as
 * text instead of drawing. The fixture installs the fake into the layer, sets the capabilities and
 * fills a small texture table, which the manager reads through a lookup function. A test then
 * describes attachments, asks the manager or the layer to build, blit or delete, and compares the
 * recorded calls and tracked bindings with what it expects. Because the log keeps growing, tests
 * clear it just before the step they measure. Tests that rebuild the same attachment set also make
 * the manager forget its entries first, since a cache hit records nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Stands in for the device's resource table, from engine texture id to record. Tests may change a
// record between calls to imitate an id that gets a new GL texture.
std::map<uint32_t, GLESTextureRecord> s_Textures;
const GLESTextureRecord* FindTexture(uint32_t id)
{
    // Uses find rather than operator[], so that asking for an unknown id returns null and does not
    // add an empty record.
    auto it = s_Textures.find(id);
    return it != s_Textures.end() ? &it->second : nullptr;
}

// The handle reported as the current native context. It equals the one given to the layer in
// SetUp, so objects tagged 0x1000 belong to the current context and those tagged 0x2000 are
// foreign.
NativeContextHandle s_Context = 0x1000;
NativeContextHandle CurrentFramebufferContext()
{
    return s_Context;
}

class GLFramebufferTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so the manager already exists when the capabilities
    // are set. The capabilities go in before Fill, which receives them to build the layer's tables
    // for the ES 3.0 level.
    void SetUp() override
    {
        ResetGraphicsCapsGLES();
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.maxTextureUnits = 8;
        gles.hasSeparateFramebuffers = gles.hasDrawBuffers = gles.hasDrawBufferNone = gles.hasBlitFramebuffer = true;
        gles.hasTextureStorage = gles.hasRedTextures = gles.hasDepth24 = gles.hasPackedDepthStencil = true;
        SetCurrentNativeContextFunc(CurrentFramebufferContext);
        s_Context = 0x1000;
        FakeGLES::Install(api);
        api.SetContextHandle(0x1000);
        ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
        api.GetTablesForTests().Fill(gles, kGLContextLevelES30);
        // Each record gives the GL name and mip count; the other fields keep their defaults. Ids
        // and names differ, so a recorded 66 proves that the GL name was passed and not id 6.
        s_Textures = {{5, {55, 1}}, {6, {66, 4}}, {7, {77, 1}}};
        FakeGLES::Get().calls.clear();
    }
    void TearDown() override
    {
        // The context function and the capabilities are global and outlive the fixture, so they
        // are put back for the next test.
        SetCurrentNativeContextFunc(nullptr);
        ResetGraphicsCapsGLES();
    }
    const std::vector<std::string>& Calls() { return FakeGLES::Get().calls; }

    // Must be declared before the manager, which keeps a reference to it: members are constructed
    // in this order and destroyed in reverse.
    ApiLayerGLES api;
    FramebufferManagerGLES manager{api, FindTexture};
};

TEST_F(GLFramebufferTest, EachDistinctAttachmentSetGetsOneFramebuffer)
{
    RenderSurfaceGLES cube;
    cube.textureId = 6;
    cube.format = 8;
    cube.dimension = 4;
    RenderTargetDescGLES faceZero = MakeRenderTargetDescription(&cube, nullptr);
    // The two descriptions differ in nothing but the face, so separate framebuffers prove that the
    // face is part of the key.
    faceZero.face = 0;
    faceZero.slice = 0;
    RenderTargetDescGLES faceThree = faceZero;
    faceThree.face = 3;

    const GLESContextObject first = manager.GetOrCreateFramebuffer(faceZero);
    const GLESContextObject second = manager.GetOrCreateFramebuffer(faceThree);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.GetOrCreateFramebuffer(faceZero), first) << "a hit builds nothing";
    // Three requests, two objects: the repeated request for face 0 came from the cache.
    EXPECT_EQ(FakeGLES::CountCalls("glGenFramebuffers"), 2);
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferTexture2D 0x8ca9 0x8ce0 0x8515 66 0"), 1) << "+X face";
    // Cube face targets are consecutive, so face 3 gives 0x8515 + 3 = 0x8518.
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferTexture2D 0x8ca9 0x8ce0 0x8518 66 0"), 1) << "-Y face";
    EXPECT_EQ(FakeGLES::CountCalls("glDrawBuffers 1 0x8ce0"), 2);
    EXPECT_EQ(api.GetFramebufferBinding(0), (GLESContextObject{}) ) << "the draw binding is left as it was";
    EXPECT_EQ(manager.GetFramebufferCount(), 2u);
}

TEST_F(GLFramebufferTest, ColorAndDepthAttachmentsFollowTheSurfaces)
{
    RenderSurfaceGLES color, depth;
    color.textureId = 0x100000; // beyond the resource table: falls back to the renderbuffer
    color.renderbuffer = 31;
    color.format = 8;
    depth.textureId = 7;
    depth.format = 92;
    depth.isColor = false;

    // Where the stencil attachment comes from. Row one forbids stencil from a texture, so texture
    // 0 is attached; row two reuses depth texture 77; in row three the surface's own stencil
    // renderbuffer 40 takes the place of the texture.
    struct Case
    {
        bool forbidStencil;
        GLuint stencilRenderbuffer;
        const char* stencilCall;
    } cases[] = {
        {true, 0, "glFramebufferTexture2D 0x8ca9 0x8d20 0xde1 0 0"},
        {false, 0, "glFramebufferTexture2D 0x8ca9 0x8d20 0xde1 77 0"},
        {false, 40, "glFramebufferRenderbuffer 0x8ca9 0x8d20 40"},
    };
    for (const Case& c : cases)
    {
        FakeGLES::Get().calls.clear();
        // The capability is not part of the key, so rows one and two have equal keys. Without this
        // the second row would be a cache hit and record no attachment calls.
        manager.Forget();
        GetGraphicsCapsGLES().forbidStencilTextureAttachment = c.forbidStencil;
        depth.stencilRenderbuffer = c.stencilRenderbuffer;
        LogCapture capture;
        manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, &depth));
        // 0x100000 is 1048576, one past kGLESMaxTextureId, so this is the smallest id that is
        // refused.
        EXPECT_TRUE(capture.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
        EXPECT_EQ(FakeGLES::CountCalls("glFramebufferRenderbuffer 0x8ca9 0x8ce0 31"), 1);
        EXPECT_EQ(FakeGLES::CountCalls("glFramebufferTexture2D 0x8ca9 0x8d00 0xde1 77 0"), 1) << "depth texture";
        EXPECT_EQ(FakeGLES::CountCalls(c.stencilCall), 1) << c.stencilCall;
    }

    // A depth renderbuffer without stencil in its format clears the stencil attachment.
    FakeGLES::Get().calls.clear();
    // isColor keeps its default of true here; being passed as the depth argument is what puts the
    // surface on the depth attachment.
    RenderSurfaceGLES depthBuffer;
    depthBuffer.renderbuffer = 50;
    depthBuffer.format = 91;
    manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(nullptr, &depthBuffer));
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferRenderbuffer 0x8ca9 0x8d00 50"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferRenderbuffer 0x8ca9 0x8d20 0"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glDrawBuffers 1 0x0"), 1) << "no colour: draw buffer none";
}

TEST_F(GLFramebufferTest, DestroyingATextureDeletesEveryFramebufferUsingIt)
{
    // A real object serves as the default, so the fallback after the deletion can be told apart
    // from an empty binding.
    const GLESContextObject defaultFramebuffer = api.GenFramebuffer();
    manager.SetDefaultFramebuffer(defaultFramebuffer);
    RenderSurfaceGLES texture, other;
    texture.textureId = 5;
    texture.format = 8;
    other.textureId = 7;
    other.format = 8;
    // Texture 5 is used as a colour, as a colour of slice 2 and as the depth beside another
    // colour, so deletion has to search the depth slot as well as the colours.
    RenderTargetDescGLES descs[3] = {MakeRenderTargetDescription(&texture, nullptr), MakeRenderTargetDescription(&texture, nullptr), MakeRenderTargetDescription(&other, &texture)};
    descs[1].slice = 2;
    GLESContextObject made[3];
    for (int i = 0; i < 3; ++i)
        made[i] = manager.GetOrCreateFramebuffer(descs[i]);
    const GLESContextObject unrelated = manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&other, nullptr));
    // Binds one of the framebuffers about to be deleted, so the draw binding has to move to the
    // default.
    api.BindFramebuffer(0, made[1]);
    FakeGLES::Get().calls.clear();

    manager.DeleteFramebuffersUsingTexture(5);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 3);
    // Five entries existed: three over texture 5, the unrelated one and the default. Three go, two
    // stay.
    EXPECT_EQ(manager.GetFramebufferCount(), 2u) << "the unrelated one and the registered default";
    EXPECT_EQ(manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&other, nullptr)), unrelated);
    EXPECT_EQ(api.GetFramebufferBinding(0), defaultFramebuffer);
    // Unused slots of a key hold zero, so a plain comparison with zero would match entries that
    // merely lack an attachment.
    manager.DeleteFramebuffersUsingTexture(0);
    manager.DeleteFramebuffersUsingRenderbuffer(0);
    EXPECT_EQ(manager.GetFramebufferCount(), 2u) << "zero names nothing";
}

// A texture, renderbuffer or framebuffer deleted through the layer or by its owner takes
// every cached framebuffer naming it out of the cache: those the device made are deleted
// (their attachments' storage goes with them), registered ones only forgotten. A texture is
// matched by the GL name the framebuffer was built over, also when its id has a new name
// since, and a pending pass on a framebuffer that went is set again when next asked for.
TEST_F(GLFramebufferTest, ADeletedObjectTakesEveryFramebufferNamingItOutOfTheCache)
{
    // The lambda captures nothing, so it can serve as a plain function pointer; the manager
    // travels as the user pointer. Deletions reported by the layer reach the manager's cache this
    // way.
    api.SetObjectDeletedCallback(
        [](void* user, GLESDeletedObjectKind kind, GLuint name) {
            FramebufferManagerGLES& framebuffers = *static_cast<FramebufferManagerGLES*>(user);
            kind == kGLESDeletedTexture ? framebuffers.OnTextureNameDeleted(name)
                : kind == kGLESDeletedRenderbuffer ? framebuffers.OnRenderbufferDeleted(name) : framebuffers.OnFramebufferDeleted(name);
        },
        &manager);
    RenderSurfaceGLES texture, buffer, depth;
    texture.textureId = 5; // GL name 55
    texture.format = 8;
    buffer.renderbuffer = 31;
    buffer.format = 8;
    depth.renderbuffer = 32;
    depth.format = 92;
    depth.isColor = false;
    const GLESContextObject registered{90, 0x1000};

    // The entries are A (texture 55, depth 32), B (buffer 31), C (texture 55, registered as 90)
    // and D (buffer 31, depth 32, pending). Deleting 55 removes A and C, but only A gets a GL
    // delete, so two are left and one is deleted. Deleting 32 removes A and D, and 31 removes B
    // and D, all made by the device. Deleting 90 forgets C alone.
    const struct
    {
        const char* name;
        GLESDeletedObjectKind kind;
        GLuint deleted;
        // True calls the layer's delete function; false only tells the layer that the object was
        // deleted elsewhere.
        bool throughLayer;
        size_t left;          // of the four entries
        int framebuffersDeleted;
    } cases[] = {
        {"texture deleted by the layer", kGLESDeletedTexture, 55, true, 2, 1},
        {"texture deleted by its owner", kGLESDeletedTexture, 55, false, 2, 1},
        {"depth renderbuffer deleted by the layer", kGLESDeletedRenderbuffer, 32, true, 2, 2},
        {"colour renderbuffer deleted by its owner", kGLESDeletedRenderbuffer, 31, false, 2, 2},
        {"registered framebuffer deleted by its owner", kGLESDeletedFramebuffer, 90, false, 3, 0},
        {"an unrelated texture", kGLESDeletedTexture, 77, false, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.Forget();
        // The previous row left this id naming 56, so it is set back before anything is built.
        s_Textures[5].name = 55;
        // Made by the device: texture with depth, renderbuffer alone; registered: texture
        // alone; made and then bound as the pending pass: renderbuffer with depth.
        manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&texture, &depth));
        manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&buffer, nullptr));
        manager.RegisterFramebuffer(MakeRenderTargetDescription(&texture, nullptr), registered);
        // Requests the pass without starting it: the framebuffer is created and cached, but the
        // draw binding does not change.
        manager.SetRenderTargets(MakeRenderTargetDescription(&buffer, &depth));
        ASSERT_EQ(manager.GetFramebufferCount(), 4u);
        // The texture's id names another GL texture now: the cache still drops what was built over 55.
        s_Textures[5].name = 56;
        FakeGLES::Get().calls.clear();

        // A copy, because the rows are const and the layer's delete overwrites the name it is
        // given.
        GLuint name = c.deleted;
        if (!c.throughLayer)
            api.ObjectDeletedElsewhere(c.kind, name);
        else if (c.kind == kGLESDeletedTexture)
            api.DeleteTexture(name);
        else
            api.DeleteRenderbuffer(name);

        EXPECT_EQ(manager.GetFramebufferCount(), c.left);
        EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), c.framebuffersDeleted);
        // 0x5a is 90, the registered name.
        EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers 0x5a"), 0) << "a registered framebuffer is its owner's";
        // D is the pending one and names both renderbuffers, 31 and 32, so either renderbuffer
        // deletion drops it and no other row does.
        const bool pendingWent = c.kind == kGLESDeletedRenderbuffer;
        EXPECT_EQ(manager.IsPendingSetupValid(), !pendingWent);
        EXPECT_EQ(api.GetFramebufferBinding(0), (GLESContextObject{})) << "the draw binding is left as it was";
    }
    // The manager is destroyed before the layer, so the callback holding its address is removed
    // while both exist.
    api.SetObjectDeletedCallback(nullptr, nullptr);
}

TEST_F(GLFramebufferTest, ScaledResolveWithoutSupportGoesThroughTheIntermediate)
{
    // Makes the source look multisampled. GL does not allow a plain blit to resolve and scale at
    // once, which is why two steps are expected below.
    FakeGLES::Get().integers[GL_SAMPLES] = 4;
    const GLESContextObject source{11, 0x1000}, destination{12, 0x1000}, intermediate{13, 0x1000}, previous{14, 0x1000};
    // The same framebuffer on the draw (0) and read (1) bindings shows later that the blit
    // restores both.
    api.BindFramebuffer(0, previous);
    api.BindFramebuffer(1, previous);
    FakeGLES::Get().calls.clear();
    api.BlitFramebuffer(source, 3, destination, intermediate, 0, 0, 64, 64, 0, 0, 128, 128, 0);
    const std::vector<std::string> blits = {
        "glBlitFramebuffer 0 0 64 64 -> 0 0 64 64 0x4000 0x2600",
        "glBlitFramebuffer 0 0 64 64 -> 0 0 128 128 0x4000 0x2601",
    };
    // Collects the blits in order, which counting cannot check: first the resolve at equal size
    // with nearest filtering, then the scaling to 128 by 128 with linear filtering.
    std::vector<std::string> seen;
    for (const std::string& call : Calls())
        if (call.rfind("glBlitFramebuffer", 0) == 0)
            seen.push_back(call);
    EXPECT_EQ(seen, blits);
    EXPECT_EQ(FakeGLES::CountCalls("glReadBuffer 0x8ce0"), 1);
    EXPECT_EQ(api.GetFramebufferBinding(0), previous);
    EXPECT_EQ(api.GetFramebufferBinding(1), previous);

    // With scaled resolves the blit is direct and uses the scaled-resolve filter.
    GetGraphicsCapsGLES().canResolveWhileScaling = true;
    FakeGLES::Get().calls.clear();
    api.BlitFramebuffer(source, 1, destination, intermediate, 0, 0, 64, 64, 0, 0, 128, 128, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glBlitFramebuffer 0 0 64 64 -> 0 0 128 128 0x100 0x90ba"), 1);
    // The total of one shows that the intermediate was not used.
    EXPECT_EQ(FakeGLES::CountCalls("glBlitFramebuffer"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glReadBuffer"), 0) << "selector 1 leaves the read buffer";
}

TEST_F(GLFramebufferTest, DeletionRespectsContextsAndBindings)
{
    // Framebuffer names belong to one context, so 21 could be a different object in 0x1000. The
    // layer therefore sends 0xffffffff to GL instead of 21.
    GLESContextObject foreign{21, 0x2000};
    api.BindFramebuffer(1, foreign);
    EXPECT_EQ(Calls().back(), "glBindFramebuffer 0x8ca8 0xffffffff");
    const GLESContextObject fallback{22, 0x1000};
    api.DeleteFramebuffer(foreign, fallback);
    // The delete is the last call, so any rebinding to the fallback has to come before it.
    EXPECT_EQ(Calls().back(), "glDeleteFramebuffers 0xffffffff");
    EXPECT_EQ(api.GetFramebufferBinding(1), fallback);
    EXPECT_EQ(foreign.name, kGLESUnknownName);

    FakeGLES::Get().calls.clear();
    // The first deletion replaced the name with the unknown name, so repeating it does nothing;
    // name zero is ignored as well.
    api.DeleteFramebuffer(foreign, fallback);
    GLESContextObject none{0, 0x1000};
    api.DeleteFramebuffer(none, fallback);
    EXPECT_TRUE(Calls().empty());

    // Asks for 4 samples at 16 by 8.
    GLuint renderbuffer = api.CreateRenderbuffer(4, 92, 16, 8);
    EXPECT_EQ(FakeGLES::CountCalls("glRenderbufferStorage 0x88f0 16 8"), 1) << "no multisampling: single-sample storage";
    api.DeleteRenderbuffer(renderbuffer);
    EXPECT_EQ(renderbuffer, kGLESUnknownName);
    // The name was overwritten by the first call, so GL sees one delete.
    api.DeleteRenderbuffer(renderbuffer);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteRenderbuffers"), 1);
}

TEST_F(GLFramebufferTest, MipLevelRenderingFallsBackToLevelZero)
{
    RenderSurfaceGLES surface;
    // Texture 6 has four mips, levels 0 to 3.
    surface.textureId = 6;
    surface.format = 8;
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&surface, nullptr);
    desc.mipLevel = 2;
    {
        LogCapture capture;
        manager.GetOrCreateFramebuffer(desc);
        EXPECT_TRUE(capture.Contains("Warning: Rendering to mipmap levels other than zero is not supported on this device"));
        EXPECT_EQ(FakeGLES::CountCalls("glFramebufferTexture2D 0x8ca9 0x8ce0 0xde1 66 0"), 1);
    }
    GetGraphicsCapsGLES().hasMipLevelRendering = true;
    // With the capability on, level 9 is cut to 4 - 1 = 3.
    desc.mipLevel = 9;
    manager.GetOrCreateFramebuffer(desc);
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferTexture2D 0x8ca9 0x8ce0 0xde1 66 3"), 1) << "clamped to the last mip";
}

// Labels by GL name, whatever the object kind, so the texture and the renderbuffer need different
// names. At file scope because the capture-free lambdas below cannot reach locals.
std::map<GLuint, std::string> s_Labels;

TEST_F(GLFramebufferTest, FramebufferTakesTheLabelItsAttachmentsShare)
{
    GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
    gles.hasObjectLabels = gles.hasKhrDebug = true;
    api.glGetObjectLabel = [](GLenum, GLuint name, GLsizei size, GLsizei* length, GLchar* text) {
        // A name without a label gets an empty one here, and the reported length leaves out the
        // terminating null.
        const std::string& label = s_Labels[name];
        *length = GLsizei(std::min<size_t>(label.size(), size_t(size - 1)));
        std::memcpy(text, label.c_str(), size_t(*length) + 1);
    };
    api.glObjectLabel = [](GLenum kind, GLuint name, GLsizei, const GLchar* label) { FakeGLES::Record("glObjectLabel 0x%x %u %s", kind, name, label); };

    RenderSurfaceGLES color, depth;
    color.textureId = 5;
    color.format = 8;
    depth.renderbuffer = 60;
    depth.format = 92;
    // Equal labels are not enough: the last row's match, but empty labels name nothing.
    struct Case
    {
        const char* colorLabel;
        const char* depthLabel;
        int labelled;
    } cases[] = {{"Shadow", "Shadow", 1}, {"Shadow", "Other", 0}, {"", "", 0}};
    for (const Case& c : cases)
    {
        // All rows share one key, and labelling happens only while a framebuffer is built.
        manager.Forget();
        FakeGLES::Get().calls.clear();
        s_Labels = {{55, c.colorLabel}, {60, c.depthLabel}};
        manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, &depth));
        EXPECT_EQ(FakeGLES::CountCalls("glObjectLabel 0x8d40"), c.labelled) << c.colorLabel << "/" << c.depthLabel;
    }
    // The log was cleared at the start of the last row, so this covers the empty labels alone: no
    // object of any kind was labelled.
    EXPECT_EQ(FakeGLES::CountCalls("glObjectLabel"), 0);
    manager.Forget();
    FakeGLES::Get().calls.clear();
    s_Labels = {{55, "Shadow"}, {60, "Shadow"}};
    manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, &depth));
    // rfind from position 0 is a starts-with test on the last recorded call.
    EXPECT_EQ(Calls().back().rfind("glBindFramebuffer", 0), 0u) << "label before the binding is restored";
    EXPECT_EQ(FakeGLES::CountCalls("glObjectLabel 0x8d40 "), 1);
}
}
