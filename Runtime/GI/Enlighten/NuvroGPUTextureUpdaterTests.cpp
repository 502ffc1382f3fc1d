/*
 * Covers the format mappings, the values an updater reports and who frees what. Two updaters are
 * made over one texel block: one is handed to a texture and dies with it, the other is released
 * directly. The allocator's live count and the unchanged texel bytes then show that the objects
 * were freed and the texels were not.
 */
#include "Runtime/GI/Enlighten/NuvroGPUTextureUpdater.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/Graphics/TextureFormat.h"

TEST(NuvroGPUTextureUpdater, AnswersFromItsRecordAndNeverOwnsTheTexels)
{
    Geo::AnsiAllocator allocator;
    Geo::SetMemoryAllocator(&allocator);
    // A uniform fill, so that any byte written by the calls below shows in the comparison.
    std::vector<uint8_t> texels(8 * 4 * 4, 0x5a);

    const int32_t irradianceCode = NuvroGPUTextureUpdater::KitFormatFor(NuvroGPUTextureUpdater::kOutputIrradiance, kTexFormatRGB9e5Float);
    EXPECT_EQ(irradianceCode, 11);
    EXPECT_EQ(NuvroGPUTextureUpdater::KitFormatFor(NuvroGPUTextureUpdater::kOutputIrradiance, kTexFormatRGBA32), 3);
    EXPECT_EQ(NuvroGPUTextureUpdater::KitFormatFor(NuvroGPUTextureUpdater::kOutputDirectionality, kTexFormatRGB9e5Float), 3);
    EXPECT_EQ(NuvroGPUTextureUpdater::IrradianceOutputFormatFor(11), 5);
    EXPECT_EQ(NuvroGPUTextureUpdater::IrradianceOutputFormatFor(3), 6);

    NuvroGPUTextureUpdater* irradiance = NuvroGPUTextureUpdater::Create(irradianceCode, 64, 4, 4, texels.data(), 1, 0);
    NuvroGPUTextureUpdater* directionality = NuvroGPUTextureUpdater::Create(3, 64, 4, 4, texels.data() + 16, 1, 1);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_FALSE(irradiance->IsFormat(3));
    EXPECT_TRUE(irradiance->IsFormat(11));
    EXPECT_TRUE(directionality->IsFormat(3));
    // The face index is ignored: even 5 and -1, outside the single face reported, give the start
    // of the block.
    for (int32_t index : {0, 1, 5, -1})
        EXPECT_EQ(irradiance->GetTextureData(index), texels.data()) << index;
    EXPECT_EQ(irradiance->GetRowPitch(), 64);
    EXPECT_EQ(irradiance->GetSlicePitch(), 0);
    EXPECT_EQ(irradiance->GetNumFaces(), 1);
    // The four notifications are empty, as the texel comparison after them confirms.
    irradiance->OnOutputWritten();
    irradiance->OnOutputCommitted();
    irradiance->OnMarkedForWriting();
    irradiance->OnOutputDiscarded();
    EXPECT_EQ(texels, std::vector<uint8_t>(8 * 4 * 4, 0x5a));

    NuvroGPUTexture* texture = NuvroGPUTexture::Create(irradiance);
    EXPECT_EQ(texture->GetTextureUpdater(), irradiance);
    // This also releases the irradiance updater, which must not be released again. The
    // directionality updater was never given to a texture and needs its own call.
    texture->Release();
    directionality->Release();
    Geo::SetMemoryAllocator(nullptr);
    // Both updaters and the texture went back to the kit; the texels are still ours.
    EXPECT_EQ(allocator.GetLiveAllocations(), 0u);
    EXPECT_EQ(texels[0], 0x5a);
}
