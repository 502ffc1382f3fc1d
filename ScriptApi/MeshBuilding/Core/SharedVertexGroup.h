#pragma once
// A group of vertex indexes that share one position (or one UV), and the operations on
// arrays of groups. A group's place in its array is its group position; a lookup maps a
// vertex index to the group position that holds it. Edits build new arrays and replace a
// group's index array instead of changing it, since several owners may share one.

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class SharedVertexGroup;
using GroupArray = ArrayRef<ScriptRuntime::Ref<SharedVertexGroup>>;
using Lookup = ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>>;
using IntSet = std::vector<int32_t>;  // distinct values in the order first added

class SharedVertexGroup final : public ScriptRuntime::Object
{
public:
    // Holds the array itself; nothing is copied.
    void ctor(ArrayRef<int32_t> indexes) { m_Indexes = std::move(indexes); }
    static ScriptRuntime::Ref<SharedVertexGroup> New(ArrayRef<int32_t> indexes);
    static ScriptRuntime::Ref<SharedVertexGroup> NewShared(const ScriptRuntime::Ref<SharedVertexGroup>& other);

    ArrayRef<int32_t> indexes() const { return m_Indexes; }
    void SetIndexes(ArrayRef<int32_t> indexes) { m_Indexes = std::move(indexes); }
    int32_t get_Item(int32_t position) const;
    void set_Item(int32_t position, int32_t value);
    int32_t length() const;
    bool IsEmpty() const { return m_Indexes.Get() == nullptr || m_Indexes->Length() == 0; }
    ListRef<int32_t> ToList() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static ScriptRuntime::Ref<SharedVertexGroup> FromArray(ArrayRef<int32_t> indexes) { return New(std::move(indexes)); }
    // A vertex listed in two groups maps to the lower group position.
    static Lookup ToLookup(const GroupArray& groups);
    // Pairs of (vertex, group key): a negative key gives the vertex a group of its own;
    // groups come out in the order their keys were first seen.
    static GroupArray FromLookup(const std::vector<std::pair<int32_t, int32_t>>& pairs);
    static GroupArray FromLookup(const Lookup& lookup);
    static GroupArray FromLists(const std::vector<std::vector<int32_t>>& lists);
    static GroupArray FromJaggedArray(const ArrayRef<ArrayRef<int32_t>>& arrays);
    static ArrayRef<ArrayRef<int32_t>> ToJaggedArray(const GroupArray& groups);
    static ScriptRuntime::Ref<System::String> ToString(const GroupArray& groups);

    // -1 when no group holds the vertex or when there are no groups.
    static int32_t IndexOf(const GroupArray& groups, int32_t vertex);
    static int32_t IndexOfGroupMember(const ArrayRef<int32_t>& indexes, int32_t vertex, const GroupArray& groups);
    static int32_t IndexOfGroupMember(const std::vector<int32_t>& indexes, int32_t vertex, const Lookup& lookup);
    static IntSet GroupIndexes(const Lookup& lookup, const std::vector<int32_t>& vertexes);
    static IntSet GroupIndexes(const GroupArray& groups, const std::vector<int32_t>& vertexes);
    static ListRef<int32_t> AllIndexesInGroups(const GroupArray& groups, const std::vector<int32_t>& vertexes);
    static ListRef<int32_t> AllIndexesInGroups(const GroupArray& groups, const Lookup& lookup, const std::vector<int32_t>& vertexes);
    static ListRef<int32_t> FirstIndexOfEachGroup(const GroupArray& groups, const std::vector<int32_t>& vertexes);
    static ScriptRuntime::Ref<ScriptSequence> FirstIndexOfGroups(const GroupArray& groups, const std::vector<int32_t>& groupPositions);

    // Groups vertexes whose positions round to the same thousandth grid point, ordered by
    // their lowest vertex index.
    static GroupArray FromPositions(const ArrayRef<NuvroEngine::Vector3>& positions);

    static GroupArray RemoveEmptyGroups(GroupArray* groups);
    static int32_t AddToGroup(GroupArray* groups, int32_t groupPosition, int32_t vertex);
    static int32_t AddToGroup(GroupArray* groups, int32_t groupPosition, const ArrayRef<int32_t>& vertexes);
    static int32_t MergeIntoOneGroup(GroupArray* groups, const ArrayRef<int32_t>& indexes);
    // Raises an index error, changing nothing, when b is in no group.
    static GroupArray MoveIntoGroupOf(GroupArray* groups, int32_t a, int32_t b);
    static GroupArray RemoveIndexes(GroupArray* groups, const ArrayRef<int32_t>& vertexes);
    static void RemoveAndShiftIndexes(GroupArray* groups, const std::vector<int32_t>& removed);

    ArrayRef<int32_t> m_Indexes;

private:
    static SharedVertexGroup& Group(const GroupArray& groups, int32_t position);
};
} // namespace Nuvro::MeshBuilding
