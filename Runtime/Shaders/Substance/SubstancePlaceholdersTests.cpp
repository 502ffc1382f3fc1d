/*
 * Checks the placeholders from creation to the removal error: type IDs, stream round trips, type
 * trees and error counts. The fixture registers the classes and sets up the shader registries and
 * a recording device before a test makes objects. Each test builds an object, sends its bytes into
 * a second one where loading matters, and destroys what it made.
 */
#include "Runtime/Shaders/Substance/SubstancePlaceholders.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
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
        // Comes last because the placeholder entries refer to the type records of Texture and
        // Material.
        RegisterSubstancePlaceholderClasses();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The keyword and tag registries are in place before a test makes a material, which
        // enables a keyword by name.
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, detaching the device first so that the global device pointer
        // does not outlive m_Device.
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
    // The second call shows that the error is not limited to once per object or per run: two loads
    // must give two errors.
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
    // 2500 is a custom queue that the loaded copy must return, which shows that material data
    // beyond the name survives the round trip.
    material->SetRenderQueue(2500);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*material, bytes, 0);
    ProceduralMaterial* loaded = NewObject<ProceduralMaterial>();
    ReadObjectFromBytes(*loaded, bytes, 0);
    // Capturing starts after the read, so the count of 1 covers OnLoaded alone.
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
// Each placeholder's type tree holds its base class's fields below one "Base" field of its
// own type; data stored with that tree reads back, and a tree without the field reads nothing.
TEST_F(SubstancePlaceholdersTest, TypeTreesNestTheBaseClassFieldsBelowBase)
{
    // Holds the objects of all makers, originals and copies, so one loop at the end can destroy
    // them.
    std::vector<Object*> made;
    // Each maker stores the new object in the list and returns it as a NamedObject, so the loop
    // can name and compare three unrelated classes alike. It is called twice per class, for the
    // source and for the copy.
    NamedObject* (*const makers[])(std::vector<Object*>&) = {
        [](std::vector<Object*>& all) -> NamedObject* { return static_cast<NamedObject*>(all.emplace_back(NewObject<ProceduralTexture>())); },
        [](std::vector<Object*>& all) -> NamedObject* { return static_cast<NamedObject*>(all.emplace_back(NewObject<ProceduralMaterial>())); },
        [](std::vector<Object*>& all) -> NamedObject* { return static_cast<NamedObject*>(all.emplace_back(NewObject<SubstanceArchive>())); },
    };
    for (auto make : makers)
    {
        NamedObject* object = make(made);
        object->SetName("Stored");
        TypeTree tree;
        BuildTypeTreeForObject(*object, tree, 0);
        // The root stands for the object itself. Its first child must be "Base", typed with the
        // placeholder's class name, and must have no sibling, so no field sits beside it.
        TypeTreeIterator base = tree.Root().FirstChild();
        ASSERT_FALSE(base.IsNull());
        EXPECT_STREQ("Base", base.GetName());
        EXPECT_STREQ(object->GetTypeInfo()->className, base.GetTypeName());
        EXPECT_TRUE(base.NextSibling().IsNull()) << object->GetTypeInfo()->className;
        ASSERT_FALSE(base.FirstChild().IsNull());
        // The base class's fields start one level further down, with the name first, for textures
        // and materials as well.
        EXPECT_STREQ("m_Name", base.FirstChild().GetName()) << object->GetTypeInfo()->className;

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBytes(*object, bytes, 0);
        NamedObject* copy = make(made);
        // The copy starts without the name "Stored", so finding it there shows that the checked
        // read went through "Base" into the base class's reader.
        EXPECT_TRUE(ReadObjectChecked(*copy, tree, bytes)) << object->GetTypeInfo()->className;
        EXPECT_STREQ("Stored", copy->GetName()) << object->GetTypeInfo()->className;
    }

    // A tree stored without the "Base" field: the archive keeps what it had.
    SubstanceArchive* plain = NewObject<SubstanceArchive>();
    plain->SetName("Stored");
    TypeTree flat;
    TypeTreeTransfer transfer(flat, 0, plain, sizeof(SubstanceArchive));
    // This "Base" is the root of the tree, not a field below it. NamedObject's fields become its
    // direct children, so a search for a "Base" child finds none.
    transfer.BeginField("Base", "SubstanceArchive", plain, 0);
    plain->NamedObject::BuildTypeTree(transfer);
    transfer.EndField();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*plain, bytes, 0);
    SubstanceArchive* copy = NewObject<SubstanceArchive>();
    // A name different from the stored one tells the two outcomes apart: "Stored" would mean the
    // bytes were read, "Kept" that the absent field left the object alone.
    copy->SetName("Kept");
    ReadObjectChecked(*copy, flat, bytes);
    EXPECT_STREQ("Kept", copy->GetName());

    for (Object* object : made)
        Object::DestroyPersistentAware(object);
    Object::DestroyPersistentAware(plain);
    Object::DestroyPersistentAware(copy);
}
} // namespace
