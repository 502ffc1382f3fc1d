/*
 * Holds the path index and the dependency table, and answers lookups, closure walks and preloads
 * from them. Both tables are filled by a stream read, a type-tree read or the two setters; the
 * reads build local tables and swap them in only when the data did not run out. The table must be
 * sorted by instance ID after a fill, because the walks find rows by binary search. The stream
 * writer, the stream reader and the type tree describe the same layout and must change together.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

TypeRecord ResourceManager::s_Type;

namespace
{
// The smallest stream forms: an entry (empty key and a reference), a row without
// dependencies, and a reference.
constexpr size_t kEntryBytes = 16;
// Both sums are 4 + 12: an entry is a zero key length and a reference, a row is a reference and a
// zero dependency count.
constexpr size_t kRowBytes = 16;
constexpr size_t kReferenceBytes = 12;

// Finds the class without loading the asset: a loaded object answers itself, otherwise the
// persistent manager is asked for the serialized class. An ID whose class is unknown counts as no
// script, so it waits for the second preload pass.
bool IsScriptAsset(int32_t instanceID)
{
    const TypeRecord* type = nullptr;
    if (Object* loaded = Object::IDToPointer(instanceID))
        type = loaded->GetTypeInfo();
    else
        type = GetPersistentManager().GetSerializedClass(instanceID);
    return type != nullptr && type->className != nullptr && std::strcmp(type->className, "NovaScript") == 0;
}

// One row being walked: the next dependency to visit.
struct WalkFrame
{
    // Points into the manager's table, so the table must not be changed or re-sorted while a walk
    // is running.
    const ResourceManager_Dependency* row;
    size_t next;
};

// A linear search, which lets the result array of a collection double as its set of visited IDs.
bool Contains(const dynamic_array<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

// The length decides only when the common part is equal: "ab" against "abc" compares 2 bytes,
// finds them equal and answers true as 2 < 3. An empty string skips memcmp, whose pointers must be
// valid even for a length of 0.
bool ResourcePathLess::operator()(const core::string& a, const core::string& b) const
{
    const size_t common = std::min(a.size(), b.size());
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

ResourceManager::ResourceManager(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_DependentAssets(label)
{
}

// Lower-cases a copy of the query only. Stored keys are left as they are, so a key that holds an
// ASCII capital cannot be reached from here.
ResourceManager::range ResourceManager::GetPathRange(const core::string& path) const
{
    core::string key(path, kMemString);
    for (size_t i = 0; i < key.size(); ++i)
    {
        const char c = key[i];
        if (c >= 'A' && c <= 'Z')
            key[i] = static_cast<char>(c - 'A' + 'a');
    }
    // Without a match both iterators are equal, so the caller sees an empty range. The iterators
    // refer to the live index and must not be kept across a read that replaces it.
    return m_Container.equal_range(key);
}

// Needs the rows in ascending ID order. The search stops at the first row not below the ID, so the
// equality test is required: with rows 3, 5 and 9, asking for 7 lands on 9 and must answer null.
const ResourceManager_Dependency* ResourceManager::FindRow(int32_t instanceID) const
{
    auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                  [](const ResourceManager_Dependency& row, int32_t id) { return row.m_Object.GetInstanceID() < id; });
    return found != m_DependentAssets.end() && found->m_Object.GetInstanceID() == instanceID ? &*found : nullptr;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    PreloadPass(instanceID, true);
    // This pass takes all dependencies, so the scripts from the first pass are dereferenced a
    // second time in their table position.
    PreloadPass(instanceID, false);
}

// Depth first with an explicit stack, so that a long chain read from a file cannot
// exhaust the thread's stack; the visit order is that of the recursive walk. Enter
// decides for each ID (the start, then every dependency in order) whether to descend
// into a row: it answers the row or null.
namespace
{
template<typename Enter>
void WalkDepthFirst(int32_t start, Enter enter)
{
    dynamic_array<WalkFrame> stack(kMemTempAlloc);
    if (const ResourceManager_Dependency* row = enter(start))
        stack.push_back({row, 0});
    // With rows 3:{5, 7}, 5:{9} and 9:{3}, a walk from 3 calls enter with 3, 5, 9, 3 and 7. Enter
    // has to answer null for the second 3; the loop itself does not detect cycles.
    while (!stack.empty())
    {
        WalkFrame& frame = stack.back();
        if (frame.next == frame.row->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position is advanced before the push, because growing the stack may move its frames
        // and leave the reference to this one dangling.
        if (const ResourceManager_Dependency* row = enter(frame.row->m_Dependencies[frame.next++].GetInstanceID()))
            stack.push_back({row, 0});
    }
}
} // namespace

// Runs one walk with a visited set of its own, so the second pass covers the same rows again in
// the same order. A start that is reached again through a cycle counts as a dependency and is then
// loaded too.
void ResourceManager::PreloadPass(int32_t instanceID, bool scriptsOnly)
{
    std::unordered_set<int32_t> visited;
    bool isStart = true;
    WalkDepthFirst(instanceID, [&](int32_t id) -> const ResourceManager_Dependency* {
        // The start itself is not loaded; each dependency is, before its own walk.
        if (!isStart && (!scriptsOnly || IsScriptAsset(id)))
            PPtr<Object>::Dereference(id);
        isStart = false;
        // Tested after the load above: an ID reached twice is dereferenced twice, but its row is
        // walked once.
        if (visited.count(id) != 0)
            return nullptr;
        const ResourceManager_Dependency* row = FindRow(id);
        // Only IDs with a row are remembered, since a leaf cannot lead back into the walk.
        if (row != nullptr)
            visited.insert(id);
        return row;
    });
}

// The caller's array is also the visited set, so an ID it already holds is neither appended nor
// descended into. If it holds the start, nothing is added. For a plain closure, pass an empty
// array.
void ResourceManager::CollectDependencies(int32_t instanceID, dynamic_array<int32_t>& instanceIDs) const
{
    WalkDepthFirst(instanceID, [&](int32_t id) -> const ResourceManager_Dependency* {
        if (Contains(instanceIDs, id))
            return nullptr;
        instanceIDs.push_back(id);
        return FindRow(id);
    });
}

// The path is stored as given, so it must already be lower case for a lookup to find it. A
// repeated path adds a further entry behind the earlier ones instead of replacing them.
void ResourceManager::AddResource(const char* path, PPtr<Object> asset)
{
    m_Container.emplace(core::string(path, kMemString), asset);
}

void ResourceManager::SetDependentAssets(const dynamic_array<ResourceManager_Dependency>& rows)
{
    m_DependentAssets.assign(rows.begin(), rows.end());
    SortDependentAssets();
}

// Has to run after each fill of the table, since FindRow's binary search would miss rows in an
// unsorted one.
void ResourceManager::SortDependentAssets()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    });
}

// Entries go out in key order and rows in table order, so the output can differ in order from the
// stream that was read.
void ResourceManager::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);
    transfer.WriteCount(static_cast<int32_t>(m_Container.size()));
    for (const auto& entry : m_Container)
    {
        transfer.WriteString(entry.first.c_str(), entry.first.size());
        entry.second.TransferStreamWrite(transfer);
    }
    transfer.WriteCount(static_cast<int32_t>(m_DependentAssets.size()));
    for (const ResourceManager_Dependency& row : m_DependentAssets)
    {
        row.m_Object.TransferStreamWrite(transfer);
        transfer.WriteCount(static_cast<int32_t>(row.m_Dependencies.size()));
        for (const PPtr<Object>& dependency : row.m_Dependencies)
            dependency.TransferStreamWrite(transfer);
        transfer.Align();
    }
    transfer.Align();
}

// Works on local tables throughout, so an early return at any point leaves both members as they
// were.
void ResourceManager::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    // Every count is checked against the bytes left; damaged data keeps the old index.
    int32_t count = 0;
    if (!transfer.ReadCount(count, kEntryBytes))
        return;
    Container container;
    std::string key;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!transfer.ReadString(key))
            return;
        PPtr<Object> asset;
        asset.TransferStreamRead(transfer);
        // Keys that arrive in order go straight to the end, which saves the search. The hint is
        // not a promise: a key out of order still finds its place, and an equal key goes behind
        // those already present.
        container.emplace_hint(container.end(), core::string(core::string_ref(key.data(), key.size()), kMemString), asset);
    }
    // The minimum size bounds the allocation below: 1000 rows are accepted only with at least
    // 16000 bytes left.
    if (!transfer.ReadCount(count, kRowBytes))
        return;
    dynamic_array<ResourceManager_Dependency> rows(GetMemoryLabel());
    rows.resize_initialized(static_cast<size_t>(count));
    for (ResourceManager_Dependency& row : rows)
    {
        row.m_Object.TransferStreamRead(transfer);
        int32_t dependencies = 0;
        if (!transfer.ReadCount(dependencies, kReferenceBytes))
            return;
        row.m_Dependencies.resize_initialized(static_cast<size_t>(dependencies));
        for (PPtr<Object>& dependency : row.m_Dependencies)
            dependency.TransferStreamRead(transfer);
        transfer.Align();
    }
    transfer.Align();
    // The single reference reads above report nothing, so this catches a stream that ended inside
    // one of them, before either member is touched.
    if (transfer.HasFailed())
        return;
    // The old tables move into the locals and are freed on return. The rows are sorted afterwards
    // because the stream may hold them in another order.
    m_Container.swap(container);
    m_DependentAssets.swap(rows);
    SortDependentAssets();
}

void ResourceManager::RemapReferences(RemapTransfer& transfer)
{
    GlobalGameManager::RemapReferences(transfer);
    // Passes a copy of the ID through the transfer and stores it only on write-back, so a transfer
    // that merely visits the references changes nothing.
    auto remap = [&transfer](PPtr<Object>& reference, const char* name) {
        int32_t instanceID = reference.GetInstanceID();
        pptr_detail::TransferRemap(instanceID, name, 0, transfer);
        if (transfer.IsWriteBack())
            reference.SetInstanceID(instanceID);
    };
    // Only the mapped values change. The keys, and with them the order of the multimap, stay
    // valid.
    for (auto& entry : m_Container)
        remap(entry.second, "second");
    for (ResourceManager_Dependency& row : m_DependentAssets)
    {
        remap(row.m_Object, "m_Object");
        for (PPtr<Object>& dependency : row.m_Dependencies)
            remap(dependency, "data");
    }
}

// Declares the fields in the order in which WriteToStream emits them. Element nodes get a null
// address, as one node stands for all elements of its array.
void ResourceManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GlobalGameManager::BuildTypeTree(transfer);
    transfer.BeginField("m_Container", "map", &m_Container, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.BeginField("data", "pair", nullptr, 0);
    transfer.TransferString("first", nullptr);
    pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "second", nullptr, 0, transfer);
    transfer.EndField();
    // No Align follows this array, just as the writer puts none between the last entry and the row
    // count.
    transfer.EndArray();
    transfer.EndField();

    transfer.BeginField("m_DependentAssets", "vector", &m_DependentAssets, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.BeginField("data", "ResourceManager_Dependency", nullptr, 0);
    pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "m_Object", nullptr, 0, transfer);
    transfer.BeginField("m_Dependencies", "vector", nullptr, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    pptr_detail::TransferTypeTree(Object::GetTypeStatic(), "data", nullptr, 0, transfer);
    transfer.EndArray();
    // Stands for the padding written after a row's references; the Align after the outer array
    // stands for the one that ends the stream.
    transfer.Align();
    transfer.EndField();
    transfer.EndField();
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
}

// Reads by the names in a stored tree. The two tables are handled apart: one that is absent from
// the tree, or whose read runs out of bounds, keeps its old content even if the other is replaced.
void ResourceManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GlobalGameManager::ReadWithTypeTree(transfer);
    auto outOfBounds = [&transfer] { return transfer.GetCachedReader().IsOutOfBounds(); };

    if (transfer.BeginField("m_Container", "map", nullptr, true) != kFieldAbsent)
    {
        int32_t count = static_cast<int32_t>(m_Container.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            Container container;
            core::string key(kMemString);
            for (int32_t i = 0; i < count && !outOfBounds(); ++i)
            {
                // The key is reused between entries. Without the clear, an entry whose fields are
                // missing from the tree would inherit the path before it.
                key.clear();
                int32_t asset = 0;
                if (transfer.BeginField("data", "pair", nullptr, true) != kFieldAbsent)
                {
                    transfer.TransferString(key, "first");
                    asset = pptr_detail::TransferCheckedRead(0, Object::GetTypeStatic(), "second", transfer);
                    transfer.EndField();
                }
                container.emplace_hint(container.end(), key, PPtr<Object>(asset));
            }
            transfer.EndArray();
            // Running out of bounds ends the loop early with a partly filled container, which is
            // dropped here. The array and field are closed either way, to match their Begin calls.
            if (!outOfBounds())
                m_Container.swap(container);
        }
        transfer.EndField();
    }

    if (transfer.BeginField("m_DependentAssets", "vector", nullptr, true) != kFieldAbsent)
    {
        int32_t count = static_cast<int32_t>(m_DependentAssets.size());
        if (transfer.BeginArray("Array", "Array", count))
        {
            dynamic_array<ResourceManager_Dependency> rows(GetMemoryLabel());
            rows.resize_initialized(static_cast<size_t>(count));
            for (size_t i = 0; i < rows.size() && !outOfBounds(); ++i)
            {
                ResourceManager_Dependency& row = rows[i];
                // A missing element leaves a default row in place, so the row count stays as
                // stored.
                if (transfer.BeginField("data", "ResourceManager_Dependency", nullptr, true) == kFieldAbsent)
                    continue;
                row.m_Object.SetInstanceID(pptr_detail::TransferCheckedRead(0, Object::GetTypeStatic(), "m_Object", transfer));
                if (transfer.BeginField("m_Dependencies", "vector", nullptr, true) != kFieldAbsent)
                {
                    int32_t references = 0;
                    if (transfer.BeginArray("Array", "Array", references))
                    {
                        // References are appended one by one and the bounds are tested before
                        // each, so memory grows with the data read and not with the stored count.
                        for (int32_t k = 0; k < references && !outOfBounds(); ++k)
                            row.m_Dependencies.push_back(PPtr<Object>(pptr_detail::TransferCheckedRead(0, Object::GetTypeStatic(), "data", transfer)));
                        transfer.EndArray();
                    }
                    transfer.EndField();
                }
                transfer.EndField();
            }
            transfer.EndArray();
            if (!outOfBounds())
            {
                m_DependentAssets.swap(rows);
                SortDependentAssets();
            }
        }
        transfer.EndField();
    }
}

ResourceManager* GetResourceManager()
{
    // The cast does not check the type: the slot must hold a ResourceManager or nothing.
    return static_cast<ResourceManager*>(GetManagerFromContext(kResourceManager));
}

void RegisterResourceManagerClass()
{
    RegisterObjectClass({&ResourceManager::s_Type, GlobalGameManager::GetTypeStatic(), "ResourceManager", "", "Core", 147, sizeof(ResourceManager),
                         &ProduceObjectOfType<ResourceManager>});
}
