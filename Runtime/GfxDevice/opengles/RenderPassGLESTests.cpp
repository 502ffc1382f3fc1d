/*
 * Checks, call by call, what FramebufferManagerGLES sends to OpenGL ES when render passes begin,
 * end, clear and lose their surfaces. SetRenderTargets stores a request and, if a pass has
 * started, ends it; ApplyPendingPass or Clear then starts the requested one, binding the
 * framebuffer and carrying out the load actions. The GL calls are recorded as text, so the
 * expected values are strings made of a function name and its arguments. Tests call ClearCalls
 * just before the step they examine, which keeps set-up calls out of the comparison. Moving a
 * ClearCalls therefore changes what is being tested.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/RenderPassGLESFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
using RenderPassGLESTest::RecordingPassDevice;

// Gives the tests a manager wired to the fixture's recorded GL layer and to a device that notes
// what the manager hands it.
class GLRenderPassTest : public RenderPassGLESTest::Fixture
{
protected:
    RecordingPassDevice device;
    // The manager takes the address of device, so device has to be declared above it: members are
    // built in declaration order and destroyed in reverse, which keeps device alive for the
    // manager's whole life.
    FramebufferManagerGLES manager{api, RenderPassGLESTest::FindTexture, &device};
    // Differs from the 0 0 0 1 of a load clear, so a recorded "clear" string shows whether the
    // load action or the test's own Clear caused it.
    const float red[4] = {1, 0, 0, 1};
};

TEST_F(GLRenderPassTest, SetupsBindLazilyAndOnce)
{
    RenderSurfaceGLES color = ColorSurface(5, 32);
    const RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, nullptr);
    // Creating the framebuffer up front moves its creation calls before ClearCalls and yields the
    // name that the expected bind string needs.
    const GLESContextObject framebuffer = manager.GetOrCreateFramebuffer(desc);
    ClearCalls();

    manager.SetRenderTargets(desc);
    manager.SetRenderTargets(desc);
    EXPECT_TRUE(Calls().empty()) << "nothing is bound before the pass starts";
    EXPECT_TRUE(manager.IsPassPending());

    manager.ApplyPendingPass();
    char bind[64];
    std::snprintf(bind, sizeof(bind), "glBindFramebuffer 0x8ca9 0x%x", framebuffer.name);
    // With no rectangle requested, viewport and scissor both start as the whole 32 by 32 surface.
    EXPECT_EQ(Calls(), (std::vector<std::string>{bind, "glViewport 0 0 32 32", "glScissor 0 0 32 32"}));
    EXPECT_FALSE(manager.IsPassPending());
    EXPECT_EQ(manager.GetBoundFramebuffer(), framebuffer);

    ClearCalls();
    // The requested setup equals the bound one, so starting the pass has nothing to change. The
    // second ApplyPendingPass finds no pending pass at all.
    manager.SetRenderTargets(desc);
    manager.ApplyPendingPass();
    manager.ApplyPendingPass();
    EXPECT_TRUE(Calls().empty()) << "the same setup again binds nothing and sets no rectangle";

    // Rectangles requested during a pass apply at once; while a pass is pending they wait.
    manager.SetViewport(RectT<int>(4, 4, 8, 8));
    manager.SetScissor(RectT<int>(4, 4, 8, 8));
    // A repeated rectangle is filtered out, which is why a single glScissor is expected below.
    manager.SetScissor(RectT<int>(4, 4, 8, 8));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"glViewport 4 4 8 8", "glScissor 4 4 8 8"}));
    ClearCalls();
    // A new request puts both rectangles back to the whole target, and the SetViewport that
    // follows replaces one of them. The 4 4 8 8 scissor of the running pass thus returns to 0 0 32
    // 32, while the viewport becomes 1 2 3 4.
    manager.SetRenderTargets(desc);
    manager.SetViewport(RectT<int>(1, 2, 3, 4));
    EXPECT_TRUE(Calls().empty());
    manager.ApplyPendingPass();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"glViewport 1 2 3 4", "glScissor 0 0 32 32"}));
}

// One pass with two colours and a depth surface, all with a discarding store action, is ended
// under four sets of capabilities. The capabilities decide whether the attachments are
// invalidated, in how many calls, and whether the resolving surface is among them.
TEST_F(GLRenderPassTest, DiscardingStoresInvalidateWhenThePassEnds)
{
    RenderSurfaceGLES color = ColorSurface(5), resolved = ColorSurface(6), depth = DepthSurface(40, 92), next = ColorSurface(7);
    // The sample count and the resolve flag change the outcome just where
    // multisampledRenderToTexture is set: there 0x8ce1, the second colour, drops out of the list.
    // In the other cases it is discarded like a plain surface.
    resolved.sampleCount = 4;
    resolved.flags1 = kGLESSurfaceResolveOnStore;
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, &depth);
    desc.colors[1] = &resolved;
    desc.colorCount = 2;
    desc.colorStoreAction[0] = desc.colorStoreAction[1] = kGLESStoreActionDiscard;
    desc.depthStoreAction = kGLESStoreActionDiscard;
    const RenderTargetDescGLES other = MakeRenderTargetDescription(&next, nullptr);

    struct Case
    {
        // These are copied into the global capabilities before each pass. With stencilSeparately
        // the 0x8d20 attachment gets a call of its own, ahead of the rest.
        bool invalidate, stencilSeparately, multisampledRenderToTexture;
        std::vector<std::string> expected;
    } cases[] = {
        {true, false, false, {"glInvalidateFramebuffer 0x8d40 0x8ce0 0x8ce1 0x8d00 0x8d20"}},
        {true, true, false, {"glInvalidateFramebuffer 0x8d40 0x8d20", "glInvalidateFramebuffer 0x8d40 0x8ce0 0x8ce1 0x8d00"}},
        // The driver resolves the multisampled surface on store: it is not discarded.
        {true, false, true, {"glInvalidateFramebuffer 0x8d40 0x8ce0 0x8d00 0x8d20"}},
        {false, false, false, {}},
    };
    for (const Case& c : cases)
    {
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.hasInvalidateFramebuffer = c.invalidate;
        gles.invalidateStencilSeparately = c.stencilSeparately;
        gles.hasMultisampledRenderToTexture = c.multisampledRenderToTexture;
        manager.SetRenderTargets(desc);
        // The pass has to start here, because a request that never started has no contents to
        // discard.
        manager.ApplyPendingPass();
        ClearCalls();
        // The old pass ends inside this request, not when the next pass starts, so the invalidate
        // shows up although other is never applied.
        manager.SetRenderTargets(other);
        EXPECT_EQ(CallsStarting("glInvalidateFramebuffer"), c.expected);
        // The ended pass is not ended again by a further request that never started.
        ClearCalls();
        manager.SetRenderTargets(desc);
        EXPECT_TRUE(CallsStarting("glInvalidateFramebuffer").empty());
    }
}

// The default framebuffer is invalidated with 0x1800, 0x1801 and 0x1802 where a framebuffer object
// takes attachment names. The second half checks DiscardDepthStencil, which works outside the
// store actions.
TEST_F(GLRenderPassTest, TheDefaultFramebufferIsInvalidatedByBufferNames)
{
    const GLESDefaultSurfaces surfaces = manager.SetDefaultFramebuffer(GLESContextObject{0, 0x1000});
    // Asserted rather than expected, since the next lines dereference the pointer.
    ASSERT_NE(surfaces.color, nullptr);
    EXPECT_TRUE(surfaces.color->isDefault && surfaces.color->isColor);
    EXPECT_TRUE(surfaces.depth->isDefault && !surfaces.depth->isColor);
    EXPECT_EQ(surfaces.color->sampleCount, 1);
    EXPECT_EQ(surfaces.color->dimension, 2);

    struct Case
    {
        int depthFormat;
        std::vector<std::string> expected;
    } cases[] = {
        {92, {"glInvalidateFramebuffer 0x8d40 0x1800 0x1801 0x1802"}},
        {0, {"glInvalidateFramebuffer 0x8d40 0x1800"}}, // a default surface without depth
    };
    for (const Case& c : cases)
    {
        // The records are copied, edited and handed back through SetDefaultSurfaces; the changes
        // reach the manager through that call.
        RenderSurfaceGLES color = *surfaces.color, depth = *surfaces.depth;
        color.width = color.height = 16;
        depth.format = c.depthFormat;
        manager.SetDefaultSurfaces(color, depth, GLESContextObject{0, 0x1000});
        // The default setup is read after SetDefaultSurfaces so that it describes the surfaces
        // just installed. Format 92 then yields three names, and format 0 leaves the colour alone
        // in the list.
        RenderTargetDescGLES desc = manager.GetDefaultSetup();
        desc.colorStoreAction[0] = kGLESStoreActionDiscard;
        desc.depthStoreAction = kGLESStoreActionDiscard;
        manager.SetRenderTargets(desc);
        manager.ApplyPendingPass();
        ClearCalls();
        // Ends the pass directly, without a new request, and must carry out the same store
        // actions.
        manager.EndPass();
        EXPECT_EQ(CallsStarting("glInvalidateFramebuffer"), c.expected) << c.depthFormat;
    }

    // The end-of-frame discard touches the default framebuffer only.
    ClearCalls();
    // Relies on the loop's last case, which left a default depth surface of format 0 behind.
    // Reordering the cases would break this check.
    manager.DiscardDepthStencil(true, false);
    EXPECT_TRUE(Calls().empty()) << "the default depth surface has no depth format now";
    RenderSurfaceGLES depth = *surfaces.depth;
    depth.format = 91;
    manager.SetDefaultSurfaces(*surfaces.color, depth, GLESContextObject{0, 0x1000});
    // With the second argument true, the two buffers go in separate calls, 0x1802 first. With
    // false they share one call, as at the end of this test.
    manager.DiscardDepthStencil(true, true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"glInvalidateFramebuffer 0x8d40 0x1802", "glInvalidateFramebuffer 0x8d40 0x1801"}));

    RenderSurfaceGLES texture = ColorSurface(5);
    manager.SetRenderTargets(MakeRenderTargetDescription(&texture, nullptr));
    manager.ApplyPendingPass();
    ClearCalls();
    // A true first argument limits the discard to the default framebuffer, so it does nothing
    // while a texture is the target. Passing false below lifts that limit, and both attachments
    // are named even though this setup was described without a depth surface.
    manager.DiscardDepthStencil(true, false);
    EXPECT_TRUE(Calls().empty()) << "a render texture is bound";
    manager.DiscardDepthStencil(false, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"glInvalidateFramebuffer 0x8d40 0x8d00 0x8d20"}));
}

// Covers how a don't-care load is turned into GL work. Invalidating wins when both capabilities
// are on. With clearOnLoad alone, a clear is used if no colour has to be kept; if one does, a
// clear would wipe it too, so the don't-care attachments are invalidated instead.
TEST_F(GLRenderPassTest, DontCareLoadsInvalidateOrClearByCapability)
{
    RenderSurfaceGLES first = ColorSurface(5), second = ColorSurface(6), depth = DepthSurface(40, 92);
    struct Case
    {
        const char* name;
        bool invalidateOnLoad, clearOnLoad, fullClearFollows;
        // 0 keeps the contents and 2 marks don't-care. For example, {2, 2, 2} with clearOnLoad
        // gives "clear 7 2 ...", all buffers over two colours, while {2, 2, 0} gives flags 1
        // because the depth is kept.
        uint8_t loads[3]; // two colours, then depth
        std::vector<std::string> expected;
    } cases[] = {
        {"invalidate", true, false, false, {2, 0, 2}, {"glInvalidateFramebuffer 0x8d40 0x8ce0 0x8d00 0x8d20"}},
        {"invalidate all", true, true, false, {2, 2, 0}, {"glInvalidateFramebuffer 0x8d40 0x8ce0 0x8ce1"}},
        {"clear everything", false, true, false, {2, 2, 2}, {"clear 7 2 0 0 0 1 0 1"}},
        {"clear colours", false, true, false, {2, 2, 0}, {"clear 1 2 0 0 0 1 0 1"}},
        {"some colours", false, true, false, {0, 2, 2}, {"glInvalidateFramebuffer 0x8d40 0x8ce1 0x8d00 0x8d20"}},
        {"full clear follows", false, true, true, {2, 2, 2}, {}},
        {"neither", false, false, false, {2, 2, 2}, {}},
        {"loads", false, true, false, {0, 0, 0}, {}},
    };
    for (const Case& c : cases)
    {
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.invalidateOnLoad = c.invalidateOnLoad;
        gles.clearOnLoad = c.clearOnLoad;
        RenderTargetDescGLES desc = MakeRenderTargetDescription(&first, &depth);
        desc.colors[1] = &second;
        desc.colorCount = 2;
        desc.colorLoadAction[0] = c.loads[0];
        desc.colorLoadAction[1] = c.loads[1];
        desc.depthLoadAction = c.loads[2];
        manager.SetRenderTargets(desc);
        // Placed after the request, so that what is compared comes from starting the pass alone.
        ClearCalls();
        // True tells the manager that the caller will clear everything next, which makes a load
        // clear wasted work: that case expects no call.
        manager.ApplyPendingPass(c.fullClearFollows);
        // Invalidates are gathered before clears whatever order they ran in. This loses nothing
        // here, as no case expects both kinds.
        std::vector<std::string> seen = CallsStarting("glInvalidateFramebuffer");
        for (const std::string& clear : CallsStarting("clear "))
            seen.push_back(clear);
        EXPECT_EQ(seen, c.expected) << c.name;
        // Without the reset the next case would end this pass and meet an already bound setup;
        // ResetPass makes each case start afresh.
        manager.ResetPass();
    }
}

// Starting a pass with don't-care loads normally costs a clear to 0 0 0 1. When the caller's Clear
// covers the whole target and every buffer it has, that one clear does both jobs; otherwise the
// load clear runs first and the caller's clear follows.
TEST_F(GLRenderPassTest, AWholeTargetClearReplacesTheLoadClear)
{
    GetGraphicsCapsGLES().clearOnLoad = true;
    RenderSurfaceGLES color = ColorSurface(5), depth = DepthSurface(40, 91), depthStencil = DepthSurface(41, 92);
    struct Case
    {
        const char* name;
        RenderSurfaceGLES* depth;
        // Bit 1 is colour, 2 depth and 4 stencil. Asking for 7 on the depth surface of format 91
        // is recorded as 3, since the stencil bit is dropped where there is no stencil.
        uint32_t flags;
        // Compared with the 64 by 64 target. 32 by 64 covers half of it, so merging would leave
        // the other half unset, and two clears are expected.
        RectT<int> viewport;
        std::vector<std::string> expected;
    } cases[] = {
        {"colour and depth over the target", &depth, 3, RectT<int>(0, 0, 64, 64), {"clear 3 1 1 0 0 1 5 0.5"}},
        {"stencil without stencil", &depth, 7, RectT<int>(0, 0, 64, 64), {"clear 3 1 1 0 0 1 5 0.5"}},
        {"part of the target", &depth, 3, RectT<int>(0, 0, 32, 64), {"clear 7 1 0 0 0 1 0 1", "clear 3 1 1 0 0 1 5 0.5"}},
        {"stencil left", &depthStencil, 3, RectT<int>(0, 0, 64, 64), {"clear 7 1 0 0 0 1 0 1", "clear 3 1 1 0 0 1 5 0.5"}},
        {"stencil too", &depthStencil, 7, RectT<int>(0, 0, 64, 64), {"clear 7 1 1 0 0 1 5 0.5"}},
        {"depth kept", &depth, 1, RectT<int>(0, 0, 64, 64), {"clear 7 1 0 0 0 1 0 1", "clear 1 1 1 0 0 1 5 0.5"}},
    };
    for (const Case& c : cases)
    {
        RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, c.depth);
        desc.colorLoadAction[0] = desc.depthLoadAction = kGLESLoadActionDontCare;
        manager.SetRenderTargets(desc);
        // Set while the pass is pending, so it is part of the pass by the time Clear decides
        // whether the target is covered.
        manager.SetViewport(c.viewport);
        ClearCalls();
        // Clear starts the pending pass by itself, so there is no ApplyPendingPass here.
        manager.Clear(c.flags, red, 5, 0.5f);
        EXPECT_EQ(CallsStarting("clear "), c.expected) << c.name;
        manager.ResetPass();
    }

    // A setup without colour data counts as covered; a colour clear then clears nothing.
    RenderSurfaceGLES dummy = ColorSurface(6);
    // With this flag the colour bit is taken out of the request: flags 3 arrive as "clear 2". The
    // depth is then the sole buffer to cover, and no load clear comes before it.
    dummy.flags0 = kGLESSurfaceNoColorData;
    RenderTargetDescGLES depthOnly = MakeRenderTargetDescription(&dummy, &depth);
    depthOnly.depthLoadAction = kGLESLoadActionDontCare;
    manager.SetRenderTargets(depthOnly);
    ClearCalls();
    manager.Clear(3, red, 0, 1.0f);
    EXPECT_EQ(CallsStarting("clear "), (std::vector<std::string>{"clear 2 1 1 0 0 1 0 1"}));
}

// DiscardSurfaceContents marks the surface for its next load in any case, but changes the store
// action just for surfaces attached to a pass that has started.
TEST_F(GLRenderPassTest, DiscardedSurfacesAreNotStored)
{
    RenderSurfaceGLES color = ColorSurface(5), depth = DepthSurface(40, 92), other = ColorSurface(6);
    const RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, &depth);
    manager.SetRenderTargets(desc);
    manager.DiscardSurfaceContents(color);
    EXPECT_EQ(color.loadAction, kGLESLoadActionDontCare);
    manager.ApplyPendingPass();
    // The discard came before the pass, so it concerned the old contents. What the pass draws must
    // still be stored.
    EXPECT_EQ(manager.GetStoreActions()[0], kGLESStoreActionStore) << "the pass had not started";

    manager.DiscardSurfaceContents(color);
    manager.DiscardSurfaceContents(depth);
    // This surface is not attached to the running pass, so its load action changes and the store
    // actions are left alone.
    manager.DiscardSurfaceContents(other);
    EXPECT_EQ(manager.GetStoreActions()[0], kGLESStoreActionDiscard);
    // The depth action sits in the slot after the last colour, at index kGLESMaxColorAttachments.
    EXPECT_EQ(manager.GetStoreActions()[kGLESMaxColorAttachments], kGLESStoreActionDiscard);
    EXPECT_EQ(other.loadAction, kGLESLoadActionDontCare);
    ClearCalls();
    // Requesting another target ends the pass, and the store actions changed above now lead to an
    // invalidate.
    manager.SetRenderTargets(MakeRenderTargetDescription(&other, nullptr));
    EXPECT_EQ(CallsStarting("glInvalidateFramebuffer"), (std::vector<std::string>{"glInvalidateFramebuffer 0x8d40 0x8ce0 0x8d00 0x8d20"}));
}

TEST_F(GLRenderPassTest, SurfacesAwaitingUpdatesAreHandedToTheDevice)
{
    RenderSurfaceGLES mipmapped = ColorSurface(5), plain = ColorSurface(6), half = ColorSurface(7);
    // Both flags are needed to be put on the waiting list. The surface half has
    // kGLESSurfaceUpdateAfterPass alone and must not appear there, nor must plain, which has
    // neither.
    mipmapped.flags0 = kGLESSurfaceUpdateMips | kGLESSurfaceUpdateAfterPass;
    half.flags0 = kGLESSurfaceUpdateAfterPass;
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&plain, nullptr);
    desc.colors[1] = &mipmapped;
    desc.colors[2] = &half;
    desc.colorCount = 3;
    manager.SetRenderTargets(desc);
    manager.ApplyPendingPass();
    // Starting the pass calls on the device once for the whole setup, not once for each colour.
    EXPECT_EQ(device.processed, 1);
    EXPECT_EQ(device.awaiting, (std::vector<RenderSurfaceGLES*>{&mipmapped}));
}

// After the GL state has changed without the manager knowing, ResetPass must drop what it believed
// to be bound, so that the same setup is sent again in full.
TEST_F(GLRenderPassTest, ResetPassRebindsAndReappliesEverything)
{
    RenderSurfaceGLES color = ColorSurface(5), depth = DepthSurface(40, 92);
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, &depth);
    desc.colorLoadAction[0] = desc.depthLoadAction = kGLESLoadActionDontCare;
    // Ending this pass the normal way would invalidate the colour. After the reset that must not
    // happen, because another framebuffer is bound by then.
    desc.colorStoreAction[0] = kGLESStoreActionDiscard;
    const GLESContextObject framebuffer = manager.GetOrCreateFramebuffer(desc);
    manager.SetRenderTargets(desc);
    manager.ApplyPendingPass();

    // The layer's state was reset behind the manager's back (the default framebuffer is bound).
    api.ResetState(GLESContextRecord{{0, 0x1000}, {0, 0x1000}});
    manager.ResetPass();
    EXPECT_TRUE(manager.IsPassPending());
    // Both don't-care loads fall back to plain loads, so a pass restarted after the reset cannot
    // throw away what was already drawn.
    EXPECT_EQ(manager.GetLoadActions()[0], kGLESLoadActionLoad);
    EXPECT_EQ(manager.GetLoadActions()[kGLESMaxColorAttachments], kGLESLoadActionLoad);
    // The bound framebuffer is taken from the API layer's state, not from the pass that was
    // running.
    EXPECT_EQ(manager.GetBoundFramebuffer(), (GLESContextObject{0, 0x1000}));

    ClearCalls();
    manager.SetRenderTargets(desc);
    EXPECT_TRUE(CallsStarting("glInvalidateFramebuffer").empty()) << "the default framebuffer's colour is not discarded";
    manager.ApplyPendingPass();
    char bind[64];
    std::snprintf(bind, sizeof(bind), "glBindFramebuffer 0x8ca9 0x%x", framebuffer.name);
    // The setup equals the one used before the reset, yet the bind and both rectangles are issued
    // again. Without the reset this would record nothing, as SetupsBindLazilyAndOnce shows.
    EXPECT_EQ(Calls(), (std::vector<std::string>{bind, "glViewport 0 0 64 64", "glScissor 0 0 64 64"}));
}

// A target with two views and four samples gets a second framebuffer beside its own. It is created
// on request, reused for the same target and forgotten once a surface is destroyed.
TEST_F(GLRenderPassTest, MultiviewMultisampledTargetsGetOneIntermediateFramebuffer)
{
    RenderSurfaceGLES layered = ColorSurface(5);
    layered.viewCount = 2;
    layered.sampleCount = 4;
    manager.SetRenderTargets(MakeRenderTargetDescription(&layered, nullptr));
    const GLESContextObject intermediate = manager.GetIntermediateFramebuffer();
    EXPECT_NE(intermediate.name, kGLESUnknownName);
    // The repeated request must not generate another framebuffer: the count below stays at two.
    manager.SetRenderTargets(MakeRenderTargetDescription(&layered, nullptr));
    EXPECT_EQ(manager.GetIntermediateFramebuffer(), intermediate);
    EXPECT_EQ(FakeGLES::CountCalls("glGenFramebuffers"), 2) << "the target and the intermediate";

    ContextMapGLES contexts;
    RenderSurfaceGLES other = ColorSurface(6);
    // The surface other was never part of this target, yet destroying it still drops the
    // intermediate framebuffer.
    manager.OnSurfaceDestroyed(other, contexts);
    EXPECT_EQ(manager.GetIntermediateFramebuffer().name, kGLESUnknownName);
}

TEST_F(GLRenderPassTest, DestroyingThePendingTargetFallsBackToTheDefault)
{
    const GLESContextObject defaultFramebuffer{0, 0x1000};
    manager.SetDefaultFramebuffer(defaultFramebuffer);
    RenderSurfaceGLES color = ColorSurface(5), depth = DepthSurface(40, 92), other = ColorSurface(6);
    // A count of 2 stands for two surfaces sharing the data. Destroying one lowers the count to 1
    // and must not free it.
    color.sharedCount = NuvroNew<int>(kMemGfxDevice, 2);
    // Kept aside because OnSurfaceDestroyed sets the surface's own pointer to null, and the count
    // still has to be read and freed afterwards.
    int* shared = color.sharedCount;
    const RenderTargetDescGLES desc = MakeRenderTargetDescription(&color, &depth);
    // A second framebuffer with the same texture makes sure that every holder is found, not just
    // the bound one.
    manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, nullptr));
    const GLESContextObject unrelated = manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&other, nullptr));
    manager.SetRenderTargets(desc);
    manager.ApplyPendingPass();
    ClearCalls();

    ContextMapGLES contexts;
    LogCapture capture;
    // The colour is in both the bound and the pending setup. Both have to move to the default
    // targets, or they would keep pointing at a destroyed surface.
    manager.OnSurfaceDestroyed(color, contexts);
    EXPECT_TRUE(capture.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 2) << "both framebuffers holding the texture";
    // There were four: the default, colour with depth, colour alone, and the unrelated one. Two of
    // them held the texture.
    EXPECT_EQ(manager.GetFramebufferCount(), 2u) << "the default and the unrelated one stay";
    // Getting the same object back shows that the unrelated entry is still cached and was not
    // created anew.
    EXPECT_EQ(manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&other, nullptr)), unrelated);
    EXPECT_EQ(api.GetFramebufferBinding(0), defaultFramebuffer);
    EXPECT_EQ(manager.GetBoundFramebuffer(), defaultFramebuffer);
    EXPECT_TRUE(manager.IsPendingSetupValid() && manager.IsBoundSetupValid());
    EXPECT_EQ(manager.GetPendingSetup().colors[0], manager.GetDefaultSetup().colors[0]);
    EXPECT_EQ(manager.GetBoundSetup().colors[0], manager.GetDefaultSetup().colors[0]);
    EXPECT_EQ(device.removed, (std::vector<RenderSurfaceGLES*>{&color}));
    EXPECT_EQ(color.sharedCount, nullptr);
    EXPECT_EQ(*shared, 1) << "another surface still holds the shared data";
    // One reference is left by design, so the test has to free the count itself.
    NuvroDelete(shared, kMemGfxDevice);

    // A surface nothing uses: no message, the binding stays where it was.
    manager.SetRenderTargets(MakeRenderTargetDescription(&other, nullptr));
    manager.ApplyPendingPass();
    RenderSurfaceGLES unused = ColorSurface(7);
    capture.Clear();
    manager.OnSurfaceDestroyed(unused, contexts);
    EXPECT_EQ(capture.Records().size(), 0u);
    EXPECT_EQ(api.GetFramebufferBinding(0), unrelated);
}

// Queued removal splits the work in two. The surfaces leave the pending setup at once, while the
// framebuffers that used them are deleted later, in ResetToDefault.
TEST_F(GLRenderPassTest, QueuedRemovalsLeaveTheSetupsAndGoOnReset)
{
    manager.SetDefaultFramebuffer(GLESContextObject{0, 0x1000});
    RenderSurfaceGLES a = ColorSurface(5), b = ColorSurface(6), c = ColorSurface(7), depth = DepthSurface(40, 92);
    // A separate stencil renderbuffer adds an id of its own: b queues one and depth queues two,
    // which makes three.
    depth.stencilRenderbuffer = 41;
    RenderTargetDescGLES desc = MakeRenderTargetDescription(&a, &depth);
    desc.colors[1] = &b;
    desc.colors[2] = &c;
    desc.colorCount = 3;
    // Set on the third colour so that its move to the second slot can be seen once b is gone.
    desc.colorLoadAction[2] = kGLESLoadActionDontCare;
    manager.SetRenderTargets(desc);
    // A framebuffer with the depth surface alone must be found as well. Together with the default
    // and the one for desc that makes three.
    manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(nullptr, &depth));
    EXPECT_EQ(manager.GetFramebufferCount(), 3u);
    ClearCalls();

    manager.QueueSurfaceRemoval(b);
    manager.QueueSurfaceRemoval(depth);
    EXPECT_TRUE(Calls().empty()) << "nothing is deleted before the context is reset";
    const RenderTargetDescGLES& pending = manager.GetPendingSetup();
    EXPECT_EQ(pending.colorCount, 2);
    EXPECT_EQ(pending.colors[0], &a);
    EXPECT_EQ(pending.colors[1], &c);
    EXPECT_EQ(pending.colors[2], nullptr);
    EXPECT_EQ(pending.colorLoadAction[1], kGLESLoadActionDontCare) << "actions move with their colour";
    EXPECT_EQ(pending.depth, nullptr);
    // The setup has lost surfaces and stays marked invalid until ResetToDefault replaces it.
    EXPECT_FALSE(manager.IsPendingSetupValid());
    EXPECT_EQ(manager.GetQueuedRemovalCount(), 3u) << "texture id, renderbuffer and stencil renderbuffer";

    // Deletes the two framebuffers that use a queued id, empties the queue and makes the default
    // targets pending again.
    const GLESDefaultSurfaces surfaces = manager.ResetToDefault();
    EXPECT_EQ(surfaces.color, manager.GetDefaultSetup().colors[0]);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 2);
    EXPECT_EQ(manager.GetFramebufferCount(), 1u) << "the default framebuffer stays";
    EXPECT_EQ(manager.GetQueuedRemovalCount(), 0u);
    EXPECT_TRUE(manager.IsPendingSetupValid());
    EXPECT_EQ(manager.GetPendingSetup().colors[0], surfaces.color);
}

TEST_F(GLRenderPassTest, UseDefaultTargetsDoesNotLoadTheBackBuffer)
{
    RenderSurfaceGLES color = ColorSurface(5);
    manager.SetRenderTargets(MakeRenderTargetDescription(&color, nullptr));
    manager.UseDefaultTargets();
    // The bound is inclusive because the last slot holds the depth action.
    for (int i = 0; i <= kGLESMaxColorAttachments; ++i)
        EXPECT_EQ(manager.GetLoadActions()[i], kGLESLoadActionDontCare) << i;
    EXPECT_EQ(manager.GetPendingSetup().colors[0], manager.GetDefaultSetup().colors[0]);
    EXPECT_EQ(manager.GetPendingSetup().depth, manager.GetDefaultSetup().depth);
}

TEST_F(GLRenderPassTest, DisplaySurfacesGetAFramebufferOfTheirOwn)
{
    // DepthSurface is used for the colour too, since it makes a surface backed by a renderbuffer;
    // the flag set next turns it into a colour surface. The last argument is the size, 20 by 20.
    RenderSurfaceGLES color = DepthSurface(31, 8, 20), depth = DepthSurface(32, 92, 20);
    color.isColor = true;
    // Renderbuffers cannot be attached to framebuffer 0, so a framebuffer object is created and
    // becomes the default one.
    const GLESDefaultSurfaces surfaces = manager.SetDefaultSurfacesCreating(color, depth);
    const GLESContextObject created = manager.GetDefaultFramebuffer();
    EXPECT_NE(created.name, 0u);
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferRenderbuffer 0x8ca9 0x8ce0 31"), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glFramebufferRenderbuffer 0x8ca9 0x8d00 32"), 1);
    EXPECT_EQ(surfaces.color->renderbuffer, 31u) << "the records are copied in";
    EXPECT_EQ(surfaces.depth->renderbuffer, 32u);
    EXPECT_EQ(manager.GetFramebufferCount(), 1u);

    manager.UseDefaultTargets();
    ClearCalls();
    manager.ApplyPendingPass();
    char bind[64];
    std::snprintf(bind, sizeof(bind), "glBindFramebuffer 0x8ca9 0x%x", created.name);
    EXPECT_EQ(Calls(), (std::vector<std::string>{bind, "glViewport 0 0 20 20", "glScissor 0 0 20 20"}));

    // Resetting to the default keeps the framebuffer and gives back plain default records.
    const GLESDefaultSurfaces reset = manager.ResetToDefault();
    EXPECT_EQ(manager.GetDefaultFramebuffer(), created);
    EXPECT_EQ(reset.color->renderbuffer, 0u);
    EXPECT_TRUE(reset.color->isDefault);
}

TEST_F(GLRenderPassTest, DestroyForgetsFramebuffersWithoutGLCalls)
{
    RenderSurfaceGLES color = ColorSurface(5);
    manager.GetOrCreateFramebuffer(MakeRenderTargetDescription(&color, nullptr));
    ClearCalls();
    // Destroy empties the cache without touching GL, so it can also run when no context is
    // current.
    manager.Destroy();
    EXPECT_EQ(manager.GetFramebufferCount(), 0u);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 0);
}
}
