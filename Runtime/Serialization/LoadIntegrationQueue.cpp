/*
 * Sorts loaded objects into 21 groups by class and notifies them group by group, so that an object
 * can rely on those of lower groups having been notified. A class gets its group from a table row
 * or else from its base classes. A load adds its objects, registers them all and then integrates
 * them; notification looks each object up again by instance ID, while registering and destroying
 * go through the stored pointers. The class table and the hooks are process-wide and have no lock
 * here, so they are to be set up before queues are used.
 */
#include "Runtime/Serialization/LoadIntegrationQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"

namespace
{
// The default group, 21, is one past the last valid group index. It only marks a row as empty and
// must not be used to index a queue's groups.
struct ClassIntegration
{
    int32_t group = kNoIntegrationGroup;
    int32_t executionOrder = 0;
};

// Indexed by runtime type index and sized once at creation. A type whose index lies past the end
// counts as having no row.
std::vector<ClassIntegration> s_ClassTable;
LoadIntegrationHooks s_IntegrationHooks;

// The base classes that place a class without a row of its own, found by name once per
// state of the type registry and thread instead of at every object a load queues.
struct IntegrationBases
{
    // The registry generation in which the pointers below were found. They are used only while it
    // is still current, since types may have changed after that.
    uint32_t registryGeneration = 0;
    const TypeRecord* transform = nullptr;
    const TypeRecord* collider2D = nullptr;
    const TypeRecord* collider = nullptr;
    const TypeRecord* component = nullptr;
    const TypeRecord* gameManager = nullptr;
    const TypeRecord* texture = nullptr;
};

const IntegrationBases& GetIntegrationBases()
{
    // One copy per thread, so a refresh needs no lock and no thread sees another's half-replaced
    // pointers.
    static thread_local IntegrationBases t_Bases;
    const uint32_t generation = GetTypeRegistryGeneration();
    if (t_Bases.registryGeneration != generation)
    {
        t_Bases.registryGeneration = generation;
        t_Bases.transform = FindTypeByName("Transform");
        t_Bases.collider2D = FindTypeByName("Collider2D");
        t_Bases.collider = FindTypeByName("Collider");
        t_Bases.component = FindTypeByName("Component");
        t_Bases.gameManager = FindTypeByName("GameManager");
        t_Bases.texture = FindTypeByName("Texture");
    }
    return t_Bases;
}

// A base that was not found is null and matches nothing. The type itself must not be null.
bool DerivesFromBase(const TypeRecord* type, const TypeRecord* base)
{
    return base != nullptr && type->IsDerivedFrom(base);
}

// The script host's per-thread values are cleared while objects are notified, so
// that a notification never sees the context of whatever ran before it.
class ThreadContextScope
{
public:
    ThreadContextScope()
    {
        if (s_IntegrationHooks.saveAndClearThreadContext != nullptr)
            s_IntegrationHooks.saveAndClearThreadContext(m_Saved);
    }
    ~ThreadContextScope()
    {
        if (s_IntegrationHooks.restoreThreadContext != nullptr)
            s_IntegrationHooks.restoreThreadContext(m_Saved);
    }

private:
    // Filled by the save hook and handed back unchanged. The scope reads the hooks at both ends,
    // so they must not be replaced while one is open.
    void* m_Saved[2] = {nullptr, nullptr};
};
}

// Replaces the whole set: an entry left unset in the argument is cleared, not kept from before.
void SetLoadIntegrationHooks(const LoadIntegrationHooks& hooks)
{
    s_IntegrationHooks = hooks;
}

void ResetLoadIntegrationHooks()
{
    s_IntegrationHooks = LoadIntegrationHooks();
}

bool IsManagedObjectHostClass(const TypeRecord* type)
{
    return type != nullptr && s_IntegrationHooks.isManagedObjectHostClass != nullptr && s_IntegrationHooks.isManagedObjectHostClass(type);
}

// Overwrites every row, so it has to run before groups are set and after the classes are
// registered, as the type count fixes the size. Without a registry the table is empty and later
// rows are dropped.
void CreateIntegrationGroupTable()
{
    const TypeRegistry* registry = GetTypeRegistry();
    s_ClassTable.assign(registry != nullptr ? registry->GetTypeCount() : 0, ClassIntegration());
}

// Groups can still be asked for afterwards; they then come from the base classes alone.
void DestroyIntegrationGroupTable()
{
    s_ClassTable.clear();
    s_ClassTable.shrink_to_fit();
}

void SetClassIntegrationGroup(const TypeRecord* type, int32_t group, int32_t executionOrder)
{
    // Lets callers pass on the result of a failed name lookup, as RegisterIntegrationGroups does
    // for classes that are not registered.
    if (type == nullptr || type->runtimeTypeIndex >= s_ClassTable.size())
        return;
    s_ClassTable[type->runtimeTypeIndex] = ClassIntegration{group, executionOrder};
}

void RegisterIntegrationGroups()
{
    struct Row
    {
        const char* className;
        int32_t group;
        int32_t executionOrder;
    };
    // NavMeshAgent shares group 20 with the scripts. With order -100 it comes before scripts of
    // order 0 when that group is sorted by execution order.
    static const Row kRows[] = {
        {"GameObject", 1, 0}, {"Shader", 4, 0}, {"Material", 5, 0}, {"TerrainData", 6, 0}, {"Canvas", 8, 0},
        {"Grid", 9, 0}, {"Tilemap", 10, 0}, {"Rigidbody", 11, 0}, {"Rigidbody2D", 11, 0}, {"CompositeCollider2D", 12, 0},
        {"ParticleSystemForceField", 14, 0}, {"WindZone", 14, 0}, {"ParticleSystem", 15, 0}, {"Animator", 17, 0},
        {"SortingGroup", 18, 0}, {"NavMeshAgent", 20, -100},
    };
    for (const Row& row : kRows)
        SetClassIntegrationGroup(FindTypeByName(row.className), row.group, row.executionOrder);
}

// The first match wins, so the order of the tests matters. A script host derived from Collider2D
// gets 20 and not 13, and a collider gets 13 although it may also be a Component, which would give
// 16. The result is always a valid group index as long as table rows hold valid groups.
int32_t GetIntegrationGroup(const TypeRecord* type)
{
    if (type == nullptr)
        return 7;
    if (type->runtimeTypeIndex < s_ClassTable.size() && s_ClassTable[type->runtimeTypeIndex].group != kNoIntegrationGroup)
        return s_ClassTable[type->runtimeTypeIndex].group;
    const IntegrationBases& bases = GetIntegrationBases();
    if (DerivesFromBase(type, bases.transform))
        return 2;
    if (IsManagedObjectHostClass(type))
        return 20;
    if (DerivesFromBase(type, bases.collider2D) || DerivesFromBase(type, bases.collider))
        return 13;
    if (DerivesFromBase(type, bases.component))
        return 16;
    if (DerivesFromBase(type, bases.gameManager))
        return 0;
    if (DerivesFromBase(type, bases.texture))
        return 3;
    return 7;
}

int32_t GetClassExecutionOrder(const TypeRecord* type)
{
    if (type == nullptr || type->runtimeTypeIndex >= s_ClassTable.size())
        return 0;
    return s_ClassTable[type->runtimeTypeIndex].executionOrder;
}

// The script's own order takes precedence. When the hook returns false, whatever it wrote is
// dropped and the class's order counts.
int32_t GetObjectExecutionOrder(Object* object)
{
    int32_t order = 0;
    if (s_IntegrationHooks.scriptExecutionOrder != nullptr && s_IntegrationHooks.scriptExecutionOrder(object, order))
        return order;
    return GetClassExecutionOrder(object->GetType());
}

LoadIntegrationQueue::LoadIntegrationQueue(MemLabelId) {}

// Reserves the count in each group, since any one of them may receive all the objects: 100 makes
// room for 21 times 100 entries.
void LoadIntegrationQueue::Reserve(size_t count)
{
    for (std::vector<Entry>& group : m_Groups)
        group.reserve(count);
}

void LoadIntegrationQueue::Add(Object* object)
{
    const TypeRecord* type = object->GetType();
    // The ID is recorded now because later passes find the object by it, so it must be final
    // before the object is queued.
    m_Groups[GetIntegrationGroup(type)].push_back(Entry{object, object->GetInstanceID(), type});
}

size_t LoadIntegrationQueue::GetCount() const
{
    size_t count = 0;
    for (const std::vector<Entry>& group : m_Groups)
        count += group.size();
    return count;
}

// Follows the stored pointers, so every queued object must still be alive. The map is locked once
// around the whole run, which is why the variant that takes no lock is called.
void LoadIntegrationQueue::RegisterAll()
{
    InstanceIDMap::Lock();
    for (std::vector<Entry>& group : m_Groups)
        for (Entry& entry : group)
            entry.object->RegisterWithTypeNoLock();
    InstanceIDMap::Unlock();
}

void LoadIntegrationQueue::DestroyAllUnregistered()
{
    for (std::vector<Entry>& group : m_Groups)
    {
        // Also goes by pointer. The group is cleared afterwards so that no entry is left pointing
        // at a freed object.
        for (const Entry& entry : group)
            Object::DestroyUnregistered(entry.object);
        group.clear();
    }
}

void LoadIntegrationQueue::IntegrateObject(Object* object, int mode)
{
    ThreadContextScope context;
    object->OnLoaded(mode);
}

void LoadIntegrationQueue::IntegrateGroup(int32_t groupIndex, int mode)
{
    std::vector<Entry>& group = m_Groups[groupIndex];
    // Makes the order independent of how objects were added: -14 is notified before -12.
    std::sort(group.begin(), group.end(), [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
    const bool restrict = groupIndex == kGameObjectIntegrationGroup;
    // Sending messages is disabled only while game objects are notified. The flag is added to the
    // restrictions already in force, and those are put back afterwards.
    const uint32_t previous = restrict ? SetExecutionRestrictions(GetExecutionRestrictions() | kDisableSendMessage) : 0;
    {
        ThreadContextScope context;
        if (mode == kActivateAwakeFromLoad && s_IntegrationHooks.resetActiveCache != nullptr)
        {
            // A separate pass over the whole group, so that every cached state is reset before the
            // first object is notified and may ask another for its own.
            for (const Entry& entry : group)
            {
                Object* object = Object::IDToPointer(entry.instanceID);
                if (object != nullptr && object->Is<GameObject>())
                    s_IntegrationHooks.resetActiveCache(object);
            }
        }
        // Looked up again: an object destroyed since it was queued is skipped.
        for (const Entry& entry : group)
            if (Object* object = Object::IDToPointer(entry.instanceID))
                object->OnLoaded(mode);
    }
    if (restrict)
        SetExecutionRestrictions(previous);
}

// The entries stay queued afterwards. A notification must not add to the queue, since growing a
// group would invalidate the loop running over it.
void LoadIntegrationQueue::IntegrateAll(int mode)
{
    for (int32_t group = 0; group < kIntegrationGroupCount; ++group)
        IntegrateGroup(group, mode);
}

// Unlike IntegrateAll, it keeps the order of adding in every group but the script group, and saves
// and clears the thread context for each object instead of once per group.
void LoadIntegrationQueue::IntegrateAllInScriptOrder(int mode)
{
    for (int32_t groupIndex = 0; groupIndex < kIntegrationGroupCount; ++groupIndex)
    {
        std::vector<Entry>& group = m_Groups[groupIndex];
        if (groupIndex == kScriptIntegrationGroup)
        {
            std::vector<std::pair<int32_t, Entry>> ordered;
            ordered.reserve(group.size());
            for (const Entry& entry : group)
            {
                Object* object = Object::IDToPointer(entry.instanceID);
                // The order is fetched once per object, so sorting does not call the hook
                // repeatedly. An object already gone gets 0, which has no effect because it is
                // skipped below.
                ordered.emplace_back(object != nullptr ? GetObjectExecutionOrder(object) : 0, entry);
            }
            // Lower orders first, ties by higher ID: with orders 0, -100, 0 and 5 for IDs -12,
            // -13, -14 and -15 the result is -13, -12, -14, -15.
            std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                return a.second.instanceID > b.second.instanceID;
            });
            for (size_t index = 0; index < ordered.size(); ++index)
                group[index] = ordered[index].second;
        }
        // The lookup comes right before each call, so an object destroyed by an earlier
        // notification is skipped too.
        for (const Entry& entry : group)
            if (Object* object = Object::IDToPointer(entry.instanceID))
                IntegrateObject(object, mode);
    }
}

// Finds transforms by ID, so they must be registered by then; those already destroyed are passed
// over.
void LoadIntegrationQueue::BuildTransformHierarchies()
{
    if (s_IntegrationHooks.buildTransformHierarchy == nullptr)
        return;
    for (const Entry& entry : m_Groups[kTransformIntegrationGroup])
        if (Object* object = Object::IDToPointer(entry.instanceID))
            s_IntegrationHooks.buildTransformHierarchy(object);
}
