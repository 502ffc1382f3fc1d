#pragma once
// Loaded objects are registered and told that they were loaded group by group:
// managers, game objects, transforms, textures, shaders, materials, ... and objects
// carrying scripts last, those in script execution order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Memory/MemoryLabels.h"

class Object;
struct TypeRecord;

// A loaded object awaiting integration as a queue records it: its instance ID, the ID's hash
// in the persistent manager's pending table (made on the thread that queues it), and where
// the object was then. The pointer is only a hint for prefetching a few records ahead and is
// never read through: by the time the record is integrated the object may have been
// integrated by another path or destroyed.
struct IntegrationRecord
{
    int32_t instanceID;
    uint32_t instanceIDHash;
    const Object* object;
};

enum : int32_t
{
    kIntegrationGroupCount = 21,
    // A class without a group of its own in the table.
    kNoIntegrationGroup = 21,
    kGameObjectIntegrationGroup = 1,
    kTransformIntegrationGroup = 2,
    kScriptIntegrationGroup = 20,
};

// What the queue needs of the script host and the transform system. Unset entries
// mean: no object hosts a script, no per-thread script context, nothing to build.
struct LoadIntegrationHooks
{
    bool (*isManagedObjectHostClass)(const TypeRecord* type) = nullptr;
    // The execution order of the object's script; false when it carries none.
    bool (*scriptExecutionOrder)(Object* object, int32_t& order) = nullptr;
    void (*saveAndClearThreadContext)(void* saved[2]) = nullptr;
    void (*restoreThreadContext)(void* const saved[2]) = nullptr;
    // Marks a game object's cached active state as not yet known.
    void (*resetActiveCache)(Object* gameObject) = nullptr;
    // Builds the hierarchy data of a transform's root when it has none yet.
    void (*buildTransformHierarchy)(Object* transform) = nullptr;
};
void SetLoadIntegrationHooks(const LoadIntegrationHooks& hooks);
void ResetLoadIntegrationHooks();
// The class implements the managed-object host interface (false without the hook).
bool IsManagedObjectHostClass(const TypeRecord* type);

// The class table: (group, execution order) per runtime type index, (21, 0) at
// creation. Created and filled at engine start, destroyed at shut-down.
void CreateIntegrationGroupTable();
void DestroyIntegrationGroupTable();
void SetClassIntegrationGroup(const TypeRecord* type, int32_t group, int32_t executionOrder);
// Fills the rows of the engine's classes that are registered.
void RegisterIntegrationGroups();
int32_t GetIntegrationGroup(const TypeRecord* type);
int32_t GetClassExecutionOrder(const TypeRecord* type);
int32_t GetObjectExecutionOrder(Object* object);

class LoadIntegrationQueue
{
public:
    struct Entry
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };

    explicit LoadIntegrationQueue(MemLabelId label = kMemTempAlloc);

    void Reserve(size_t count);
    void Add(Object* object);
    void RegisterAll();
    // Frees every object as an unregistered one and empties the queue, for objects that are
    // never to be registered (their load was given up).
    void DestroyAllUnregistered();
    void IntegrateAll(int mode);
    void IntegrateAllInScriptOrder(int mode);
    void BuildTransformHierarchies();
    static void IntegrateObject(Object* object, int mode);

    const std::vector<Entry>& GetGroup(int32_t group) const { return m_Groups[group]; }
    size_t GetCount() const;

private:
    void IntegrateGroup(int32_t group, int mode);

    std::vector<Entry> m_Groups[kIntegrationGroupCount];
};
