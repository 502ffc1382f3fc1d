/*
 * Checks how pixels leave the current render target on the Metal device, either into CPU memory or
 * into another surface by a grab. Each test builds small surfaces through the fixture, binds them
 * as targets, makes the call, and compares bytes, logged messages and the validation error list.
 * Texture contents follow a pattern that encodes row and column, so one byte shows where a pixel
 * came from. Grabs that blit are only recorded by the call, so their results are read after Finish
 * and the completion of the device timeline.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/MemorylessDepth.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Matched against the captured log with Contains and Count, so the wording here has to change
// together with the message the device logs.
const char* const kWriteOnly = "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";

// Holds the state behind two shell callbacks and a set of helpers that build and bind surfaces. A
// test may flip memorylessAlways at any point, because the callback reads the member through this
// at each call instead of a copy taken in SetUp.
class MetalPixelsTest : public MetalDeviceTest
{
protected:
    // The callbacks are put in place before Create, so the device is made with them already
    // present in the shell.
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        shell.memorylessDepthAlways = [this] { return memorylessAlways; };
        shell.disallowAutomaticMemorylessDepth = [this] { ++disallowed; };
        Create();
    }
    // The format applies to colour surfaces only; a depth surface is created without it. Width,
    // height and their scaled counterparts are all set to size.
    RenderSurfaceMetal& Surface(bool color, int size, GraphicsFormat format = kFormatR8G8B8A8_UNorm, uint32_t flags = 0)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(metal->AllocRenderSurface(color));
        surfaces.push_back(surface);
        surface->colorSurface = color;
        // The surface is already in the list at this point, so the first one gets id 301 and no
        // two surfaces in the list share an id.
        surface->textureID = TextureID(300 + uint32_t(surfaces.size()));
        surface->width = surface->scaledWidth = surface->height = surface->scaledHeight = uint16_t(size);
        surface->flags = flags;
        if (color)
            EXPECT_TRUE(metal->CreateColorSurfacePlatform(surface, format));
        else
            EXPECT_TRUE(metal->CreateDepthSurfacePlatform(surface, 2));
        return *surface;
    }
    // Texture row r holds bytes 16 r + column.
    static void FillRows(MTLTexture& texture)
    {
        // Dividing by 4 turns a byte index into a column for four-byte pixels, so all four
        // channels of a pixel match: row 3, column 1 holds 16 * 3 + 1 = 49. The value fits a byte
        // for the 4x4 textures used here.
        uint8_t* bytes = texture.LevelBytes(0, 0);
        for (uint32_t row = 0; row < texture.height(); ++row)
            for (uint32_t i = 0; i < texture.LevelRowBytes(0); ++i)
                bytes[row * texture.LevelRowBytes(0) + i] = uint8_t(16 * row + i / 4);
    }
    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        // A memoryless attachment has no backing memory between passes, so there is nothing to
        // load from or store to and both actions must be DontCare.
        if (depth != nullptr && (depth->flags & kSurfaceCreateMemoryless) != 0)
        {
            setup.depthLoadAction = kGfxRTLoadActionDontCare;
            setup.depthStoreAction = kGfxRTStoreActionDontCare;
        }
        metal->SetRenderTargets(setup);
    }

    bool memorylessAlways = false;
    int disallowed = 0;
};
}

TEST_F(MetalPixelsTest, ReadsStartAtTheBottomRowAndLandAtTheDestination)
{
    GfxDeviceMetal& gfx = *metal;
    RenderSurfaceMetal& color = Surface(true, 4);
    FillRows(*color.texture);
    Bind(&color);
    // Opens a pass on purpose: the read has to close it, which the encoder check below confirms.
    gfx.EnsureRenderPass();

    uint8_t pixel[4] = {};
    ImageReference one(1, 1, 4, 4, pixel);
    ASSERT_TRUE(gfx.ReadPixelsIntoImage(one, 0, 0, 1, 1));
    // Row 3, column 0 of the pattern: 16 * 3 + 0 = 48.
    EXPECT_EQ(pixel[0], 48) << "y 0 is the last texture row";
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    EXPECT_NE(gfx.GetCommandState().GetFrameCommandBuffer(), nullptr) << "a fresh frame buffer after the wait";
    gfx.SetInvertProjectionMatrix(true);
    ASSERT_TRUE(gfx.ReadPixelsIntoImage(one, 0, 0, 1, 1));
    EXPECT_EQ(pixel[0], 0) << "an inverted projection reads rows as they are";
    gfx.SetInvertProjectionMatrix(false);

    // Two bottom rows at row 1, column 1 of a larger image; the rest stays.
    std::vector<uint8_t> image(4 * 4 * 4, 0xEE);
    ImageReference big(4, 4, 16, 4, image.data());
    // The arguments are source x and y, width and height, then destination x and y. Texture row 3
    // lands in image row 1 as 49 and 50, and texture row 2 lands in image row 2, starting with 33.
    ASSERT_TRUE(gfx.ReadbackImage(big, 1, 0, 2, 2, 1, 1));
    EXPECT_EQ(image[1 * 16 + 4], 49) << "image row 1 is the bottom row";
    EXPECT_EQ(image[1 * 16 + 8], 50);
    EXPECT_EQ(image[2 * 16 + 4], 33);
    EXPECT_EQ(image[1 * 16 + 0], 0xEE);
    EXPECT_EQ(image[3 * 16 + 4], 0xEE);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPixelsTest, RectanglesOutsideTheTargetOrTheImageReadNothing)
{
    GfxDeviceMetal& gfx = *metal;
    RenderSurfaceMetal& color = Surface(true, 4);
    RenderSurfaceMetal& memoryless = Surface(true, 4, kFormatR8G8B8A8_UNorm, kSurfaceCreateMemoryless);
    struct Case
    {
        const char* name;
        RenderSurfaceBase* target;
        int x, y, width, height, destinationX, destinationY;
        // Tells whether the out-of-bounds message is expected. It belongs to rectangles that leave
        // the render target; the other two cases fail without it.
        bool message;
    };
    // All sizes are 4, so width 5, or y 1 plus height 4, runs one past the target, while
    // destination x 3 plus width 2 runs past the image although the source rectangle fits.
    const Case cases[] = {
        {"one pixel too wide", &color, 0, 0, 5, 1, 0, 0, true},
        {"one row too high", &color, 0, 1, 4, 4, 0, 0, true},
        {"negative x", &color, -1, 0, 2, 2, 0, 0, true},
        {"past the image", &color, 0, 0, 2, 2, 3, 0, false},
        {"memoryless target", &memoryless, 0, 0, 1, 1, 0, 0, false},
    };
    std::vector<uint8_t> image(4 * 4 * 4, 0xEE);
    ImageReference destination(4, 4, 16, 4, image.data());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bind(c.target);
        // A capture per case keeps a message logged for one case from counting for the next.
        LogCapture log;
        EXPECT_FALSE(gfx.ReadbackImage(destination, c.x, c.y, c.width, c.height, c.destinationX, c.destinationY));
        EXPECT_EQ(log.Contains("Reading pixels out of bounds of the current active render texture"), c.message);
    }
    // The image is shared by all the cases, so one comparison at the end shows that none of them
    // wrote a byte.
    EXPECT_EQ(image, std::vector<uint8_t>(4 * 4 * 4, 0xEE));
}

TEST_F(MetalPixelsTest, AWriteOnlyBackBufferIsNeitherReadNorGrabbed)
{
    GfxDeviceMetal& gfx = *metal;
    RenderSurfaceMetal& color = Surface(true, 4);
    RenderSurfaceMetal& destination = Surface(true, 4);
    color.texture->SetFramebufferOnly(true);
    Bind(&color);
    std::vector<uint8_t> image(16, 0xEE);
    ImageReference view(2, 2, 8, 4, image.data());
    LogCapture log;
    gfx.ReadPixelsIntoImage(view, 0, 0, 2, 2);
    EXPECT_TRUE(log.Contains(kWriteOnly));
    EXPECT_EQ(image, std::vector<uint8_t>(16, 0xEE)) << "the caller's bytes are untouched";
    gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&destination), 0, 0, 4, 4);
    // One message comes from the read and one from the grab, both in the same capture.
    EXPECT_EQ(log.Count(kWriteOnly), 2);
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPixelsTest, GrabsBlitEqualFormatsAndConvertOthersToHalf)
{
    GfxDeviceMetal& gfx = *metal;
    RenderSurfaceMetal& color = Surface(true, 4);
    RenderSurfaceMetal& same = Surface(true, 2);
    RenderSurfaceMetal& half = Surface(true, 2, kFormatR16G16B16A16_SFloat);
    FillRows(*color.texture);
    // With 16 bytes a row, byte 3 * 16 + 4 + 3 = 55 is the fourth channel. The value 255 converts
    // to exactly 1.0, which makes the half result easy to check.
    color.texture->LevelBytes(0, 0)[3 * 16 + 4 + 3] = 255;  // alpha of row 3, column 1
    Bind(&color);

    // Rectangle (1, 0) 2x2 from the bottom: texture rows 2 and 3, columns 1 and 2.
    gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&same), 1, 0, 2, 2);
    EXPECT_FALSE(gfx.GetCommandState().IsRenderEncoderOpen());
    gfx.Finish();
    device->Timeline().CompleteAll();
    const uint8_t* copied = same.texture->LevelBytes(0, 0);
    // Row 2, column 1 gives 33. The destination is two pixels wide, so its second row starts at
    // byte 8 and holds row 3, column 1, which is 49.
    EXPECT_EQ(copied[0], 33);
    EXPECT_EQ(copied[8], 49);

    // No Finish or timeline completion follows this grab, so the converted pixels must be in the
    // texture when the call returns.
    gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&half), 1, 0, 2, 2);
    uint16_t alpha = 0;
    // A half pixel takes 8 bytes, so row 1 starts at byte 16 and its alpha sits 6 bytes further
    // on.
    std::memcpy(&alpha, half.texture->LevelBytes(0, 0) + 8 * 2 + 6, 2);
    EXPECT_EQ(alpha, 0x3C00) << "255 becomes half 1.0, rows kept as the texture holds them";
    EXPECT_TRUE(MetalValidationErrors().empty());
}

TEST_F(MetalPixelsTest, AGrabFromATargetWithMemorylessDepthCopiesNothing)
{
    GfxDeviceMetal& gfx = *metal;
    RenderSurfaceMetal& color = Surface(true, 4);
    RenderSurfaceMetal& depth = Surface(false, 4, kFormatR8G8B8A8_UNorm, kSurfaceCreateMemoryless);
    RenderSurfaceMetal& destination = Surface(true, 4);
    FillRows(*color.texture);
    Bind(&color, &depth);
    const char* message = "Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with memoryless depth, because this would require "
                          "depth store (In PlayerSettings change Memoryless Depth to 'Unused' or 'Automatic')";
    // The grab is refused in both rounds and reported to the shell both times, hence the count of
    // 2, but the message appears only when memoryless depth is forced.
    for (bool always : {false, true})
    {
        SCOPED_TRACE(always);
        memorylessAlways = always;
        LogCapture log;
        gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&destination), 0, 0, 4, 4);
        EXPECT_EQ(log.Contains(message), always);
    }
    EXPECT_EQ(disallowed, 2);
    for (const std::string& e : MetalValidationErrors()) ADD_FAILURE() << e;
    gfx.Finish();
    device->Timeline().CompleteAll();
    // Byte 16 is row 1, column 0, where the source holds 16. Byte 0 would prove nothing, since the
    // source is 0 there as well.
    EXPECT_EQ(destination.texture->LevelBytes(0, 0)[16], 0);
}

TEST_F(MetalPixelsTest, WithoutShellCallbacksAGrabFromMemorylessDepthWithdrawsTheEnginesFlag)
{
    shell.memorylessDepthAlways = nullptr;
    shell.disallowAutomaticMemorylessDepth = nullptr;
    // These surfaces came from the device made in SetUp, so they are given back to it before
    // Create makes another one.
    for (RenderSurfaceBase* surface : surfaces)
        metal->DeallocRenderSurface(surface);
    surfaces.clear();
    GfxDeviceMetal& gfx = Create();
    // Starts as true so that the first grab can be seen to keep the flag and the second to clear
    // it.
    SetMemorylessDepthFlag(GetMemorylessDepthFlag(), true);
    RenderSurfaceMetal& color = Surface(true, 4);
    RenderSurfaceMetal& stored = Surface(false, 4);
    RenderSurfaceMetal& memoryless = Surface(false, 4, kFormatR8G8B8A8_UNorm, kSurfaceCreateMemoryless);
    RenderSurfaceMetal& destination = Surface(true, 4);
    Bind(&color, &stored);
    gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&destination), 0, 0, 4, 4);
    EXPECT_TRUE(GetMemorylessDepthFlagValue(GetMemorylessDepthFlag())) << "stored depth leaves the flag alone";
    Bind(&color, &memoryless);
    {
        LogCapture log;
        gfx.GrabIntoRenderSurface(RenderSurfaceHandle(&destination), 0, 0, 4, 4);
        EXPECT_FALSE(log.Contains("memoryless depth")) << "no warning while the mode is not forced";
    }
    EXPECT_FALSE(GetMemorylessDepthFlagValue(GetMemorylessDepthFlag()));
    // Turns the flag on again, since the second grab has just cleared it.
    SetMemorylessDepthFlag(GetMemorylessDepthFlag(), true);
    gfx.Finish();
    device->Timeline().CompleteAll();
}
