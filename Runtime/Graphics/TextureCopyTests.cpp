#include "Runtime/Graphics/TextureCopy.h"

#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class TextureCopyTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 16384;
        caps.maxTextureArraySlices = 2048;
        m_Device.ClearCalls();
    }
    Texture2D* Image(int width, int height, TextureFormat format, int mipCount = 1)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, mipCount > 1 ? uint32_t(kTex2DCreateMips) : 0u, 1, mipCount));
        return texture;
    }
    int DeviceCopies() const
    {
        return m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureElement") + m_Device.CountCalls("CopyTextureRegion");
    }
};

// Every refusal names its reason and leaves the device alone.
TEST_F(TextureCopyTest, RefusalsLogTheirReasonAndCopyNothing)
{
    Texture2D* square = Image(256, 256, 4);
    Texture2D* wide = Image(256, 128, 4);
    Texture2D* small = Image(4, 4, 4);
    struct Case
    {
        const char* name;
        bool (*copy)(Texture2D*, Texture2D*, Texture2D*);
        const char* message;
    };
    const Case cases[] = {
        {"null source", [](Texture2D*, Texture2D* b, Texture2D*) { return CopyTexture(nullptr, b); }, "Graphics.CopyTexture called with null source texture"},
        {"null destination", [](Texture2D* a, Texture2D*, Texture2D*) { return CopyTexture(a, nullptr); },
         "Graphics.CopyTexture called with null destination texture"},
        {"onto itself", [](Texture2D* a, Texture2D*, Texture2D*) { return CopyTexture(a, a); },
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
        {"sizes", [](Texture2D* a, Texture2D* b, Texture2D*) { return CopyTexture(a, b); },
         "Graphics.CopyTexture called with mismatching texture sizes (src 256x256x1 dst 256x128x1)"},
        {"source mip", [](Texture2D* a, Texture2D*, Texture2D* c) { return CopyTexture(a, 0, 1, c, 0, 0); },
         "Graphics.CopyTexture called with invalid source mip level (got 1, have 1 mips)"},
        {"destination element", [](Texture2D* a, Texture2D*, Texture2D* c) { return CopyTexture(a, 0, 0, c, 1, 0); },
         "Graphics.CopyTexture called with invalid destination element index (got 1, have 1 elements/layers)"},
        {"same element", [](Texture2D* a, Texture2D*, Texture2D*) { return CopyTexture(a, 0, 0, a, 0, 0); },
         "Graphics.CopyTexture called with identical source and destination element (srcElement 0, srcMip 0, dstElement 0, dstMip 0)."},
        {"level sizes", [](Texture2D* a, Texture2D*, Texture2D* c) { return CopyTexture(a, 0, 0, c, 0, 0); },
         "Graphics.CopyTexture called with mismatching sizes (src 256x256 dst 4x4)"},
        {"negative region", [](Texture2D* a, Texture2D* b, Texture2D*) { return CopyTexture(a, 0, 0, -1, 0, 4, 4, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with negative region coordinate or size (srcX -1, srcY 0, srcWidth 4, srcHeight 4, dstX 0, dstY 0)"},
        {"region past the source", [](Texture2D* a, Texture2D* b, Texture2D*) { return CopyTexture(a, 0, 0, 250, 0, 10, 4, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with region not fitting in source element (srcX 250, srcY 0, srcWidth 10, srcHeight 4, srcMip 0)"},
        {"region past the destination", [](Texture2D* a, Texture2D* b, Texture2D*) { return CopyTexture(a, 0, 0, 0, 0, 8, 200, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 0, dstY 0, srcWidth 8, srcHeight 200, dstMip 0)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(c.copy(square, wide, small)) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name;
    }
    EXPECT_EQ(DeviceCopies(), 0);
}

// The CPU copies follow the device's: equal byte sizes copy bytes, other uncompressed
// formats convert per level, and the whole-texture form refuses different data sizes.
TEST_F(TextureCopyTest, ReadableCopiesMirrorTheDeviceCopy)
{
    Texture2D* rgba = Image(2, 2, 4);
    Texture2D* rgb = Image(2, 2, 3);
    Texture2D* other = Image(2, 2, 4);
    rgba->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(CopyTexture(rgba, other));
    EXPECT_EQ(other->GetPixel(0, 1, 0).r, 1.0f);
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);

    ASSERT_TRUE(CopyTexture(rgba, 0, 0, rgb, 0, 0));
    EXPECT_EQ(rgb->GetPixel(0, 1, 0).r, 1.0f);
    EXPECT_EQ(rgb->GetPixel(0, 0, 0).r, rgba->GetPixel(0, 0, 0).r);
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 1);

    LogCapture capture;
    EXPECT_FALSE(CopyTexture(rgba, rgb));
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=16 dstsize=12)"));
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);
}

// A rectangle lands at the destination position; a whole level fits exactly.
TEST_F(TextureCopyTest, RegionsCopyTheRectangleToItsPosition)
{
    Texture2D* source = Image(4, 4, 4);
    Texture2D* destination = Image(4, 4, 4);
    source->SetPixel(0, 1, 1, ColorRGBAf(0, 1, 0, 1));
    destination->SetPixel(0, 3, 3, ColorRGBAf(0, 0, 0, 0));
    ASSERT_TRUE(CopyTexture(source, 0, 0, 1, 1, 1, 1, destination, 0, 0, 3, 3));
    EXPECT_EQ(destination->GetPixel(0, 3, 3).g, 1.0f);
    EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 1);
    EXPECT_TRUE(CopyTexture(source, 0, 0, 0, 0, 4, 4, destination, 0, 0, 0, 0));
    EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 2);
}

// Elements of one array are distinct copies: element 0 mip 0 onto element 0 mip 1 of the
// same array passes the identity check (and then fails on the level sizes), element 1
// onto element 0 copies every mip.
TEST_F(TextureCopyTest, ElementsOfOneArrayCopyAllTheirMips)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->Create(8, 8, 2, 4, true));
    ASSERT_EQ(GetTextureElementCount(*array), 2);
    LogCapture capture;
    EXPECT_FALSE(CopyTexture(array, 0, 0, array, 0, 1));
    EXPECT_FALSE(capture.Contains("identical source and destination element"));
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture called with mismatching sizes (src 8x8 dst 4x4)"));

    uint8_t* pixels = array->GetWritableImageData();
    pixels[array->GetSliceSize()] = 0x5A;
    ASSERT_TRUE(CopyTexture(array, 1, array, 0));
    EXPECT_EQ(pixels[0], 0x5A);
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), array->CountMipmaps());
}
} // namespace
