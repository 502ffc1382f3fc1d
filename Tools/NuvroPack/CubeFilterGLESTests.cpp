// The default bundle's cube shaders on a real OpenGL ES 3 device (Mesa's software
// rasteriser without a display), after the player's start-up over the bundle the build
// writes: two small cube render textures, each face cleared to its own colour, blended
// into a third by the cube filters, and a one-colour cube convolved into its glossy mip
// chain, read back face by face. Skips without an EGL device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
constexpr int kCubeSize = 4;

class CubeFilterGLESTest : public BundleGraphicsTest
{
protected:
    void ReleaseBeforeEngineCleanup() override
    {
        ForgetCubemapFilteringMaterials();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                Object::DestroyPersistentAware(object);
    }
    RenderTexture* MakeCube(bool mipMap)
    {
        RenderTexture* cube = NewObject<RenderTexture>();
        m_Objects.push_back(cube->GetInstanceID());
        cube->ResetToDefaults();
        cube->SetWidth(kCubeSize);
        cube->SetHeight(kCubeSize);
        cube->SetDimension(kTexDimCUBE);
        cube->SetMipMap(mipMap);
        cube->SetAutoGenerateMips(false);
        cube->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(cube->Create());
        return cube;
    }
    void ClearFace(RenderTexture* cube, int mip, int face, const ColorRGBAf& colour)
    {
        RenderTexture::SetActive(cube, mip, face);
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, colour, 1.0f, 0);
    }
    // Every pixel of one face of one mip, rows from the bottom.
    std::vector<uint8_t> ReadFace(RenderTexture* cube, int mip, int face)
    {
        const int size = kCubeSize >> mip;
        std::vector<uint8_t> pixels(size_t(size) * size * 4, 0xCD);
        RenderTexture::SetActive(cube, mip, face);
        ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, size, size));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }
    // The first pixel that differs from the colour by more than one step, or "".
    static std::string FirstWrongPixel(const std::vector<uint8_t>& pixels, const uint8_t (&want)[3])
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(pixels[i + size_t(c)]) - int(want[c])) > 1)
                    return "pixel " + std::to_string(i / 4) + ": " + std::to_string(pixels[i]) + " " + std::to_string(pixels[i + 1]) + " " +
                           std::to_string(pixels[i + 2]);
        return "";
    }

    std::vector<int32_t> m_Objects;
};

TEST_F(CubeFilterGLESTest, ABlendMixesTheTwoCubesFaceForFaceInEveryMip)
{
    // Each face of A has its own colour, darker in each smaller mip, so a face read from the
    // wrong direction or the wrong level shows; B is one colour throughout.
    const ColorRGBAf faceColours[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                       ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 0, 1, 1)};
    const ColorRGBAf other(0, 0, 0, 1);
    RenderTexture* a = MakeCube(true);
    RenderTexture* b = MakeCube(true);
    RenderTexture* destination = MakeCube(true);
    const int mipCount = 3; // 4, 2 and 1 texels
    const float mipShade[mipCount] = {1.0f, 0.6f, 0.2f};
    for (int mip = 0; mip < mipCount; ++mip)
        for (int face = 0; face < 6; ++face)
        {
            ClearFace(a, mip, face, faceColours[face] * mipShade[mip]);
            ClearFace(b, mip, face, other);
            ClearFace(destination, mip, face, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        }

    struct Case
    {
        float factor;
        float weightOfA; // the share of A in the result
    };
    for (const Case& c : {Case{0.25f, 0.75f}, Case{1.0f, 0.0f}, Case{-3.0f, 1.0f}})
    {
        ASSERT_TRUE(CubemapBlend(a, b, destination, c.factor)) << "the bundle carries the blend shader";
        for (int mip = 0; mip < mipCount; ++mip)
            for (int face = 0; face < 6; ++face)
            {
                const ColorRGBAf& colour = faceColours[face];
                const float weight = c.weightOfA * mipShade[mip] * 255.0f;
                const uint8_t want[3] = {uint8_t(colour.r * weight + 0.5f), uint8_t(colour.g * weight + 0.5f), uint8_t(colour.b * weight + 0.5f)};
                EXPECT_EQ(FirstWrongPixel(ReadFace(destination, mip, face), want), "")
                    << "factor " << c.factor << ", mip " << mip << ", face " << face;
            }
    }
}

TEST_F(CubeFilterGLESTest, AConvolutionOfAOneColourCubeLeavesEveryMipThatColour)
{
    // Only mip 0 holds the colour; the smaller mips start black, so a mip the chain leaves
    // out, reads from the wrong level or weighs wrongly shows.
    RenderTexture* source = MakeCube(true);
    RenderTexture* scratch = MakeCube(true);
    const int mipCount = 3;
    for (int mip = 0; mip < mipCount; ++mip)
        for (int face = 0; face < 6; ++face)
        {
            ClearFace(source, mip, face, mip == 0 ? ColorRGBAf(0.2f, 0.6f, 1.0f, 1) : ColorRGBAf(0, 0, 0, 1));
            ClearFace(scratch, mip, face, ColorRGBAf(0, 0, 0, 1));
        }
    // The reflection probes' two calls: mip 1 blurred and copied back, then the rest of the
    // chain and the glossy rebuild.
    EXPECT_EQ(CubemapConvolve(source, scratch, kCubemapConvolveSkipLowerMipCopy, 0x3F, 1, 1, false), 0);
    EXPECT_EQ(CubemapConvolve(source, scratch, kCubemapConvolveSkipLowerMipCopy, 0x3F, 2, 0xFFFFFFFFu, true), 1);
    const uint8_t want[3] = {51, 153, 255};
    for (int mip = 0; mip < mipCount; ++mip)
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(FirstWrongPixel(ReadFace(source, mip, face), want), "") << "mip " << mip << ", face " << face;
}
} // namespace
