#include "Runtime/Graphics/TextureShaderSource.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
class TextureShaderSourceTest : public TextureTest
{
};

TEST_F(TextureShaderSourceTest, ASheetTakesTheTexturesIdDimensionAndTexelSize)
{
    TestTexture* texture = Make<TestTexture>();
    texture->width = 32;
    texture->height = 8;
    texture->dimension = kTexDim2D;
    texture->SetTexelSize(1.0f / 32.0f, 1.0f / 8.0f);
    ShaderPropertySheet sheet(kMemDefault);
    const int32_t name = GetPropertyNameID("_MainTex");
    sheet.SetTexture(TexturePropertyName(name), ResolveTextureShaderSource(texture->GetInstanceID()));
    const int index = sheet.FindPropertyIndex(name, kShaderPropTexture);
    ASSERT_GE(index, 0);
    const TexturePropertyValue& value = *sheet.GetTextureValue(index);
    EXPECT_EQ(value.textureID, texture->GetStoredTextureID().m_ID);
    EXPECT_NE(value.textureID, 0u);
    EXPECT_EQ(value.dimension, int(kTexDim2D));

    const TextureShaderSource source(*texture);
    EXPECT_EQ(source.GetDataWidth(), 32);
    EXPECT_EQ(source.GetTexelSizeY(), 1.0f / 8.0f);
    EXPECT_EQ(source.GetBindingFlag(), 0);
}

TEST_F(TextureShaderSourceTest, IdsThatNameNoTextureResolveToNothing)
{
    EXPECT_EQ(ResolveTextureShaderSource(0), nullptr);
    EXPECT_EQ(ResolveTextureShaderSource(123456789), nullptr);
}
} // namespace
