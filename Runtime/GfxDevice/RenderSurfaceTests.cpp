/*
 * Exercises render-pass validation and emulation, render-target checks, surface creation and
 * destruction, and the rectangle helpers. Surfaces are plain local records built by MakeSurface
 * and wired into a pass by OneSubPass, so they must outlive the calls that receive their pointers.
 * Most tests drive a RecordingGfxDevice and then read back its call counts, bound targets and
 * computed subpass actions. Rejected input is checked through the logged text, which a LogCapture
 * in scope collects.
 */
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/RenderPass.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Sizes and samples are narrowed to the record's 16-bit and 8-bit fields, so test values must fit
// them. The other fields keep their defaults: no resolve surface, no flags, and backBuffer false.
RenderSurfaceBase MakeSurface(int width, int height, bool color, int samples = 1)
{
    RenderSurfaceBase surface;
    surface.width = uint16_t(width);
    surface.height = uint16_t(height);
    surface.colorSurface = color;
    surface.samples = uint8_t(samples);
    return surface;
}

// Attaches every given surface but lets the single subpass write only attachment 0; no depth
// attachment is set. A null entry is copied as it is, which lets a test present a missing surface.
// The list must not exceed kMaxRenderPassAttachments (8), since the loop writes into a fixed
// array.
RenderPassSetup OneSubPass(std::vector<RenderSurfaceBase*> surfaces)
{
    RenderPassSetup pass;
    pass.attachmentCount = int(surfaces.size());
    for (size_t i = 0; i < surfaces.size(); ++i)
        pass.attachments[i].surface = surfaces[i];
    pass.subPassCount = 1;
    pass.subPasses[0].colorCount = 1;
    pass.subPasses[0].colors[0] = 0;
    return pass;
}

// Turns a validation result into one comparable string: empty when the pass is accepted, otherwise
// the first message logged. A refusal that logs nothing gives "(no message)", so it can't be
// mistaken for acceptance. The capture is local, so messages from one call don't leak into the
// next.
std::string ValidationError(const RenderPassSetup& pass)
{
    LogCapture capture;
    const bool valid = ValidateRenderPass(pass);
    if (valid)
        return "";
    return capture.Records().empty() ? "(no message)" : capture.Records()[0].message;
}
}

TEST_F(GfxDeviceTest, RenderPassValidation)
{
    RenderSurfaceBase big = MakeSurface(512, 512, true);
    RenderSurfaceBase small = MakeSurface(256, 512, true);
    RenderSurfaceBase empty = MakeSurface(0, 0, true);
    RenderSurfaceBase multisampled = MakeSurface(512, 512, true, 4);
    RenderSurfaceBase depth = MakeSurface(512, 512, false);

    EXPECT_EQ(ValidationError(OneSubPass({&big, &empty})), "") << "a 0 x 0 attachment is not compared";
    // With the empty surface first, 256x512 becomes the reference and the third attachment matches
    // it. Had 0x0 been the reference, both later attachments would have failed.
    EXPECT_EQ(ValidationError(OneSubPass({&empty, &small, &small})), "") << "the reference comes from the first sized attachment";
    EXPECT_EQ(ValidationError(OneSubPass({&big, &small})), "BeginRenderPass: Attachment resolutions must match: (512x512) vs (256x512) in attachment 1");
    // Both surfaces are 512x512, so the size comparison passes and the sample counts, 1 against 4,
    // decide the result.
    EXPECT_EQ(ValidationError(OneSubPass({&big, &multisampled})), "BeginRenderPass: Attachment AA sample counts must match");
    EXPECT_EQ(ValidationError(OneSubPass({&big, nullptr})), "BeginRenderPass: Attachment surface == NULL");
    // A default setup lacks subpasses as well as attachments; the expected text shows that
    // attachments are checked first.
    EXPECT_EQ(ValidationError(RenderPassSetup()), "BeginRenderPass: No attachments specified");
    RenderPassSetup noSubPasses = OneSubPass({&big});
    noSubPasses.subPassCount = 0;
    EXPECT_EQ(ValidationError(noSubPasses), "BeginRenderPass: No subpasses specified");
    RenderPassSetup colorAsDepth = OneSubPass({&big});
    // Attachment 0 is now both colour 0 and the depth attachment. Its surface is a valid colour
    // target, so only the depth use can be refused.
    colorAsDepth.depthAttachment = 0;
    EXPECT_EQ(ValidationError(colorAsDepth), "BeginRenderPass: Cannot use color surface as depth attachment");
    EXPECT_EQ(ValidationError(OneSubPass({&depth})), "BeginRenderPass: Cannot use depth surface as color attachment");
    RenderPassSetup badIndex = OneSubPass({&big});
    // The pass has one attachment, so 0 is the only valid index. Index 5 is still inside the fixed
    // array of 8, so the check has to compare with attachmentCount rather than the array size.
    badIndex.subPasses[0].colors[0] = 5;
    EXPECT_NE(ValidationError(badIndex), "") << "an attachment index outside the pass is refused";
}

TEST_F(GfxDeviceTest, SubPassesOutsideAndPastTheEndAreReported)
{
    RecordingGfxDevice device;
    RenderSurfaceBase color = MakeSurface(64, 64, true);
    LogCapture capture;
    // No pass has begun, so both calls must report an error.
    AdvanceSubPass(device);
    FinishRenderPass(device);
    EXPECT_EQ(capture.Count("NextSubPass: Not inside a renderpass"), 1);
    EXPECT_EQ(capture.Count("EndRenderPass: Not inside a renderpass"), 1);
    StartRenderPass(device, OneSubPass({&color}));
    EXPECT_EQ(device.GetCurrentSubPass(), 0);
    // The pass has a single subpass, so index 0 is already the last one and the advance is
    // refused. The pass stays open and still has to be finished.
    AdvanceSubPass(device);
    EXPECT_EQ(capture.Count("NextSubPass: Already at the last subpass"), 1);
    FinishRenderPass(device);
    // An index of -1 means that no pass is active.
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
}

TEST_F(GfxDeviceTest, EmulatedPassComputesLoadAndStoreActions)
{
    RecordingGfxDevice device;
    RenderSurfaceBase color = MakeSurface(64, 64, true);
    RenderSurfaceBase depth = MakeSurface(64, 64, false);
    RenderPassSetup pass;
    pass.attachmentCount = 2;
    // The packed target is mip 2, face 1, slice 3: (2 << 28) | (1 << 20) | 3 = 0x20100003. The
    // bound targets are checked for the same three values below.
    pass.attachments[0] = {&color, kGfxRTLoadActionClear, kGfxRTStoreActionDontCare, {0.25f, 0.5f, 0.75f, 1.0f}, 1.0f, 0, PackRenderPassTarget(2, 1, 3)};
    pass.attachments[1] = {&depth, kGfxRTLoadActionClear, kGfxRTStoreActionStore, {}, 0.5f, 7, 0};
    pass.depthAttachment = 1;
    pass.subPassCount = 2;
    // The colour index arrays are zero-initialised, so setting only the counts makes both
    // subpasses write attachment 0.
    pass.subPasses[0].colorCount = 1;
    pass.subPasses[1].colorCount = 1;
    pass.subPasses[1].readOnlyDepth = true;

    StartRenderPass(device, pass);
    // The attachment's own load action applies at its first use and its own store action at its
    // last. Between the two subpasses the contents must survive, so clear/don't-care becomes
    // clear/store in subpass 0 and load/don't-care in subpass 1.
    EXPECT_EQ(device.GetSubPassActions(0).colorLoad[0], kGfxRTLoadActionClear);
    EXPECT_EQ(device.GetSubPassActions(0).colorStore[0], kGfxRTStoreActionStore) << "kept for the next subpass";
    EXPECT_EQ(device.GetSubPassActions(1).colorLoad[0], kGfxRTLoadActionLoad);
    EXPECT_EQ(device.GetSubPassActions(1).colorStore[0], kGfxRTStoreActionDontCare) << "discarded after its last subpass";
    // Colour and depth-stencil are cleared together at the start: the colour comes from attachment
    // 0, and depth 0.5 and stencil 7 come from attachment 1.
    EXPECT_EQ(device.GetLastClearFlags(), uint32_t(kGfxClearColor | kGfxClearDepthStencil));
    EXPECT_EQ(device.GetLastClearColor()[2], 0.75f);
    EXPECT_EQ(device.GetLastClearDepth(), 0.5f);
    EXPECT_EQ(device.GetLastClearStencil(), 7u);
    EXPECT_EQ(device.GetBoundTargets().mipLevel, 2);
    EXPECT_EQ(device.GetBoundTargets().cubemapFace, 1);
    EXPECT_EQ(device.GetBoundTargets().depthSlice, 3);

    // Drops the clear recorded by the first subpass, so the count below covers only the advance.
    device.ClearCalls();
    AdvanceSubPass(device);
    EXPECT_EQ(device.CountCalls("Clear"), 0) << "later subpasses load";
    EXPECT_EQ(device.GetBoundTargets().flags & kRenderTargetFlagReadOnlyDepth, uint32_t(kRenderTargetFlagReadOnlyDepth));
    FinishRenderPass(device);
}

// Attachment 0 is written in subpass 0 and then only read as an input in subpass 1. Its don't-care
// store must become a store in subpass 0, or the input read would find discarded contents. An
// input therefore counts as a later use, just as a colour output does.
TEST_F(GfxDeviceTest, DiscardReadAsInputIsStored)
{
    RecordingGfxDevice device;
    RenderSurfaceBase a = MakeSurface(64, 64, true);
    RenderSurfaceBase b = MakeSurface(64, 64, true);
    RenderPassSetup pass;
    pass.attachmentCount = 2;
    pass.attachments[0].surface = &a;
    pass.attachments[0].storeAction = kGfxRTStoreActionDontCare;
    pass.attachments[1].surface = &b;
    pass.subPassCount = 2;
    pass.subPasses[0].colorCount = 1;
    pass.subPasses[0].colors[0] = 0;
    pass.subPasses[1].colorCount = 1;
    pass.subPasses[1].colors[0] = 1;
    pass.subPasses[1].inputCount = 1;
    pass.subPasses[1].inputs[0] = 0;
    StartRenderPass(device, pass);
    EXPECT_EQ(device.GetSubPassActions(0).colorStore[0], kGfxRTStoreActionStore);
    FinishRenderPass(device);
}

TEST_F(GfxDeviceTest, EndPassResolvesOnlyValidSurfaces)
{
    RecordingGfxDevice device;
    RenderSurfaceBase resolved = MakeSurface(64, 64, true);
    RenderSurfaceBase multisampled = MakeSurface(64, 64, true, 4);
    multisampled.resolveSurface = &resolved;
    RenderSurfaceBase single = MakeSurface(64, 64, true);
    single.resolveSurface = &resolved;
    // Antialiased but without a resolve surface, whereas single has a resolve surface but one
    // sample. Each breaks one of the two conditions for a resolve.
    RenderSurfaceBase noTarget = MakeSurface(64, 64, true, 4);
    RenderPassSetup pass = OneSubPass({&multisampled});
    pass.attachments[0].storeAction = kGfxRTStoreActionResolve;
    StartRenderPass(device, pass);
    FinishRenderPass(device);
    EXPECT_EQ(device.CountCalls("ResolveColorSurface"), 1);

    LogCapture capture;
    RenderPassSetup failing = OneSubPass({&single});
    failing.attachments[0].storeAction = kGfxRTStoreActionStoreAndResolve;
    StartRenderPass(device, failing);
    FinishRenderPass(device);
    EXPECT_EQ(capture.Count("Error: Attempting to resolve a render surface that isn't antialiased."), 1);
    // The setup is reused with its store-and-resolve action, so only the surface differs from the
    // previous failure.
    failing.attachments[0].surface = &noTarget;
    StartRenderPass(device, failing);
    FinishRenderPass(device);
    EXPECT_EQ(capture.Count("Error: Attempting to resolve render surface with no resolve target specified."), 1);
}

TEST_F(GfxDeviceTest, RenderTargetsRejectSurfacesOfTheWrongKind)
{
    RecordingGfxDevice device;
    RenderSurfaceBase color = MakeSurface(8, 8, true);
    RenderSurfaceBase depth = MakeSurface(8, 8, false);
    LogCapture capture;
    RenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = &depth;
    ApplyRenderTargets(device, setup);
    // The colour slot is now valid, so the second attempt can fail only on the depth slot.
    setup.color[0] = &color;
    setup.depth = &color;
    ApplyRenderTargets(device, setup);
    EXPECT_EQ(capture.Count("SetRenderTargets: Cannot set a depth surface as a color render target"), 1);
    EXPECT_EQ(capture.Count("SetRenderTargets: Cannot set a color surface as a depth render target"), 1);
    // Neither refused setup may reach the device, not even with its valid half.
    EXPECT_EQ(device.GetSetRenderTargetsCount(), 0);
    setup.depth = &depth;
    ApplyRenderTargets(device, setup);
    EXPECT_EQ(device.GetSetRenderTargetsCount(), 1);
    EXPECT_EQ(device.GetCurrentTargetWidth(), 8);
}

TEST_F(GfxDeviceTest, SurfaceCreationAndDestruction)
{
    RecordingGfxDevice device;
    RenderSurfaceHandle mipped = device.CreateRenderColorSurface(TextureID(20), 256, 64, 1, 1, kTexDim2D, 4, kSurfaceCreateMipmap | kSurfaceCreateMemoryless);
    ASSERT_TRUE(mipped.IsValid());
    // The chain follows the larger side: 256, 128, 64, 32, 16, 8, 4, 2, 1 is nine levels, while 64
    // alone would give seven.
    EXPECT_EQ(mipped.object->mipCount, 9);
    // Memoryless contents are never kept, so there is nothing to load or store.
    EXPECT_EQ(mipped.object->storeAction, kGfxRTStoreActionDontCare);
    EXPECT_EQ(mipped.object->loadAction, kGfxRTLoadActionDontCare);
    EXPECT_EQ(mipped.object->scaledWidth, 256);
    EXPECT_TRUE(mipped.object->colorSurface);

    RenderSurfaceHandle scaled = device.CreateRenderDepthSurface(TextureID(21), 32, 32, 1, 1, kTexDim2D, 2, kSurfaceCreateDynamicScale);
    EXPECT_TRUE(GetRenderSurfaceScaleRegistry().IsRegistered(scaled.object));
    // Surfaces created from here on fail in their platform part; the two above are unaffected.
    device.SetFailSurfacePlatforms(true);
    RenderSurfaceHandle failed = device.CreateRenderColorSurface(TextureID(22), 32, 32, 1, 1, kTexDim2D, 4, kSurfaceCreateDynamicScale);
    ASSERT_TRUE(failed.IsValid()) << "a surface whose platform part failed is still returned";
    EXPECT_NE(failed.object->flags & kSurfaceCreateNeverUsed, 0u);
    EXPECT_FALSE(GetRenderSurfaceScaleRegistry().IsRegistered(failed.object));
    // The one entry left is the scaled depth surface. The failed surface asked for dynamic scaling
    // too, but is kept out of the registry.
    EXPECT_EQ(GetRenderSurfaceScaleRegistry().GetCount(), 1);

    device.DestroyRenderSurface(scaled);
    EXPECT_FALSE(scaled.IsValid());
    EXPECT_EQ(GetRenderSurfaceScaleRegistry().GetCount(), 0);
    device.DestroyRenderSurface(failed);
    device.DestroyRenderSurface(mipped);
    // The failed surface also goes through platform destruction, which makes three calls.
    EXPECT_EQ(device.CountCalls("DestroyRenderSurfacePlatform"), 3);

    RenderSurfaceBase color = MakeSurface(640, 480, true);
    RenderSurfaceBase depth = MakeSurface(640, 480, false);
    device.SetBackBufferColorDepthSurface(&color, &depth);
    RenderSurfaceHandle backBuffer = device.GetBackBufferColorSurface();
    // MakeSurface leaves backBuffer false, so the flag seen here was set by the device.
    ASSERT_TRUE(backBuffer.object->backBuffer);
    device.DestroyRenderSurface(backBuffer);
    EXPECT_TRUE(backBuffer.IsValid()) << "the back buffer is not destroyed this way";
    EXPECT_EQ(device.CountCalls("DestroyRenderSurfacePlatform"), 3);
}

TEST(RenderRectangles, FitAndFlip)
{
    // The full width gives 100 * 9 / 16 = 56 after truncation, and centring gives y = (100 - 56) /
    // 2 = 22. The next case is the same with the axes swapped.
    EXPECT_EQ(FitRectPreservingAspect(16, 9, 100, 100), (RectInt{0, 22, 100, 56}));
    EXPECT_EQ(FitRectPreservingAspect(9, 16, 100, 100), (RectInt{22, 0, 56, 100}));
    EXPECT_EQ(FitRectPreservingAspect(0, 9, 100, 100), RectInt());
    RenderSurfaceBase backBuffer = MakeSurface(100, 50, true);
    backBuffer.backBuffer = true;
    // The flip is y = height - (y + rect height): 50 - (10 + 30) = 10, so this rectangle maps onto
    // itself. The next one gives 50 - (0 + 10) = 40.
    EXPECT_EQ(FlipRectToTopLeft(&backBuffer, RectInt{0, 10, 20, 30}), (RectInt{0, 10, 20, 30}));
    EXPECT_EQ(FlipRectToTopLeft(&backBuffer, RectInt{0, 0, 20, 10}), (RectInt{0, 40, 20, 10}));
    RenderSurfaceBase texture = MakeSurface(100, 50, true);
    // Only a back buffer is flipped; a texture surface or a null surface returns the rectangle
    // unchanged.
    EXPECT_EQ(FlipRectToTopLeft(&texture, RectInt{0, 0, 20, 10}), (RectInt{0, 0, 20, 10}));
    EXPECT_EQ(FlipRectToTopLeft(nullptr, RectInt{1, 2, 3, 4}), (RectInt{1, 2, 3, 4}));
}
