/*
 * Installs the texture quality callbacks and calls them as a quality change would, counting
 * reloads on a test texture.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Misc/QualitySettings.h"

void InstallTextureQualityFunctions();

namespace
{
using TextureQualitySettingsTest = TextureTest;

TEST_F(TextureQualitySettingsTest, AnEqualTextureLimitReloadsNothing)
{
    InstallTextureQualityFunctions();
    const QualityApplyFunctions& apply = GetQualityApplyFunctions();
    ASSERT_NE(apply.setMasterTextureLimit, nullptr);
    TestTexture* texture = Make<TestTexture>();
    texture->SetMipCount(3);
    apply.setMasterTextureLimit(Texture::GetMasterTextureLimit(), true);
    EXPECT_EQ(texture->unloads + texture->uploads, 0);
    // A limit that differs by one must upload the texture exactly once.
    apply.setMasterTextureLimit(Texture::GetMasterTextureLimit() + 1, true);
    EXPECT_EQ(texture->uploads, 1);
    apply.setAnisotropicFilteringMode(2);
    EXPECT_EQ(Texture::GetAnisoFilteringMode(), 2);
    // The callbacks are global, so empty ones are put back for later tests.
    SetQualityApplyFunctions(QualityApplyFunctions());
}
}
