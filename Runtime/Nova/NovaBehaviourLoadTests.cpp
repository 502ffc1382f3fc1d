// Script behaviours loaded through the persistent manager whose fields name one another:
// every behaviour of a load hosts its script instance before any object reads its
// fields, so a field resolves to the named behaviour's instance whichever of the two is
// stored first, is read first, or names the other back.

#include <fstream>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree.h"

namespace NovaBehaviourLoadTestClasses
{
class LoadLinked : public NovaTestClasses::NovaBehaviourScript
{
public:
    ScriptRuntime::Ref<LoadLinked> m_Other;
    int32_t m_Number;
};
} // namespace NovaBehaviourLoadTestClasses

using namespace NovaBehaviourLoadTestClasses;

NUVRO_SCRIPT_CLASS(LoadLinked, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "LoadLinked")
{
    c.Field("m_Other", &LoadLinked::m_Other);
    c.Field("m_Number", &LoadLinked::m_Number);
}

namespace
{
constexpr const char* kLoadTestEngineVersion = "9.9.9f9";
constexpr int32_t kNovaBehaviourClassID = 114;
// The script asset every stored behaviour names: live, as the global managers' scripts
// are when a game's files load, at this path ID of the written file.
constexpr int64_t kScriptPathID = 1;

// A stored behaviour: its path ID, the path ID its field names (0 for none) and a number
// that tells the loaded instances apart.
struct StoredLinked
{
    int64_t pathID;
    int64_t otherPathID;
    int32_t number;
};

LoadLinked* LinkedOf(Object* object)
{
    if (object == nullptr || !object->Is<NovaBehaviour>())
        return nullptr;
    return static_cast<LoadLinked*>(static_cast<ScriptRuntime::Object*>(static_cast<NovaBehaviour*>(object)->GetInstance()));
}

class NovaBehaviourLoadTest : public NovaBehaviourTest
{
protected:
    void SetUp() override
    {
        NovaBehaviourTest::SetUp();
        RegisterScriptTransferHandlers();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion(kLoadTestEngineVersion);
        m_Folder = TestEnvironment::MakeTempFolder("behaviour-load");
        InitPersistentManager();
        m_Persistent = GetPathNamePersistentManager();
    }
    void TearDown() override
    {
        for (int32_t instanceID : m_Loaded)
            if (Object* object = Object::IDToPointer(instanceID))
                Object::DestroyNoLock(object);
        for (NovaScript* script : m_Scripts)
            Object::DestroyNoLock(script);
        CleanupPersistentManager();
        SetSerializedFileEngineVersion(nullptr);
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
        NovaBehaviourTest::TearDown();
        ReleaseScriptTransferHandlerTables();
    }

    int32_t IDOf(int64_t pathID) { return m_Persistent->GetInstanceIDFromPathAndPathID(m_Path.c_str(), pathID); }

    // Writes the behaviours, in the listed order, with the engine's own writer: live
    // behaviours are made with the IDs the manager gives the file's objects, so that their
    // references are written as the file's own, then destroyed again. The file's type
    // record names the script through the file's script table, as bundles store them.
    void WriteLinkedFile(const char* name, const std::vector<StoredLinked>& stored)
    {
        m_Path = m_Folder + "/" + name;
        const int32_t fileIndex = m_Persistent->InsertPathName(m_Path.c_str(), true);
        NovaScript* script =
            static_cast<NovaScript*>(Object::Produce(NovaScript::GetTypeStatic(), NovaScript::GetTypeStatic(), IDOf(kScriptPathID), kMemBaseObject, kCreateObjectDefault));
        script->SetNames("LoadLinked", "Game", NovaTestClasses::kGameImage);
        m_Manager->AddScript(script->GetInstanceID());
        script->OnLoaded(kDefaultAwakeFromLoad);
        m_Scripts.push_back(script);

        std::vector<NovaBehaviour*> live;
        for (const StoredLinked& entry : stored)
        {
            Object* made = Object::Produce(NovaBehaviour::GetTypeStatic(), NovaBehaviour::GetTypeStatic(), IDOf(entry.pathID), kMemBaseObject, kCreateObjectDefault);
            NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(made);
            behaviour->GetManagedReference().SetScriptByID(*behaviour, script->GetInstanceID(), nullptr);
            ASSERT_NE(LinkedOf(behaviour), nullptr);
            LinkedOf(behaviour)->m_Number = entry.number;
            live.push_back(behaviour);
        }
        for (size_t i = 0; i < stored.size(); ++i)
            if (stored[i].otherPathID != 0)
                LinkedOf(live[i])->m_Other = LinkedOf(Object::IDToPointer(IDOf(stored[i].otherPathID)));

        SerializedFileWriter writer;
        writer.engineVersion = kLoadTestEngineVersion;
        writer.typeTreesEnabled = true;
        TypeTree tree(kMemTypeTree);
        BuildTypeTreeForObject(*live.front(), tree, kSerializedFile);
        SerializedFileWriterType type;
        type.classID = kNovaBehaviourClassID;
        type.scriptTypeIndex = 0;
        type.tree = &tree;
        writer.types.push_back(type);
        writer.scriptTypes.push_back({0, kScriptPathID});
        m_Persistent->SetWriteNameSpace(fileIndex);
        for (size_t i = 0; i < stored.size(); ++i)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToBytes(*live[i], bytes, kSerializedFile);
            SerializedFileWriterObject object;
            object.pathID = stored[i].pathID;
            object.type = 0;
            object.data.assign(bytes.begin(), bytes.end());
            writer.objects.push_back(std::move(object));
        }
        m_Persistent->SetWriteNameSpace(-1);
        const std::vector<uint8_t> file = writer.Write();
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

        for (NovaBehaviour* behaviour : live)
            Object::DestroyNoLock(behaviour);
        ScriptRuntime::CollectGarbage();
        for (const StoredLinked& entry : stored)
        {
            ASSERT_EQ(Object::IDToPointer(IDOf(entry.pathID)), nullptr);
            m_Loaded.push_back(IDOf(entry.pathID));
        }
    }

    // The number of the instance the loaded behaviour's field names; -1 when it names
    // none, -2 when the behaviour has no instance.
    int32_t NamedNumber(int64_t pathID)
    {
        LoadLinked* linked = LinkedOf(Object::IDToPointer(IDOf(pathID)));
        if (linked == nullptr)
            return -2;
        return linked->m_Other.Get() != nullptr ? linked->m_Other->m_Number : -1;
    }

    std::string m_Folder;
    std::string m_Path;
    PathNamePersistentManager* m_Persistent = nullptr;
    std::vector<NovaScript*> m_Scripts;
    std::vector<int32_t> m_Loaded;
};

TEST_F(NovaBehaviourLoadTest, AFieldFindsTheBehaviourItNamesWhicheverIsStoredOrReadFirst)
{
    enum class Load
    {
        WholeFile,
        FirstStoredObject,
        LastStoredObject,
    };
    struct Case
    {
        const char* name;
        std::vector<StoredLinked> stored;
        Load load;
        // Per stored behaviour, the number of the one its field names (-1 none).
        std::vector<int32_t> named;
    };
    const Case cases[] = {
        {"a behaviour names one stored after it", {{2, 3, 20}, {3, 0, 30}}, Load::WholeFile, {30, -1}},
        {"a behaviour names one stored before it", {{2, 0, 20}, {3, 2, 30}}, Load::WholeFile, {-1, 20}},
        {"two behaviours name each other", {{2, 3, 20}, {3, 2, 30}}, Load::WholeFile, {30, 20}},
        {"a chain named from front to back", {{2, 3, 20}, {3, 4, 30}, {4, 0, 40}}, Load::WholeFile, {30, 40, -1}},
        {"a read of the naming behaviour brings in the named one", {{2, 3, 20}, {3, 0, 30}}, Load::FirstStoredObject, {30, -1}},
        {"a read of one of two that name each other", {{2, 3, 20}, {3, 2, 30}}, Load::FirstStoredObject, {30, 20}},
        {"a read of the other of two that name each other", {{2, 3, 20}, {3, 2, 30}}, Load::LastStoredObject, {30, 20}},
    };
    int fileNumber = 0;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string name = "linked" + std::to_string(fileNumber++);
        WriteLinkedFile(name.c_str(), row.stored);
        LogCapture log;
        switch (row.load)
        {
        case Load::WholeFile:
            ASSERT_TRUE(m_Persistent->LoadFileCompletelyAndIntegrate(m_Path.c_str()));
            break;
        case Load::FirstStoredObject:
            ASSERT_NE(m_Persistent->ReadObject(IDOf(row.stored.front().pathID)), nullptr);
            break;
        case Load::LastStoredObject:
            ASSERT_NE(m_Persistent->ReadObject(IDOf(row.stored.back().pathID)), nullptr);
            break;
        }
        for (size_t i = 0; i < row.stored.size(); ++i)
        {
            LoadLinked* linked = LinkedOf(Object::IDToPointer(IDOf(row.stored[i].pathID)));
            ASSERT_NE(linked, nullptr) << "behaviour " << row.stored[i].pathID << " hosts its instance";
            EXPECT_EQ(linked->m_Number, row.stored[i].number);
            EXPECT_EQ(NamedNumber(row.stored[i].pathID), row.named[i]) << "the field of behaviour " << row.stored[i].pathID;
        }
        EXPECT_EQ(log.Count("Recursive Serialization is not supported"), 0);
        for (const StoredLinked& entry : row.stored)
            if (Object* object = Object::IDToPointer(IDOf(entry.pathID)))
                Object::DestroyNoLock(object);
        m_Persistent->CloseFile(m_Path.c_str(), true);
    }
}
} // namespace
