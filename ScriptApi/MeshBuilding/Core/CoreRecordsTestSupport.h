/*
 * Converts braced vectors into the script arrays that the group code works on, and back again, so
 * that a test can compare a whole grouping in one check. Group order and index order are both
 * kept, so such a comparison is sensitive to order.
 */
#pragma once
// Test support: script int arrays and group arrays from braced lists, and back.

#include <cstdint>
#include <vector>

#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"

namespace Nuvro::MeshBuilding::TestSupport
{
inline ArrayRef<int32_t> Ints(const std::vector<int32_t>& values)
{
    ArrayRef<int32_t> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = values[i];
    return array;
}
inline std::vector<int32_t> Values(const ArrayRef<int32_t>& array)
{
    return std::vector<int32_t>(array->begin(), array->end());
}
inline GroupArray Groups(const std::vector<std::vector<int32_t>>& lists)
{
    return SharedVertexGroup::FromLists(lists);
}
inline std::vector<std::vector<int32_t>> Lists(const GroupArray& groups)
{
    std::vector<std::vector<int32_t>> lists;
    // Each group and its index array is read, so neither may be null here.
    for (const ScriptRuntime::Ref<SharedVertexGroup>& group : *groups.Get())
        lists.push_back(Values(group->m_Indexes));
    return lists;
}
} // namespace Nuvro::MeshBuilding::TestSupport
