/*
 * Checks how the Metal device turns bound targets, clears, discards, resolves and sub-passes into
 * render passes, by reading back the descriptors and draw records that the encoders keep. A
 * typical test creates the device, makes surfaces through the fixture, binds them with
 * SetRenderTargets, and then opens a pass with Clear or EnsureRenderPass. Binding alone opens
 * nothing, so the pass descriptor can be inspected only after one of those two calls. Several
 * tests end by asserting that Metal validation stayed silent, which catches descriptors or
 * pipelines that look right but do not fit together.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/GfxDevice/GfxShaderProgramSet.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Builds on the device fixture with helpers that make surfaces, pack them into a target setup and
// read the open pass. The device must exist before Surface is called, because allocation goes
// through it.
class MetalPassTest : public MetalDeviceTest
{
protected:
    // A device of the second family: no memoryless targets, no deferred store actions.
    GfxDeviceMetal& CreateSecondFamily()
    {
        // The feature sets are narrowed before Create(), so that the device is built with the
        // reduced capabilities from the start.
        device->SetSupportedFeatureSets({MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1});
        return Create();
    }
    // Makes a square surface with real textures behind it. Size, sample count and flags are filled
    // in first because the platform create calls take only the surface and a format, and must find
    // the rest in the record.
    RenderSurfaceMetal& Surface(bool color, int size, int samples, uint32_t flagsWord = 0)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(metal->AllocRenderSurface(color));
        surfaces.push_back(surface);
        surface->colorSurface = color;
        // The surface is already in the list, so the first one gets id 201, the second 202.
        // Distinct ids keep the texture records of a test apart, and a surface that a test adds to
        // the list by hand uses up a number too.
        surface->textureID = TextureID(200 + uint32_t(surfaces.size()));
        surface->width = surface->scaledWidth = uint16_t(size);
        surface->height = surface->scaledHeight = uint16_t(size);
        surface->samples = uint8_t(samples);
        surface->flagsWord = flagsWord;
        // These are EXPECT and not ASSERT because an ASSERT returns without a value, which a
        // function returning a reference cannot do.
        if (color)
            EXPECT_TRUE(metal->CreateColorSurfacePlatform(surface, kFormatR8G8B8A8_UNorm));
        else
            EXPECT_TRUE(metal->CreateDepthSurfacePlatform(surface, 2));
        return *surface;
    }
    // A null colour gives colorCount 0, which makes a depth-only setup. Load and store actions
    // stay at their defaults, so a test that needs others sets them on the result.
    RenderTargetSetup Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color != nullptr ? 1 : 0;
        return setup;
    }
    // Reads the descriptor of the pass that is open now and does not open one itself. Call it
    // again after a clear or a rebind, since the encoder may have been replaced by then.
    const MTLRenderPassDescriptor& OpenPass()
    {
        const std::shared_ptr<MTLRenderCommandEncoder>& encoder = metal->GetCommandState().GetRenderEncoder();
        EXPECT_NE(encoder, nullptr);
        // With no encoder the expectation above has already failed; the empty static descriptor
        // lets the caller's checks go on without following a null pointer.
        static const MTLRenderPassDescriptor none;
        return encoder != nullptr ? encoder->Pass() : none;
    }
};
}

TEST_F(MetalPassTest, AClearBeforeAnyDrawBecomesTheLoadActionsOfThePass)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& color = Surface(true, 8, 1);
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    gfx.SetRenderTargets(Targets(&color, &depth));
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen()) << "binding opens no pass";

    // The mask names colour, depth and stencil together. Clear opens the pass on its own, so no
    // EnsureRenderPass is needed before the descriptor is read. Depth 1.0 arrives in Metal as 1 -
    // 1.0 = 0.0.
    gfx.Clear(1 | 2 | 4, ColorRGBAf(1, 0, 0, 1), 1.0f, 7);
    const MTLRenderPassDescriptor& first = OpenPass();
    EXPECT_EQ(first.colorAttachments[0].texture, color.texture);
    EXPECT_EQ(first.colorAttachments[0].loadAction, MTLLoadActionClear);
    EXPECT_DOUBLE_EQ(first.colorAttachments[0].clearColor.red, 1.0);
    EXPECT_EQ(first.colorAttachments[0].storeAction, MTLStoreActionUnknown) << "settled when the pass ends";
    EXPECT_EQ(first.depthAttachment.loadAction, MTLLoadActionClear);
    EXPECT_DOUBLE_EQ(first.depthAttachment.clearDepth, 0.0) << "the depth buffer is reversed";
    EXPECT_EQ(first.stencilAttachment.clearStencil, 7u);
    EXPECT_EQ(gfx.GetCurrentPassIndex(), 0);

    // A second clear before any draw replaces the values it names and keeps the others.
    gfx.Clear(1, ColorRGBAf(0, 1, 0, 1), 0.25f, 0);
    const MTLRenderPassDescriptor& second = OpenPass();
    EXPECT_DOUBLE_EQ(second.colorAttachments[0].clearColor.red, 0.0);
    EXPECT_DOUBLE_EQ(second.colorAttachments[0].clearColor.green, 1.0);
    EXPECT_DOUBLE_EQ(second.depthAttachment.clearDepth, 0.0);
    EXPECT_EQ(second.stencilAttachment.clearStencil, 7u);
    EXPECT_EQ(gfx.GetCurrentPassIndex(), 0) << "the same formats keep their index";
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPassTest, WithoutAClearThePassTakesTheSetupsLoadActions)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& color = Surface(true, 8, 1);
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    struct Case
    {
        uint8_t engine;
        MTLLoadAction metal;
    };
    // Pairs each engine load action with the Metal one it must become. The same engine value is
    // given to colour and depth, so one loop covers both conversions.
    const Case cases[] = {{kGfxRTLoadActionLoad, MTLLoadActionLoad}, {kGfxRTLoadActionClear, MTLLoadActionClear}, {kGfxRTLoadActionDontCare, MTLLoadActionDontCare}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.engine));
        RenderTargetSetup setup = Targets(&color, &depth);
        setup.colorLoadAction[0] = c.engine;
        setup.depthLoadAction = c.engine;
        gfx.SetRenderTargets(Targets(nullptr, &depth));  // a different setup, so the next is bound anew
        gfx.SetRenderTargets(setup);
        gfx.EnsureRenderPass();
        const MTLRenderPassDescriptor& pass = OpenPass();
        EXPECT_EQ(pass.colorAttachments[0].loadAction, c.metal);
        EXPECT_EQ(pass.depthAttachment.loadAction, c.metal);
        EXPECT_DOUBLE_EQ(pass.depthAttachment.clearDepth, 1.0) << "stored clear depth 0 is Metal's 1";
    }
    // Three cases with two binds each: the depth-only setup in between counts as a change, and so
    // does the return to the full one, giving 3 * 2 = 6.
    EXPECT_EQ(gfx.GetRenderTargetChangeCount(), 6u);
}

TEST_F(MetalPassTest, RebindingTheSameSurfacesKeepsDiscardedStoreActions)
{
    // Without deferred store actions the final store action is already in the descriptor when the
    // pass opens. On the default device it would still read as unknown, as the first test shows.
    GfxDeviceMetal& gfx = CreateSecondFamily();
    RenderSurfaceMetal& color = Surface(true, 8, 1);
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    gfx.SetRenderTargets(Targets(&color, &depth));
    // Taken after the first bind, so that the comparison below sees only what the rebind adds.
    const uint32_t changes = gfx.GetRenderTargetChangeCount();
    RenderSurfaceHandle colorHandle(&color), depthHandle(&depth);
    gfx.DiscardContents(colorHandle);
    gfx.DiscardContents(depthHandle);
    EXPECT_EQ(color.loadAction, kGfxRTLoadActionDontCare);

    // The setup is built afresh and carries default store actions. The rebind must not let them
    // overwrite the discards recorded just before, or the pass would store contents that nobody
    // wants.
    gfx.SetRenderTargets(Targets(&color, &depth));
    EXPECT_EQ(gfx.GetRenderTargetChangeCount(), changes) << "the same surfaces are no change";
    EXPECT_EQ(gfx.GetBoundTargets().colorStoreAction[0], 3);
    EXPECT_EQ(gfx.GetBoundTargets().depthStoreAction, 3);
    gfx.EnsureRenderPass();
    EXPECT_EQ(OpenPass().colorAttachments[0].storeAction, MTLStoreActionDontCare);
    EXPECT_EQ(OpenPass().depthAttachment.storeAction, MTLStoreActionDontCare);
}

TEST_F(MetalPassTest, AMemorylessMultisampledTargetWithoutSupportRendersIntoItsResolveTexture)
{
    GfxDeviceMetal& gfx = CreateSecondFamily();
    ASSERT_FALSE(gfx.GetMetalCaps().hasMemorylessRenderTargets);
    // The surface asks for four samples but carries the single-sample flag, so two textures are in
    // play: the multisampled one and the one it resolves into. The checks below tell which of them
    // is attached.
    RenderSurfaceMetal& color = Surface(true, 8, 4, kMetalSurfaceFlagSingleSample);
    ASSERT_NE(color.resolveOrStencil, nullptr);
    RenderTargetSetup setup = Targets(&color, nullptr);
    setup.colorStoreAction[0] = 3;  // discard is kept as store: the surface is all there is
    gfx.SetRenderTargets(setup);
    gfx.EnsureRenderPass();
    const MTLRenderPassDescriptor& pass = OpenPass();
    EXPECT_EQ(pass.colorAttachments[0].texture, color.resolveOrStencil);
    EXPECT_EQ(pass.colorAttachments[0].texture->sampleCount(), 1u);
    EXPECT_EQ(pass.colorAttachments[0].storeAction, MTLStoreActionStore);
    // The signature has to follow the texture really attached, not the 4 in the surface record,
    // because Metal requires a pipeline's sample count to equal that of the pass.
    EXPECT_EQ(gfx.GetCurrentPassSignature().sampleCount, 1);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPassTest, TheDrawableIsTakenAtTheFirstBackBufferPassOnly)
{
    MTLTextureRef drawable;
    int taken = 0;
    // The lambda captures drawable and taken by reference. That lets the hook be installed before
    // the device exists and still hand out the texture that is created further down.
    shell.takeDrawable = [&](RenderSurfaceBase*) {
        ++taken;
        return drawable;
    };
    GfxDeviceMetal& gfx = Create();
    MTLTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 8;
    descriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor.usage = MTLTextureUsageRenderTarget;
    drawable = device->newTextureWithDescriptor(descriptor);
    // Built by hand because Surface() would create a texture for it. This one must start without,
    // so that the drawable is the only texture it can show.
    RenderSurfaceMetal& backBuffer = *static_cast<RenderSurfaceMetal*>(gfx.AllocRenderSurface(true));
    surfaces.push_back(&backBuffer);
    backBuffer.colorSurface = backBuffer.backBuffer = true;
    backBuffer.width = backBuffer.scaledWidth = backBuffer.height = backBuffer.scaledHeight = 8;
    backBuffer.awaitsDrawable = true;
    RenderSurfaceMetal& other = Surface(true, 8, 1);

    gfx.StartFrame(&backBuffer, nullptr);
    // Rendering elsewhere first proves that neither StartFrame nor an unrelated pass takes the
    // drawable early.
    gfx.SetRenderTargets(Targets(&other, nullptr));
    gfx.EnsureRenderPass();
    EXPECT_EQ(taken, 0) << "a pass into another target takes none";

    gfx.SetRenderTargets(Targets(gfx.GetBackBufferColorSurface().object, nullptr));
    gfx.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(OpenPass().colorAttachments[0].texture, drawable);
    EXPECT_TRUE(gfx.GetCommandState().IsBackBufferPass());
    // Leaving the back buffer and coming back opens a second pass into it in the same frame. That
    // pass must reuse the texture already taken: the counter stays at 1 and the attachment is the
    // same drawable.
    gfx.SetRenderTargets(Targets(&other, nullptr));
    gfx.SetRenderTargets(Targets(gfx.GetBackBufferColorSurface().object, nullptr));
    gfx.EnsureRenderPass();
    EXPECT_EQ(taken, 1) << "taken once a frame";
    EXPECT_EQ(OpenPass().colorAttachments[0].texture, drawable);
}

TEST_F(MetalPassTest, ASurfaceWithAnIdOutOfRangeStillOpensItsPass)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& color = Surface(true, 8, 4);
    // 0x100000 is 1048576, one past the largest accepted id 1048575, so this is the smallest id
    // that fails the lookup.
    color.textureID = TextureID(0x100000);
    // Four samples give the surface a resolve texture. With no usable record under the id, the
    // pass must take both textures from the surface itself, and the failed lookup may cost no more
    // than the logged message.
    gfx.SetRenderTargets(Targets(&color, nullptr));
    LogCapture log;
    gfx.EnsureRenderPass();
    EXPECT_TRUE(log.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(OpenPass().colorAttachments[0].texture, color.texture);
    EXPECT_EQ(OpenPass().colorAttachments[0].resolveTexture, color.resolveOrStencil) << "the surface's own resolve texture";
}

TEST_F(MetalPassTest, PassSignaturesAreNumberedInOrderOfFirstUse)
{
    GfxDeviceMetal& gfx = Create();
    MetalPassSignature a, b;
    a.colorFormats[0] = uint16_t(MTLPixelFormatRGBA8Unorm);
    a.colorCount = 1;
    // The two signatures differ in sample count alone, which must be enough for separate numbers.
    // Asking for the first again returns 0, so a lookup matches by content and does not hand out a
    // new number each time.
    b = a;
    b.sampleCount = 4;
    EXPECT_EQ(gfx.GetPassSignatureIndex(a), 0);
    EXPECT_EQ(gfx.GetPassSignatureIndex(b), 1);
    EXPECT_EQ(gfx.GetPassSignatureIndex(a), 0);
}

TEST_F(MetalPassTest, ResolvesShowThePassResolveTextureOrBlitTheSource)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& multisampled = Surface(true, 8, 4);
    RenderSurfaceMetal& destination = Surface(true, 8, 1);
    gfx.SetRenderTargets(Targets(&multisampled, nullptr));
    gfx.EnsureRenderPass();
    // Held as a strong reference, so the comparison after the resolve does not depend on the pass
    // still being open.
    const MTLTextureRef resolve = OpenPass().colorAttachments[0].resolveTexture;
    ASSERT_NE(resolve, nullptr);
    // The source is what the open pass renders, and the pass already resolves it into a texture.
    // The destination can therefore take over that texture, and no copy is needed.
    gfx.ResolveColorSurface(RenderSurfaceHandle(&multisampled), RenderSurfaceHandle(&destination));
    EXPECT_EQ(destination.texture, resolve) << "the destination shows what the pass resolves into";
    ASSERT_NE(gfx.GetTextureState().GetRecord(destination.textureID), nullptr);
    // The record under the destination's id must change together with the surface field; otherwise
    // a lookup by id would still find the old texture.
    EXPECT_EQ(gfx.GetTextureState().GetRecord(destination.textureID)->texture, resolve);

    // A source without a texture id is copied by a blit after the pass ends.
    RenderSurfaceMetal& plain = Surface(true, 8, 1);
    RenderSurfaceMetal& copy = Surface(true, 8, 1);
    plain.textureID = TextureID();
    // Remembered to tell the two paths apart: a blit fills the destination's own texture, while a
    // hand-over would have replaced it.
    const MTLTextureRef before = copy.texture;
    gfx.ResolveColorSurface(RenderSurfaceHandle(&plain), RenderSurfaceHandle(&copy));
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    EXPECT_EQ(copy.texture, before);
    size_t blits = 0;
    // The copy may sit in any encoder of the frame, so the calls are summed over all of them;
    // exactly one is expected.
    for (const std::shared_ptr<MTLCommandEncoder>& encoder : gfx.GetCommandState().GetFrameCommandBuffer()->Encoders())
        blits += encoder->CountCalls("copyFromTexture:");
    EXPECT_EQ(blits, 1u);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPassTest, ADuplicatedSurfaceResolvesByHandingOverTheTextureItShares)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& multisampled = Surface(true, 8, 4, 0x2);
    // Id 300 lies well above the 201, 202 and so on that Surface() hands out, so the duplicate
    // cannot share a record with another surface of this test.
    RenderSurfaceMetal& duplicate = *static_cast<RenderSurfaceMetal*>(DuplicateRenderSurface(gfx, TextureID(300), &multisampled).object);
    surfaces.push_back(&duplicate);
    EXPECT_EQ(duplicate.flagsWord, 0x2u);
    RenderSurfaceMetal& destination = Surface(true, 8, 1);
    // No open pass renders the surface: the shared resolve texture is handed over as it is.
    gfx.ResolveColorSurface(RenderSurfaceHandle(&duplicate), RenderSurfaceHandle(&destination));
    ASSERT_NE(multisampled.resolveOrStencil, nullptr);
    EXPECT_EQ(destination.texture, multisampled.resolveOrStencil);
    ASSERT_NE(gfx.GetTextureState().GetRecord(destination.textureID), nullptr);
    EXPECT_EQ(gfx.GetTextureState().GetRecord(destination.textureID)->texture, multisampled.resolveOrStencil);

    // Refreshing a record from a copy of itself keeps the flags set on it since.
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    // The snapshot is taken before the two writes below, so a plain copy of all fields would bring
    // back the older flags and depth format. The checks prove that these two survive.
    RenderSurfaceMetal snapshot = depth;
    depth.flagsWord = 0x4;
    depth.depthFormat = 3;
    gfx.CopyRenderSurfaceRecord(&depth, &snapshot);
    EXPECT_EQ(depth.flagsWord, 0x4u);
    EXPECT_EQ(depth.depthFormat, 3);
}

TEST_F(MetalPassTest, ADepthResolveEndsThePassAndBlitsTheDepthTexture)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    RenderSurfaceMetal& destination = Surface(false, 8, 1);
    gfx.SetRenderTargets(Targets(nullptr, &depth));
    gfx.EnsureRenderPass();
    // Metal allows one open encoder per command buffer, so the render encoder has to end before
    // the blit encoder that copies the depth can begin.
    gfx.ResolveDepthIntoTexture(RenderSurfaceHandle(&depth), RenderSurfaceHandle(&destination));
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    size_t blits = 0;
    for (const std::shared_ptr<MTLCommandEncoder>& encoder : gfx.GetCommandState().GetFrameCommandBuffer()->Encoders())
        blits += encoder->CountCalls("copyFromTexture:");
    EXPECT_EQ(blits, 1u);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

// Without memoryless targets a bound surface keeps rendering into the textures its pass
// holds, so the memoryless request is dropped for it; unbound surfaces and devices with
// memoryless targets take the flags as given.
TEST_F(MetalPassTest, AMemorylessRequestIsDroppedForABoundSurfaceOnlyWithoutMemorylessTargets)
{
    struct Case
    {
        bool memorylessTargets;
        bool bound;
        uint32_t expected;
    };
    // Of the requested 0x6, the memoryless request is the bit 0x4: dropping it leaves 0x2. The
    // fourth combination, supported and unbound, is not run.
    for (const Case& c : {Case{true, true, 0x6}, Case{false, false, 0x6}, Case{false, true, 0x2}})
    {
        SCOPED_TRACE(testing::Message() << "memoryless targets " << c.memorylessTargets << ", bound " << c.bound);
        MetalShell caseShell = shell;
        // Each case gets a device of its own, because the feature sets are applied before the
        // graphics device is created and must not leak into the next case.
        caseShell.device = MTLCreateSystemDefaultDevice();
        if (!c.memorylessTargets)
            caseShell.device->SetSupportedFeatureSets({MTLFeatureSet_iOS_GPUFamily1_v3, MTLFeatureSet_iOS_GPUFamily2_v1});
        std::unique_ptr<GfxDeviceMetal> gfx;
        {
            // The capture is confined to the creation, so messages logged by the checks that
            // follow are not swallowed by it.
            LogCapture quiet;
            gfx.reset(static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(caseShell)));
        }
        RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(gfx->AllocRenderSurface(true));
        RenderSurfaceMetal* depth = static_cast<RenderSurfaceMetal*>(gfx->AllocRenderSurface(false));
        color->colorSurface = true;
        color->width = color->height = color->scaledWidth = color->scaledHeight = depth->width = depth->height = depth->scaledWidth = depth->scaledHeight = 8;
        ASSERT_TRUE(gfx->CreateColorSurfacePlatform(color, kFormatR8G8B8A8_UNorm));
        ASSERT_TRUE(gfx->CreateDepthSurfacePlatform(depth, 2));
        if (c.bound)
            gfx->SetRenderTargets(Targets(color, depth));
        // Both kinds of surface are tried, as being bound as depth has to count just as much as
        // being bound as colour.
        for (RenderSurfaceMetal* surface : {color, depth})
        {
            gfx->SetRenderSurfaceFlags(surface, 0x6);
            EXPECT_EQ(surface->flagsWord, c.expected);
        }
        // Unbinds the surfaces before they are freed, so that the device's current setup does not
        // keep pointers to deallocated records.
        gfx->SetRenderTargets(Targets(nullptr, nullptr));
        gfx->DeallocRenderSurface(color);
        gfx->DeallocRenderSurface(depth);
    }
}

TEST_F(MetalPassTest, AClearInAPassThatHasDrawnDrawsOneQuadAndPutsTheStatesBack)
{
    InitBuiltinShaderParamNames();
    // A destructor does the cleanup so that it also runs when a failed ASSERT leaves the test
    // early.
    struct NamesCleanup
    {
        ~NamesCleanup() { CleanupBuiltinShaderParamNames(); }
    } cleanup;
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& color = Surface(true, 8, 1);
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    gfx.SetRenderTargets(Targets(&color, &depth));
    // A blend state unlike the default is bound, so that the check at the end can tell a restored
    // state from one that was merely reset.
    GfxBlendState additive;
    additive.renderTarget[0].dstBlend = 1;
    const DeviceBlendState* userBlend = gfx.CreateBlendState(additive);
    gfx.SetBlendState(userBlend);
    gfx.EnsureRenderPass();
    const std::shared_ptr<MTLRenderCommandEncoder> encoder = gfx.GetCommandState().GetRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    // Something was drawn already: the pass cannot take the clear as load actions.
    NSErrorRef error;
    const MTLLibraryRef library = device->newLibraryWithSource("vertex float4 vert(uint id [[vertex_id]]) { return float4(0); }\n", MTLCompileOptions(), &error);
    ASSERT_NE(library, nullptr);
    // The formats are copied from the pass's own attachments because Metal demands that a pipeline
    // match them. For a depth surface resolveOrStencil is the separate stencil texture; without
    // one the stencil format stays invalid.
    MTLRenderPipelineDescriptor earlier;
    earlier.vertexFunction = library->newFunctionWithName("vert");
    earlier.colorPixelFormats[0] = color.texture->pixelFormat();
    earlier.depthAttachmentPixelFormat = depth.texture->pixelFormat();
    earlier.stencilAttachmentPixelFormat = depth.resolveOrStencil != nullptr ? depth.resolveOrStencil->pixelFormat() : MTLPixelFormatInvalid;
    encoder->setRenderPipelineState(device->newRenderPipelineStateWithDescriptor(earlier));
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    ASSERT_EQ(encoder->Draws().size(), 1u);
    // Drops whatever the hand-made draw may have reported, so the later check speaks for the clear
    // alone.
    MetalClearValidationErrors();

    // Asks for stencil 7 on purpose: as a load action it would be 7, but the drawn quad zeroes the
    // stencil, as the checks below show.
    gfx.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 0.5f, 7);
    EXPECT_EQ(gfx.GetCommandState().GetRenderEncoder(), encoder) << "the pass goes on";
    ASSERT_EQ(encoder->Draws().size(), 2u);
    const MTLDrawRecord& quad = encoder->Draws()[1];
    ASSERT_NE(quad.pipeline, nullptr);
    EXPECT_EQ(quad.pipeline->descriptor().vertexFunction->name(), "mtlClearVertexShader");
    EXPECT_EQ(quad.pipeline->descriptor().fragmentFunction->name(), "mtlClearFragmentShader");
    // 15 is all four channel bits, so the quad writes the whole colour. Its 6 vertices are two
    // triangles.
    EXPECT_EQ(quad.pipeline->descriptor().colorAttachments[0].writeMask, 15u);
    EXPECT_EQ(quad.count, 6u);
    ASSERT_NE(quad.depthStencil, nullptr);
    EXPECT_TRUE(quad.depthStencil->descriptor().depthWriteEnabled);
    // The clear must win over whatever depth is already there, so the compare function lets every
    // fragment through.
    EXPECT_EQ(quad.depthStencil->descriptor().depthCompareFunction, MTLCompareFunctionAlways);
    ASSERT_NE(quad.depthStencil->descriptor().frontFaceStencil, nullptr);
    EXPECT_EQ(quad.depthStencil->descriptor().frontFaceStencil->depthStencilPassOperation, MTLStencilOperationZero);
    EXPECT_EQ(quad.stencilReference, 0u) << "the drawn clear writes stencil 0";
    EXPECT_EQ(quad.cullMode, MTLCullModeNone);
    EXPECT_TRUE(MetalValidationErrors().empty());
    EXPECT_EQ(gfx.GetBoundBlendState(), userBlend);

    // A colour-only clear writes no depth and masks nothing out of colour.
    gfx.Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    ASSERT_EQ(encoder->Draws().size(), 3u);
    EXPECT_FALSE(encoder->Draws()[2].depthStencil->descriptor().depthWriteEnabled);
    EXPECT_EQ(encoder->Draws()[2].depthStencil->descriptor().frontFaceStencil, nullptr) << "stencil is left alone";
}

// A pass with sub-passes is one Metal pass over all its attachments (the depth one as the
// depth target, the others as colour targets in their order); each sub-pass changes only
// the remap key its fragment functions are compiled with.
TEST_F(MetalPassTest, SubPassesRenderInOnePassAndRemapTheFragmentOutputsAndInputs)
{
    GfxDeviceMetal& gfx = Create();
    RenderSurfaceMetal& albedo = Surface(true, 8, 1);
    RenderSurfaceMetal& depth = Surface(false, 8, 1);
    RenderSurfaceMetal& normals = Surface(true, 8, 1);
    RenderSurfaceMetal& lighting = Surface(true, 8, 1);
    RenderPassSetup pass;
    pass.attachmentCount = 4;
    // Attachment indices count the depth surface, colour slots do not. With depth at index 1,
    // attachment 0 stays slot 0, attachment 2 becomes slot 1 and attachment 3 becomes slot 2.
    RenderSurfaceMetal* attachments[] = {&albedo, &depth, &normals, &lighting};
    for (int i = 0; i < 4; ++i)
        pass.attachments[i].surface = attachments[i];
    pass.attachments[0].loadAction = kGfxRTLoadActionClear;
    pass.attachments[0].clearColor[2] = 0.5f;
    pass.attachments[1].loadAction = kGfxRTLoadActionClear;
    pass.attachments[1].clearDepth = 0.25f;
    pass.attachments[1].clearStencil = 3;
    pass.attachments[0].target = PackRenderPassTarget(0, -1, 0);
    pass.depthAttachment = 1;
    pass.subPassCount = 2;
    // Writes attachments 0 and 2, which are slots 0 and 1 in order, so nothing needs remapping.
    // The second sub-pass below is deliberately out of order and also reads inputs, the depth
    // among them.
    pass.subPasses[0].colorCount = 2;
    pass.subPasses[0].colors[0] = 0;
    pass.subPasses[0].colors[1] = 2;
    pass.subPasses[1].colorCount = 2;
    pass.subPasses[1].colors[0] = 3;
    pass.subPasses[1].colors[1] = 0;
    pass.subPasses[1].inputCount = 3;
    pass.subPasses[1].inputs[0] = 2;
    pass.subPasses[1].inputs[1] = 1;
    pass.subPasses[1].inputs[2] = 0;

    EXPECT_TRUE(GetGraphicsCaps().hasNativeRenderPass) << "a threaded client hands the pass over whole";
    const uint32_t changes = gfx.GetRenderTargetChangeCount();
    StartRenderPass(gfx, pass);
    // The whole pass counts as a single target change, however many attachments and sub-passes it
    // has.
    EXPECT_EQ(gfx.GetRenderTargetChangeCount(), changes + 1);
    const RenderTargetSetup& bound = gfx.GetBoundTargets();
    ASSERT_EQ(bound.colorCount, 3);
    EXPECT_EQ(bound.color[0], &albedo);
    EXPECT_EQ(bound.color[1], &normals);
    EXPECT_EQ(bound.color[2], &lighting);
    EXPECT_EQ(bound.depth, &depth);
    EXPECT_EQ(bound.cubemapFace, -1);
    EXPECT_EQ(gfx.GetDepthAttachmentIndex(), 1);
    EXPECT_EQ(gfx.GetRemapKey(), kMetalIdentityRemapKey) << "the first sub-pass writes attachments 0 and 2: colour slots 0 and 1";

    gfx.EnsureRenderPass();
    const MTLRenderPassDescriptor& opened = OpenPass();
    EXPECT_EQ(opened.colorAttachments[0].loadAction, MTLLoadActionClear);
    EXPECT_DOUBLE_EQ(opened.colorAttachments[0].clearColor.blue, 0.5);
    // Slot 1 is the normals surface, whose load action was never set, so it shows the default of a
    // pass attachment.
    EXPECT_EQ(opened.colorAttachments[1].loadAction, MTLLoadActionLoad);
    EXPECT_EQ(opened.colorAttachments[2].texture, lighting.texture);
    EXPECT_EQ(opened.depthAttachment.loadAction, MTLLoadActionClear);
    EXPECT_DOUBLE_EQ(opened.depthAttachment.clearDepth, 0.75) << "reversed depth";
    EXPECT_EQ(opened.stencilAttachment.clearStencil, 3u);

    // Outputs write attachments 3 and 0 (colour slots 2 and 0); inputs read attachment 2
    // (slot 1), the depth attachment (entry 7) and attachment 0.
    const std::shared_ptr<MTLRenderCommandEncoder> encoder = gfx.GetCommandState().GetRenderEncoder();
    AdvanceSubPass(gfx);
    // The key holds one hex digit per slot, slot 0 leftmost, outputs in the upper half and inputs
    // in the lower. Outputs 2, 0 give 20234567 and inputs 1, 7, 0 give 17034567; slots that the
    // sub-pass does not use keep their own number.
    EXPECT_EQ(gfx.GetRemapKey(), 0x2023456717034567ull);
    for (int slot = 0; slot < 8; ++slot)
    {
        const int outputs[] = {2, 0, 2, 3, 4, 5, 6, 7}, inputs[] = {1, 7, 0, 3, 4, 5, 6, 7};
        EXPECT_EQ(MetalRemapEntry(gfx.GetRemapKey(), true, slot), outputs[slot]) << slot;
        EXPECT_EQ(MetalRemapEntry(gfx.GetRemapKey(), false, slot), inputs[slot]) << slot;
    }
    EXPECT_EQ(gfx.GetCommandState().GetRenderEncoder(), encoder) << "the same Metal pass goes on";

    // A draw of the second sub-pass takes a fragment function compiled for its remap.
    static const char vertexSource[] = "vertex float4 vert(uint id [[vertex_id]]) { return float4(0); }\n";
    static const char fragmentSource[] = "fragment half4 frag() { return half4(0); }\n";
    GpuProgramMetal vertex, fragment;
    MetalProgramContext context{device.get(), false};
    // The length passed is sizeof minus 1, which leaves out the terminating zero of the literal.
    ASSERT_TRUE(vertex.CreateFromSource(context, 1, vertexSource, sizeof(vertexSource) - 1, "vert"));
    ASSERT_TRUE(fragment.CreateFromSource(context, 2, fragmentSource, sizeof(fragmentSource) - 1, "frag"));
    GfxShaderProgramSet programs;
    programs.programs[1] = &vertex;
    programs.programs[2] = &fragment;
    gfx.SetShadersThreadable(programs, nullptr, nullptr);
    gfx.DrawProcedural(kPrimitiveTriangles, 3, 1);
    ASSERT_EQ(encoder->Draws().size(), 1u);
    // One function is for the identity key and one for this sub-pass's key. A count of 1 would
    // mean that the draw used outputs wired for the first sub-pass.
    EXPECT_EQ(fragment.GetCachedFunctionCount(), 2u);
    EXPECT_EQ(vertex.GetCachedFunctionCount(), 1u) << "vertex functions keep the identity key";

    FinishRenderPass(gfx);
    EXPECT_EQ(gfx.GetRemapKey(), kMetalIdentityRemapKey);
    // The programs are locals and die with this test body, while the device belongs to the
    // fixture, so they are unbound before they go.
    gfx.SetShadersThreadable(GfxShaderProgramSet(), nullptr, nullptr);
}

// Without a depth attachment no attachment index moves down a slot.
TEST_F(MetalPassTest, WithoutADepthAttachmentSubPassesRemapByAttachmentIndex)
{
    GfxDeviceMetal& gfx = Create();
    RenderPassSetup pass;
    pass.attachmentCount = 2;
    pass.attachments[0].surface = &Surface(true, 8, 1);
    pass.attachments[1].surface = &Surface(true, 8, 1);
    pass.subPassCount = 1;
    pass.subPasses[0].colorCount = 1;
    pass.subPasses[0].colors[0] = 1;
    pass.subPasses[0].inputCount = 1;
    pass.subPasses[0].inputs[0] = 0;
    StartRenderPass(gfx, pass);
    EXPECT_EQ(gfx.GetBoundTargets().colorCount, 2);
    EXPECT_EQ(gfx.GetBoundTargets().depth, nullptr);
    EXPECT_EQ(gfx.GetDepthAttachmentIndex(), -1);
    // Output 0 goes to attachment 1, so the upper half starts with 1; input 0 reads attachment 0,
    // which is the identity. The remap is in force straight after StartRenderPass, without any
    // AdvanceSubPass.
    EXPECT_EQ(gfx.GetRemapKey(), 0x1123456701234567ull);
    FinishRenderPass(gfx);
}
