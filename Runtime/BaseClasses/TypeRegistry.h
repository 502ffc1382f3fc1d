#pragma once
// The type registry: one TypeRecord per engine class (and per value type used as a
// message parameter). After all modules registered, AssignRuntimeTypeIndices numbers
// the class tree in pre-order with siblings sorted by name, so every subtree is one
// contiguous index range and "is derived from" is a single unsigned range test.

#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct TypeRecord;

typedef Object* (*ObjectFactory)(MemLabelId label, int creationMode);
typedef void (*TypeCallback)();

// At most this many types get a run-time index: the per-type object sets and the
// attribute bit sets are sized by it, and the object header has room for no more.
inline constexpr uint32_t kMaxRuntimeTypeCount = 1024;
inline constexpr uint32_t kUnassignedRuntimeTypeIndex = 0x80000000u;

struct TypeAttribute
{
    const TypeRecord* attributeType;
    const void* value;
};

struct TypeRecord
{
    const TypeRecord* base = nullptr;
    ObjectFactory factory = nullptr;
    const char* className = "[UNREGISTERED]";
    const char* classNamespace = "";
    const char* module = "undefined";
    int32_t persistentTypeID = -1;
    int32_t size = -1;
    uint32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    uint32_t descendantCount = 0;
    bool isAbstract = false;
    bool isExcluded = false;
    const TypeAttribute* attributes = nullptr;
    uint64_t attributeCount = 0;

    // A type counts as derived from itself.
    bool IsDerivedFrom(const TypeRecord* other) const
    {
        return runtimeTypeIndex - other->runtimeTypeIndex < other->descendantCount;
    }
    bool IsBaseOf(const TypeRecord* other) const { return other->IsDerivedFrom(this); }
    static bool IsDerivedFrom(uint32_t typeIndex, const TypeRecord* other)
    {
        return typeIndex - other->runtimeTypeIndex < other->descendantCount;
    }
    const char* GetName() const { return className; }
};

struct TypeRegistration
{
    TypeRecord record;
    TypeRecord* destination = nullptr;
    TypeCallback initialize = nullptr;
    TypeCallback postInitialize = nullptr;
    TypeCallback cleanup = nullptr;
};

// Records the run-time types that carry one attribute kind, one bit per type index.
// Created by the attribute's owner (usually static) and linked into a global list
// the first time it is used.
struct TypeAttributeBitSet
{
    explicit TypeAttributeBitSet(const TypeRecord* attribute) : attributeType(attribute) {}
    bool Contains(const TypeRecord* type) const;
    void Link();

    const TypeRecord* attributeType;
    uint32_t bits[kMaxRuntimeTypeCount / 32] = {};
    TypeAttributeBitSet* next = nullptr;
    bool linked = false;
};

class TypeRegistry
{
public:
    TypeRegistry();
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    void Register(const TypeRegistration& registration);
    void AssignRuntimeTypeIndices();
    void CallInitializeCallbacks();
    void CallPostInitializeCallbacks();
    void CallCleanupCallbacks();

    TypeRecord* FindByPersistentID(int32_t persistentTypeID) const;
    const TypeRecord* FindByName(const char* name, bool caseInsensitive) const;
    TypeRecord* GetOrCreateUnregisteredType(int32_t persistentTypeID);

    uint32_t GetTypeCount() const { return m_TypeCount; }
    const TypeRecord* GetTypeByRuntimeIndex(uint32_t index) const
    {
        return index < m_TypeCount ? m_TypeTable[index] : nullptr;
    }

private:
    struct Impl;
    Impl* m_Impl;
    uint32_t m_TypeCount = 0;
    const TypeRecord* m_TypeTable[kMaxRuntimeTypeCount] = {};
};

void CreateTypeRegistry();
void DestroyTypeRegistry();
TypeRegistry* GetTypeRegistry();
// Changes whenever what the registry finds may have changed (a registry created or
// destroyed, a type registered or numbered), so that lookups in it can be cached.
uint32_t GetTypeRegistryGeneration();

void RegisterRuntimeType(const TypeRegistration& registration);
void RegisterNonObjectType(int32_t persistentTypeID, TypeRecord* record, const char* name, const char* classNamespace);

TypeRecord* FindTypeByPersistentID(int32_t persistentTypeID);
TypeRecord* GetOrCreateUnregisteredType(int32_t persistentTypeID);
const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false);
const TypeRecord* GetTypeByRuntimeIndex(uint32_t index);
// Appends the type and every type derived from it, in index order.
void FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& output, bool onlyConcrete);
