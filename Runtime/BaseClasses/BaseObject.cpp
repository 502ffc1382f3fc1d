#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/EventEntryPool.h"
#include "Runtime/BaseClasses/ScriptWrapperCallScope.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Object::s_Type;
TypeRecord EditorExtension::s_Type;

namespace
{
// The first allocated ID is -12: the counter starts at -10 and every allocation adds -2.
constexpr int64_t kInstanceIDCounterStart = -10;
constexpr uint32_t kInstanceIDMapBuckets = 65536;
constexpr uint32_t kRegistryPrefetchDistance = 8;
} // namespace

// The registered objects of one class, in no promised order. A leaving member clears its
// slot and nothing moves, so that a batch of removals writes only the slots it frees and
// reads no other object. The holes are squeezed out when the list is full and at least
// half holes, and the list starts over when its last member leaves or its tail is all holes.
struct ObjectClassMembers
{
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr size_t kSlotsPerLine = 64 / sizeof(Object*);

    dynamic_array<Object*> slots{kMemHashMap};
    size_t memberCount = 0;

    bool Contains(const Object* object) const
    {
        const uint32_t slot = object->m_ClassSlot;
        return slot < slots.size() && slots[slot] == object;
    }

    // An object already in the list stays where it is.
    void Insert(Object* object)
    {
        if (Contains(object))
            return;
        if (slots.size() == slots.capacity() && memberCount * 2 <= slots.size())
            Pack();
        object->m_ClassSlot = static_cast<uint32_t>(slots.size());
        slots.push_back(object);
        ++memberCount;
    }

    void Erase(Object* object)
    {
        if (!Contains(object))
            return;
        const uint32_t slot = object->m_ClassSlot;
        object->m_ClassSlot = kNoSlot;
        slots[slot] = nullptr;
        // Objects made together hold neighbouring slots and mostly leave together (a
        // destroyed hierarchy, a batch of unloaded assets): the next line of slots starts
        // loading now, long before the removals reach it.
        if (slot + kSlotsPerLine < slots.size())
            __builtin_prefetch(&slots[slot + kSlotsPerLine], 1, 3);
        if (--memberCount == 0)
        {
            slots.resize_uninitialized(0);
            return;
        }
        if (slot + 1 != slots.size())
            return;
        // Members still in the list keep the tail from running past the front.
        size_t size = slot;
        while (slots[size - 1] == nullptr)
            --size;
        slots.resize_uninitialized(size);
    }

    void Pack()
    {
        size_t packed = 0;
        for (Object* member : slots)
        {
            if (member == nullptr)
                continue;
            member->m_ClassSlot = static_cast<uint32_t>(packed);
            slots[packed++] = member;
        }
        slots.resize_uninitialized(packed);
    }

    template<typename Visit>
    void ForEach(Visit visit) const
    {
        for (Object* member : slots)
            if (member != nullptr)
                visit(member);
    }
};

namespace
{
struct ObjectRegistry
{
    Mutex lock;
    hash_map<int32_t, Object*, Object::InstanceIDHash> objectsByID{kMemBaseObject};
    ObjectClassMembers* objectsByType = nullptr;
    // The highest instance ID registered since the registry was made (0 before any
    // positive one): no registered object has a higher one.
    int32_t highestRegisteredID = 0;
};

ObjectRegistry* s_Registry = nullptr;
thread_local Object::DeletePrefetchPlan* t_DeletePrefetchPlan = nullptr;
constexpr size_t kDeletePlanSearchLength = 32;
std::atomic<int64_t> s_InstanceIDCounter{kInstanceIDCounterStart};
std::atomic<uint32_t> s_PersistenceChanges{0};
std::atomic<uint32_t> s_ExecutionRestrictions{0};

using InstanceIDTable = decltype(ObjectRegistry::objectsByID);

// Under the registry lock. An ID already present keeps its first object. The map's slot
// of the ID to be registered a few objects later is loaded meanwhile. The hashes are the
// map's of the object's ID and of the later one. Inlined into each registering path,
// which all run once per object.
[[gnu::always_inline]] inline void InsertIntoRegistryPrefetching(Object* object, uint32_t instanceIDHash, uint32_t laterInstanceIDHash)
{
    s_Registry->objectsByID.insert(object->GetInstanceID(), object, instanceIDHash);
    s_Registry->objectsByID.prefetch_hash(laterInstanceIDHash);
    if (object->GetInstanceID() > s_Registry->highestRegisteredID)
        s_Registry->highestRegisteredID = object->GetInstanceID();
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (typeIndex < kMaxRuntimeTypeCount)
        s_Registry->objectsByType[typeIndex].Insert(object);
}
[[gnu::always_inline]] inline void InsertIntoRegistryPrefetching(Object* object, int32_t laterInstanceID)
{
    InsertIntoRegistryPrefetching(object, InstanceIDTable::hash_of(object->GetInstanceID()), InstanceIDTable::hash_of(laterInstanceID));
}

// Erases the ID's entry only where it is this object's: a second object registered under a
// taken ID never entered the map, and removing it must not make the first one unfindable.
void EraseOwnIDEntry(int32_t instanceID, const Object* object)
{
    auto found = s_Registry->objectsByID.find(instanceID);
    if (found != s_Registry->objectsByID.end() && found->second == object)
        s_Registry->objectsByID.erase(found);
}

void ReleaseEventEntry(EventEntry* entry)
{
    if (std::atomic_ref<int32_t>(entry->refCount).fetch_sub(1) == 1)
        FreeEventEntry(entry);
}
} // namespace

void InitializeObjectModel()
{
    if (s_Registry != nullptr)
        return;
    s_Registry = NuvroNew<ObjectRegistry>(kMemBaseObject);
    CreateTypeRegistry();
    s_Registry->objectsByID.resize(kInstanceIDMapBuckets);
    s_Registry->objectsByType = static_cast<ObjectClassMembers*>(
        AllocateLabeled(sizeof(ObjectClassMembers) * kMaxRuntimeTypeCount, kMemBaseObject, alignof(ObjectClassMembers) > 16 ? alignof(ObjectClassMembers) : 16, __FILE__, __LINE__));
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        new (&s_Registry->objectsByType[i]) ObjectClassMembers();

    TypeRegistration registration;
    registration.record.className = "Object";
    registration.record.module = "Core";
    registration.record.persistentTypeID = 0;
    registration.record.size = sizeof(Object);
    registration.record.isAbstract = true;
    registration.destination = &Object::s_Type;
    RegisterRuntimeType(registration);
}

void CleanupObjectModel()
{
    if (s_Registry == nullptr)
        return;
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        s_Registry->objectsByType[i].~ObjectClassMembers();
    FreeLabeled(s_Registry->objectsByType, kMemBaseObject);
    NuvroDelete(s_Registry, kMemBaseObject);
    s_Registry = nullptr;
    DestroyTypeRegistry();
    s_ExecutionRestrictions = 0;
}

bool IsObjectModelInitialized()
{
    return s_Registry != nullptr;
}

void ResetInstanceIDCounterForTests()
{
    s_InstanceIDCounter = kInstanceIDCounterStart;
}

uint32_t GetExecutionRestrictions()
{
    return s_ExecutionRestrictions.load();
}

uint32_t SetExecutionRestrictions(uint32_t restrictions)
{
    return s_ExecutionRestrictions.exchange(restrictions);
}

void InstanceIDMap::Lock()
{
    s_Registry->lock.Lock();
}

bool InstanceIDMap::TryLock()
{
    return s_Registry->lock.TryLock();
}

void InstanceIDMap::Unlock()
{
    s_Registry->lock.Unlock();
}

Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_Header((static_cast<uint32_t>(label.identifier) & ((1u << kLabelBits) - 1)) | (kTypeIndexMask << kTypeIndexShift))
    , m_EventList(nullptr)
    , m_ClassSlot(ObjectClassMembers::kNoSlot)
{
}

Object::~Object() = default;

void Object::SetHideFlags(uint32_t flags)
{
    m_Header = (m_Header & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetPersistent(bool persistent)
{
    // Objects are made persistent on loading threads too.
    if (persistent)
        s_PersistenceChanges.fetch_add(1, std::memory_order_relaxed);
    SetPersistentUncounted(persistent);
}

uint32_t Object::GetPersistenceChangeCount()
{
    return s_PersistenceChanges.load(std::memory_order_relaxed);
}

void Object::CountPersistenceChanges(uint32_t count)
{
    if (count != 0)
        s_PersistenceChanges.fetch_add(count, std::memory_order_relaxed);
}

void Object::SetScriptWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        ScriptObjectHandle::AcquireStrong(m_ScriptObject, wrapper);
        return;
    }
    if (!m_ScriptObject.HasTarget())
        return;
    Scripting::SetCachedPtr(m_ScriptObject.Resolve(), nullptr);
    // A script call running on the wrapper keeps it until the call is over.
    if (ScriptWrapperCallScope::TakeRelease(m_ScriptObject))
        return;
    ScriptObjectHandle::Release(m_ScriptObject);
}

bool ScriptWrapperCallScope::TakeReleaseIntoOpenScope(ScriptObjectHandle& handle)
{
    const ScriptingObjectPtr wrapper = handle.Resolve();
    ScriptWrapperCallScope* outermost = nullptr;
    for (ScriptWrapperCallScope* scope = t_Innermost; scope != nullptr; scope = scope->m_Outer)
        if (scope->m_Wrapper == wrapper)
            outermost = scope;
    // A scope that already keeps a handle of its wrapper pins it: a second one may go.
    if (outermost == nullptr || wrapper == nullptr || outermost->m_Deferred.HasTarget())
        return false;
    outermost->m_Deferred = handle;
    handle = ScriptObjectHandle();
    return true;
}

void Object::ForgetAllScriptWrappers()
{
    ScriptWrapperCallScope::ForgetKeptHandles();
    // Behaviour list entries may keep the wrappers their runs call.
    ForgetBehaviourEntryRuns();
    if (s_Registry == nullptr)
        return;
    Mutex::AutoLock lock(s_Registry->lock);
    for (auto& entry : s_Registry->objectsByID)
    {
        ScriptObjectHandle& record = entry.second->m_ScriptObject;
        if (!record.HasTarget())
            continue;
        Scripting::SetCachedPtr(record.Resolve(), nullptr);
        record = ScriptObjectHandle();
    }
}

void Object::SetTypeIndexBits(uint32_t index)
{
    m_Header = (m_Header & ~(kTypeIndexMask << kTypeIndexShift)) | ((index & kTypeIndexMask) << kTypeIndexShift);
}

void Object::SetTypeIndexFromTypeInfo()
{
    SetTypeIndexBits(GetTypeInfo()->runtimeTypeIndex);
}

int32_t Object::AllocateNextInstanceID()
{
    return static_cast<int32_t>(s_InstanceIDCounter.fetch_add(-2) - 2);
}

void Object::AllocateInstanceIDAndRegister()
{
    Mutex::AutoLock lock(s_Registry->lock);
    AllocateInstanceIDAndRegisterNoLock();
}

void Object::AllocateInstanceIDAndRegisterNoLock()
{
    m_InstanceID = AllocateNextInstanceID();
    SetTypeIndexFromTypeInfo();
    InsertIntoRegistry();
}

void Object::RegisterLocked()
{
    Mutex::AutoLock lock(s_Registry->lock);
    InsertIntoRegistry();
}

void Object::RegisterLocked(int32_t laterInstanceID)
{
    RegisterLocked(laterInstanceID, InstanceIDTable::hash_of(m_InstanceID), InstanceIDTable::hash_of(laterInstanceID));
}

void Object::RegisterLocked(int32_t laterInstanceID, uint32_t instanceIDHash, uint32_t laterInstanceIDHash)
{
    if (laterInstanceID == 0)
    {
        RegisterLocked();
        return;
    }
    DebugAssertMsg(laterInstanceIDHash == InstanceIDTable::hash_of(laterInstanceID), "a later ID given another ID's hash");
    // The caller knows the ID it registers next, so the map's slot is loaded for that one
    // instead of for a guessed one.
    Mutex::AutoLock lock(s_Registry->lock);
    InsertIntoRegistryPrefetching(this, instanceIDHash, laterInstanceIDHash);
}

void Object::RegisterWithTypeNoLock()
{
    SetTypeIndexFromTypeInfo();
    InsertIntoRegistry();
}

void Object::InsertIntoRegistry()
{
    // Objects come in batches of consecutive IDs, so the coming insertions are most
    // likely those of the next IDs: their slots lie anywhere in the large map, and the
    // one a few objects ahead is loaded meanwhile (a batch comes faster than the memory
    // answers). Run-time IDs count down from -12; IDs of stored objects count up, in the
    // order their loads integrate them.
    const uint32_t ahead = 2u * kRegistryPrefetchDistance;
    const uint32_t id = static_cast<uint32_t>(m_InstanceID);
    InsertIntoRegistryPrefetching(this, static_cast<int32_t>(m_InstanceID > 0 ? id + ahead : id - ahead));
}

void Object::RemoveFromRegistry()
{
    BeginRegistryRemoval();
    EraseOwnIDEntry(m_InstanceID, this);
    FinishRegistryRemoval();
}

bool Object::BeginRegistryRemoval()
{
    // Counted first: a callback below may already look objects up. Removals happen under
    // the registry lock, so the count is stored without a locked addition per object;
    // readers on other threads load it with acquire.
    s_RegistryRemovals.store(s_RegistryRemovals.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (m_EventList == nullptr)
        return false;
    InvokeEvent(kWillDestroyEvent);
    for (EventEntry* entry = m_EventList; entry != nullptr;)
    {
        EventEntry* next = entry->next;
        ReleaseEventEntry(entry);
        entry = next;
    }
    m_EventList = nullptr;
    return true;
}

void Object::FinishRegistryRemoval()
{
    const uint32_t typeIndex = GetRuntimeTypeIndex();
    if (typeIndex < kMaxRuntimeTypeCount)
        s_Registry->objectsByType[typeIndex].Erase(this);

    CleanupBeforeDestroy();
    m_InstanceID = 0;
    // A wrapper may outlive its object: clear its native pointer so that script code
    // sees a destroyed object instead of freed memory.
    if (m_ScriptObject.HasTarget())
        SetScriptWrapper(nullptr);
}

Object* Object::Produce(const TypeRecord* baseType, const TypeRecord* type, int32_t instanceID, MemLabelId label, int creationMode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    if (type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
    {
        ErrorString(FormatString("Cannot create an object of type %s: the type has no run-time type index.", type->className).c_str());
        return nullptr;
    }
    Object* object = type->factory(label, creationMode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->SetTypeIndexFromTypeInfo();
        if (creationMode == kCreateObjectDefault)
            object->RegisterLocked();
        else if (creationMode == kCreateObjectDefaultNoLock)
            object->InsertIntoRegistry();
    }
    else if (creationMode == kCreateObjectDefaultNoLock)
        object->AllocateInstanceIDAndRegisterNoLock();
    else
        object->AllocateInstanceIDAndRegister();

    if (baseType == nullptr || object->IsDerivedFrom(baseType))
        return object;
    object->ResetToDefaults();
    DestroyPersistentAware(object);
    return nullptr;
}

int32_t Object::GetHighestRegisteredInstanceID()
{
    return s_Registry != nullptr ? s_Registry->highestRegisteredID : 0;
}

Object* Object::IDToPointer(int32_t instanceID)
{
    if (instanceID == 0 || s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->objectsByID.find(instanceID);
    return found != s_Registry->objectsByID.end() ? found->second : nullptr;
}

Object::DeletePrefetchPlanScope::DeletePrefetchPlanScope(DeletePrefetchPlan& plan) : m_Replaced(t_DeletePrefetchPlan)
{
    t_DeletePrefetchPlan = &plan;
}

Object::DeletePrefetchPlanScope::~DeletePrefetchPlanScope()
{
    t_DeletePrefetchPlan = m_Replaced;
}

void Object::PrefetchInstanceID(int32_t instanceID)
{
    if (s_Registry == nullptr)
        return;
    s_Registry->objectsByID.prefetch(instanceID);
    DeletePrefetchPlan* plan = t_DeletePrefetchPlan;
    if (plan == nullptr)
        return;
    // A batch asks for its IDs in order, a few places ahead of the one it deletes: the
    // search looks only a short way past the last ID found.
    const size_t end = std::min(plan->count, plan->next + kDeletePlanSearchLength);
    for (size_t i = plan->next; i < end; ++i)
    {
        if (plan->instanceIDs[i] != instanceID)
            continue;
        // The registry removal writes the object's first line and its class slot; the
        // destructors read on. An object starts anywhere in a line, so that a game
        // object's flags and component list, or a transform's father, often lie in a third.
        // The addresses are counted as integers, not as pointers: many components end
        // before the third line, and an earlier object's cleanup may have destroyed this
        // one. A pointer formed past an object's end or from a freed one is undefined
        // behaviour; a prefetch of any address is harmless.
        const uintptr_t object = reinterpret_cast<uintptr_t>(plan->objects[i]);
        __builtin_prefetch(reinterpret_cast<const void*>(object), 1, 3);
        __builtin_prefetch(reinterpret_cast<const void*>(object + 64), 1, 3);
        __builtin_prefetch(reinterpret_cast<const void*>(object + 128), 1, 3);
        if (plan->blocks != nullptr && plan->blocks[i] != nullptr)
            __builtin_prefetch(plan->blocks[i], 1, 3);
        plan->next = i + 1;
        return;
    }
}

Object* Object::LoadByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManager().ReadObject(instanceID);
}

Object* Object::FindOrLoad(int32_t instanceID, bool threadSafe)
{
    if (!threadSafe)
    {
        if (Object* object = IDToPointer(instanceID))
            return object;
        return LoadByInstanceID(instanceID);
    }
    if (instanceID == 0 || s_Registry == nullptr)
        return nullptr;
    {
        Mutex::AutoLock lock(s_Registry->lock);
        if (Object* object = IDToPointer(instanceID))
            return object;
    }
    return GetPersistentManager().FindLoadingObject(instanceID);
}

bool Object::IsInstanceIDAvailable(int32_t instanceID)
{
    if (IDToPointer(instanceID) != nullptr)
        return true;
    return GetPersistentManager().IsInstanceIDLoadable(instanceID);
}

void Object::ClearLoadedIDs(int32_t* instanceIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (IDToPointer(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void Object::FindAllDerivedObjects(const TypeRecord* type, dynamic_array<Object*>& output, bool sortByInstanceID)
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(type, types, false);
    const size_t first = output.size();
    for (const TypeRecord* record : types)
        s_Registry->objectsByType[record->runtimeTypeIndex].ForEach([&](Object* member) { output.push_back(member); });
    if (sortByInstanceID)
        std::sort(output.begin() + first, output.end(), [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindAllDerivedObjectIDs(const TypeRecord* type, dynamic_array<int32_t>& output, bool sortByInstanceID)
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(type, types, false);
    const size_t first = output.size();
    for (const TypeRecord* record : types)
        s_Registry->objectsByType[record->runtimeTypeIndex].ForEach([&](Object* member) { output.push_back(member->GetInstanceID()); });
    if (sortByInstanceID)
        std::sort(output.begin() + first, output.end());
}

void Object::DestroyPersistentAware(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(object->GetInstanceID(), 1);
    DestroyLocked(object);
}

void Object::DestroyLocked(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(s_Registry->lock);
    DestroyNoLock(object);
}

void Object::DestroyNoLock(Object* object)
{
    if (object == nullptr)
        return;
    object->RemoveFromRegistry();
    DestroyUnregistered(object);
}

Object* Object::UnregisterAndDestructByIDNoLock(int32_t instanceID, MemLabelId& label, void*& ownedBlock, MemLabelId& ownedBlockLabel)
{
    label = MemLabelId{};
    ownedBlock = nullptr;
    ownedBlockLabel = MemLabelId{};
    if (instanceID == 0 || s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->objectsByID.find(instanceID);
    if (found == s_Registry->objectsByID.end())
        return nullptr;
    Object* object = found->second;
    // The slot found stays valid unless a will-destroy callback ran: it may have
    // registered or removed objects and moved the map.
    if (object->BeginRegistryRemoval())
        EraseOwnIDEntry(instanceID, object);
    else
        s_Registry->objectsByID.erase(found);
    object->FinishRegistryRemoval();
    label = object->GetMemoryLabel();
    ownedBlock = object->ReleaseBlockForBatchFree(ownedBlockLabel);
    object->~Object();
    return object;
}

void Object::DestroyUnregistered(Object* object)
{
    if (object == nullptr)
        return;
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    FreeLabeled(object, label);
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = AllocateEventEntry();
    if (entry == nullptr)
        return;
    entry->userData = userData;
    entry->callback = callback;
    entry->refCount = 1;
    entry->next = m_EventList;
    m_EventList = entry;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    for (EventEntry** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            ReleaseEventEntry(entry);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    // The entries are held for the whole walk, so ones a callback removes stay
    // allocated; a removed entry has only the walk's reference left and is skipped.
    dynamic_array<EventEntry*> entries(kMemTempAlloc);
    for (EventEntry* entry = m_EventList; entry != nullptr; entry = entry->next)
    {
        std::atomic_ref<int32_t>(entry->refCount).fetch_add(1);
        entries.push_back(entry);
    }
    for (EventEntry* entry : entries)
    {
        if (std::atomic_ref<int32_t>(entry->refCount).load() > 1)
            entry->callback(entry->userData, this, eventCode);
        ReleaseEventEntry(entry);
    }
}
