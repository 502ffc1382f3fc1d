#pragma once
// Object: the root of every engine object. Layout after the dispatch-table pointer:
//   instanceID (int32, byte offset 8; 0 = none; run-time objects negative and even)
//   header (uint32): bits 0-11 memory label, 13-19 hide flags, 20 persistent,
//                    21-31 run-time type index (all ones until registered)
//   eventList, scriptObject
//   classSlot (uint32, byte offset 48, still in the first cache line): the object's slot
//                    in its class's member list
// The object registry maps instance IDs to live objects and keeps a list of the live
// objects of each run-time type index.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class GenerateIDFunctor;
namespace core
{
struct IntHash;
}

// Creation modes of factories and Object::Produce.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,         // registered under the registry lock
    kCreateObjectFromNonMainThread = 1, // left unregistered; registered later with RegisterLocked
    kCreateObjectDefaultNoLock = 2,   // registered, the caller holds the lock
};

// Load modes passed to OnLoaded.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kActivateAwakeFromLoad = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kDidLoadFromActivation = 8,
};

enum ObjectEventCode : int
{
    kWillDestroyEvent = 2,
};

// Execution restriction bits.
enum ExecutionRestrictions : uint32_t
{
    kDisableSendMessage = 4,
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventCode);

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    int32_t refCount;
};

class Object
{
public:
    static constexpr uint32_t kLabelBits = 12;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7F;
    static constexpr uint32_t kPersistentBit = 20;
    static constexpr uint32_t kTypeIndexShift = 21;
    static constexpr uint32_t kTypeIndexMask = 0x7FF;

    explicit Object(MemLabelId label);
    Object(MemLabelId label, int creationMode) : Object(label) { (void)creationMode; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The 22 operations every engine class inherits, in dispatch-table order.
    virtual ~Object();
    virtual void CleanupBeforeDestroy() {}
    virtual void OnLoaded(int loadMode) { (void)loadMode; }
    virtual void ApplyQualitySettings() {}
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    virtual void Reset() {}
    virtual bool QueryFlag8() const { return false; }
    virtual const TypeRecord* GetTypeInfo() const { return GetTypeStatic(); }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool QueryFlag12() const { return false; }
    virtual void SetHideFlags(uint32_t flags);
    virtual size_t GetExtraMemoryBytes() const { return 0; }
    virtual void SetScriptWrapper(ScriptingObjectPtr wrapper);
    virtual bool QueryFlag16() const { return false; }
    virtual void WriteToStream(StreamWriteTransfer& transfer) { (void)transfer; }
    virtual void ReadFromStream(StreamReadTransfer& transfer) { (void)transfer; }
    virtual void RemapReferences(RemapTransfer& transfer) { (void)transfer; }
    virtual void BuildTypeTree(TypeTreeTransfer& transfer) { (void)transfer; }
    virtual void ReadWithTypeTree(CheckedReadTransfer& transfer) { (void)transfer; }

    // Past the inherited operations, so that they keep their places in the table.
    // Run by a batch delete between the cleanup and the destructor: the object may give up
    // one block it owns and would free in its destructor, answering it and its label, and
    // the batch frees it later with the object's memory; null for none.
    virtual void* ReleaseBlockForBatchFree(MemLabelId& label) { (void)label; return nullptr; }

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    MemLabelId GetMemoryLabel() const { return MemLabelId{static_cast<int32_t>(m_Header & ((1u << kLabelBits) - 1))}; }
    uint32_t GetHideFlags() const { return (m_Header >> kHideFlagsShift) & kHideFlagsMask; }
    bool HasHideFlagValue4() const { return (GetHideFlags() & 4) != 0; }
    bool IsPersistent() const { return (m_Header >> kPersistentBit) & 1u; }
    void SetPersistent(bool persistent);
    // The same without counting an object made persistent, for a caller that counts a
    // batch of them at once with CountPersistenceChanges (one atomic add for the batch
    // instead of one an object).
    void SetPersistentUncounted(bool persistent)
    {
        m_Header = persistent ? m_Header | (1u << kPersistentBit) : m_Header & ~(1u << kPersistentBit);
    }
    // Counts the objects made persistent (wrapping), so that a caller can tell whether
    // any was while it ran callbacks.
    static uint32_t GetPersistenceChangeCount();
    static void CountPersistenceChanges(uint32_t count);
    uint32_t GetRuntimeTypeIndex() const { return m_Header >> kTypeIndexShift; }
    uint32_t GetHeaderBits() const { return m_Header; }
    const TypeRecord* GetType() const { return GetTypeByRuntimeIndex(GetRuntimeTypeIndex()); }
    bool IsDerivedFrom(const TypeRecord* type) const { return TypeRecord::IsDerivedFrom(GetRuntimeTypeIndex(), type); }
    template<typename T>
    bool Is() const { return IsDerivedFrom(T::GetTypeStatic()); }
    const ScriptObjectHandle& GetScriptObjectHandle() const { return m_ScriptObject; }

    // Registration.
    // The hash of the registry's ID map: a table of instance IDs that hashes them with it
    // can hand its hashes to the RegisterLocked that takes them.
    using InstanceIDHash = core::IntHash;
    void AllocateInstanceIDAndRegister();
    void AllocateInstanceIDAndRegisterNoLock();
    void RegisterLocked();
    // The same, and under the same lock starts bringing into the cache the ID map's slot
    // that an object registered a little later will take (ID 0 for none). That object
    // itself is not needed: it will join the end of its class's list, which needs no
    // look-up.
    void RegisterLocked(int32_t laterInstanceID);
    // The same for a caller that has hashed both IDs with InstanceIDHash already.
    void RegisterLocked(int32_t laterInstanceID, uint32_t instanceIDHash, uint32_t laterInstanceIDHash);
    void RegisterWithTypeNoLock();
    void SetTypeIndexFromTypeInfo();
    static int32_t AllocateNextInstanceID();

    static Object* Produce(const TypeRecord* baseType, const TypeRecord* type, int32_t instanceID, MemLabelId label, int creationMode);

    // Lookup and enumeration.
    static Object* IDToPointer(int32_t instanceID);
    // Under the registry lock: no registered object has an instance ID above this one (the
    // highest registered since the object model started, 0 before any positive one), so a
    // caller holding higher IDs knows that none is registered without looking each up.
    static int32_t GetHighestRegisteredInstanceID();
    // Starts loading the registry slot of an ID the caller will look up soon.
    static void PrefetchInstanceID(int32_t instanceID);
    // What a caller about to delete objects by ID in a known order knows of them: for
    // each ID the object, read while all were alive. While a plan is set on a thread, the
    // prefetch of an ID it lists also starts loading the object's first lines, which hold
    // its class slot. The pointers are never read through, so an object destroyed before
    // its turn costs no more than a wasted load.
    struct DeletePrefetchPlan
    {
        const int32_t* instanceIDs = nullptr;
        Object* const* objects = nullptr;
        size_t count = 0;
        // Optional, one for each object: a block outside the object that the delete
        // writes at about the object's turn (a name's text or a list it frees), or null.
        // Loaded for writing with the object's lines; never read through either.
        const void* const* blocks = nullptr;
        size_t next = 0; // where the search for the next prefetched ID starts
    };
    // Sets a plan on the calling thread for its lifetime and then puts back the one it
    // replaced, also when an exception leaves the scope, so that no thread is left
    // pointing at a plan that is gone; a nested delete uses its own plan and the outer one
    // is in force again after it.
    class DeletePrefetchPlanScope
    {
    public:
        explicit DeletePrefetchPlanScope(DeletePrefetchPlan& plan);
        ~DeletePrefetchPlanScope();
        DeletePrefetchPlanScope(const DeletePrefetchPlanScope&) = delete;
        DeletePrefetchPlanScope& operator=(const DeletePrefetchPlanScope&) = delete;

    private:
        DeletePrefetchPlan* m_Replaced;
    };
    // Counts the objects that left the registry (wrapping). While it stays unchanged,
    // every object found registered earlier is still alive, so a holder of its pointer
    // need not look it up again. Inline: the callers that keep found objects (delayed
    // calls, the awake queue) read it once for each object they run.
    static uint32_t GetRegistryRemovalCount() { return s_RegistryRemovals.load(std::memory_order_acquire); }
    static Object* FindOrLoad(int32_t instanceID, bool threadSafe);
    static Object* LoadByInstanceID(int32_t instanceID);
    static bool IsInstanceIDAvailable(int32_t instanceID);
    static void ClearLoadedIDs(int32_t* instanceIDs, size_t count);
    static void FindAllDerivedObjects(const TypeRecord* type, dynamic_array<Object*>& output, bool sortByInstanceID);
    static void FindAllDerivedObjectIDs(const TypeRecord* type, dynamic_array<int32_t>& output, bool sortByInstanceID);
    // Every registered object lets go of its script wrapper: the wrapper's native
    // pointer is cleared and the record forgotten without releasing its handle. Run
    // just before the script runtime frees all its objects and handles at shut-down,
    // so that objects outliving the runtime never write into a freed wrapper.
    static void ForgetAllScriptWrappers();

    // Destruction.
    static void DestroyPersistentAware(Object* object);
    static void DestroyLocked(Object* object);
    // As for every removal from the registry: the caller holds its lock, or runs alone.
    static void DestroyNoLock(Object* object);
    static void DestroyUnregistered(Object* object);
    // For a caller that holds the registry lock (InstanceIDMap::Lock): unregisters the
    // object registered under the ID, found with one lookup (events, cleanup), and runs
    // its destructor, leaving its memory allocated: the caller frees it with the label
    // set, possibly on another thread, and with it the block the object gave up to be freed
    // with it (ReleaseBlockForBatchFree), null when none. Answers the object, null (and
    // label 0) when none is registered under the ID.
    static Object* UnregisterAndDestructByIDNoLock(int32_t instanceID, MemLabelId& label, void*& ownedBlock, MemLabelId& ownedBlockLabel);

    // Event callbacks.
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    bool HasAnyEvent() const { return m_EventList != nullptr; }
    void InvokeEvent(int eventCode);

private:
    void InsertIntoRegistry();
    void RemoveFromRegistry();
    // The removal's steps before and after the ID map's entry goes: the first counts the
    // removal and runs the will-destroy callbacks (answers whether any ran), the second
    // leaves the class list and cleans up.
    bool BeginRegistryRemoval();
    void FinishRegistryRemoval();
    void SetTypeIndexBits(uint32_t index);

    static inline std::atomic<uint32_t> s_RegistryRemovals{0};
    friend struct ObjectClassMembers;

    int32_t m_InstanceID;
    uint32_t m_Header;
    EventEntry* m_EventList;
    ScriptObjectHandle m_ScriptObject;
    // Where the object sits in its class's member list while it is in one, so that leaving
    // the list needs no look-up.
    uint32_t m_ClassSlot;
};

// A typed factory for TypeRegistration::record.factory.
template<typename T>
Object* ProduceObjectOfType(MemLabelId label, int creationMode)
{
    constexpr size_t alignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment;
    void* memory = AllocateLabeled(sizeof(T), label, alignment, __FILE__, __LINE__);
    return new (memory) T(label, creationMode);
}

template<typename T>
T* NewObject(MemLabelId label = kMemBaseObject)
{
    return static_cast<T*>(Object::Produce(T::GetTypeStatic(), T::GetTypeStatic(), 0, label, kCreateObjectDefault));
}

// Object-model start and stop: the registry lock, the type registry, the instance-ID
// map and the per-type sets, and the Object type itself.
void InitializeObjectModel();
void CleanupObjectModel();
bool IsObjectModelInitialized();
// Numbered IDs start again at -12 (tests only).
void ResetInstanceIDCounterForTests();

// The player is always in play mode.
inline bool IsPlayModeActive() { return true; }
uint32_t GetExecutionRestrictions();
uint32_t SetExecutionRestrictions(uint32_t restrictions);

namespace InstanceIDMap
{
void Lock();
// False when another thread holds the registry.
bool TryLock();
void Unlock();
}

// EditorExtension: the base of game objects, components and named assets.
class EditorExtension : public Object
{
public:
    EditorExtension(MemLabelId label, int creationMode) : Object(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
