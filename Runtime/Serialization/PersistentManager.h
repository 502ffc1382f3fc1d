#pragma once
// What the object model needs of the persistent manager, which maps objects to
// their serialized files. Until InitPersistentManager installs the real one
// (PathNamePersistentManager.h), GetPersistentManager() answers with a manager that
// knows no file: nothing loads, every unknown reference is null.

#include <cstdint>

class Object;
struct TypeRecord;

struct LocalSerializedObjectIdentifier
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

class PersistentManager
{
public:
    virtual ~PersistentManager() = default;

    // The live object for the ID, or the one loaded from the file it maps to.
    virtual Object* ReadObject(int32_t instanceID) = 0;
    virtual Object* FindOrLoadObjectThreadSafe(int32_t instanceID, int lockFlags) = 0;
    // The object the loading thread is producing for the ID, else null.
    virtual Object* FindLoadingObject(int32_t instanceID) = 0;
    // The object a load has read for the ID and not registered yet, else null; reads and
    // produces nothing.
    virtual Object* FindReadObject(int32_t instanceID)
    {
        (void)instanceID;
        return nullptr;
    }
    virtual bool IsInstanceIDLoadable(int32_t instanceID) = 0;
    // Mode 1: the object is being destroyed.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
    virtual int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) = 0;
    virtual LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) = 0;
    virtual int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t localFileID) = 0;
    // Loads the objects and integrates them.
    virtual void LoadObjects(const int32_t* instanceIDs, int count) = 0;
    // Loads and integrates every object of the file; non-zero when it cannot be opened.
    virtual int32_t LoadFileCompletely(const char* path) = 0;
    // The manager's own lock, for a caller that calls into the manager while it holds
    // the object registry's lock: the manager takes its lock before the registry's, so
    // such a caller takes this one first. Recursive; nothing for managers without one.
    virtual void LockManager() {}
    virtual void UnlockManager() {}
    // The class the object's file records for it, without loading it; null when unknown.
    virtual const TypeRecord* GetSerializedClass(int32_t instanceID)
    {
        (void)instanceID;
        return nullptr;
    }
    // True when the object's last read from its file ran out of its bytes: the object
    // holds what could be read, the rest stays at its defaults.
    virtual bool DidReadRunOutOfBounds(int32_t instanceID)
    {
        (void)instanceID;
        return false;
    }
};

// Knows no serialized file.
class NullPersistentManager : public PersistentManager
{
public:
    Object* ReadObject(int32_t) override { return nullptr; }
    Object* FindOrLoadObjectThreadSafe(int32_t, int) override { return nullptr; }
    Object* FindLoadingObject(int32_t) override { return nullptr; }
    bool IsInstanceIDLoadable(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t, int) override {}
    int32_t FileAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t) override { return {}; }
    int32_t GetInstanceIDFromPathAndFileID(const char*, int64_t) override { return 0; }
    void LoadObjects(const int32_t*, int) override {}
    int32_t LoadFileCompletely(const char*) override { return 1; }
};

namespace persistent_manager_detail
{
inline NullPersistentManager s_NullManager;
inline PersistentManager* s_Installed = nullptr;
}

inline PersistentManager& GetPersistentManager()
{
    PersistentManager* installed = persistent_manager_detail::s_Installed;
    return installed != nullptr ? *installed : persistent_manager_detail::s_NullManager;
}

// Installs the process-wide manager; null goes back to the one that knows no file.
inline void SetPersistentManager(PersistentManager* manager)
{
    persistent_manager_detail::s_Installed = manager;
}
