#include "Modules/UI/CanvasRenderList.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchJobs.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/AABB.h"

namespace UI
{
void CanvasRenderEntry::UpdateCanvasBounds()
{
    if (localBounds.m_Min.x > localBounds.m_Max.x)
        canvasBounds = MinMaxAABB();
    else
        TransformMinMaxAABBSlow(localBounds, matrix, canvasBounds);
    const Vector3f& mn = canvasBounds.m_Min;
    const Vector3f& mx = canvasBounds.m_Max;
    rectMinForm[0] = mn.x, rectMinForm[1] = mn.y, rectMinForm[2] = -mx.x, rectMinForm[3] = -mx.y;
    rectMaxForm[0] = mx.x, rectMaxForm[1] = mx.y, rectMaxForm[2] = -mn.x, rectMaxForm[3] = -mn.y;
    flat = std::fabs(mn.z) <= 0.001f && std::fabs(mx.z) <= 0.001f ? 1 : 0;
}

void CanvasRenderEntry::ReleaseMeshData()
{
    if (meshData != nullptr)
        meshData->Release();
    meshData = nullptr;
}

bool CanvasRenderList::IsReadByBatchJobs() const
{
    const CanvasBatchBuilder* builder = GetCanvasBatchBuilder();
    return owner != nullptr && builder != nullptr && builder->HasPendingBatchJob(*owner);
}

void CanvasRenderList::WaitForBatchJobReaders()
{
    if (IsReadByBatchJobs())
        owner->WaitForBatchJobs();
}

void CanvasRenderList::Clear()
{
    DebugAssert(!IsReadByBatchJobs());
    for (CanvasRendererHandle* handle : handles)
        if (handle != nullptr && handle->list == this)
            handle->Detach();
    for (CanvasRenderEntry& entry : entries)
        entry.ReleaseMeshData();
    entries.clear();
    handles.clear();
    totalVertexCount = 0;
    totalIndexCount = 0;
    flags = 0;
}
} // namespace UI
