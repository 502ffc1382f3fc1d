/*
 * Exercises the texture operations against a fake GL that records each call as text, so the tests
 * compare exact arguments and call order without a device. The fixture sets the global
 * capabilities, the context level and the format tables, in that dependency order, and a test that
 * changes a capability affecting formats has to refill the tables. Several tests bind a sentinel
 * texture first and expect its rebind to be the last recorded call. Others preset the fake's
 * answers to steer the code into a particular branch.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FakeGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class GLTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Capabilities are global, so they start from a clean state here and are reset again in
        // TearDown to keep tests independent.
        ResetGraphicsCapsGLES();
        GraphicsCapsGLES& gles = GetGraphicsCapsGLES();
        gles.maxTextureUnits = 8;
        gles.hasRedTextures = gles.useRedForLuminance = gles.hasDepth24 = gles.hasPackedDepthStencil = true;
        gles.hasTextureBaseLevel = gles.hasTextureMaxLevel = true;
        ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES30);
        FakeGLES::Install(api);
        // Comes last because the tables are built from the capabilities and the level set above.
        Refill(true);
    }
    void TearDown() override { ResetGraphicsCapsGLES(); }

    // Capabilities read at call time, such as hasCopyImage, can be changed without this; those
    // that shape the format tables cannot.
    void Refill(bool storage)
    {
        GetGraphicsCapsGLES().hasTextureStorage = storage;
        api.GetTablesForTests().Fill(GetGraphicsCapsGLES(), api.GetLevel());
    }
    // Puts texture 50 on unit 2 as the binding every operation must leave in place.
    void BindSentinel()
    {
        api.BindTextureOnUnit(2, 50, GL_TEXTURE_2D);
        // Drops the record of the sentinel's own bind, so counts cover only the operation under
        // test.
        FakeGLES::Get().calls.clear();
    }
    const std::vector<std::string>& Calls() { return FakeGLES::Get().calls; }

    ApiLayerGLES api;
};

// 1024 halves to 4 at level 8, the size of one compressed block, so levels 0 to 8 are usable: 9 of
// the 11 in the chain. Both passes report 9, and only the allocated count differs.
TEST_F(GLTextureTest, CompressedStorageDropsLevelsBelowOneBlockUnlessFullChainIsKept)
{
    for (bool fullChain : {false, true})
    {
        GetGraphicsCapsGLES().fullMipChainInStorage = fullChain;
        // Also clears the calls of the previous pass, which is why each count below is 1 in both.
        BindSentinel();
        const int levels = api.CreateTextureStorage(7, GL_TEXTURE_2D, 101, 11, 1, 1024, 1024, 1);
        EXPECT_EQ(levels, 9);
        const std::string expected = fullChain ? "glTexStorage2D 0xde1 11 0x83f3 1024 1024" : "glTexStorage2D 0xde1 9 0x83f3 1024 1024";
        EXPECT_EQ(FakeGLES::CountCalls(expected), 1) << fullChain;
        EXPECT_EQ(FakeGLES::CountCalls("glTexParameteri 0xde1 0x813d 0x8"), 1) << "max level is levels - 1";
        EXPECT_EQ(FakeGLES::CountCalls("glGenerateMipmap"), 0);
        EXPECT_EQ(Calls().back(), "glBindTexture 0xde1 50") << "the unit's binding comes back";
        EXPECT_EQ(api.GetBoundTexture(2), 50u);
    }
}

TEST_F(GLTextureTest, CubeMapWithoutStorageIsSpecifiedFaceByFaceThenMipmapped)
{
    Refill(false);
    // The immutability query runs, but the fake has no positive answer for it, so creation carries
    // on.
    GetGraphicsCapsGLES().canQueryTextureImmutability = true;
    BindSentinel();
    // Six levels are the full chain of a 32-pixel side: 32, 16, 8, 4, 2, 1.
    const GLuint name = api.CreateTexture(GL_TEXTURE_CUBE_MAP, 8, 6, 1, 32, 32, 1);
    EXPECT_EQ(FakeGLES::CountCalls("glGenTextures 1"), 1);
    for (int face = 0; face < 6; ++face)
    {
        char expected[96];
        std::snprintf(expected, sizeof(expected), "glTexImage2D 0x%x 0 0x8058 32 32 0x1908 0x1401", GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        EXPECT_EQ(FakeGLES::CountCalls(expected), 1) << face;
    }
    EXPECT_EQ(FakeGLES::CountCalls("glTexParameteri 0x8513 0x2801 0x2700"), 1) << "nearest-mipmap-nearest minification";
    EXPECT_EQ(FakeGLES::CountCalls("glGenerateMipmap 0x8513"), 1);
    char bound[64];
    std::snprintf(bound, sizeof(bound), "glBindTexture 0x8513 %u", name);
    // One bind of the cube map serves all six faces.
    EXPECT_EQ(FakeGLES::CountCalls(bound), 1);
    EXPECT_EQ(Calls().back(), "glBindTexture 0xde1 50");
}

TEST_F(GLTextureTest, TextureThatAlreadyHasStorageIsLeftAlone)
{
    GetGraphicsCapsGLES().canQueryTextureImmutability = true;
    // Makes the fake report existing storage, which triggers the early return in
    // CreateTextureStorage.
    FakeGLES::Get().textureParameters[GL_TEXTURE_IMMUTABLE_FORMAT] = 1;
    BindSentinel();
    EXPECT_EQ(api.CreateTextureStorage(9, GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glTexStorage"), 0);
    // Zero here proves the return happens before the filter and level parameters are touched.
    EXPECT_EQ(FakeGLES::CountCalls("glTexParameteri"), 0);
    EXPECT_EQ(Calls().back(), "glBindTexture 0xde1 50");
}

TEST_F(GLTextureTest, ES2TexturesUseTheUnsizedFormatAsInternalFormat)
{
    // The level and the red-texture capabilities change before the refill, since the table rows
    // depend on both.
    ApiLayerGLESTestAccess::SetLevel(api, kGLContextLevelES20);
    GetGraphicsCapsGLES().hasRedTextures = GetGraphicsCapsGLES().useRedForLuminance = false;
    Refill(false);
    api.CreateTextureStorage(3, GL_TEXTURE_2D, 5, 1, 1, 8, 8, 1);
    // The same unsized format appears as internal format and as pixel format, as ES 2.0 demands.
    EXPECT_EQ(FakeGLES::CountCalls("glTexImage2D 0xde1 0 0x1909 8 8 0x1909 0x1401"), 1) << "8-bit red is luminance";
}

TEST_F(GLTextureTest, SparseTextureOffTheTileGridIsRefused)
{
    // The fake answers the tile size queries with 256x256. A side of 1000 leaves a remainder of
    // 232, so the first request must fail before any storage is allocated.
    FakeGLES::Get().internalFormatAnswers[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 256;
    FakeGLES::Get().internalFormatAnswers[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 256;
    int tileWidth = 0, tileHeight = 0, sparseLevels = 0;
    LogCapture capture;
    EXPECT_FALSE(api.CreateSparseTexture(GL_TEXTURE_2D, 1, 8, 1000, 1000, tileWidth, tileHeight, sparseLevels));
    EXPECT_TRUE(capture.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; trying to create texture of size 1000x1000"));
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 1);
    EXPECT_EQ(FakeGLES::CountCalls("glTexStorage2D"), 0);
    // The tile size is reported even though the texture was refused.
    EXPECT_EQ(tileWidth, 256);

    capture.Clear();
    // 1024 and 512 are 4 and 2 whole tiles, so this size is accepted without a log entry.
    EXPECT_TRUE(api.CreateSparseTexture(GL_TEXTURE_2D, 3, 8, 1024, 512, tileWidth, tileHeight, sparseLevels));
    EXPECT_EQ(capture.Records().size(), 0u);
    EXPECT_EQ(FakeGLES::CountCalls("glTexStorage2D 0xde1 3 0x8058 1024 512"), 1);
}

TEST_F(GLTextureTest, DeletingIgnoresEmptyNamesAndUnbindsEverywhere)
{
    GLuint none = 0, unknown = kGLESUnknownName;
    api.DeleteTexture(none);
    api.DeleteTexture(unknown);
    api.DeleteSampler(none);
    // Both texture and sampler deletion calls start with this text, so one count covers all three
    // attempts.
    EXPECT_EQ(FakeGLES::CountCalls("glDelete"), 0);
    EXPECT_EQ(none, 0u);

    // The doomed texture sits on two units and another on a third, to show that every binding of
    // the name is cleared and unrelated ones survive.
    api.BindTextureOnUnit(1, 12, GL_TEXTURE_2D);
    api.BindTextureOnUnit(4, 12, GL_TEXTURE_2D);
    api.BindTextureOnUnit(0, 13, GL_TEXTURE_2D);
    GLuint name = 12;
    api.DeleteTexture(name);
    EXPECT_EQ(name, kGLESUnknownName);
    EXPECT_EQ(api.GetBoundTexture(1), 0u);
    EXPECT_EQ(api.GetBoundTexture(4), 0u);
    EXPECT_EQ(api.GetBoundTexture(0), 13u);
    // The delete comes after all unbinding, so no unit still refers to the name when GL frees it.
    EXPECT_EQ(Calls().back(), "glDeleteTextures 12");

    GLuint sampler = 140;
    api.DeleteSampler(sampler);
    EXPECT_EQ(sampler, kGLESUnknownName);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteSamplers 140"), 1);
}

TEST_F(GLTextureTest, CopiesWalkSlicesAndLevelsOnlyWithCopyImage)
{
    api.CopyTextureRegion(1, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 0, 64, 32, 2, 2);
    EXPECT_EQ(FakeGLES::CountCalls("glCopyImageSubData"), 0) << "skipped without the capability";

    GetGraphicsCapsGLES().hasCopyImage = true;
    api.CopyTextureRegion(1, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 2, 2, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 0, 64, 32, 2, 2);
    // Levels run inside slices: source slice 2 is copied at both levels before slice 3.
    // Destination levels start at 1, and the second level is halved from 64x32 to 32x16.
    const std::vector<std::string> expected = {
        "glCopyImageSubData 1 0 2 -> 2 1 0 64x32x1", "glCopyImageSubData 1 1 2 -> 2 2 0 32x16x1",
        "glCopyImageSubData 1 0 3 -> 2 1 1 64x32x1", "glCopyImageSubData 1 1 3 -> 2 2 1 32x16x1",
    };
    // The log was not cleared after the skipped copy, so equality also confirms that it recorded
    // nothing.
    EXPECT_EQ(Calls(), expected);

    FakeGLES::Get().calls.clear();
    api.CopyTextureRegion(1, GL_TEXTURE_2D, 0, 0, 0, 0, 2, GL_TEXTURE_2D, 0, 0, 0, 0, 8, 8, 0, 1);
    EXPECT_TRUE(Calls().empty()) << "no slices, no copy";
}

TEST_F(GLTextureTest, EveryDimensionResolvesToItsOwnTarget)
{
    const std::pair<int, GLenum> cases[] = {{2, GL_TEXTURE_2D}, {3, GL_TEXTURE_3D}, {4, GL_TEXTURE_CUBE_MAP},
        {5, GL_TEXTURE_2D_ARRAY}, {6, GL_TEXTURE_CUBE_MAP_ARRAY}, {7, GL_TEXTURE_BUFFER}};
    // Each dimension is resolved twice with different texture names, so the answer must depend
    // neither on the name nor on whether the dimension was resolved before.
    for (auto [dimension, target] : cases)
    {
        EXPECT_EQ(api.ResolveTextureTarget(dimension, 5), target) << dimension;
        EXPECT_EQ(api.ResolveTextureTarget(dimension, 6), target) << dimension;
    }
    EXPECT_TRUE(Calls().empty()) << "no probing needed";
}
}
