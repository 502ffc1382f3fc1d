/*
 * Checks how colour and depth surfaces get their Metal textures, using the device of the shared
 * test fixture. Most tests build a context over the fixture's device, caps and texture state,
 * describe a surface through Surface(), run the function under test and then read the surface's
 * texture fields. Some also look the surface up in the texture state by its textureID, since the
 * record has to name the same textures as the surface. The last test needs no context: it compares
 * two render target setups and looks at the flags words afterwards.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalTextureState.h"

namespace
{
class MetalRenderSurfacesTest : public MetalTest
{
protected:
    void SetUp() override
    {
        MetalTest::SetUp();
        // The caps are set before the texture state is built from them. Tests that need a weaker
        // device change them later, as the depth test does with hasDepthResolve.
        caps.isOS10OrLater = true;
        caps.hasDepthResolve = true;
        textures = std::make_unique<MetalTextureState>(*device, caps);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of setup: surfaces first, then the texture state, and
        // last the base fixture, whose device the texture state was built on.
        surfaces.clear();
        textures.reset();
        MetalTest::TearDown();
    }
    RenderSurfaceMetal& Surface(bool color, int width, int height, int samples, uint32_t flags = 0)
    {
        // Each surface has its own heap allocation, so a reference returned earlier stays valid
        // when the vector grows. Tests rely on this when they hold several surfaces at once.
        surfaces.push_back(std::make_unique<RenderSurfaceMetal>());
        RenderSurfaceMetal& surface = *surfaces.back();
        surface.colorSurface = color;
        // The size is read after the push, so the first surface gets ID 101 and the next 102.
        // Distinct IDs keep the records of two surfaces in one test apart.
        surface.textureID = TextureID(100 + uint32_t(surfaces.size()));
        // The scaled size starts equal to the full size, as for a surface that has not been scaled
        // yet.
        surface.width = surface.scaledWidth = uint16_t(width);
        surface.height = surface.scaledHeight = uint16_t(height);
        surface.samples = uint8_t(samples);
        surface.flags = flags;
        return surface;
    }
    MetalSurfaceContext Context(bool dynamicResolution = false) { return MetalSurfaceContext{*device, caps, *textures, dynamicResolution}; }

    MetalCaps caps;
    std::unique_ptr<MetalTextureState> textures;
    std::vector<std::unique_ptr<RenderSurfaceMetal>> surfaces;
};
}

TEST_F(MetalRenderSurfacesTest, AMultisampledColourSurfaceGetsAResolveTextureOfItsLabel)
{
    MetalSurfaceContext context = Context();
    RenderSurfaceMetal& surface = Surface(true, 64, 32, 4);
    ASSERT_TRUE(CreateMetalColorSurface(context, surface, 0));
    ASSERT_NE(surface.texture, nullptr);
    EXPECT_EQ(surface.texture->textureType(), MTLTextureType2DMultisample);
    EXPECT_EQ(surface.texture->sampleCount(), 4u);
    EXPECT_EQ(surface.texture->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    ASSERT_NE(surface.resolveOrStencil, nullptr);
    EXPECT_EQ(surface.resolveOrStencil->textureType(), MTLTextureType2D);
    EXPECT_EQ(surface.resolveOrStencil->sampleCount(), 1u);
    // The record is found by textureID and carries both textures: the multisampled one as the main
    // texture and the resolve texture as the secondary.
    const MetalTextureRecord* record = textures->GetRecord(surface.textureID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, surface.texture);
    EXPECT_EQ(record->secondary, surface.resolveOrStencil);

    // A labelled main texture names its resolve texture after it.
    surface.texture->setLabel("Camera target");
    MTLTextureDescriptor descriptor = surface.texture->descriptor();
    // The label was set after the surface was created, so the resolve texture made back then
    // cannot carry it. A second one is made directly from the main texture's descriptor to see the
    // derived name.
    EXPECT_EQ(CreateResolveTexture(context, surface, descriptor)->label(), "Camera target resolved");
    EXPECT_EQ(GetMetalSurfaceColorFormat(surface), MTLPixelFormatBGRA8Unorm);
}

TEST_F(MetalRenderSurfacesTest, SampleCountsAreClampedAndMemorylessResolvesArePrivate)
{
    // Each row gives the requested samples, the surface's flagsWord and the sample count expected
    // in the descriptor. The third row shows that the flag wins over a request for 4 samples.
    const struct
    {
        int samples;
        uint32_t flagsWord;
        uint32_t expected;
    } cases[] = {
        {8, 0, 4},                             // clamped to 4
        {0, 0, 1},                             // 0 counts as 1
        {4, kMetalSurfaceFlagSingleSample, 1}, // the pass asked for a single-sample texture
        {2, 0, 2},
    };
    for (const auto& c : cases)
    {
        RenderSurfaceMetal& surface = Surface(true, 16, 16, c.samples);
        surface.flagsWord = c.flagsWord;
        MetalSurfaceContext context = Context();
        const MTLTextureDescriptor descriptor = CreateSurfaceTexture(context, surface, MTLPixelFormatRGBA8Unorm, 0, 0);
        EXPECT_EQ(descriptor.sampleCount, c.expected) << c.samples;
    }
    // With only 1 and 4 supported, a request for 2 goes up to 4 rather than down to 1.
    device->SetSupportedSampleCounts({1, 4});
    EXPECT_EQ(ClampMetalSampleCount(*device, 2), 4u);

    RenderSurfaceMetal& memoryless = Surface(true, 16, 16, 4, kSurfaceCreateMemoryless);
    MetalSurfaceContext context = Context();
    ASSERT_TRUE(CreateMetalColorSurface(context, memoryless, 7));
    EXPECT_EQ(memoryless.texture->storageMode(), MTLStorageModeMemoryless);
    ASSERT_NE(memoryless.resolveOrStencil, nullptr);
    // Memoryless contents last only for the render pass, so the resolve texture needs real storage
    // to keep the result; it must not inherit the main texture's storage mode.
    EXPECT_EQ(memoryless.resolveOrStencil->storageMode(), MTLStorageModePrivate);
}

TEST_F(MetalRenderSurfacesTest, DepthSurfacesGetStencilAndResolveTextures)
{
    MetalSurfaceContext context = Context();
    RenderSurfaceMetal& depth = Surface(false, 32, 32, 4);
    // Depth format 2 gives a 32-bit float depth texture and a separate stencil texture. For a
    // depth surface resolveOrStencil holds that stencil, which is why the resolved depth and
    // stencil have fields of their own.
    ASSERT_TRUE(CreateMetalDepthSurface(context, depth, 2));
    EXPECT_EQ(depth.texture->pixelFormat(), MTLPixelFormatDepth32Float);
    ASSERT_NE(depth.resolveOrStencil, nullptr);
    EXPECT_EQ(GetMetalSurfaceStencilFormat(depth), MTLPixelFormatStencil8);
    ASSERT_NE(depth.depthResolve, nullptr);
    EXPECT_EQ(depth.depthResolve->sampleCount(), 1u);
    EXPECT_NE(depth.stencilResolve, nullptr);

    // Without depth resolves, a memoryless depth surface keeps single-sample fallbacks.
    caps.hasDepthResolve = false;
    RenderSurfaceMetal& fallback = Surface(false, 32, 32, 4);
    // The single-sample flag is set although the surface asks for 4 samples. A single-sample
    // depthResolve is still expected with the cap switched off.
    fallback.flagsWord = kMetalSurfaceFlagSingleSample;
    ASSERT_TRUE(CreateMetalDepthSurface(context, fallback, 1));
    ASSERT_NE(fallback.depthResolve, nullptr);
    EXPECT_EQ(fallback.depthResolve->sampleCount(), 1u);
    EXPECT_EQ(fallback.stencilResolve, nullptr) << "depth format 1 has no stencil";

    // External surfaces show the display's textures and make none.
    RenderSurfaceMetal& external = Surface(false, 32, 32, 1, kMetalSurfaceExternal);
    // Creation reports success although no texture is made, so callers cannot take true to mean
    // that texture is set. Without a stencil texture the stencil format reads as invalid.
    EXPECT_TRUE(CreateMetalDepthSurface(context, external, 2));
    EXPECT_EQ(external.texture, nullptr);
    EXPECT_EQ(GetMetalSurfaceStencilFormat(external), MTLPixelFormatInvalid);
}

TEST_F(MetalRenderSurfacesTest, ScalingRemakesTexturesOnlyWhenTheSizeChanges)
{
    MetalSurfaceContext context = Context(true);
    // Dynamic scaling takes both sides here: the surface carries the create flag and the context
    // is built with dynamic resolution on.
    RenderSurfaceMetal& surface = Surface(true, 1000, 500, 1, kSurfaceCreateDynamicScale);
    ASSERT_TRUE(CreateMetalColorSurface(context, surface, 0));
    // 1000 x 500 at 0.75 becomes 750 x 375. The full width and height remain the base for later
    // scaling.
    ScaleMetalSurface(context, surface, 0.75f, 0.75f);
    EXPECT_EQ(surface.scaledWidth, 750);
    EXPECT_EQ(surface.scaledHeight, 375);
    ASSERT_NE(surface.texture, nullptr);
    EXPECT_EQ(surface.texture->width(), 750u);
    EXPECT_EQ(surface.texture->height(), 375u);
    // The remade texture must also replace the old one in the record, or lookups by textureID
    // would still find the texture of the former size.
    EXPECT_EQ(textures->GetRecord(surface.textureID)->texture, surface.texture);
    const MTLTextureRef scaled = surface.texture;
    // The factors apply to the full size, not to the scaled one. The second call therefore asks
    // for 750 x 375 again and keeps the texture; applied to the scaled width it would give about
    // 562.
    ScaleMetalSurface(context, surface, 0.75f, 0.75f);
    EXPECT_EQ(surface.texture, scaled);

    // A device without dynamic resolution leaves surfaces alone.
    MetalSurfaceContext fixed = Context(false);
    // At 0.5 the width would become 500; it stays at 750 because this context has dynamic
    // resolution off.
    ScaleMetalSurface(fixed, surface, 0.5f, 0.5f);
    EXPECT_EQ(surface.scaledWidth, 750);

    // Destroying clears the surface's own texture field and also removes its record from the
    // texture state.
    DestroyMetalSurfaceTextures(*textures, surface);
    EXPECT_EQ(surface.texture, nullptr);
    EXPECT_EQ(textures->GetRecord(surface.textureID), nullptr);
}

TEST_F(MetalRenderSurfacesTest, MultisampledSurfacesLeftBehindDropTheirFlagsWord)
{
    RenderSurfaceMetal& multisampled = Surface(true, 16, 16, 4);
    RenderSurfaceMetal& single = Surface(true, 16, 16, 1);
    RenderSurfaceMetal& depth = Surface(false, 16, 16, 4);
    for (RenderSurfaceMetal* surface : {&multisampled, &single, &depth})
        surface->flagsWord = kMetalSurfaceFlagSingleSample;
    RenderTargetSetup current;
    current.color[0] = &multisampled;
    current.color[1] = &single;
    current.colorCount = 2;
    current.depth = &depth;

    // With identical setups no surface is left behind, so even the multisampled one keeps its
    // flag.
    RenderTargetSetup same = current;
    UnbindMultisampledSurfaces(current, same);
    EXPECT_EQ(multisampled.flagsWord, kMetalSurfaceFlagSingleSample) << "still bound";

    // The new setup holds just the single-sample surface, now in slot 0 instead of slot 1. The
    // multisampled colour surface and the depth surface, both with 4 samples, drop out and have
    // their flags words cleared.
    RenderTargetSetup other;
    other.color[0] = &single;
    other.colorCount = 1;
    UnbindMultisampledSurfaces(current, other);
    EXPECT_EQ(multisampled.flagsWord, 0u);
    EXPECT_EQ(single.flagsWord, kMetalSurfaceFlagSingleSample) << "single-sample surfaces keep theirs";
    EXPECT_EQ(depth.flagsWord, 0u);
}
