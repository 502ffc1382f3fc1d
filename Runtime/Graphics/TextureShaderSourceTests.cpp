/*
 * Checks that an instance id leads a property sheet to the right texture. One test stores a
 * texture in a sheet and compares id and dimension, one resolves an id whose texture has to be
 * read through the persistent manager first, and one passes ids that lead nowhere. OneTextureFile
 * plays the manager: it makes its texture through the fixture on the first read and hands back the
 * same one after that.
 */
#include "Runtime/Graphics/TextureShaderSource.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
class TextureShaderSourceTest : public TextureTest
{
public:
    // Public so that OneTextureFile, which is not a fixture, can have textures made by the test it
    // belongs to.
    TestTexture* MakeStoredTexture()
    {
        TestTexture* texture = Make<TestTexture>();
        texture->width = 16;
        texture->height = 16;
        texture->dimension = kTexDim2D;
        return texture;
    }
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

// A file that holds one texture, not yet read: reading it makes the texture.
class OneTextureFile : public NullPersistentManager
{
public:
    explicit OneTextureFile(TextureShaderSourceTest& test) : m_Test(test) {}
    Object* ReadObject(int32_t instanceID) override
    {
        if (instanceID != kStoredID)
            return nullptr;
        // Counts requests for the stored id, also those answered with the texture made earlier.
        ++reads;
        if (m_Loaded == nullptr)
            m_Loaded = m_Test.MakeStoredTexture();
        return m_Loaded;
    }
    bool IsInstanceIDLoadable(int32_t instanceID) override { return instanceID == kStoredID; }

    static constexpr int32_t kStoredID = 424242;
    int reads = 0;

private:
    TextureShaderSourceTest& m_Test;
    Object* m_Loaded = nullptr;
};

TEST_F(TextureShaderSourceTest, ATextureOfAFileNotYetReadIsReadForTheSheet)
{
    // A material built from a bundle names textures of its file that may not be read yet:
    // the sheet must hold the texture itself, not fall back to the shader's default.
    OneTextureFile file(*this);
    SetPersistentManager(&file);
    const ShaderTextureSource* source = ResolveTextureShaderSource(OneTextureFile::kStoredID);
    // The file is a local, so it must leave the global slot before the test ends, also when the
    // assertion below returns early.
    SetPersistentManager(nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(file.reads, 1);
    EXPECT_NE(source->GetStoredTextureID(), 0u);
    EXPECT_EQ(source->GetDataWidth(), 16);
}

TEST_F(TextureShaderSourceTest, IdsThatNameNoTextureResolveToNothing)
{
    // 0 is turned away without a lookup; the other id goes through one and finds nothing.
    EXPECT_EQ(ResolveTextureShaderSource(0), nullptr);
    EXPECT_EQ(ResolveTextureShaderSource(123456789), nullptr);
}
} // namespace
