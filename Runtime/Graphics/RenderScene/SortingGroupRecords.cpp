/*
 * Holds one installed function pointer and forwards each copy to it; without one, the destination
 * is emptied, so old records don't linger.
 */
#include "Runtime/Graphics/RenderScene/SortingGroupRecords.h"

namespace
{
SortingGroupRootRecordsSource s_Source = nullptr;
} // namespace

void SetSortingGroupRootRecordsSource(SortingGroupRootRecordsSource source) { s_Source = source; }

void CopySortingGroupRootRecords(dynamic_array<SortingGroupRootRecord>& destination)
{
    if (s_Source == nullptr)
    {
        destination.clear();
        return;
    }
    s_Source(destination);
}
