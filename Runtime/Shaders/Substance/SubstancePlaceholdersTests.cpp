#include "Runtime/Shaders/Substance/SubstancePlaceholders.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class SubstancePlaceholdersTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterTextureClass();
        RegisterMaterialClass();
        RegisterSubstancePlaceholderClasses();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ShaderTag::CleanupRegistry();
        ShaderKeywordRegistry::Destroy();
        ObjectModelTest::TearDown();
    }

    RecordingGfxDevice m_Device;
};

TEST_F(SubstancePlaceholdersTest, ProceduralTextureIsAnEmpty2DTextureReportingTheRemoval)
{
    ProceduralTexture* texture = NewObject<ProceduralTexture>();
    EXPECT_EQ(186, texture->GetTypeInfo()->persistentTypeID);
    EXPECT_EQ(0, texture->GetDataWidth());
    EXPECT_EQ(0, texture->GetDataHeight());
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    LogCapture capture;
    texture->OnLoaded(0);
    texture->OnLoaded(0);
    EXPECT_EQ(2, capture.Count("Built-in support for Substance Designer materials has been removed from Nuvro."));
    EXPECT_EQ(2, capture.CountOfType(kLogTypeError));
    Object::DestroyPersistentAware(texture);
}

TEST_F(SubstancePlaceholdersTest, ProceduralMaterialLoadsAsAMaterialAndReportsTheRemoval)
{
    ProceduralMaterial* material = NewObject<ProceduralMaterial>();
    EXPECT_EQ(185, material->GetTypeInfo()->persistentTypeID);
    EXPECT_TRUE(material->Is<Material>());
    material->SetName("Old");
    material->SetShaderKeywordString("_EMISSION");
    material->SetRenderQueue(2500);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*material, bytes, 0);
    ProceduralMaterial* loaded = NewObject<ProceduralMaterial>();
    ReadObjectFromBytes(*loaded, bytes, 0);
    LogCapture capture;
    loaded->OnLoaded(0);
    EXPECT_EQ(1, capture.Count("has been removed from Nuvro."));
    EXPECT_STREQ("Old", loaded->GetName());
    EXPECT_EQ(2500, loaded->GetCustomRenderQueue());
    EXPECT_TRUE(loaded->IsKeywordEnabled("_EMISSION"));
    Object::DestroyPersistentAware(material);
    Object::DestroyPersistentAware(loaded);
}

TEST_F(SubstancePlaceholdersTest, SubstanceArchiveKeepsItsName)
{
    SubstanceArchive* archive = NewObject<SubstanceArchive>();
    archive->SetName("Bricks");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*archive, bytes, 0);
    SubstanceArchive* loaded = NewObject<SubstanceArchive>();
    ReadObjectFromBytes(*loaded, bytes, 0);
    EXPECT_STREQ("Bricks", loaded->GetName());
    EXPECT_EQ(184, loaded->GetTypeInfo()->persistentTypeID);
    LogCapture capture;
    loaded->OnLoaded(0);
    EXPECT_EQ(1, capture.Count("has been removed from Nuvro."));
    Object::DestroyPersistentAware(archive);
    Object::DestroyPersistentAware(loaded);
}
} // namespace
