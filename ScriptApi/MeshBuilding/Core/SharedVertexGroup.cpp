/*
 * Builds, searches and edits arrays of vertex groups. Builders gather plain vectors of indexes and
 * pass them through FromLists, while queries either scan the groups or go through a lookup made by
 * ToLookup. Editing methods take a pointer to the caller's array and usually store a new array
 * there, so group positions and lookups obtained earlier may no longer fit afterwards. Several
 * methods hand on an index array without copying it, so writing into one in place is visible to
 * every holder.
 */
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Core/RoundedVector3.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using Dictionary = System::Collections::Generic::Dictionary<int32_t, int32_t>;

ArrayRef<int32_t> IntArray(const std::vector<int32_t>& values)
{
    ArrayRef<int32_t> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

// Raises on a null index array, so the callers can use the result directly. The reference is to
// the array held now; fetch it again after m_Indexes is replaced.
ScriptRuntime::Array<int32_t>& IndexesOf(SharedVertexGroup& group)
{
    if (group.m_Indexes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *group.m_Indexes.Get();
}

int32_t FirstPosition(ScriptRuntime::Array<int32_t>& indexes, int32_t vertex)
{
    for (int32_t i = 0; i < indexes.Length(); ++i)
        if (indexes[i] == vertex)
            return i;
    return -1;
}

// Searches linearly, which keeps first-added order but makes large sets costly to build.
void AddToSet(IntSet& set, int32_t value)
{
    if (std::find(set.begin(), set.end(), value) == set.end())
        set.push_back(value);
}
} // namespace

ScriptRuntime::Ref<SharedVertexGroup> SharedVertexGroup::New(ArrayRef<int32_t> indexes)
{
    return ScriptRuntime::New<SharedVertexGroup>(std::move(indexes));
}

// The new group holds the same index array as the other, so a set_Item on either shows in both
// until one has its array replaced.
ScriptRuntime::Ref<SharedVertexGroup> SharedVertexGroup::NewShared(const ScriptRuntime::Ref<SharedVertexGroup>& other)
{
    return New(other->m_Indexes);
}

int32_t SharedVertexGroup::get_Item(int32_t position) const
{
    return IndexesOf(const_cast<SharedVertexGroup&>(*this))[position];
}

// Writes into the array in place, unlike AddToGroup, so every group or jagged array holding it
// sees the new value.
void SharedVertexGroup::set_Item(int32_t position, int32_t value)
{
    IndexesOf(*this)[position] = value;
}

int32_t SharedVertexGroup::length() const
{
    return IndexesOf(const_cast<SharedVertexGroup&>(*this)).Length();
}

ListRef<int32_t> SharedVertexGroup::ToList() const
{
    ListRef<int32_t> list = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t index : IndexesOf(const_cast<SharedVertexGroup&>(*this)))
        list->Add(index);
    return list;
}

ScriptRuntime::Ref<System::String> SharedVertexGroup::ToString() const
{
    return CoreUtility::ToString(m_Indexes, ", ");
}

// Gives the group at a position and raises when that slot is null. RemoveEmptyGroups avoids it
// because it has to tolerate null slots.
SharedVertexGroup& SharedVertexGroup::Group(const GroupArray& groups, int32_t position)
{
    const ScriptRuntime::Ref<SharedVertexGroup>& group = CoreUtilityDetail::Deref(groups)[position];
    if (group.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *group.Get();
}

// Visits each group once, so many membership questions are cheaper through the result than through
// repeated IndexOf scans. Empty groups leave no trace in it.
Lookup SharedVertexGroup::ToLookup(const GroupArray& groups)
{
    Lookup lookup = ScriptRuntime::New<Dictionary>();
    int32_t count = CoreUtilityDetail::Deref(groups).Length();
    for (int32_t g = 0; g < count; ++g)
        for (int32_t vertex : IndexesOf(Group(groups, g)))
            if (!lookup->ContainsKey(vertex))
                lookup->Add(vertex, g);
    return lookup;
}

// Keys are only labels and need not match the resulting positions: (5,2), (6,-1), (7,2) gives {5,
// 7} and {6}, so key 2 ends at position 0.
GroupArray SharedVertexGroup::FromLookup(const std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    std::vector<std::vector<int32_t>> lists;
    // Maps each key to its place in lists. The two can't share one number, because negative keys
    // take places in lists too.
    std::vector<std::pair<int32_t, size_t>> keyPositions;
    for (const std::pair<int32_t, int32_t>& pair : pairs)
    {
        const int32_t vertex = pair.first;
        const int32_t key = pair.second;
        if (key < 0)
        {
            lists.push_back({vertex});
            continue;
        }
        auto found = std::find_if(keyPositions.begin(), keyPositions.end(), [key](const auto& entry) { return entry.first == key; });
        if (found != keyPositions.end())
            lists[found->second].push_back(vertex);
        else
        {
            keyPositions.emplace_back(key, lists.size());
            lists.push_back({vertex});
        }
    }
    return FromLists(lists);
}

GroupArray SharedVertexGroup::FromLookup(const Lookup& lookup)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const auto& entry : lookup->Entries())
        pairs.emplace_back(entry.key, entry.value);
    return FromLookup(pairs);
}

GroupArray SharedVertexGroup::FromLists(const std::vector<std::vector<int32_t>>& lists)
{
    GroupArray groups = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(static_cast<int32_t>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i)
        (*groups.Get())[static_cast<int32_t>(i)] = New(IntArray(lists[i]));
    return groups;
}

// Each group holds the inner array itself. A null inner array is accepted here and counts as
// empty, but raises once its indexes are read.
GroupArray SharedVertexGroup::FromJaggedArray(const ArrayRef<ArrayRef<int32_t>>& arrays)
{
    ScriptRuntime::Array<ArrayRef<int32_t>>& source = CoreUtilityDetail::Deref(arrays);
    GroupArray groups = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(source.Length());
    for (int32_t i = 0; i < source.Length(); ++i)
        (*groups.Get())[i] = New(source[i]);
    return groups;
}

// The inner arrays are the groups' own, not copies.
ArrayRef<ArrayRef<int32_t>> SharedVertexGroup::ToJaggedArray(const GroupArray& groups)
{
    int32_t count = CoreUtilityDetail::Deref(groups).Length();
    ArrayRef<ArrayRef<int32_t>> arrays = ScriptRuntime::NewArray<ArrayRef<int32_t>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*arrays.Get())[i] = Group(groups, i).m_Indexes;
    return arrays;
}

ScriptRuntime::Ref<System::String> SharedVertexGroup::ToString(const GroupArray& groups)
{
    std::string text;
    int32_t count = CoreUtilityDetail::Deref(groups).Length();
    // Every group is followed by a space, the last one included.
    for (int32_t i = 0; i < count; ++i)
        text += "[" + CoreUtility::ToString(Group(groups, i).m_Indexes, ", ")->ToUtf8() + "] ";
    return System::String::New(text);
}

// Scans from position 0, so a vertex listed twice gives the lower position, in line with ToLookup.
// A null group met before the vertex is found raises.
int32_t SharedVertexGroup::IndexOf(const GroupArray& groups, int32_t vertex)
{
    if (groups.Get() == nullptr)
        return -1;
    for (int32_t g = 0; g < groups->Length(); ++g)
        if (FirstPosition(IndexesOf(Group(groups, g)), vertex) >= 0)
            return g;
    return -1;
}

// Returns a position within indexes, not a vertex or a group. With groups {0, 1} and {2, 3},
// vertex 2 and indexes {5, 3, 2}, the group is 1 and the result is 1, where 3 is the first member
// found.
int32_t SharedVertexGroup::IndexOfGroupMember(const ArrayRef<int32_t>& indexes, int32_t vertex, const GroupArray& groups)
{
    int32_t g = IndexOf(groups, vertex);
    if (g < 0)
        return -1;
    ScriptRuntime::Array<int32_t>& members = IndexesOf(Group(groups, g));
    ScriptRuntime::Array<int32_t>& candidates = CoreUtilityDetail::Deref(indexes);
    for (int32_t i = 0; i < candidates.Length(); ++i)
        if (FirstPosition(members, candidates[i]) >= 0)
            return i;
    return -1;
}

// Same question answered by comparing lookup values instead of scanning members. A negative value
// means no group, so it must not match other vertexes that are also marked negative.
int32_t SharedVertexGroup::IndexOfGroupMember(const std::vector<int32_t>& indexes, int32_t vertex, const Lookup& lookup)
{
    if (lookup.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    int32_t key = (*lookup.Get())[vertex];
    if (key < 0)
        return -1;
    for (size_t i = 0; i < indexes.size(); ++i)
        if ((*lookup.Get())[indexes[i]] == key)
            return static_cast<int32_t>(i);
    return -1;
}

IntSet SharedVertexGroup::GroupIndexes(const Lookup& lookup, const std::vector<int32_t>& vertexes)
{
    if (lookup.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Dictionary& map = *lookup.Get();
    IntSet set;
    for (int32_t vertex : vertexes)
        AddToSet(set, map[vertex]);
    return set;
}

IntSet SharedVertexGroup::GroupIndexes(const GroupArray& groups, const std::vector<int32_t>& vertexes)
{
    return GroupIndexes(ToLookup(groups), vertexes);
}

ListRef<int32_t> SharedVertexGroup::AllIndexesInGroups(const GroupArray& groups, const std::vector<int32_t>& vertexes)
{
    return AllIndexesInGroups(groups, ToLookup(groups), vertexes);
}

// The lookup must describe these same groups, since its values are used as positions in the array.
// Groups follow the order in which vertexes touch them: {0, 1} and {2, 3} with vertexes {3, 0}
// give 2, 3, 0, 1.
ListRef<int32_t> SharedVertexGroup::AllIndexesInGroups(const GroupArray& groups, const Lookup& lookup, const std::vector<int32_t>& vertexes)
{
    ListRef<int32_t> all = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t g : GroupIndexes(lookup, vertexes))
        for (int32_t vertex : IndexesOf(Group(groups, g)))
            all->Add(vertex);
    return all;
}

ListRef<int32_t> SharedVertexGroup::FirstIndexOfEachGroup(const GroupArray& groups, const std::vector<int32_t>& vertexes)
{
    ListRef<int32_t> firsts = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t g : GroupIndexes(ToLookup(groups), vertexes))
        firsts->Add(IndexesOf(Group(groups, g))[0]);
    return firsts;
}

namespace
{
// Takes its parameters by value because a coroutine's frame outlives the call; references could
// dangle by the time the next step runs. It repeats the null check because Group is private to the
// class.
ScriptRuntime::IEnumerator FirstIndexSteps(GroupArray groups, std::vector<int32_t> groupPositions)
{
    for (int32_t g : groupPositions)
    {
        const ScriptRuntime::Ref<SharedVertexGroup>& group = CoreUtilityDetail::Deref(groups)[g];
        if (group.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        co_yield SequenceValue(IndexesOf(*group.Get())[0]);
    }
}
} // namespace

ScriptRuntime::Ref<ScriptSequence> SharedVertexGroup::FirstIndexOfGroups(const GroupArray& groups, const std::vector<int32_t>& groupPositions)
{
    // The lambda keeps its own copy of the positions, but its array reference still points at the
    // caller's groups, so edits made before a step runs are seen by that step.
    return ScriptSequence::Make([groups, groupPositions]() { return FirstIndexSteps(groups, groupPositions); });
}

// One pass that maps each rounded position to its place in lists. Positions (0,0,0), (1,0,0) and
// (0.0002,0,0) give {0, 2} and {1}, because 0.0002 rounds to the same key as 0. A vertex that
// shares its position with no other still gets a group of one.
GroupArray SharedVertexGroup::FromPositions(const ArrayRef<NuvroEngine::Vector3>& positions)
{
    ScriptRuntime::Array<NuvroEngine::Vector3>& source = CoreUtilityDetail::Deref(positions);
    auto grouped = ScriptRuntime::New<System::Collections::Generic::Dictionary<RoundedVector3, int32_t>>();
    std::vector<std::vector<int32_t>> lists;
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        RoundedVector3 key = RoundedVector3::op_Implicit(source[i]);
        int32_t list = 0;
        if (grouped->TryGetValue(key, &list))
            lists[static_cast<size_t>(list)].push_back(i);
        else
        {
            grouped->Add(key, static_cast<int32_t>(lists.size()));
            lists.push_back({i});
        }
    }
    return FromLists(lists);
}

// Drops null slots as well as groups with a null or empty index array. Later groups move down, so
// positions taken before the call are stale. The new array is both stored and returned.
GroupArray SharedVertexGroup::RemoveEmptyGroups(GroupArray* groups)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& source = CoreUtilityDetail::Deref(*groups);
    std::vector<ScriptRuntime::Ref<SharedVertexGroup>> kept;
    for (const ScriptRuntime::Ref<SharedVertexGroup>& group : source)
        if (group.Get() != nullptr && !group->IsEmpty())
            kept.push_back(group);
    GroupArray result = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(static_cast<int32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        (*result.Get())[static_cast<int32_t>(i)] = kept[i];
    *groups = result;
    return result;
}

// A negative position, such as IndexOf gives for an ungrouped vertex, starts a new group at the
// end. Otherwise the group object stays in place and only its index array is replaced. Returns the
// position that now holds the vertex.
int32_t SharedVertexGroup::AddToGroup(GroupArray* groups, int32_t groupPosition, int32_t vertex)
{
    if (groupPosition < 0)
    {
        *groups = CoreUtility::Add(*groups, New(IntArray({vertex})));
        return (*groups)->Length() - 1;
    }
    SharedVertexGroup& group = Group(*groups, groupPosition);
    group.m_Indexes = CoreUtility::Add(group.m_Indexes, vertex);
    return groupPosition;
}

// With a negative position the new group holds the passed array itself, so later writes to that
// array change the group.
int32_t SharedVertexGroup::AddToGroup(GroupArray* groups, int32_t groupPosition, const ArrayRef<int32_t>& vertexes)
{
    if (groupPosition < 0)
    {
        *groups = CoreUtility::Add(*groups, New(vertexes));
        return (*groups)->Length() - 1;
    }
    SharedVertexGroup& group = Group(*groups, groupPosition);
    group.m_Indexes = CoreUtility::Concat(group.m_Indexes, vertexes);
    return groupPosition;
}

// The merged group always goes last and its position is returned. Groups {0, 1}, {2, 3}, {4} with
// indexes {1, 2} become {4} and {0, 1, 2, 3}, and the result is 1. Fewer than two indexes change
// nothing and give -1.
int32_t SharedVertexGroup::MergeIntoOneGroup(GroupArray* groups, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<int32_t>& merging = CoreUtilityDetail::Deref(indexes);
    if (merging.Length() < 2)
        return -1;
    if (groups->Get() == nullptr)
    {
        GroupArray created = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(1);
        (*created.Get())[0] = New(indexes);
        *groups = created;
        return 0;
    }
    std::vector<int32_t> merged;
    std::vector<int32_t> used;
    for (int32_t vertex : merging)
    {
        int32_t g = IndexOf(*groups, vertex);
        // A group is taken over whole at its first vertex, so its other vertexes are skipped here.
        // The -1 of an ungrouped vertex is never put in used and passes through.
        if (std::find(used.begin(), used.end(), g) != used.end())
            continue;
        if (g < 0)
            merged.push_back(vertex);
        else
        {
            for (int32_t member : IndexesOf(Group(*groups, g)))
                merged.push_back(member);
            used.push_back(g);
        }
    }
    ScriptRuntime::Array<ScriptRuntime::Ref<SharedVertexGroup>>& source = *groups->Get();
    // used holds distinct, valid positions, so the subtraction gives exactly the number of groups
    // left to copy.
    GroupArray kept = ScriptRuntime::NewArray<ScriptRuntime::Ref<SharedVertexGroup>>(source.Length() - static_cast<int32_t>(used.size()));
    int32_t next = 0;
    for (int32_t g = 0; g < source.Length(); ++g)
        if (std::find(used.begin(), used.end(), g) == used.end())
            (*kept.Get())[next++] = source[g];
    *groups = CoreUtility::Add(kept, New(IntArray(merged)));
    return (*groups)->Length() - 1;
}

GroupArray SharedVertexGroup::MoveIntoGroupOf(GroupArray* groups, int32_t a, int32_t b)
{
    int32_t ga = IndexOf(*groups, a);
    int32_t gb = IndexOf(*groups, b);
    // b's group is checked before anything is written, so a vertex in no group leaves
    // the array as it was.
    if (gb < 0)
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    // When a is in no group, ga is -1 and b gets a new group at the end, which leaves gb pointing
    // at the same group.
    AddToGroup(groups, ga, b);
    SharedVertexGroup& from = Group(*groups, gb);
    // Removes the first b. If a and b already share a group, the copy just appended survives: {1,
    // 2, 3} with b = 2 becomes {1, 2, 3, 2}, then {1, 3, 2}.
    from.m_Indexes = CoreUtility::RemoveAt(from.m_Indexes, FirstPosition(IndexesOf(from), b));
    // Taking b away may have emptied its old group.
    return RemoveEmptyGroups(groups);
}

GroupArray SharedVertexGroup::RemoveIndexes(GroupArray* groups, const ArrayRef<int32_t>& vertexes)
{
    ScriptRuntime::Array<int32_t>& removing = CoreUtilityDetail::Deref(vertexes);
    int32_t count = CoreUtilityDetail::Deref(*groups).Length();
    for (int32_t g = 0; g < count; ++g)
    {
        SharedVertexGroup& group = Group(*groups, g);
        for (int32_t vertex : removing)
        {
            // Searched anew for each vertex because the previous removal replaced the array and
            // moved later members down. At most one occurrence per listed vertex is removed from a
            // group.
            int32_t position = FirstPosition(IndexesOf(group), vertex);
            if (position >= 0)
                group.m_Indexes = CoreUtility::RemoveAt(group.m_Indexes, position);
        }
    }
    return RemoveEmptyGroups(groups);
}

// Drops the removed vertexes and renumbers the rest to close the gaps. Groups are rebuilt from the
// lookup, so emptied ones disappear and the others follow the order of its entries.
void SharedVertexGroup::RemoveAndShiftIndexes(GroupArray* groups, const std::vector<int32_t>& removed)
{
    Lookup lookup = ToLookup(*groups);
    for (int32_t vertex : removed)
        lookup->Set(vertex, -1);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const auto& entry : lookup->Entries())
        if (entry.value >= 0)
            pairs.emplace_back(entry.key, entry.value);
    *groups = FromLookup(pairs);
    ListRef<int32_t> sorted = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    std::vector<int32_t> ascending = removed;
    // Sorts a copy because removed belongs to the caller.
    std::sort(ascending.begin(), ascending.end());
    for (int32_t vertex : ascending)
        sorted->Add(vertex);
    for (const ScriptRuntime::Ref<SharedVertexGroup>& group : *groups->Get())
        for (int32_t& vertex : *group->m_Indexes.Get())
            vertex -= CoreUtility::NearestIndexPriorToValue(*sorted.Get(), vertex) + 1;
}
} // namespace Nuvro::MeshBuilding

// Binds members that act on a single group; the static operations on arrays of groups are not
// registered here.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::SharedVertexGroup, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "SharedVertexGroup")
{
    using Nuvro::MeshBuilding::SharedVertexGroup;
    c.Field("m_Indexes", &SharedVertexGroup::m_Indexes);
    c.Method("get_indexes", &SharedVertexGroup::indexes);
    c.Method("get_Item", &SharedVertexGroup::get_Item);
    c.Method("set_Item", &SharedVertexGroup::set_Item);
    c.Method("get_length", &SharedVertexGroup::length);
    c.Method("IsEmpty", &SharedVertexGroup::IsEmpty);
    c.Method("ToList", &SharedVertexGroup::ToList);
}
