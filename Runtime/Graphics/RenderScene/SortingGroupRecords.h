#pragma once
// The records sorting groups publish once per frame for render loops: one per group list
// position, holding the outermost group's world position and sorting key, which stand in
// for every render item of the group's tree when transparent objects are sorted. The
// sorting groups sit above the render loops, so they install the copy as a source here.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Laid out without gaps: position, a scale that is always (1, 1, 1), sorting key.
struct SortingGroupRootRecord
{
    Vector3f position;
    Vector3f scale;
    uint32_t sortingKey;
};
static_assert(sizeof(SortingGroupRootRecord) == 28, "root records have no gaps");

typedef void (*SortingGroupRootRecordsSource)(dynamic_array<SortingGroupRootRecord>& destination);
// Null: no sorting groups, and copies come out empty.
void SetSortingGroupRootRecordsSource(SortingGroupRootRecordsSource source);
// Resizes the destination to the published record count and copies every record.
void CopySortingGroupRootRecords(dynamic_array<SortingGroupRootRecord>& destination);
