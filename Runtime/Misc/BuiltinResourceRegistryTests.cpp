#include "Runtime/Misc/BuiltinResourceRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"

namespace
{
// Written into the test file and also given to SetSerializedFileEngineVersion, so the writing and
// the reading side name the same version.
constexpr const char* kRegistryTestEngineVersion = "9.9.9f9";

// Stand-ins for the asset classes of the resource file: a name and nothing else.
template<int Tag>
class BuiltinTestAsset : public NamedObject
{
public:
    BuiltinTestAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Each tag value gives its own class and so its own record; the address of the record is what
    // a request passes as its type.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
// The tags only keep the classes apart; the class IDs come from RegisterTestClasses.
typedef BuiltinTestAsset<0> TestMaterial;
typedef BuiltinTestAsset<1> TestTexture2D;
typedef BuiltinTestAsset<2> TestMesh;
typedef BuiltinTestAsset<3> TestFont;
typedef BuiltinTestAsset<4> TestSprite;
typedef BuiltinTestAsset<5> TestShader;

// One object to be written into the test resource file.
struct StoredAsset
{
    // Must equal the identifier the registry's table holds for the entry, such as 10202 for the
    // mesh "Cube.fbx"; otherwise the request finds no object in the file.
    int64_t localIdentifier;
    int32_t classID;
    // The content of the object, not the key it is looked up by. Where entries share a name it
    // carries a suffix, so a test can tell which of them was loaded.
    const char* name;
};

// The resource file's objects these tests ask for, each named after its entry.
const StoredAsset kStoredAssets[] = {
    {17, 48, "Internal-ErrorShader.shader"}, {10001, 28, "Soft.psd"},       {10100, 21, "Arial.ttf material"},
    {10102, 128, "Arial.ttf font"},          {10103, 28, "Arial.ttf texture"}, {10202, 43, "Cube.fbx"},
    {10403, 28, "NuvroSplash-cube.png"},     {10404, 213, "NuvroSplash-cube.png sprite"},
};

// Serializes a name as a 4-byte length followed by the characters, zero-padded to a multiple of
// four. "Arial.ttf font" has 14 characters, which round up to 16, so the result is 20 bytes long
// and ends in two zero bytes.
std::vector<uint8_t> NameBytes(const char* name)
{
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    std::vector<uint8_t> bytes(4 + ((size_t(length) + 3) & ~size_t(3)), 0);
    // The length counts the characters without the padding, and is copied in the byte order of the
    // machine running the test.
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, name, size_t(length));
    return bytes;
}

// Replaces whatever the path held before, which lets a test write a good file over a damaged one.
void WriteResourceFile(const std::string& path)
{
    SerializedFileWriter writer;
    writer.typeTreesEnabled = false;
    writer.engineVersion = kRegistryTestEngineVersion;
    for (const StoredAsset& stored : kStoredAssets)
    {
        writer.AddObject(stored.localIdentifier, stored.classID, NameBytes(stored.name));
    }
    const std::vector<uint8_t> bytes = writer.Write();
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test a mapped resource path without a file behind it and an unfilled registry; a test
// chooses itself when to write the file and when to register.
class BuiltinResourceRegistryTest : public ObjectModelTest
{
protected:
    // The class IDs have to agree with those in kStoredAssets, since the file stores only the
    // number and the registered producer creates the object for it.
    void RegisterTestClasses() override
    {
        const TypeRecord* base = NamedObject::GetTypeStatic();
        RegisterObjectClass({&TestMaterial::s_Type, base, "Material", "", "Core", 21, sizeof(TestMaterial), &ProduceObjectOfType<TestMaterial>});
        RegisterObjectClass({&TestTexture2D::s_Type, base, "Texture2D", "", "Core", 28, sizeof(TestTexture2D), &ProduceObjectOfType<TestTexture2D>});
        RegisterObjectClass({&TestMesh::s_Type, base, "Mesh", "", "Core", 43, sizeof(TestMesh), &ProduceObjectOfType<TestMesh>});
        RegisterObjectClass({&TestFont::s_Type, base, "Font", "TextRendering", "Core", 128, sizeof(TestFont), &ProduceObjectOfType<TestFont>});
        RegisterObjectClass({&TestSprite::s_Type, base, "Sprite", "", "Core", 213, sizeof(TestSprite), &ProduceObjectOfType<TestSprite>});
        RegisterObjectClass({&TestShader::s_Type, base, "Shader", "", "Core", 48, sizeof(TestShader), &ProduceObjectOfType<TestShader>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion(kRegistryTestEngineVersion);
        // Only the path is made here. The file stays absent until WriteResourceFile runs, which
        // the missing-file test relies on.
        m_File = TestEnvironment::MakeTempFolder("builtin") + "/nuvro default resources";
        InitPersistentManager();
        // Mapped the way the player start maps it: the lower-case form of the path.
        GetPathNamePersistentManager()->SetPathRemap(kDefaultResourcesPath, m_File.c_str());
        // The registry outlives a single test, so entries or the registered state left by earlier
        // code would change the results before registration.
        ResetBuiltinResourceRegistryForTests();
    }
    void TearDown() override
    {
        // Has to come before CleanupPersistentManager, because destroying the entries makes the
        // persistent manager forget their objects.
        GetBuiltinResourceRegistry().DestroyAllResources();
        ResetBuiltinResourceRegistryForTests();
        CleanupPersistentManager();
        // Objects still alive after the registry is emptied are gathered into a list first and
        // destroyed afterwards, so the search is over before the set of live objects changes.
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), live, false);
        for (Object* object : live)
            Object::DestroyNoLock(object);
        SetSerializedFileEngineVersion(nullptr);
        // The services go down in the reverse of their order in SetUp, the read manager before the
        // file system.
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
        ObjectModelTest::TearDown();
    }
    BuiltinResourceRegistry& Registry() { return GetBuiltinResourceRegistry(); }
    // The usual start of a test. Registration itself does not need the file, as the missing-file
    // test shows by registering first and writing later.
    void RegisterWithFile()
    {
        WriteResourceFile(m_File);
        Registry().RegisterResources();
    }

    // The real location on disk that kDefaultResourcesPath is remapped to.
    std::string m_File;
};

TEST_F(BuiltinResourceRegistryTest, BeforeRegistrationOnlyTheRenderSettingsDefaultsAreLookedUp)
{
    WriteResourceFile(m_File);
    LogCapture log;
    // The mesh is in the file, yet the name is not one of the two allowed this early, so the
    // answer is null and nothing is logged.
    EXPECT_EQ(Registry().GetResource<TestMesh>("Cube.fbx"), nullptr);
    EXPECT_EQ(log.Records().size(), 0u);
    // The texture is asked for but the table is still empty.
    EXPECT_EQ(Registry().GetResource<TestTexture2D>("Soft.psd"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd could not be loaded from the resource file!"), 1);
    EXPECT_EQ(Registry().GetResource<TestMaterial>("Default-Material.mat"), nullptr);
    EXPECT_EQ(log.Count("The resource Default-Material.mat could not be loaded from the resource file!"), 1);
    // Failed early requests leave the registry unregistered: the flag stays off and no resource
    // path is set.
    EXPECT_FALSE(Registry().AllowsAllResources());
    EXPECT_TRUE(Registry().GetResourceFile().empty());
}

TEST_F(BuiltinResourceRegistryTest, TheFilledTableIsSortedByNameBytesThenClassID)
{
    RegisterWithFile();
    const dynamic_array<BuiltinResourceEntry>& entries = Registry().GetEntries();
    // The size of the whole built-in table, of which the test file holds just a few objects.
    // Adding or removing a built-in resource changes this number.
    EXPECT_EQ(entries.size(), 62u);
    EXPECT_EQ(Registry().GetResourceFile(), "Library/nuvro default resources");
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // Equal names need strictly rising class IDs, so a pair of name and class listed twice
        // fails here as well.
        const int names = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(names < 0 || (names == 0 && entries[i - 1].persistentClassID < entries[i].persistentClassID)) << entries[i].name;
    }
    // Upper-case letters sort before lower-case ones; the three objects of the font by class.
    auto arial = std::find_if(entries.begin(), entries.end(), [](const BuiltinResourceEntry& entry) { return std::strcmp(entry.name, "Arial.ttf") == 0; });
    ASSERT_NE(arial, entries.end());
    // Class IDs 21, 28 and 128 give the order material, texture, font. The identifiers therefore
    // read 10100, 10103, 10102 and are not ascending themselves.
    EXPECT_EQ(arial[0].localIdentifier, 10100);
    EXPECT_EQ(arial[1].localIdentifier, 10103);
    EXPECT_EQ(arial[2].localIdentifier, 10102);
    EXPECT_EQ(std::strcmp(entries.back().name, "pyramid.fbx"), 0);
    // Writers of the resource file place the objects under the table's identifiers.
    EXPECT_EQ(GetBuiltinResourceLocalIdentifier("Internal-ErrorShader.shader", 48), 17);
    // This shader is not in the test file; the identifier comes from the table alone.
    EXPECT_EQ(GetBuiltinResourceLocalIdentifier("Internal-Clear.shader", 48), 68);
    EXPECT_EQ(GetBuiltinResourceLocalIdentifier("Arial.ttf", 128), 10102);
    // A known name under another class, and the right class with a name in other case, both give
    // -1.
    EXPECT_EQ(GetBuiltinResourceLocalIdentifier("Arial.ttf", 48), -1);
    EXPECT_EQ(GetBuiltinResourceLocalIdentifier("arial.ttf", 128), -1);
    // Entries name the persistent manager's IDs for the objects of the file, whatever the case of its path.
    EXPECT_EQ(Registry().GetResourceInstanceID(TestMesh::GetTypeStatic(), "Cube.fbx"),
              GetPathNamePersistentManager()->GetInstanceIDFromPathAndPathID(kDefaultResourcesPath, 10202));
}

TEST_F(BuiltinResourceRegistryTest, TheClassOfTheRequestPicksOneOfTheObjectsSharingAName)
{
    RegisterWithFile();
    // A request and the name stored in the object that has to answer it. The font request for
    // "Arial.ttf" leads to identifier 10102, whose stored name is "Arial.ttf font".
    struct Case
    {
        const TypeRecord* type;
        const char* name;
        const char* storedName;
    };
    const Case cases[] = {
        {TestFont::GetTypeStatic(), "Arial.ttf", "Arial.ttf font"},
        {TestMaterial::GetTypeStatic(), "Arial.ttf", "Arial.ttf material"},
        {TestTexture2D::GetTypeStatic(), "Arial.ttf", "Arial.ttf texture"},
        {TestSprite::GetTypeStatic(), "NuvroSplash-cube.png", "NuvroSplash-cube.png sprite"},
        {TestTexture2D::GetTypeStatic(), "NuvroSplash-cube.png", "NuvroSplash-cube.png"},
        {TestShader::GetTypeStatic(), "Internal-ErrorShader.shader", "Internal-ErrorShader.shader"},
        {TestMesh::GetTypeStatic(), "Cube.fbx", "Cube.fbx"},
    };
    // Objects answered so far; one turning up for a second case would mean that the class was
    // ignored in the lookup.
    std::vector<Object*> seen;
    for (const Case& test : cases)
    {
        Object* object = Registry().GetResource(test.type, test.name);
        ASSERT_NE(object, nullptr) << test.storedName;
        EXPECT_TRUE(object->IsDerivedFrom(test.type)) << test.storedName;
        EXPECT_STREQ(object->GetName(), test.storedName);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), object), 0) << test.storedName;
        seen.push_back(object);
        // A second request answers the live object.
        EXPECT_EQ(Registry().GetResource(test.type, test.name), object);
    }
}

TEST_F(BuiltinResourceRegistryTest, RequestsThatNameNoEntryLogTheErrorWithTheName)
{
    RegisterWithFile();
    struct Case
    {
        const TypeRecord* type;
        const char* name;
    };
    const Case cases[] = {
        {TestMesh::GetTypeStatic(), "cube.fbx"},           // names are case-sensitive
        {Object::GetTypeStatic(), "Cube.fbx"},             // the registered class, not a base
        {nullptr, "Cube.fbx"},                             // a request without class
        {TestTexture2D::GetTypeStatic(), "Cube.fbx"},      // another class
        {TestMesh::GetTypeStatic(), "Cube.fb"},            // a prefix
        {TestMesh::GetTypeStatic(), "Cube.fbxx"},          // longer
        {TestMesh::GetTypeStatic(), ""},
        {TestMesh::GetTypeStatic(), "New-Plane.fbx"},      // listed, but not in this file
    };
    for (const Case& test : cases)
    {
        // A fresh capture for each case, so the count of one covers this request alone.
        LogCapture log;
        EXPECT_EQ(Registry().GetResource(test.type, test.name), nullptr) << test.name;
        // The empty name is reported too, leaving two spaces in a row in the message.
        EXPECT_EQ(log.Count(std::string("The resource ") + test.name + " could not be loaded from the resource file!"), 1) << test.name;
    }
}

TEST_F(BuiltinResourceRegistryTest, ADestroyedResourceLoadsAgainOnTheNextRequest)
{
    RegisterWithFile();
    Object* sprite = Registry().GetResource<TestSprite>("NuvroSplash-cube.png");
    Object* texture = Registry().GetResource<TestTexture2D>("NuvroSplash-cube.png");
    ASSERT_TRUE(sprite != nullptr && texture != nullptr);
    // Taken while the sprite is alive, since the pointer may not be followed after the
    // destruction.
    const int32_t spriteID = sprite->GetInstanceID();
    Registry().DestroyResource(TestSprite::GetTypeStatic(), "NuvroSplash-cube.png");
    EXPECT_EQ(Object::IDToPointer(spriteID), nullptr);
    // The texture shares the sprite's name but not its class, and has to survive.
    EXPECT_EQ(Object::IDToPointer(texture->GetInstanceID()), texture);
    // Destroying what is not loaded or not listed changes nothing.
    Registry().DestroyResource(TestMesh::GetTypeStatic(), "Cube.fbx");
    Registry().DestroyResource(TestMesh::GetTypeStatic(), "no such mesh");

    LogCapture log;
    Object* again = Registry().GetResource<TestSprite>("NuvroSplash-cube.png");
    ASSERT_NE(again, nullptr);
    // The mapping was kept, so the reloaded object comes back under its old ID. The ID is compared
    // and not the address, which may differ.
    EXPECT_EQ(again->GetInstanceID(), spriteID);
    EXPECT_STREQ(again->GetName(), "NuvroSplash-cube.png sprite");
    EXPECT_EQ(log.Records().size(), 0u);
}

TEST_F(BuiltinResourceRegistryTest, DestroyingAllResourcesEmptiesTheTable)
{
    RegisterWithFile();
    // The IDs are kept because the objects themselves are gone when the checks below run.
    const int32_t fontID = Registry().GetResource<TestFont>("Arial.ttf")->GetInstanceID();
    const int32_t meshID = Registry().GetResource<TestMesh>("Cube.fbx")->GetInstanceID();
    Registry().DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(fontID), nullptr);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    EXPECT_EQ(Registry().GetEntries().size(), 0u);
    LogCapture log;
    EXPECT_EQ(Registry().GetResource<TestFont>("Arial.ttf"), nullptr);
    EXPECT_EQ(Registry().GetResource<TestMesh>("Cube.fbx"), nullptr);
    // Count accepts a part of the message, so this common ending covers both failed requests.
    EXPECT_EQ(log.Count("could not be loaded from the resource file!"), 2);
}

TEST_F(BuiltinResourceRegistryTest, AMissingFileFailsEveryRequestUntilItAppears)
{
    // Filling the table succeeds without a file; only loading an object needs it.
    Registry().RegisterResources();
    // The second attempt shows that a failure is reported again and not answered silently from a
    // remembered result.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        LogCapture log;
        EXPECT_EQ(Registry().GetResource<TestMesh>("Cube.fbx"), nullptr);
        EXPECT_EQ(log.Count("The resource Cube.fbx could not be loaded from the resource file!"), 1) << attempt;
    }
    // A damaged file fails the same way.
    std::ofstream(m_File, std::ios::binary) << "not a serialized file";
    {
        LogCapture log;
        EXPECT_EQ(Registry().GetResource<TestMesh>("Cube.fbx"), nullptr);
        EXPECT_EQ(log.Count("The resource Cube.fbx could not be loaded from the resource file!"), 1);
    }
    // Nothing of the failures is kept.
    WriteResourceFile(m_File);
    // The same table entry now loads, without registering again.
    Object* mesh = Registry().GetResource<TestMesh>("Cube.fbx");
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Cube.fbx");
}
} // namespace
