// Script behaviours loaded through the persistent manager whose fields name one another:
// every behaviour of a load hosts its script instance before any object reads its
// fields, so a field resolves to the named behaviour's instance whichever of the two is
// stored first, is read first, or names the other back.

#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Transform/Transform.h"

namespace NovaBehaviourLoadTestClasses
{
class LoadLinked : public NovaTestClasses::NovaBehaviourScript
{
public:
    ScriptRuntime::Ref<LoadLinked> m_Other;
    int32_t m_Number;
};

class LoadSettings : public NovaTestClasses::ScriptableObject
{
};
} // namespace NovaBehaviourLoadTestClasses

using namespace NovaBehaviourLoadTestClasses;

NUVRO_SCRIPT_CLASS(LoadLinked, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "LoadLinked")
{
    c.Field("m_Other", &LoadLinked::m_Other);
    c.Field("m_Number", &LoadLinked::m_Number);
}

NUVRO_SCRIPT_CLASS(LoadSettings, NovaTestClasses::ScriptableObject, NovaTestClasses::kGameImage, "Game", "LoadSettings") {}

namespace
{
constexpr const char* kLoadTestEngineVersion = "9.9.9f9";
constexpr int32_t kNovaBehaviourClassID = 114;
// The script asset every stored behaviour names: live, as the global managers' scripts
// are when a game's files load, at this path ID of the written file.
constexpr int64_t kScriptPathID = 1;

// A stored behaviour: its path ID, the path ID its field names (0 for none) and a number
// that tells the loaded instances apart; the game object it is added to (0 for none).
struct StoredLinked
{
    int64_t pathID;
    int64_t otherPathID;
    int32_t number;
    int64_t gameObjectPathID = 0;
};

// A stored game object, its Transform at the next path ID, under the parent's (0 for a
// root).
struct StoredGameObject
{
    int64_t pathID;
    int64_t parentPathID;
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
        DestroyLoaded(m_Loaded);
        for (NovaScript* script : m_Scripts)
            Object::DestroyNoLock(script);
        CleanupPersistentManager();
        SetSerializedFileEngineVersion(nullptr);
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
        NovaBehaviourTest::TearDown();
        ReleaseScriptTransferHandlerTables();
    }

    // Root game objects with their hierarchies, then what is left.
    static void DestroyLoaded(const std::vector<int32_t>& instanceIDs)
    {
        for (int32_t instanceID : instanceIDs)
            if (Object* object = Object::IDToPointer(instanceID); object != nullptr && object->Is<GameObject>())
                if (Transform* transform = static_cast<GameObject*>(object)->QueryComponent<Transform>(); transform == nullptr || transform->GetParent() == nullptr)
                    DestroyObjectImmediate(object);
        for (int32_t instanceID : instanceIDs)
            if (Object* object = Object::IDToPointer(instanceID))
                Object::DestroyNoLock(object);
    }

    int32_t IDOf(int64_t pathID) { return m_Persistent->GetInstanceIDFromPathAndPathID(m_Path.c_str(), pathID); }

    // Writes the behaviours, in the listed order, with the engine's own writer: live
    // behaviours are made with the IDs the manager gives the file's objects, so that their
    // references are written as the file's own, then destroyed again. The file's type
    // record names the script through the file's script table, as bundles store them.
    // Game objects are made first, in the listed order; behaviours are then added in
    // theirs. The file stores every object in path ID order.
    void WriteLinkedFile(const char* name, const std::vector<StoredLinked>& stored, const std::vector<StoredGameObject>& gameObjects = {})
    {
        m_Path = m_Folder + "/" + name;
        const int32_t fileIndex = m_Persistent->InsertPathName(m_Path.c_str(), true);
        NovaScript* script = Produce<NovaScript>(IDOf(m_ScriptPathID));
        script->SetNames(m_ScriptClass, "Game", NovaTestClasses::kGameImage);
        m_Manager->AddScript(script->GetInstanceID());
        script->OnLoaded(kDefaultAwakeFromLoad);
        if (!m_StoreScript)
            m_Scripts.push_back(script);

        // (path ID, object) of everything written.
        std::map<int64_t, Object*> live;
        if (m_StoreScript)
            live[m_ScriptPathID] = script;
        std::vector<GameObject*> roots;
        for (const StoredGameObject& entry : gameObjects)
        {
            GameObject* gameObject = Produce<GameObject>(IDOf(entry.pathID));
            gameObject->ResetToDefaults();
            gameObject->SetName(("part" + std::to_string(entry.pathID)).c_str());
            gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
            Transform* transform = Produce<Transform>(IDOf(entry.pathID + 1));
            transform->ResetToDefaults();
            gameObject->InsertComponentFirst(transform);
            if (entry.parentPathID != 0)
                transform->SetParent(static_cast<GameObject*>(live.at(entry.parentPathID))->QueryComponent<Transform>());
            else
                roots.push_back(gameObject);
            live[entry.pathID] = gameObject;
            live[entry.pathID + 1] = transform;
        }
        for (const StoredLinked& entry : stored)
        {
            NovaBehaviour* behaviour = Produce<NovaBehaviour>(IDOf(entry.pathID));
            behaviour->GetManagedReference().SetScriptByID(*behaviour, script->GetInstanceID(), nullptr);
            ASSERT_TRUE(behaviour->HasLiveInstance());
            if (behaviour->GetClass() == ScriptRuntime::ClassOf<LoadLinked>())
                LinkedOf(behaviour)->m_Number = entry.number;
            if (entry.gameObjectPathID != 0)
                static_cast<GameObject*>(live.at(entry.gameObjectPathID))->AppendComponent(behaviour);
            live[entry.pathID] = behaviour;
        }
        for (const StoredLinked& entry : stored)
            if (entry.otherPathID != 0)
                LinkedOf(live.at(entry.pathID))->m_Other = LinkedOf(live.at(entry.otherPathID));

        SerializedFileWriter writer;
        writer.engineVersion = kLoadTestEngineVersion;
        writer.typeTreesEnabled = true;
        writer.scriptTypes.push_back({0, m_ScriptPathID});
        std::deque<TypeTree> trees;
        std::map<int32_t, uint32_t> typeOfClass;
        m_Persistent->SetWriteNameSpace(fileIndex);
        for (const auto& [pathID, object] : live)
        {
            const int32_t classID = object->GetType()->persistentTypeID;
            auto [typeIndex, inserted] = typeOfClass.emplace(classID, uint32_t(writer.types.size()));
            if (inserted)
            {
                BuildTypeTreeForObject(*object, trees.emplace_back(kMemTypeTree), kSerializedFile);
                SerializedFileWriterType type;
                type.classID = classID;
                type.tree = &trees.back();
                if (classID == kNovaBehaviourClassID)
                    type.scriptTypeIndex = 0;
                writer.types.push_back(type);
            }
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToBytes(*object, bytes, kSerializedFile);
            SerializedFileWriterObject stored;
            stored.pathID = pathID;
            stored.type = typeIndex->second;
            stored.data.assign(bytes.begin(), bytes.end());
            writer.objects.push_back(std::move(stored));
        }
        m_Persistent->SetWriteNameSpace(-1);
        const std::vector<uint8_t> file = writer.Write();
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

        for (GameObject* root : roots)
            DestroyObjectImmediate(root);
        for (const StoredLinked& entry : stored)
            if (entry.gameObjectPathID == 0)
                Object::DestroyNoLock(live.at(entry.pathID));
        if (m_StoreScript)
            Object::DestroyNoLock(script);
        ScriptRuntime::CollectGarbage();
        for (const auto& [pathID, object] : live)
        {
            ASSERT_EQ(Object::IDToPointer(IDOf(pathID)), nullptr);
            m_Loaded.push_back(IDOf(pathID));
        }
    }

    template<typename T>
    T* Produce(int32_t instanceID)
    {
        return static_cast<T*>(Object::Produce(T::GetTypeStatic(), T::GetTypeStatic(), instanceID, kMemBaseObject, kCreateObjectDefault));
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
    // The class of the script the written behaviours name, its path ID, and whether the
    // file stores it (else it stays loaded, as the global managers' scripts are).
    const char* m_ScriptClass = "LoadLinked";
    int64_t m_ScriptPathID = kScriptPathID;
    bool m_StoreScript = false;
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
        DestroyLoaded(m_Loaded);
        m_Loaded.clear();
        m_Persistent->CloseFile(m_Path.c_str(), true);
    }
}
} // namespace

namespace
{
// The shapes of a prefab's hierarchy where a behaviour is read before the behaviour its
// field names: the whole file read in stored order, or the root game object read and
// its hierarchy brought in through its links.
TEST_F(NovaBehaviourLoadTest, AFieldFindsABehaviourOfItsHierarchyWhicheverIsReadFirst)
{
    struct Case
    {
        const char* name;
        std::vector<StoredGameObject> gameObjects;
        // In the order they are added to their game objects.
        std::vector<StoredLinked> behaviours;
        std::vector<int32_t> named;
    };
    const Case cases[] = {
        {"a behaviour names one added before it on the same game object", {{2, 0}}, {{5, 0, 50, 2}, {4, 5, 40, 2}}, {-1, 50}},
        {"a behaviour names one on an ancestor", {{2, 0}, {6, 2}}, {{9, 0, 90, 2}, {8, 9, 80, 6}}, {-1, 90}},
        {"behaviours of a parent and its child name each other", {{2, 0}, {6, 2}}, {{9, 8, 90, 2}, {8, 9, 80, 6}}, {80, 90}},
    };
    int fileNumber = 0;
    for (const Case& row : cases)
    {
        for (const bool wholeFile : {true, false})
        {
            SCOPED_TRACE(std::string(row.name) + (wholeFile ? ", whole file" : ", root game object read"));
            const std::string name = "hierarchy" + std::to_string(fileNumber++);
            WriteLinkedFile(name.c_str(), row.behaviours, row.gameObjects);
            LogCapture log;
            if (wholeFile)
                ASSERT_TRUE(m_Persistent->LoadFileCompletelyAndIntegrate(m_Path.c_str()));
            else
                ASSERT_NE(m_Persistent->ReadObject(IDOf(row.gameObjects.front().pathID)), nullptr);
            for (size_t i = 0; i < row.behaviours.size(); ++i)
            {
                const StoredLinked& stored = row.behaviours[i];
                Object* loaded = Object::IDToPointer(IDOf(stored.pathID));
                ASSERT_NE(LinkedOf(loaded), nullptr) << "behaviour " << stored.pathID << " hosts its instance";
                EXPECT_EQ(static_cast<NovaBehaviour*>(loaded)->GetGameObject(), Object::IDToPointer(IDOf(stored.gameObjectPathID)));
                EXPECT_EQ(LinkedOf(loaded)->m_Number, stored.number);
                EXPECT_EQ(NamedNumber(stored.pathID), row.named[i]) << "the field of behaviour " << stored.pathID;
            }
            EXPECT_EQ(log.Count("Recursive Serialization is not supported"), 0);
            DestroyLoaded(m_Loaded);
            m_Loaded.clear();
            m_Persistent->CloseFile(m_Path.c_str(), true);
        }
    }
}
} // namespace

namespace
{
// A behaviour on a game object never hosts a script of the scriptable-object kind: the
// instance a load makes before the behaviour's read is dropped once the read finds the
// behaviour's game object, as a behaviour read without one is refused the script.
TEST_F(NovaBehaviourLoadTest, ABehaviourOnAGameObjectNamingAScriptableObjectScriptLoadsWithoutAnInstance)
{
    m_ScriptClass = "LoadSettings";
    int fileNumber = 0;
    for (const bool wholeFile : {true, false})
    {
        SCOPED_TRACE(wholeFile ? "whole file" : "root game object read");
        // Given the script before it joined its game object, where it would be refused.
        WriteLinkedFile(("settings" + std::to_string(fileNumber++)).c_str(), {{4, 0, 0, 2}}, {{2, 0}});
        if (wholeFile)
            ASSERT_TRUE(m_Persistent->LoadFileCompletelyAndIntegrate(m_Path.c_str()));
        else
            ASSERT_NE(m_Persistent->ReadObject(IDOf(2)), nullptr);
        Object* loaded = Object::IDToPointer(IDOf(4));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->Is<NovaBehaviour>());
        NovaBehaviour& behaviour = static_cast<NovaBehaviour&>(*loaded);
        EXPECT_EQ(behaviour.GetGameObject(), Object::IDToPointer(IDOf(2)));
        EXPECT_FALSE(behaviour.HasLiveInstance());
        EXPECT_EQ(behaviour.GetManagedReference().GetScriptID(), 0);
        DestroyLoaded(m_Loaded);
        m_Loaded.clear();
        m_Persistent->CloseFile(m_Path.c_str(), true);
    }
}
} // namespace

namespace
{
// A script asset stored in the same file after the behaviours that name it is read before
// them, so each behaviour hosts its instance before any field naming it is read.
TEST_F(NovaBehaviourLoadTest, AScriptStoredAfterItsBehavioursInTheirFileIsReadFirst)
{
    m_StoreScript = true;
    m_ScriptPathID = 100;
    WriteLinkedFile("stored-script", {{2, 3, 20}, {3, 2, 30}});
    ASSERT_EQ(Object::IDToPointer(IDOf(100)), nullptr);
    LogCapture log;
    ASSERT_TRUE(m_Persistent->LoadFileCompletelyAndIntegrate(m_Path.c_str()));
    Object* script = Object::IDToPointer(IDOf(100));
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->Is<NovaScript>());
    for (const int64_t pathID : {2, 3})
    {
        Object* loaded = Object::IDToPointer(IDOf(pathID));
        ASSERT_NE(LinkedOf(loaded), nullptr) << pathID;
        EXPECT_EQ(static_cast<NovaBehaviour*>(loaded)->GetManagedReference().GetScriptID(), IDOf(100));
    }
    EXPECT_EQ(NamedNumber(2), 30);
    EXPECT_EQ(NamedNumber(3), 20);
    EXPECT_EQ(log.Count("Recursive Serialization is not supported"), 0);
}
} // namespace

namespace
{
// A load on a loading thread makes the instances there, and the main thread integrates
// behaviours whose fields already name each other's instances.
TEST_F(NovaBehaviourLoadTest, ALoadOnALoadingThreadLinksTheBehavioursBeforeTheyAreIntegrated)
{
    WriteLinkedFile("threaded", {{2, 3, 20}, {3, 2, 30}});
    bool loaded = false;
    std::thread loader([&] {
        ScriptingThreadAttachScope attach(Scripting::GetDomain());
        loaded = m_Persistent->LoadFileCompletely(m_Path.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone);
    });
    loader.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Object::IDToPointer(IDOf(2)), nullptr) << "nothing is registered before the main thread integrates it";
    m_Persistent->IntegrateAllPendingObjects();
    EXPECT_EQ(NamedNumber(2), 30);
    EXPECT_EQ(NamedNumber(3), 20);
}
} // namespace
