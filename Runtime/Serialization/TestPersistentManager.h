#pragma once
// A persistent manager for tests: objects "in files" are objects the test created and
// listed here; forgetting and loading are recorded.

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/PersistentManager.h"

class TestPersistentManager : public PersistentManager
{
public:
    // The object a (path, local file ID) pair names; null objects model a missing one.
    void AddFileObject(const std::string& path, int64_t localFileID, int32_t instanceID)
    {
        m_FileObjects[{path, localFileID}] = instanceID;
    }
    void AddReference(int32_t instanceID, int32_t fileID, int64_t pathID)
    {
        m_ByInstanceID[instanceID] = {fileID, pathID};
        m_ByFileAndPath[{fileID, pathID}] = instanceID;
    }
    // An object ReadObject produces for an ID the registry does not hold.
    void AddLoadable(int32_t instanceID, Object* object) { m_Loadable[instanceID] = object; }
    // An object "a load" has read and not yet registered, which FindReadObject gives for its ID.
    void AddRead(int32_t instanceID, Object* object) { m_Read[instanceID] = object; }
    // The class "the file" records for an object that is not loaded.
    void AddSerializedClass(int32_t instanceID, const TypeRecord* type) { m_SerializedClasses[instanceID] = type; }

    Object* ReadObject(int32_t instanceID) override
    {
        ++readCount;
        readObjects.push_back(instanceID);
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
        auto found = m_Loadable.find(instanceID);
        return found != m_Loadable.end() ? found->second : nullptr;
    }
    Object* FindOrLoadObjectThreadSafe(int32_t instanceID, int) override { return ReadObject(instanceID); }
    Object* FindLoadingObject(int32_t) override { return nullptr; }
    Object* FindReadObject(int32_t instanceID) override
    {
        auto found = m_Read.find(instanceID);
        return found != m_Read.end() ? found->second : nullptr;
    }
    bool IsInstanceIDLoadable(int32_t instanceID) override { return m_Loadable.count(instanceID) != 0; }
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        forgotten.push_back({instanceID, mode});
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetPersistent(false);
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override
    {
        if (pathID == 0)
            return 0;
        auto found = m_ByFileAndPath.find({fileID, pathID});
        if (found != m_ByFileAndPath.end())
            return found->second;
        const int32_t instanceID = m_NextPositiveID;
        m_NextPositiveID += 2;
        AddReference(instanceID, fileID, pathID);
        return instanceID;
    }
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override
    {
        auto found = m_ByInstanceID.find(instanceID);
        if (found == m_ByInstanceID.end())
            return {};
        return {found->second.first, found->second.second};
    }
    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) override
    {
        auto found = m_FileObjects.find({path, localFileID});
        return found != m_FileObjects.end() ? found->second : 0;
    }
    void LoadObjects(const int32_t* instanceIDs, int count) override { loadedObjects.assign(instanceIDs, instanceIDs + count); }
    const TypeRecord* GetSerializedClass(int32_t instanceID) override
    {
        auto found = m_SerializedClasses.find(instanceID);
        return found != m_SerializedClasses.end() ? found->second : nullptr;
    }
    int32_t LoadFileCompletely(const char* path) override
    {
        completelyLoaded.push_back(path);
        return loadFileResult;
    }
    bool DidReadRunOutOfBounds(int32_t instanceID) override { return outOfBoundsReads.count(instanceID) != 0; }

    int readCount = 0;
    // Every ID ReadObject was asked for, in order.
    std::vector<int32_t> readObjects;
    int32_t loadFileResult = 0;
    std::vector<std::pair<int32_t, int>> forgotten;
    std::vector<int32_t> loadedObjects;
    std::vector<std::string> completelyLoaded;
    // Objects whose read "ran out of their bytes".
    std::set<int32_t> outOfBoundsReads;

private:
    std::map<std::pair<std::string, int64_t>, int32_t> m_FileObjects;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_ByInstanceID;
    std::map<std::pair<int32_t, int64_t>, int32_t> m_ByFileAndPath;
    std::map<int32_t, Object*> m_Loadable;
    std::map<int32_t, Object*> m_Read;
    std::map<int32_t, const TypeRecord*> m_SerializedClasses;
    int32_t m_NextPositiveID = 2;
};
