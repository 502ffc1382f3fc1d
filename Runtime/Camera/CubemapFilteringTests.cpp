/*
 * Checks the blend and the convolution by the order of their draws rather than by pixels. The
 * fixture hooks the recording device so that each property sheet applied becomes a Quad in
 * `quads`, naming the target cube, mip, face and source level. A test makes its shaders, sets
 * `source` and `scratch`, runs an operation and compares the list, usually shortened by MipsDrawn.
 * The hook tells the cubes apart through those two pointers, so they must be set before anything
 * is drawn.
 */
#include "Runtime/Camera/CubemapFiltering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
using material_test::kFloat;
using material_test::kTexture;
using material_test::MaterialTest;

// An empty program is enough, since the tests look at which quads are drawn and with what values,
// not at shader output.
GpuProgram* MakeCubeTestProgram(int, const uint8_t*, size_t, GpuProgramCreateInfo&) { return new GpuProgram(); }

// Cube render textures on the recording device; every quad drawn is noted with the
// texture and mip it went to and the source level it read.
class CubemapFilteringTest : public MaterialTest
{
protected:
    struct Quad
    {
        char target; // 'S' the source cube, 'D' the scratch cube, '?' another
        int mip;
        int face;
        // -99 when the sheet held no _Level, a value none of the expected levels comes near.
        float level;
        bool operator==(const Quad&) const = default;
    };

    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterTextureClass();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        ResetTextureIDRegistry();
        ResetRenderTextureRegistries();
        Texture::InitializeClass();
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxCubeMapSize = 4096;
        // Every format is marked as fit for sampling, filtering and rendering, so that format
        // support does not decide how the cubes are made.
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender);
        SetMetalGpuProgramFactory(&MakeCubeTestProgram);
        // DrawCubeFace applies the sheet after it binds the face and before it clears the sheet,
        // so at this point the target setup and the level both belong to the quad about to be
        // drawn.
        m_Device.onShaderPropertiesCopied = [this](const ShaderPropertySheet& sheet) {
            const RenderTargetSetup& setup = m_Device.GetLastRenderTargetSetup();
            const int index = sheet.FindPropertyIndex(ID("_Level"), kShaderPropFloat);
            const char target = setup.color[0] == nullptr                    ? '?'
                                : source && setup.color[0] == source->GetColorSurface()   ? 'S'
                                : scratch && setup.color[0] == scratch->GetColorSurface() ? 'D'
                                                                                           : '?';
            quads.push_back(Quad{target, setup.mipLevel, setup.cubemapFace, index >= 0 ? sheet.GetFloat(index) : -99.0f});
        };
    }
    void TearDown() override
    {
        // The hook captures the fixture and is removed before anything it reads goes away. The
        // active target is then reset before the textures are destroyed, and the cached material
        // ids are dropped before the base class tears down its objects.
        m_Device.onShaderPropertiesCopied = nullptr;
        RenderTexture::SetActive(nullptr);
        for (Object* texture : m_Textures)
            Object::DestroyPersistentAware(texture);
        ForgetCubemapFilteringMaterials();
        Texture::CleanupClass();
        SetMetalGpuProgramFactory(nullptr);
        MaterialTest::TearDown();
        ResetRenderTextureRegistries();
        ResetGfxDeviceServices();
    }
    RenderTexture* MakeCube(int size, bool mips = true)
    {
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCUBE);
        texture->SetMipMap(mips);
        // With mips that the texture does not make itself, CubemapBlend writes every level instead
        // of stopping after mip 0.
        texture->SetAutoGenerateMips(false);
        // The list lets a test make new cubes for each case and overwrite `source` and `scratch`;
        // TearDown destroys them all.
        m_Textures.push_back(texture);
        return texture;
    }
    void MakeShaders()
    {
        MakeShader("Hidden/CubeBlend", {{"_TexA", kTexture, 0}, {"_TexB", kTexture, 0}, {"_value", kFloat, 0}, {"_Level", kFloat, 0}});
        MakeShader("Hidden/CubeCopy", {{"_MainTex", kTexture, 0}, {"_Level", kFloat, 0}});
        MakeShader("Hidden/CubeBlur", {{"_MainTex", kTexture, 0}, {"_Level", kFloat, 0}, {"_Texel", kFloat, 0}, {"_Scale", kFloat, 0}, {"_Radius", kFloat, 0}});
    }
    // One entry per mip drawn on all the faces of the mask: "S1" mip 1 of the source.
    std::vector<std::string> MipsDrawn() const
    {
        std::vector<std::string> mips;
        for (const Quad& quad : quads)
        {
            const std::string entry = std::string(1, quad.target) + std::to_string(quad.mip);
            // Only neighbouring repeats are merged, so the six faces of one mip give one entry,
            // while a mip drawn again later in the operation gets a second.
            if (mips.empty() || mips.back() != entry)
                mips.push_back(entry);
        }
        return mips;
    }
    static int FilterMode(const Texture& texture) { return texture.GetSettings().m_FilterMode; }

    RenderTexture* source = nullptr;
    RenderTexture* scratch = nullptr;
    std::vector<Quad> quads;
    std::vector<Object*> m_Textures;
};

// The two calls a probe refresh makes on a 16-texel cube: the first blurs mip 1 into the
// scratch cube and copies it back; the second blurs mips 2 to 4 in turn, gathers the
// chain in the scratch cube and rebuilds mips 1 to 4 of the source from it.
TEST_F(CubemapFilteringTest, TheProbeConvolutionAlternatesBetweenTheCubes)
{
    MakeShaders();
    // The expected result turns on where the 1×1 mip lies. At width 8 it is mip 3, which is odd
    // and copied back last, so the call returns 1 when face 5 is in the mask. At width 16 it is
    // mip 4, already in the source, so without the glossy rebuild the copy back ends on mip 3 and
    // the call returns 0.
    const struct
    {
        const char* what;
        int width;
        uint32_t firstMip, lastMip;
        bool glossy;
        uint32_t faceMask;
        int expected;
        std::vector<std::string> mips;
    } cases[] = {
        {"first mip", 16, 1, 1, false, 63, 0, {"D1", "S1"}},
        {"glossy chain", 16, 2, 0xFFFFFFFFu, true, 63, 1, {"S2", "D3", "S4", "D0", "D1", "D2", "D4", "S1", "S2", "S3", "S4"}},
        {"glossy chain without face 5", 16, 2, 0xFFFFFFFFu, true, 31, 0, {"S2", "D3", "S4", "D0", "D1", "D2", "D4", "S1", "S2", "S3", "S4"}},
        {"last mip odd, copied back", 8, 1, 0xFFFFFFFFu, false, 63, 1, {"D1", "S2", "D3", "S1", "S3"}},
        {"last mip even, stays in the source", 16, 1, 0xFFFFFFFFu, false, 63, 0, {"D1", "S2", "D3", "S4", "S1", "S3"}},
        {"copy back without face 5", 8, 1, 0xFFFFFFFFu, false, 15, 0, {"D1", "S2", "D3", "S1", "S3"}},
        {"chain cut short", 16, 1, 2, true, 63, 0, {"D1", "S2", "S1"}},
    };
    for (const auto& c : cases)
    {
        source = MakeCube(c.width);
        scratch = MakeCube(c.width);
        quads.clear();
        // Without the skip flag, the cases that start at mip 2 would begin with an extra D1, the
        // copy that feeds the first blur.
        EXPECT_EQ(CubemapConvolve(source, scratch, kCubemapConvolveSkipLowerMipCopy, c.faceMask, c.firstMip, c.lastMip, c.glossy), c.expected) << c.what;
        EXPECT_EQ(MipsDrawn(), c.mips) << c.what;
        int faces = 0;
        // Clears the lowest set bit each time round, which counts the faces: 63 gives 6, 31 gives
        // 5 and 15 gives 4.
        for (uint32_t mask = c.faceMask; mask != 0; mask &= mask - 1)
            ++faces;
        EXPECT_EQ(quads.size() % size_t(faces), 0u) << c.what;
        for (const Quad& quad : quads)
            EXPECT_NE(c.faceMask & (1u << quad.face), 0u) << c.what << ": a face outside the mask";
        // 2 is trilinear and 0 is point filtering; the source leaves point filtering only when the
        // call returns 1.
        EXPECT_EQ(FilterMode(*source), c.expected == 1 ? 2 : 0) << c.what;
        // The convolution begins its own frame here, so it must also have ended it.
        EXPECT_FALSE(m_Device.IsInsideFrame()) << c.what;
    }
}

TEST_F(CubemapFilteringTest, BlurReadsTheMipAboveAndTheGlossyChainWidensItsSamples)
{
    MakeShaders();
    source = MakeCube(16);
    scratch = MakeCube(16);
    ASSERT_EQ(CubemapConvolve(source, scratch, kCubemapConvolveSkipLowerMipCopy, 63, 2, 0xFFFFFFFFu, true), 1);
    // Blur of mip 2 reads level 1; the rebuilt mips read the gathered chain at growing levels.
    EXPECT_FLOAT_EQ(quads.front().level, 1.0f);
    std::vector<float> rebuilt;
    // Mips 1 to 4 are rebuilt last, on six faces each, which makes the final 24 quads; a step of
    // six takes face 0 of each mip.
    for (size_t i = quads.size() - 24; i < quads.size(); i += 6)
        rebuilt.push_back(quads[i].level);
    ASSERT_EQ(rebuilt.size(), 4u);
    EXPECT_NEAR(rebuilt[0], -0.94f, 0.01f);
    // Mip 4 of a 16-texel cube is 1×1 and takes the fixed level. The two mips between come out
    // near 0.98 and 2.07, which keeps the order checked below.
    EXPECT_FLOAT_EQ(rebuilt[3], 7.0f);
    for (size_t i = 1; i < rebuilt.size(); ++i)
        EXPECT_GT(rebuilt[i], rebuilt[i - 1]);
}

TEST_F(CubemapFilteringTest, GlossyLevelsOfTheFootprint)
{
    // For width 16 and mip 1 the footprint is (1/6)^1.9 × 32, about 1.06. The power of two within
    // it is 1, so the level is -1 + 0.06. The last two rows are 1×1 mips, with the fixed level and
    // no footprint.
    const struct
    {
        int width, mip;
        float footprint, level;
    } cases[] = {
        {16, 1, 1.06f, -0.94f},
        {128, 1, 8.51f, 2.06f},
        {16, 4, 0.0f, 7.0f},
        {128, 7, 0.0f, 7.0f},
    };
    for (const auto& c : cases)
    {
        // Starts at -1 so that the expected 0 of the 1×1 mips shows the function wrote it.
        float footprint = -1.0f;
        EXPECT_NEAR(CubemapGlossyLevel(c.width, c.mip, &footprint), c.level, 0.01f) << c.width << " " << c.mip;
        EXPECT_NEAR(footprint, c.footprint, 0.01f) << c.width << " " << c.mip;
    }
}

TEST_F(CubemapFilteringTest, MissingShadersAndTexturesDrawNothing)
{
    source = MakeCube(16);
    scratch = MakeCube(16);
    EXPECT_FALSE(CubemapBlend(source, source, scratch, 1.0f));
    EXPECT_EQ(CubemapConvolve(source, scratch, 0, 63, 1, 1, false), -1);
    // With only the copy shader present, the first material is found and the call still stops at
    // the second.
    MakeShader("Hidden/CubeCopy", {{"_MainTex", kTexture, 0}});
    EXPECT_EQ(CubemapConvolve(source, scratch, 0, 63, 1, 1, false), -1) << "the blur shader is missing";
    MakeShaders();
    // Both shaders exist by now, so the -1 can come only from the null texture.
    EXPECT_EQ(CubemapConvolve(nullptr, scratch, 0, 63, 1, 1, false), -1);
    EXPECT_EQ(CubemapConvolve(source, nullptr, 0, 63, 1, 1, false), -1);
    EXPECT_TRUE(quads.empty());
    // Once the shaders exist the work is done.
    EXPECT_EQ(CubemapConvolve(source, scratch, 0, 63, 1, 1, false), 0);
    EXPECT_FALSE(quads.empty());
}

TEST_F(CubemapFilteringTest, BlendWritesEveryMipOfADestinationWithMips)
{
    MakeShaders();
    const struct
    {
        bool mips;
        std::vector<std::string> drawn;
    } cases[] = {
        {true, {"D0", "D1", "D2", "D3", "D4"}},
        {false, {"D0"}},
    };
    for (const auto& c : cases)
    {
        source = MakeCube(16);
        scratch = MakeCube(16, c.mips);
        quads.clear();
        // The factor lies outside 0..1 and is clamped, not refused; one cube serves as both
        // inputs.
        EXPECT_TRUE(CubemapBlend(source, source, scratch, 3.0f));
        EXPECT_EQ(MipsDrawn(), c.drawn) << c.mips;
        // Six quads per mip: 30 for the cube with five mips, 6 for the one without.
        EXPECT_EQ(quads.size(), c.drawn.size() * 6);
        for (size_t i = 0; i < quads.size(); ++i)
        {
            // Faces run from 0 to 5 within each mip before the next mip starts, so the position in
            // the list gives the face.
            EXPECT_EQ(quads[i].face, int(i % 6));
            EXPECT_FLOAT_EQ(quads[i].level, float(quads[i].mip));
        }
    }
}
} // namespace
