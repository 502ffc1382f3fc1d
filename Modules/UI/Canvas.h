#pragma once
// UI::Canvas: the component that turns a subtree into one interface surface. Canvas
// renderers below it hand their meshes to the nearest usable canvas above them; the
// canvas collects them into its render list and batches. Canvases nest: a nested canvas
// draws as part of its parent unless it overrides sorting, in which case it sorts as a
// root of its own. A root canvas in a screen-space mode drives its RectTransform to
// cover its display or its camera's view.
//
// Roots in this file: the root canvas follows parent links to the top; the sorting root
// stops at the first canvas that overrides sorting, the pixel-perfect root at the first
// that overrides pixel perfect. Main thread only.

#include <cstdint>

#include "Modules/UI/CanvasRenderList.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
class CanvasRenderer;
class RectTransform;

enum CanvasRenderMode : int32_t
{
    kScreenSpaceOverlay = 0,
    kScreenSpaceCamera = 1,
    kWorldSpace = 2,
};

enum AdditionalCanvasShaderChannels : int32_t
{
    kCanvasShaderChannelsNone = 0,
    kCanvasShaderChannelTexCoord1 = 1,
    kCanvasShaderChannelTexCoord2 = 2,
    kCanvasShaderChannelTexCoord3 = 4,
    kCanvasShaderChannelNormal = 8,
    kCanvasShaderChannelTangent = 16,
};

class Canvas : public Behaviour
{
public:
    Canvas(MemLabelId label, int creationMode);
    ~Canvas() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    static constexpr int kVersion = 3;
    // Registers the hierarchy message handler, creates the canvas manager and registers
    // the canvas change systems; CleanupClass undoes it.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;
    void CleanupBeforeDestroy() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;

    // Roots and effective values.
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    Canvas& GetSortingRoot();
    Canvas& GetPixelPerfectRoot();
    // The root's mode, with a ScreenSpaceCamera root whose camera is gone read as overlay.
    int32_t GetRenderMode();
    int32_t GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    Rectf GetPixelRect();
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() { return GetPixelPerfectRoot().m_PixelPerfect; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    int32_t GetRenderOrder();
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int32_t GetSortingOrder() { return GetSortingRoot().m_SortingOrder; }
    void SetSortingOrder(int32_t value);
    int32_t GetSortingLayerID() { return GetSortingRoot().m_SortingLayerID; }
    void SetSortingLayerID(int32_t value);
    int32_t GetSortingLayerValue() { return GetSortingRoot().m_SortingLayerValue; }
    int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = static_cast<int8_t>(display); }
    int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    void SetAdditionalShaderChannels(int32_t channels);
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    void SetSortingBucketNormalizedSize(float size) { m_SortingBucketNormalizedSize = size; }
    // The root's camera, null when it does not resolve to a live camera.
    Camera* GetWorldCamera();
    void SetWorldCameraReference(Object* camera) { m_Camera = PPtr<Object>(camera); }
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }

    // Sizing and placement of screen-space roots.
    void UpdateCanvasRectTransform(bool placeInFrontOfCamera);
    void PlaceInFrontOfCamera();
    RectTransform* GetRectTransform() const;
    Transform* GetTransform() const;

    // Hierarchy.
    void ResolveParentCanvas();
    void OnHierarchyChanged();
    void MoveForOverrideSorting();
    void UpdateRootWorldToLocal();
    const dynamic_array<Canvas*>& GetChildCanvases() const { return m_ChildCanvases; }
    float GetOrderInParent() const { return m_OrderInParent; }
    void SetOrderInParent(float order) { m_OrderInParent = order; }
    bool IsInChildList(const Canvas* child) const;
    void RemoveChild(Canvas* child);
    void AppendChild(Canvas* child);
    void SortChildCanvases();

    // Dirty marks: a new render list, new batches, or both.
    void MarkRenderListDirty() { m_RenderList.flags |= kCanvasRebuildRenderList; }
    void MarkBatchesDirty() { m_RenderList.flags |= kCanvasBuildNewBatches; }
    void MarkDirty() { m_RenderList.flags |= kCanvasRebuildRenderList | kCanvasBuildNewBatches; }
    void SetBoundsDirtyUpTheChain();

    // Per-frame work, driven by the canvas manager.
    void UpdateBatches(bool updateRectTransform);
    void RebuildRenderList();
    void AssignAbsoluteDepths();
    // Bounds of the drawn elements and of the nested canvases in root space.
    MinMaxAABB GetBounds();
    float GetGroupAlpha();
    int32_t ComputeRectBucketSize();
    // Frees the draw items and marks the canvas for a new render list and new batches.
    virtual void ReleaseBatchData();
    void WaitForBatchJobs();

    // The renderers whose changes wait for this canvas's next update.
    void AddDirtyRenderer(CanvasRenderer& renderer);
    void RemoveDirtyRenderer(CanvasRenderer& renderer);
    void ClearDirtyRenderers();
    void ApplyDirtyRenderers();
    size_t GetDirtyRendererCount() const { return m_DirtyRenderers.size(); }

    bool HasRenderEntries() const { return !m_RenderList.entries.empty(); }
    CanvasRenderList& GetRenderList() { return m_RenderList; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }

private:
    template<typename Fields>
    void TransferFields(Fields& fields);
    void RecomputeSortingLayerValue();
    void UpdateRootMatrices();
    void ReleaseRenderList();
    void CollectRenderers(Transform& node, float& counter);
    void NumberDepths(int32_t& counter);
    void AddNestedCanvasPlaceholder(Canvas& child, float& counter);

    int32_t m_RenderMode = kWorldSpace;
    PPtr<Object> m_Camera;
    CanvasRenderList m_RenderList;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas = nullptr;
    float m_OrderInParent = -1.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty = true;
    float m_SortingBucketNormalizedSize = 0.0f;
    bool m_BeingDestroyed = false;
    int32_t m_AdditionalShaderChannelsFlag = kCanvasShaderChannelsNone;
    float m_CachedPlaneDistance = 100.0f;
    bool m_CachedPixelPerfect = false;
    bool m_CachedOverrideSorting = false;
    float m_CachedBucketSize = 0.0f;
    int16_t m_SortingLayerValue = 0;
    dynamic_array<Canvas*> m_ChildCanvases{kMemCanvas};
    dynamic_array<CanvasRenderer*> m_DirtyRenderers{kMemCanvas};
};

// The first canvas on the game object or its ancestors, enabled or not.
Canvas* FindCanvasInParents(GameObject& gameObject);

// The rendering size of a display: for 0 < display < the display count that the
// display query reports, that display's size; otherwise the main screen's size.
Vector2f GetDisplaySize(int32_t displayIndex);
struct CanvasDisplayQuery
{
    int32_t (*displayCount)() = nullptr;
    // False when the display has no size to report.
    bool (*renderingSize)(int32_t displayIndex, int32_t& width, int32_t& height) = nullptr;
};
// The platform layer installs its display list here; without it only the main screen counts.
void SetCanvasDisplayQuery(const CanvasDisplayQuery& query);

int32_t GetCanvasTransformChangeSystem();
int32_t GetCanvasSiblingChangeSystem();
} // namespace UI
