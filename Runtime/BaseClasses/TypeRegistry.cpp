/*
 * Keeps the table of type records and turns their base pointers into index ranges, so that a
 * derivation test is one subtraction and one comparison. Registration copies a record into storage
 * supplied by the caller and files it by ID and name. Numbering then builds a temporary tree,
 * writes index and subtree size back into the records, and refills the index table and the linked
 * attribute bit sets. A newly registered type gets its index at the next numbering. The free
 * functions at the end forward to a single global registry, which has to exist before anything is
 * registered.
 */
#include "Runtime/BaseClasses/TypeRegistry.h"

#include <atomic>
#include <cstring>
#include <map>

#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
TypeRegistry* s_TypeRegistry = nullptr;
// Head of the list of linked bit sets. It belongs to no registry, so a set linked once is refilled
// by the numbering of later registries too.
TypeAttributeBitSet* s_AttributeBitSets = nullptr;

struct TypeCallbacks
{
    TypeCallback initialize;
    TypeCallback postInitialize;
    TypeCallback cleanup;
};

// Scratch node used while numbering. Children form a linked list of positions in the node array,
// ended by -1; unlike pointers, positions stay valid when the array grows.
struct TypeNode
{
    TypeRecord* record;
    int firstChild;
    int nextSibling;
};

// Folds only A to Z, whatever the locale. When one string is shorter, its final zero differs from
// the other's character and ends the loop, so neither is read past its end.
int AsciiCaseCompare(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}
} // namespace

namespace
{
// Starts at 1, so that a cache holding 0 was never filled.
std::atomic<uint32_t> s_TypeRegistryGeneration{1};
void AdvanceTypeRegistryGeneration()
{
    // Relaxed order is enough to tell that the number changed, but it orders no other memory:
    // seeing the new value does not by itself make the registry's changes visible to another
    // thread.
    s_TypeRegistryGeneration.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

uint32_t GetTypeRegistryGeneration()
{
    return s_TypeRegistryGeneration.load(std::memory_order_relaxed);
}

// The ordered map gives the callbacks a fixed order by ID. typesByName uses the record's own
// className pointer as key, so the name strings must live as long as the registry. Registered
// records belong to whoever supplied them, while the registry owns those in unregisteredTypes.
// unregisteredLock guards that last map; the other maps carry no lock.
struct TypeRegistry::Impl
{
    std::map<int32_t, TypeCallbacks> callbacksByPersistentID;
    hash_map<const char*, TypeRecord*> typesByName{kMemHashMap};
    hash_map<int32_t, TypeRecord*> typesByPersistentID{kMemHashMap};
    hash_map<int32_t, TypeRecord*> unregisteredTypes{kMemHashMap};
    ReadWriteLock unregisteredLock;
};

bool TypeAttributeBitSet::Contains(const TypeRecord* type) const
{
    const uint32_t index = type->runtimeTypeIndex;
    // Also catches the unassigned index 0x80000000, which would read far past the array.
    if (index >= kMaxRuntimeTypeCount)
        return false;
    // Index 37, for example, is bit 5 of word 1.
    return (bits[index / 32] >> (index % 32)) & 1u;
}

// The flag makes a repeated call do nothing; linking the head again would make it its own
// successor, and numbering would walk the list forever. Bits are filled by numbering, so a set
// linked afterwards reads as empty until the next one.
void TypeAttributeBitSet::Link()
{
    if (linked)
        return;
    linked = true;
    next = s_AttributeBitSets;
    s_AttributeBitSets = this;
}

TypeRegistry::TypeRegistry() : m_Impl(NuvroNew<Impl>(kMemBaseObject))
{
    AdvanceTypeRegistryGeneration();
}

TypeRegistry::~TypeRegistry()
{
    AdvanceTypeRegistryGeneration();
    // The records are the classes' own statics and outlive the registry: unnumber every
    // record it numbered, bases included, so that a type test against a later registry
    // that lacks a class cannot match this registry's range of it.
    for (auto& entry : m_Impl->typesByPersistentID)
    {
        // This follows base pointers, so the registered records and their bases must still be
        // alive when the registry is destroyed.
        for (TypeRecord* record = entry.second; record != nullptr; record = const_cast<TypeRecord*>(record->base))
        {
            record->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
            record->descendantCount = 0;
        }
    }
    for (auto& entry : m_Impl->unregisteredTypes)
        NuvroDelete(entry.second, kMemBaseObject);
    NuvroDelete(m_Impl, kMemBaseObject);
}

void TypeRegistry::Register(const TypeRegistration& registration)
{
    AdvanceTypeRegistryGeneration();
    const TypeRecord& source = registration.record;
    auto existing = m_Impl->typesByPersistentID.find(source.persistentTypeID);
    // A declared-only record (excluded, without a factory) stands for a class until the
    // class registers itself, which replaces it without a conflict.
    const bool replacesDeclaration = existing != m_Impl->typesByPersistentID.end() && existing->second->isExcluded && existing->second->factory == nullptr;
    // Registering the same class a second time counts as a conflict too, unless its first record
    // was only a declaration. The error does not stop the registration: the later record takes
    // over the ID.
    if (existing != m_Impl->typesByPersistentID.end() && !replacesDeclaration)
    {
        core::string message = FormatString("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                                            source.persistentTypeID, source.className, existing->second->className);
        LogRecord record;
        record.message = message.c_str();
        record.file = __FILE__;
        record.line = __LINE__;
        record.mode = 0x8011; // an error that also breaks into the debugger
        LogMessage(record);
    }

    // The maps point to the destination, not to the registration, which may be a local of the
    // caller, as in RegisterNonObjectType.
    TypeRecord* destination = registration.destination;
    *destination = source;
    m_Impl->typesByPersistentID.insert_or_assign(source.persistentTypeID, destination);
    if (registration.initialize || registration.postInitialize || registration.cleanup)
        m_Impl->callbacksByPersistentID[source.persistentTypeID] = {registration.initialize, registration.postInitialize, registration.cleanup};
    if (!source.isExcluded)
        m_Impl->typesByName.insert_or_assign(destination->className, destination);
}

namespace
{
// Adds the record's missing bases first, so a base's node precedes the nodes below it. In this
// phase runtimeTypeIndex holds the position in nodes, which both marks a record as added and leads
// from a record to its base's node.
void AddNode(dynamic_array<TypeNode>& nodes, TypeRecord* record)
{
    if (record->base != nullptr && record->base->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
        AddNode(nodes, const_cast<TypeRecord*>(record->base));

    const int nodeIndex = static_cast<int>(nodes.size());
    nodes.push_back(TypeNode{record, -1, -1});
    record->runtimeTypeIndex = static_cast<uint32_t>(nodeIndex);
    if (record->base == nullptr)
        return;

    // Keep the base's child list sorted by class name.
    TypeNode& parent = nodes[record->base->runtimeTypeIndex];
    // link is the slot to rewrite, either firstChild or some nextSibling, so inserting at the head
    // needs no special case. Putting B between A and C stops at A's nextSibling, copies C's
    // position into B and stores B's there.
    int* link = &parent.firstChild;
    while (*link != -1 && std::strcmp(nodes[*link].record->className, record->className) < 0)
        link = &nodes[*link].nextSibling;
    nodes[nodeIndex].nextSibling = *link;
    *link = nodeIndex;
}

// Numbers a subtree in pre-order; returns its size.
uint32_t NumberSubtree(dynamic_array<TypeNode>& nodes, int nodeIndex, uint32_t next)
{
    TypeRecord* record = nodes[nodeIndex].record;
    record->runtimeTypeIndex = next;
    uint32_t size = 1;
    // next + size is the first index after the subtrees already done. With next 10, a type A with
    // children B and D, and C below B, gives A 10, B 11, C 12, D 13; B's size is 2, so its range
    // is 11 to 12.
    for (int child = nodes[nodeIndex].firstChild; child != -1; child = nodes[child].nextSibling)
        size += NumberSubtree(nodes, child, next + size);
    record->descendantCount = size;
    return size;
}
} // namespace

void TypeRegistry::AssignRuntimeTypeIndices()
{
    AdvanceTypeRegistryGeneration();
    dynamic_array<TypeNode> nodes(kMemTempAlloc);
    // Object goes first so that it takes index 0.
    TypeRecord* object = FindByPersistentID(0);
    for (auto& entry : m_Impl->typesByPersistentID)
    {
        // Must come before the first AddNode, which takes any other value for a position in nodes
        // and would skip the record or link it to the wrong parent.
        entry.second->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
        entry.second->descendantCount = 0;
    }
    if (object != nullptr && !object->isExcluded)
        AddNode(nodes, object);
    for (auto& entry : m_Impl->typesByPersistentID)
    {
        TypeRecord* record = entry.second;
        if (!record->isExcluded && record->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
            AddNode(nodes, record);
    }

    // The positions have served their purpose; from here on the unassigned value means "not
    // numbered yet".
    for (auto& entry : m_Impl->typesByPersistentID)
        entry.second->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    // Bases reached only through a subclass (not registered by ID) were reset above too.
    for (TypeNode& node : nodes)
        node.record->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;

    uint32_t total = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        TypeRecord* record = nodes[i].record;
        // Bases precede their subclasses in nodes, so a record still unnumbered here starts a
        // separate tree at total, the first free index.
        if (!record->isExcluded && record->runtimeTypeIndex == kUnassignedRuntimeTypeIndex)
            total += NumberSubtree(nodes, static_cast<int>(i), total);
    }

    // The tables hold kMaxRuntimeTypeCount types; the rest stay unnumbered and are
    // never derived from anything, instead of being written past the tables.
    if (total > kMaxRuntimeTypeCount)
    {
        core::string message = FormatString("Too many types registered: %u types, at most %u can be numbered. The types past the limit are ignored.",
                                            total, kMaxRuntimeTypeCount);
        ErrorString(message.c_str());
        // Indices past the limit are withdrawn, and a range that crosses it is cut: a type at 1022
        // with a size of 5 keeps 2.
        for (TypeNode& node : nodes)
        {
            TypeRecord* record = node.record;
            if (record->runtimeTypeIndex >= kMaxRuntimeTypeCount)
            {
                record->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
                record->descendantCount = 0;
            }
            else if (record->runtimeTypeIndex + record->descendantCount > kMaxRuntimeTypeCount)
                record->descendantCount = kMaxRuntimeTypeCount - record->runtimeTypeIndex;
        }
        total = kMaxRuntimeTypeCount;
    }

    m_TypeCount = total;
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        m_TypeTable[i] = nullptr;
    for (TypeNode& node : nodes)
    {
        if (node.record->runtimeTypeIndex < kMaxRuntimeTypeCount)
            m_TypeTable[node.record->runtimeTypeIndex] = node.record;
    }

    hash_map<const TypeRecord*, TypeAttributeBitSet*> bitSets(kMemTempAlloc);
    for (TypeAttributeBitSet* set = s_AttributeBitSets; set != nullptr; set = set->next)
    {
        // The old bits refer to the indices of the previous numbering.
        for (uint32_t& word : set->bits)
            word = 0;
        bitSets.insert(set->attributeType, set);
    }
    for (uint32_t i = 0; i < m_TypeCount; ++i)
    {
        const TypeRecord* record = m_TypeTable[i];
        for (uint64_t a = 0; a < record->attributeCount; ++a)
        {
            // Looks at the record's own attributes, so a subclass is not marked for an attribute
            // of its base. Attributes without a linked set are passed over.
            auto found = bitSets.find(record->attributes[a].attributeType);
            if (found != bitSets.end())
                found->second->bits[i / 32] |= 1u << (i % 32);
        }
    }
}

// The map is walked by ascending persistent ID, so the order does not depend on the order of
// registration.
void TypeRegistry::CallInitializeCallbacks()
{
    for (auto& entry : m_Impl->callbacksByPersistentID)
        if (entry.second.initialize)
            entry.second.initialize();
}

void TypeRegistry::CallPostInitializeCallbacks()
{
    for (auto& entry : m_Impl->callbacksByPersistentID)
        if (entry.second.postInitialize)
            entry.second.postInitialize();
}

// Runs in reverse, so that a type is cleaned up before the types with lower IDs that were
// initialized ahead of it.
void TypeRegistry::CallCleanupCallbacks()
{
    for (auto it = m_Impl->callbacksByPersistentID.rbegin(); it != m_Impl->callbacksByPersistentID.rend(); ++it)
        if (it->second.cleanup)
            it->second.cleanup();
}

// Finds excluded types as well, but not placeholders, which live in their own map.
TypeRecord* TypeRegistry::FindByPersistentID(int32_t persistentTypeID) const
{
    auto found = m_Impl->typesByPersistentID.find(persistentTypeID);
    return found != m_Impl->typesByPersistentID.end() ? found->second : nullptr;
}

const TypeRecord* TypeRegistry::FindByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        auto found = m_Impl->typesByName.find(name);
        return found != m_Impl->typesByName.end() ? found->second : nullptr;
    }
    // The map's keys keep their case, so this has to scan the entries; if several names differ
    // only in case, map order decides which one is returned.
    for (auto& entry : m_Impl->typesByName)
        if (AsciiCaseCompare(entry.first, name) == 0)
            return entry.second;
    return nullptr;
}

TypeRecord* TypeRegistry::GetOrCreateUnregisteredType(int32_t persistentTypeID)
{
    {
        ReadWriteLock::ReadAutoLock lock(m_Impl->unregisteredLock);
        auto found = m_Impl->unregisteredTypes.find(persistentTypeID);
        if (found != m_Impl->unregisteredTypes.end())
            return found->second;
    }
    // Another thread may add the same ID between the two locks. insert then keeps that entry, the
    // spare record is deleted, and both callers get the same pointer, which stays valid until the
    // registry is destroyed.
    ReadWriteLock::WriteAutoLock lock(m_Impl->unregisteredLock);
    TypeRecord* record = NuvroNew<TypeRecord>(kMemBaseObject);
    record->persistentTypeID = persistentTypeID;
    auto [entry, inserted] = m_Impl->unregisteredTypes.insert(persistentTypeID, record);
    if (!inserted)
        NuvroDelete(record, kMemBaseObject);
    return entry->second;
}

void CreateTypeRegistry()
{
    if (s_TypeRegistry == nullptr)
        s_TypeRegistry = NuvroNew<TypeRegistry>(kMemBaseObject);
}

void DestroyTypeRegistry()
{
    NuvroDelete(s_TypeRegistry, kMemBaseObject);
    s_TypeRegistry = nullptr;
}

TypeRegistry* GetTypeRegistry()
{
    return s_TypeRegistry;
}

// Uses the global registry without a check, so CreateTypeRegistry must have run; the Find
// functions below return null instead.
void RegisterRuntimeType(const TypeRegistration& registration)
{
    s_TypeRegistry->Register(registration);
}

// The base stays null, so the type is the root of its own tree and its range holds just itself.
void RegisterNonObjectType(int32_t persistentTypeID, TypeRecord* record, const char* name, const char* classNamespace)
{
    TypeRegistration registration;
    registration.record.className = name;
    registration.record.classNamespace = classNamespace;
    registration.record.persistentTypeID = persistentTypeID;
    registration.record.size = 0;
    registration.destination = record;
    s_TypeRegistry->Register(registration);
}

TypeRecord* FindTypeByPersistentID(int32_t persistentTypeID)
{
    return s_TypeRegistry != nullptr ? s_TypeRegistry->FindByPersistentID(persistentTypeID) : nullptr;
}

TypeRecord* GetOrCreateUnregisteredType(int32_t persistentTypeID)
{
    return s_TypeRegistry->GetOrCreateUnregisteredType(persistentTypeID);
}

const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive)
{
    return s_TypeRegistry != nullptr ? s_TypeRegistry->FindByName(name, caseInsensitive) : nullptr;
}

const TypeRecord* GetTypeByRuntimeIndex(uint32_t index)
{
    return s_TypeRegistry != nullptr ? s_TypeRegistry->GetTypeByRuntimeIndex(index) : nullptr;
}

// Relies on a subtree being one contiguous range, so no base pointers are followed. The output is
// not cleared first, and a null or unnumbered type adds nothing to it.
void FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& output, bool onlyConcrete)
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
        return;
    const uint32_t end = type->runtimeTypeIndex + type->descendantCount;
    for (uint32_t i = type->runtimeTypeIndex; i < end; ++i)
    {
        const TypeRecord* record = s_TypeRegistry->GetTypeByRuntimeIndex(i);
        if (record == nullptr || (onlyConcrete && record->isAbstract))
            continue;
        output.push_back(record);
    }
}
