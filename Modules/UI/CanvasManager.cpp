/*
 * Keeps one sorted list of root canvases and runs the canvas frame over it. The in-frame functions
 * forward to a single manager instance and do nothing while there is none. Insertion and sorting
 * share one comparison, so a canvas added alone lands where a full sort would put it. Dirty
 * renderers are held by the canvases themselves, and the manager mainly decides whether a canvas
 * may collect one. In a canvas update the script send runs before the batches, so what scripts
 * change in the send can still enter the batches of that same update.
 */
#include "Modules/UI/CanvasManager.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchJobs.h"
#include "Modules/UI/CanvasHelpers.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"

namespace UI
{
namespace
{
CanvasManager* s_CanvasManager = nullptr;
CanvasBatchBuilder* s_BatchBuilder = nullptr;

// Larger plane distances first; NaN sorts after every number so the order stays total.
bool PlaneDistanceBefore(float a, float b)
{
    // A bare a > b is false both ways for NaN against a number. NaN would then tie with both 5 and
    // 3 while 5 sorts before 3, which is no valid order for a sort.
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return a > b;
}

// The one order of the root list, for insertion and sorting alike.
bool CanvasSortsBefore(Canvas* a, Canvas* b)
{
    const int32_t modeA = a->GetRenderMode();
    const int32_t modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    // The modes are equal from here on, so testing modeA alone covers both canvases.
    if (modeA == kScreenSpaceCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return PlaneDistanceBefore(a->GetPlaneDistance(), b->GetPlaneDistance());
    if (modeA == kScreenSpaceOverlay)
    {
        const int32_t orderA = a->GetSortingOrder();
        const int32_t orderB = b->GetSortingOrder();
        if (orderA != orderB)
            return orderA < orderB;
    }
    // The last tie-break, and the only key for world-space canvases once the modes match.
    return a->GetInstanceID() < b->GetInstanceID();
}

} // namespace

void UpdateCanvasRectTransformsInFrame()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->UpdateCanvasRectTransforms();
}

void PlaceCameraCanvasesInFrame()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->PlaceCameraCanvases();
}

void UpdateCanvasesInFrame()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->UpdateCanvases();
}

void ForceUpdateCanvases()
{
    if (s_CanvasManager != nullptr)
        s_CanvasManager->UpdateCanvases();
    else
        SendWillRenderCanvases();
}

CanvasBatchBuilder* GetCanvasBatchBuilder() { return s_BatchBuilder; }
void SetCanvasBatchBuilder(CanvasBatchBuilder* builder) { s_BatchBuilder = builder; }

CanvasManager* GetCanvasManagerPtr() { return s_CanvasManager; }

void CreateCanvasManager()
{
    if (s_CanvasManager != nullptr)
        return;
    s_CanvasManager = NuvroNew<CanvasManager>(kMemCanvas);
}

void DestroyCanvasManager()
{
    if (s_CanvasManager == nullptr)
        return;
    NuvroDelete(s_CanvasManager, kMemCanvas);
    // Cleared so that the in-frame functions skip their work and a later CreateCanvasManager makes
    // a new instance instead of returning early.
    s_CanvasManager = nullptr;
}

CanvasManager::CanvasManager() = default;

CanvasManager::~CanvasManager() = default;

bool CanvasManager::IsRoot(const Canvas& canvas) const
{
    for (const Canvas* root : m_Roots)
        if (root == &canvas)
            return true;
    return false;
}

int32_t CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i] == &canvas)
            return static_cast<int32_t>(i);
    return static_cast<int32_t>(m_Roots.size());
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    // A canvas already listed keeps its place even if its sort keys have changed since;
    // SortCanvases is what moves it.
    if (IsRoot(canvas))
        return;
    size_t position = 0;
    // Stops at the first root the new canvas sorts before: order 3 among overlays 1 and 5 passes 1
    // and goes in at index 1. This relies on the list being sorted already.
    while (position < m_Roots.size() && !CanvasSortsBefore(&canvas, m_Roots[position]))
        ++position;
    m_Roots.insert(m_Roots.begin() + position, &canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
    {
        if (m_Roots[i] == &canvas)
        {
            m_Roots.erase(m_Roots.begin() + i);
            break;
        }
    }
    // Runs even when the canvas was not in the list, so a nested canvas also loses its waiting
    // renderers.
    canvas.ClearDirtyRenderers();
}

void CanvasManager::SortCanvases()
{
    SortCanvasList(m_Roots, &CanvasSortsBefore);
}

void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    GameObject* gameObject = canvas->GetGameObject();
    // A mark on an inactive canvas is dropped, not kept until it becomes active again.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    canvas->AddDirtyRenderer(renderer);
}

void CanvasManager::UnmarkRendererDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    // No activity test here, unlike in marking: a renderer must be able to leave the set of a
    // canvas that has gone inactive since.
    if (canvas != nullptr)
        canvas->RemoveDirtyRenderer(renderer);
}

void CanvasManager::DropDirtyRenderers(Canvas& canvas)
{
    canvas.ClearDirtyRenderers();
}

void CanvasManager::UpdateDirtyRenderers(Canvas& canvas)
{
    canvas.ApplyDirtyRenderers();
}

size_t CanvasManager::GetDirtyRendererCount(const Canvas& canvas) const
{
    return canvas.GetDirtyRendererCount();
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        m_Roots[i]->UpdateCanvasRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    for (size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i]->GetRenderMode() == kScreenSpaceCamera)
            m_Roots[i]->PlaceInFrontOfCamera();
}

void CanvasManager::UpdateCanvases()
{
    // The root list is first read after the send, so a canvas that a script adds or removes during
    // it is already counted in or out.
    SendWillRenderCanvases();
    // Scripts may add or remove canvases while they rebuild; walk the list as it stands.
    for (size_t i = 0; i < m_Roots.size(); ++i)
        m_Roots[i]->UpdateBatches(false);
}

void SendWillRenderCanvases()
{
    // Each lookup may come back null. The send is then skipped quietly and UpdateCanvases still
    // goes on to the batches.
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.UIModule.dll");
    ScriptingClassPtr canvasClass = image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", "Canvas") : nullptr;
    if (canvasClass == nullptr)
        return;
    ScriptMethodCall call(canvasClass, "SendWillRenderCanvases");
    if (call.GetMethod() == nullptr)
        return;
    call.Invoke();
}
} // namespace UI
