/*
 * Exercises texture copies and conversions against a device that counts its calls, so a test can
 * check both the pixels in memory and what reached the device. The copy tests build small readable
 * textures, run one overload and then compare pixels, log messages and call counts. The conversion
 * tests swap the blits for recorders that append to a shared vector, and read back which faces
 * were drawn and into which target. Caps, pool, blits and shader globals are process-wide, so the
 * conversion fixture installs them before each test and takes down the blits, pool and globals
 * afterwards.
 */
#include "Runtime/Graphics/TextureCopy.h"

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Fixture for the plain copies. It raises the size limits well above what the tests use, at most
// 512 pixels wide, so that a refusal comes from the rule under test.
class TextureCopyTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxTextureSize = 16384;
        caps.maxTextureArraySlices = 2048;
        // Comes last, so that the exact call counts in the tests start from zero whatever the base
        // set-up did.
        m_Device.ClearCalls();
    }
    // Makes a texture with pixels in memory. The mip flag is passed only for more than one level,
    // so the default is a single-level texture on which mip 1 is already out of range. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    Texture2D* Image(int width, int height, TextureFormat format, int mipCount = 1)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, mipCount > 1 ? uint32_t(kTex2DCreateMips) : 0u, 1, mipCount));
        return texture;
    }
    // Adds up the whole-texture, element and region calls, so a refusal test also notices a copy
    // that went out through a different form than the one called.
    int DeviceCopies() const
    {
        return m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureElement") + m_Device.CountCalls("CopyTextureRegion");
    }
};

// Every refusal names its reason and leaves the device alone.
TEST_F(TextureCopyTest, RefusalsLogTheirReasonAndCopyNothing)
{
    // The three share one format and have one mip and one element each, so they differ in size
    // alone: square and wide in height only, small in both directions.
    Texture2D* square = Image(256, 256, 4);
    Texture2D* wide = Image(256, 128, 4);
    Texture2D* small = Image(4, 4, 4);
    // The lambdas capture nothing, which lets them convert to plain function pointers; the
    // textures therefore come in as arguments, in the order square, wide, small.
    struct Case
    {
        const char* name;
        bool (*copy)(Texture2D*, Texture2D*, Texture2D*);
        const char* message;
    };
    // Rows may break more than one rule: the source mip row also pairs 256x256 with 4x4, yet
    // expects the mip message, so the range checks must not be hidden by the size check. In the
    // region rows 250 + 10 = 260 passes the source width of 256, while a height of 200 fits the
    // source's 256 but not the destination's 128.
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
        // A new capture for each row keeps a message logged by an earlier row from satisfying this
        // one.
        LogCapture capture;
        EXPECT_FALSE(c.copy(square, wide, small)) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name;
    }
    // Checked once after the loop, so it covers all rows together.
    EXPECT_EQ(DeviceCopies(), 0);
}

// The CPU copies follow the device's: equal byte sizes copy bytes, other uncompressed
// formats convert per level, and the whole-texture form refuses different data sizes.
TEST_F(TextureCopyTest, ReadableCopiesMirrorTheDeviceCopy)
{
    // For 2 x 2 pixels format 4 takes 16 bytes and format 3 takes 12, the sizes quoted in the
    // refusal below; rgba and other match in size and format.
    Texture2D* rgba = Image(2, 2, 4);
    Texture2D* rgb = Image(2, 2, 3);
    Texture2D* other = Image(2, 2, 4);
    // Full red is stored without rounding, so the exact comparisons with 1.0f hold.
    rgba->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
    ASSERT_TRUE(CopyTexture(rgba, other));
    EXPECT_EQ(other->GetPixel(0, 1, 0).r, 1.0f);
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);

    // The form that names element and mip accepts the differing formats that the whole-texture
    // form refuses at the end of this test, and it reaches the device under another call name.
    ASSERT_TRUE(CopyTexture(rgba, 0, 0, rgb, 0, 0));
    EXPECT_EQ(rgb->GetPixel(0, 1, 0).r, 1.0f);
    // This pixel was not written by the test, so it is compared with the source instead of a fixed
    // colour.
    EXPECT_EQ(rgb->GetPixel(0, 0, 0).r, rgba->GetPixel(0, 0, 0).r);
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 1);

    LogCapture capture;
    EXPECT_FALSE(CopyTexture(rgba, rgb));
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=16 dstsize=12)"));
    // Still the one call from the first copy; the refused copy added none.
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);
}

// A readable cube copied whole mirrors all six faces, not only the first.
TEST_F(TextureCopyTest, AWholeCubeCopyMirrorsEveryFace)
{
    // Captures this because Make belongs to the fixture. Both cubes get the same 2 x 2 size, six
    // faces and one level, so the whole-texture form accepts them.
    auto cube = [this]() {
        Cubemap* texture = Make<Cubemap>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(2, 2, 4, 0, 6, 1));
        return texture;
    };
    Cubemap* source = cube();
    Cubemap* destination = cube();
    // Gives each face its own red, from 0 to 1 in steps of 0.2, so a face copied to the wrong
    // place shows up. A step is 51/255, which 8 bits hold without loss.
    for (int face = 0; face < 6; ++face)
        source->SetPixel(face, 1, 0, ColorRGBAf(float(face) / 5.0f, 0, 0, 1));
    ASSERT_TRUE(CopyTexture(source, destination));
    for (int face = 0; face < 6; ++face)
        EXPECT_FLOAT_EQ(float(face) / 5.0f, destination->GetPixel(face, 1, 0).r) << "face " << face;
    // One device call carries all six faces; they are not sent one by one.
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1);
}

// Levels are counted from the mip chain: the last level of 256 is mip 8, and a level
// never drops below one pixel (mip 9 of 512 is 1 x 1).
TEST_F(TextureCopyTest, MipLevelsStopAtTheChainsLength)
{
    // Nine levels run from 256 down to 1 as mips 0 to 8. The 512 x 2 pair has ten, and at mip 9
    // its width is 512 >> 9 = 1, while its height would shift to 0 and is held at 1.
    Texture2D* source = Image(256, 256, 4, 9);
    Texture2D* destination = Image(256, 256, 4, 9);
    Texture2D* large = Image(512, 2, 4, 10);
    Texture2D* largeCopy = Image(512, 2, 4, 10);
    // A null message marks a row that must succeed without logging an error.
    struct Case
    {
        const char* name;
        bool (*copy)(Texture2D*, Texture2D*, Texture2D*, Texture2D*);
        bool copied;
        const char* message;
    };
    // The pairs sit on both sides of a limit: mip 8 against mip 9 of a nine-level chain, and a 1 x
    // 1 against a 2 x 1 rectangle on a 1 x 1 level.
    const Case cases[] = {
        {"mip 8 of 256", [](Texture2D* a, Texture2D* b, Texture2D*, Texture2D*) { return CopyTexture(a, 0, 8, b, 0, 8); }, true, nullptr},
        {"mip 9 of 256", [](Texture2D* a, Texture2D* b, Texture2D*, Texture2D*) { return CopyTexture(a, 0, 9, b, 0, 9); }, false,
         "Graphics.CopyTexture called with invalid source mip level (got 9, have 9 mips)"},
        {"mip 9 of 512 by 2", [](Texture2D*, Texture2D*, Texture2D* c, Texture2D* d) { return CopyTexture(c, 0, 9, d, 0, 9); }, true, nullptr},
        {"the whole 1 x 1 level", [](Texture2D*, Texture2D*, Texture2D* c, Texture2D* d) { return CopyTexture(c, 0, 9, 0, 0, 1, 1, d, 0, 9, 0, 0); }, true,
         nullptr},
        {"the whole top level", [](Texture2D* a, Texture2D* b, Texture2D*, Texture2D*) { return CopyTexture(a, 0, 0, 0, 0, 256, 256, b, 0, 0, 0, 0); },
         true, nullptr},
        {"past the 1 x 1 level", [](Texture2D*, Texture2D*, Texture2D* c, Texture2D* d) { return CopyTexture(c, 0, 9, 0, 0, 2, 1, d, 0, 9, 0, 0); }, false,
         "Graphics.CopyTexture called with region not fitting in source element (srcX 0, srcY 0, srcWidth 2, srcHeight 1, srcMip 9)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(c.copied, c.copy(source, destination, large, largeCopy)) << c.name;
        // Successful rows count errors only, so a warning would not fail them.
        if (c.message != nullptr)
            EXPECT_TRUE(capture.Contains(c.message)) << c.name;
        else
            EXPECT_EQ(0, capture.CountOfType(kLogTypeError)) << c.name;
    }
}

// A rectangle lands at the destination position; a whole level fits exactly.
TEST_F(TextureCopyTest, RegionsCopyTheRectangleToItsPosition)
{
    Texture2D* source = Image(4, 4, 4);
    Texture2D* destination = Image(4, 4, 4);
    source->SetPixel(0, 1, 1, ColorRGBAf(0, 1, 0, 1));
    // Cleared first, so that the green read back at this position can only come from the copy.
    destination->SetPixel(0, 3, 3, ColorRGBAf(0, 0, 0, 0));
    // Moves the single pixel at (1, 1) to (3, 3), the last position that fits, as 3 + 1 equals the
    // width of 4.
    ASSERT_TRUE(CopyTexture(source, 0, 0, 1, 1, 1, 1, destination, 0, 0, 3, 3));
    EXPECT_EQ(destination->GetPixel(0, 3, 3).g, 1.0f);
    EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 1);
    // A rectangle as large as the level is valid because its end, 0 + 4, may equal the size. It
    // still goes out as a region call, which takes the count to 2.
    EXPECT_TRUE(CopyTexture(source, 0, 0, 0, 0, 4, 4, destination, 0, 0, 0, 0));
    EXPECT_EQ(m_Device.CountCalls("CopyTextureRegion"), 2);
}

// Elements of one array are distinct copies: element 0 mip 0 onto element 0 mip 1 of the
// same array passes the identity check (and then fails on the level sizes), element 1
// onto element 0 copies every mip.
TEST_F(TextureCopyTest, ElementsOfOneArrayCopyAllTheirMips)
{
    Texture2DArray* array = Make<Texture2DArray>();
    // Two slices of 8 x 8 with mips, so the levels are 8, 4, 2 and 1.
    ASSERT_TRUE(array->Create(8, 8, 2, 4, true));
    ASSERT_EQ(GetTextureElementCount(*array), 2);
    LogCapture capture;
    // Element and mip together make the identity: the element is the same here but the mips
    // differ, so the copy is stopped by 8x8 against 4x4 instead.
    EXPECT_FALSE(CopyTexture(array, 0, 0, array, 0, 1));
    EXPECT_FALSE(capture.Contains("identical source and destination element"));
    EXPECT_TRUE(capture.Contains("Graphics.CopyTexture called with mismatching sizes (src 8x8 dst 4x4)"));

    uint8_t* pixels = array->GetWritableImageData();
    // Slices follow one another in the buffer, each with its whole mip chain, so the offset of one
    // slice size is the first byte of element 1. The pointer is read again after the copy, which
    // writes into the same buffer.
    pixels[array->GetSliceSize()] = 0x5A;
    ASSERT_TRUE(CopyTexture(array, 1, array, 0));
    EXPECT_EQ(pixels[0], 0x5A);
    // One device call per level, 4 for this array; the refused copy above contributed none.
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), array->CountMipmaps());
}
} // namespace

namespace
{
// What a conversion asked of the blits.
struct ConvertBlitCall
{
    // True when the material blit recorded the call, false for the plain copy blit.
    bool material;
    // The face passed to the material blit, or -1 for the copy blit, which is given none.
    int face;
    // Value of the global _faceIndex at the moment of the blit; -1 when it is not set, which no
    // real face from 0 to 5 can be mistaken for.
    float faceIndex;
    // The temporary drawn into. Tests look at it after the conversion has handed it back to the
    // pool.
    RenderTexture* target;
};
// Lives outside the fixture because the recorders are free functions that receive no fixture. It
// outlasts a test, so it has to be emptied before each one.
std::vector<ConvertBlitCall> s_ConvertBlits;

// Like a real blit, each one creates its destination.
bool RecordConvertCopyBlit(Texture*, RenderTexture* destination, int, const Vector2f&, const Vector2f&, uint32_t)
{
    destination->CreateIfNeeded();
    s_ConvertBlits.push_back({false, -1, -1.0f, destination});
    return true;
}

bool RecordConvertMaterialBlit(Texture*, RenderTexture* destination, int, int32_t, int, uint32_t, int face, const Vector2f&, const Vector2f&, const char*)
{
    destination->CreateIfNeeded();
    // The global is sampled inside the blit because it changes from face to face; read after the
    // conversion it could show only the last value.
    const ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
    const int index = globals.FindPropertyIndex(GetPropertyNameID("_faceIndex"), kShaderPropFloat);
    s_ConvertBlits.push_back({true, face, index >= 0 ? globals.GetFloat(index) : -1.0f, destination});
    return true;
}

// Conversions on a device that copies render textures into textures, with the pool and
// recording blits.
class TextureConvertTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        // Grants only copies from render textures to textures, the one ability a conversion needs
        // for its last step.
        GetGraphicsCaps().copyTextureSupport = kCopyTextureRenderTextureToTexture;
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().hasRenderToCubemap = true;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
        GetGraphicsCaps().maxCubeMapSize = 4096;
        // Must exist before any material blit, since the recorder reads its properties through the
        // global context.
        ShaderPassContext::CreateGlobal();
        m_Pool = std::make_unique<RenderBufferManager>();
        // Registers a plain pointer; the fixture keeps ownership and has to withdraw it before the
        // pool goes away.
        SetRenderBufferManager(m_Pool.get());
        GraphicsBlitFunctions blits;
        blits.blitTexture = &RecordConvertCopyBlit;
        blits.blitWithMaterial = &RecordConvertMaterialBlit;
        // The recorders ignore the material, so this id is never resolved to a real one.
        blits.getConvertTextureMaterial = [] { return int32_t(77); };
        SetGraphicsBlitFunctions(blits);
        s_ConvertBlits.clear();
        m_Device.ClearCalls();
    }
    void TearDown() override
    {
        // Undoes the set-up from the outside in: the blits and the pool are unregistered first so
        // nothing global points at them, then the pool is emptied and destroyed, and the base
        // fixture is torn down last.
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        SetRenderBufferManager(nullptr);
        m_Pool->Cleanup();
        m_Pool.reset();
        ShaderPassContext::DestroyGlobal();
        RenderTargetTest::TearDown();
    }
    Texture2D* Image(int size, TextureFormat format, int mipCount = 1)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        EXPECT_TRUE(texture->InitializeStorage(size, size, format, mipCount > 1 ? uint32_t(kTex2DCreateMips) : 0u, 1, mipCount));
        return texture;
    }
    Cubemap* Cube(int size)
    {
        Cubemap* cube = Make<Cubemap>();
        cube->ResetToDefaults();
        EXPECT_TRUE(cube->InitializeStorage(size, size, 4, 0));
        return cube;
    }
    std::unique_ptr<RenderBufferManager> m_Pool;
};

TEST_F(TextureConvertTest, RefusalsLogTheirReasonAndConvertNothing)
{
    Texture2D* source = Image(16, 4);
    Texture2D* compressed = Image(16, 10);
    Cubemap* cube = Cube(16);
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->Create(16, 16, 2, 4, false));
    RenderTexture* target = MakeRenderTexture(16, 16);
    // Each row sets its own copy support, since only the first one runs on a device without it.
    struct Case
    {
        const char* name;
        Texture* source;
        Texture* destination;
        uint32_t copySupport;
        const char* message;
    };
    // The null source row expects a message with the CopyTexture name, because that check belongs
    // to the copies. The numbers in the last two messages are texture dimensions: 4 for the cube,
    // 2 for the 2D texture, 5 for the array.
    const Case cases[] = {
        {"no device support", source, Image(16, 4), 0, "Graphics.ConvertTexture is not supported on the target device."},
        {"render texture", source, target, kCopyTextureRenderTextureToTexture,
         "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead."},
        {"no source", nullptr, Image(16, 4), kCopyTextureRenderTextureToTexture, "Graphics.CopyTexture called with null source texture"},
        {"compressed", source, compressed, kCopyTextureRenderTextureToTexture,
         "Unsupported destination format in Graphics.ConvertTexture (10). This is likely because the device does not support this format as a "
         "rendertarget format."},
        {"cube into a 2D texture", cube, Image(16, 4), kCopyTextureRenderTextureToTexture,
         "Graphics.ConvertTexture called with unsupported source and destination texture types (src=4 dst=2)"},
        {"an array, which nothing draws", array, Image(16, 4), kCopyTextureRenderTextureToTexture,
         "Graphics.ConvertTexture called with unsupported source and destination texture types (src=5 dst=2)"},
    };
    for (const Case& c : cases)
    {
        // Set again for each row; otherwise the 0 of the first row would refuse all the later ones
        // for the same reason.
        GetGraphicsCaps().copyTextureSupport = c.copySupport;
        LogCapture capture;
        EXPECT_FALSE(ConvertTexture(c.source, 0, c.destination, 0)) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name;
    }
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 0);
    // A refusal must not leave a temporary checked out of the pool either.
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);
    // A format the device cannot render into is refused the same way.
    GetGraphicsCaps().copyTextureSupport = kCopyTextureRenderTextureToTexture;
    SetFormatSampleLimit(1);
    // Clears the render bit in every usage word, by reference so that the caps themselves change.
    // Format 5 is uncompressed and converts in the next test, so here only the missing render
    // usage can refuse it.
    for (uint32_t& word : GetGraphicsCaps().formatUsage)
        word &= ~(1u << kUsageRender);
    LogCapture capture;
    EXPECT_FALSE(ConvertTexture(source, 0, Image(16, 5), 0));
    EXPECT_TRUE(capture.Contains("Unsupported destination format in Graphics.ConvertTexture (5)."));
}

// A 2D source is drawn once with the copy blit into a temporary of the destination's
// format, whose every level then reaches the destination; the temporary goes back.
TEST_F(TextureConvertTest, ATextureIsDrawnIntoATemporaryAndCopiedLevelByLevel)
{
    Texture2D* source = Image(16, 4);
    // Five levels are the full chain of 16: 16, 8, 4, 2 and 1. The source has a single level, so
    // the smaller ones have to come from the temporary.
    Texture2D* destination = Image(16, 7, 5);
    LogCapture capture;
    ASSERT_TRUE(ConvertTexture(source, 0, destination, 0));
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 0) << "the temporary's mips are generated once";
    // An ASSERT, because the lines below index the vector.
    ASSERT_EQ(s_ConvertBlits.size(), 1u);
    EXPECT_FALSE(s_ConvertBlits[0].material);
    RenderTexture* target = s_ConvertBlits[0].target;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetColorFormat(), 4); // RGB565 renders into format 4
    EXPECT_EQ(target->GetDepthFormat(), 0);
    EXPECT_TRUE(target->GetMipMap());
    // Compared with the temporary's own level count, as each of its levels is one element copy.
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), target->CountMipmaps());
    EXPECT_EQ(m_Pool->GetInUseTextureCount(), 0u);

    // Without mips one level is copied.
    m_Device.ClearCalls();
    ASSERT_TRUE(ConvertTexture(source, 0, Image(16, 5), 0));
    EXPECT_EQ(m_Device.CountCalls("CopyTextureElement"), 1);
}

// A cube into a cube draws each face with the face index set; into a cube array only the
// source element's face.
TEST_F(TextureConvertTest, CubesAreDrawnFaceByFace)
{
    Cubemap* source = Cube(16);
    ASSERT_TRUE(ConvertTexture(source, 0, Cube(16), 0));
    ASSERT_EQ(s_ConvertBlits.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_TRUE(s_ConvertBlits[size_t(face)].material);
        EXPECT_EQ(s_ConvertBlits[size_t(face)].face, face);
        // The face has to arrive twice, as the argument of the blit and through the global
        // property; small whole numbers compare exactly as floats.
        EXPECT_EQ(s_ConvertBlits[size_t(face)].faceIndex, float(face));
    }
    EXPECT_EQ(s_ConvertBlits[0].target->GetDimension(), kTexDimCUBE);

    // The recorders only append, so the six earlier draws must go before the next count.
    s_ConvertBlits.clear();
    CubemapArray* array = Make<CubemapArray>();
    ASSERT_TRUE(array->InitializeStorage(16, 16, 2, 4, false));
    // The array holds two cubes, thus 12 elements, and element 9 is face 3 of the second (6 + 3).
    // One draw is expected where the cube destination needed six.
    ASSERT_TRUE(ConvertTexture(source, 3, array, 9));
    ASSERT_EQ(s_ConvertBlits.size(), 1u);
    EXPECT_EQ(s_ConvertBlits[0].face, 3);
    EXPECT_EQ(s_ConvertBlits[0].faceIndex, 3.0f);
}
} // namespace
