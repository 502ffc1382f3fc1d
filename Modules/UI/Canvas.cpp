/*
 * Keeps canvases linked to their parents, sized to their screen or camera, and stored and loaded.
 * A canvas without a parent, or one that overrides sorting, is held by the canvas manager; any
 * other one sits in its parent's child list, and the hierarchy code moves it between the two.
 * Changes arrive through setters, loading, transform dispatch or the broadcast hierarchy message,
 * and end in marking the canvas dirty so that it is rebuilt later. Batch jobs may still use the
 * render list, so code that clears it waits for them first.
 */
#include "Modules/UI/Canvas.h"

#include <cmath>
#include <cstring>

#include "Modules/UI/CanvasBatchJobs.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasHelpers.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformPose.h"

namespace UI
{
TypeRecord Canvas::s_Type;

namespace
{
// The setters' floor of the scale factor and reference pixels per unit; the
// consistency check keeps its own, larger floor for the scale factor.
constexpr float kMinimumCanvasScale = 0.0001f;
constexpr float kConsistentMinimumScaleFactor = 0.001f;
// Data stored before the flag existed drew with these channels: TexCoord1 | Normal |
// Tangent.
constexpr int32_t kLegacyShaderChannels = 25;

// The value -1 means not registered. InitializeClass sets the three handles, CleanupClass resets
// them, and canvases use them to announce interest in their transforms.
TransformChangeSystemHandle s_CanvasTransformSystem = -1;
TransformChangeSystemHandle s_CanvasSiblingSystem = -1;
TransformHierarchyChangeSystemHandle s_CanvasParentSystem = -1;
// Its callbacks stay unset until SetCanvasDisplayQuery is called, so GetDisplaySize tests them
// before use.
CanvasDisplayQuery s_DisplayQuery;

void OnCanvasHierarchyChangedMessage(Object* receiver, int32_t, const void*)
{
    // The cast holds because the handler is registered for the Canvas type alone.
    static_cast<Canvas*>(receiver)->OnHierarchyChanged();
}

template<typename Visit>
void ForEachCanvasOn(GameObject* gameObject, Visit&& visit)
{
    if (gameObject == nullptr)
        return;
    // Goes through the components one by one, so an object with several canvases has each of them
    // visited.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Canvas* canvas = dynamic_cast<Canvas*>(gameObject->GetComponentAt(i)))
            visit(*canvas);
}

GameObject* GameObjectAt(const TransformAccess& access)
{
    // An empty transform slot gives a null object, which ForEachCanvasOn accepts as nothing to
    // visit.
    if (access.hierarchy == nullptr || access.hierarchy->transforms[access.index] == nullptr)
        return nullptr;
    return access.hierarchy->transforms[access.index]->GetGameObject();
}

void OnCanvasParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        ForEachCanvasOn(GameObjectAt(accesses[i]), [](Canvas& canvas) {
            // A canvas that is not registered is in no list that would need updating, so its
            // parent is not resolved here.
            if (canvas.IsRegistered())
                canvas.ResolveParentCanvas();
        });
}

void Broadcast(Canvas& canvas, const EngineMessage& message)
{
    if (Transform* transform = canvas.GetTransform())
        transform->BroadcastMessage(message, nullptr);
}

void BroadcastDimensionsChange(Canvas& canvas)
{
    // The message is skipped as long as the rect transform messages have not been defined.
    if (RectTransformMessagesDefined())
        Broadcast(canvas, GetRectTransformDimensionsChangeMessage());
}

} // namespace

int32_t GetCanvasTransformChangeSystem() { return s_CanvasTransformSystem; }
int32_t GetCanvasSiblingChangeSystem() { return s_CanvasSiblingSystem; }

void SetCanvasDisplayQuery(const CanvasDisplayQuery& query) { s_DisplayQuery = query; }

Vector2f GetDisplaySize(int32_t displayIndex)
{
    // Display 0, negative numbers and displays that do not exist fall back to the main screen.
    // With two displays, index 1 asks the query and index 2 gets the screen's size.
    if (displayIndex > 0 && s_DisplayQuery.displayCount != nullptr && s_DisplayQuery.renderingSize != nullptr &&
        displayIndex < s_DisplayQuery.displayCount())
    {
        int32_t width = 0, height = 0;
        // A query that fails also falls through to the screen size below.
        if (s_DisplayQuery.renderingSize(displayIndex, width, height))
            return Vector2f(static_cast<float>(width), static_cast<float>(height));
    }
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return Vector2f(0, 0);
    return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}

Canvas* FindCanvasInParents(GameObject& gameObject)
{
    // The search begins at the object itself, not at its parent, and inactive canvases count too.
    // Without a transform there is no way up, so just the object's own components are asked.
    Transform* transform = GetGameObjectTransform(gameObject);
    if (transform == nullptr)
        return gameObject.QueryComponent<Canvas>();
    for (; transform != nullptr; transform = transform->GetParent())
        if (GameObject* owner = transform->GetGameObject())
            if (Canvas* canvas = owner->QueryComponent<Canvas>())
                return canvas;
    return nullptr;
}

Canvas::Canvas(MemLabelId label, int creationMode) : Behaviour(label, creationMode) { m_RenderList.owner = this; }

Canvas::~Canvas() = default;

void Canvas::InitializeClass()
{
    // The handler is what makes the hierarchy broadcasts of this file reach OnHierarchyChanged on
    // the canvases below the sender.
    GetMessageDispatchTable().RegisterHandler(GetTypeStatic(), GetCanvasHierarchyChangedMessage(), &OnCanvasHierarchyChangedMessage, nullptr);
    CreateCanvasManager();
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        // The test against -1 keeps a repeated initialization from registering a system twice.
        // This system and the sibling one have no callback; their handles are given out by the
        // getters above, while the parent system below calls back directly.
        if (s_CanvasTransformSystem == -1)
            s_CanvasTransformSystem = changes->RegisterSystem(
                "gTransformGlobalTRSChangeSystem", (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale));
        if (s_CanvasSiblingSystem == -1)
            s_CanvasSiblingSystem = changes->RegisterSystem("gSiblingHierarchyChangeSystem", 1u << kTransformChangeSiblingOrder);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_CanvasParentSystem == -1)
        s_CanvasParentSystem = hierarchy->RegisterSystem("gParentHierarchyChangeSystem", kHierarchyChangeParent, &OnCanvasParentHierarchyChanged);
}

void Canvas::CleanupClass()
{
    DestroyCanvasManager();
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_CanvasParentSystem != -1)
        hierarchy->UnregisterSystem(s_CanvasParentSystem);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        if (s_CanvasTransformSystem != -1)
            changes->UnregisterSystem(s_CanvasTransformSystem);
        if (s_CanvasSiblingSystem != -1)
            changes->UnregisterSystem(s_CanvasSiblingSystem);
    }
    // Resetting the handles lets a later InitializeClass register the systems again.
    s_CanvasTransformSystem = s_CanvasSiblingSystem = s_CanvasParentSystem = -1;
}

// ---- Roots and effective values ----

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    // The walk ends at the canvas without a parent, so the parent links must never form a cycle.
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    // Stops early at a canvas that overrides sorting, which makes such a canvas the sorting root
    // of itself and of the canvases below it.
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Canvas& Canvas::GetPixelPerfectRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Camera* Canvas::GetWorldCamera()
{
    // The camera comes from the root, so one stored on a nested canvas is not used. The cast gives
    // null if the reference leads to another kind of object.
    return dynamic_cast<Camera*>(GetRootCanvas().m_Camera.Get());
}

int32_t Canvas::GetRenderMode()
{
    Canvas& root = GetRootCanvas();
    // Camera mode without a camera counts as overlay. Callers that see kScreenSpaceCamera can
    // therefore rely on GetWorldCamera not being null.
    if (root.m_RenderMode == kScreenSpaceCamera && root.GetWorldCamera() == nullptr)
        return kScreenSpaceOverlay;
    return root.m_RenderMode;
}

Rectf Canvas::GetPixelRect()
{
    // In camera mode a nested canvas passes the question up until the root answers with its
    // camera's rectangle. Other modes use the size of the target display, starting at (0, 0).
    if (GetRenderMode() == kScreenSpaceCamera)
    {
        if (m_ParentCanvas != nullptr)
            return m_ParentCanvas->GetPixelRect();
        if (Camera* camera = GetWorldCamera())
            return camera->GetPixelRect();
    }
    const Vector2f size = GetDisplaySize(m_TargetDisplay);
    return Rectf(0, 0, size.x, size.y);
}

int32_t Canvas::GetRenderOrder()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    return manager != nullptr ? manager->GetRenderOrder(*this) : 0;
}

Transform* Canvas::GetTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? GetGameObjectTransform(*gameObject) : nullptr;
}

RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = GetTransform();
    // Null means either no transform at all or a plain one; the sizing code skips its own canvas
    // in both cases.
    return IsRectTransform(transform) ? static_cast<RectTransform*>(transform) : nullptr;
}

// ---- Setters ----

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // NaN would slip past both comparisons below, as it is neither smaller than the floor nor
    // equal to the old value, and would then be stored.
    if (std::isnan(value))
        return;
    // Zero and negative values become 0.0001, which keeps the divisions by the scale in
    // UpdateCanvasRectTransform away from zero.
    if (value < kMinimumCanvasScale)
        value = kMinimumCanvasScale;
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // The rect transform is resized before the message goes out, so receivers that read the size
    // see the new one.
    root.UpdateCanvasRectTransform(true);
    BroadcastDimensionsChange(root);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    // NaN is refused like the scale factor's: it would never compare equal again.
    if (std::isnan(value))
        return;
    if (value < kMinimumCanvasScale)
        value = kMinimumCanvasScale;
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    // Unlike the scale factor, this value plays no part in the canvas's own size, so the message
    // is sent without resizing.
    BroadcastDimensionsChange(root);
}

void Canvas::SetOverrideSorting(bool value)
{
    // The flag has a meaning just for nested canvases, so a root refuses it.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    // The flag has to change first, because MoveForOverrideSorting reads it to choose the list the
    // canvas goes to.
    m_OverrideSorting = value;
    MoveForOverrideSorting();
}

void Canvas::SetSortingOrder(int32_t value)
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    // Just the low 16 bits are kept, so 70000 is stored as 4464.
    m_SortingOrder = static_cast<int16_t>(value);
    if (GetRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
}

void Canvas::SetSortingLayerID(int32_t value)
{
    // Overlay canvases have no sorting layer to set, and a nested canvas that does not override
    // sorting takes its parent's.
    if (GetRenderMode() == kScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManager();
    // An ID the tag manager does not know becomes 0, as does any ID when there is no tag manager.
    // This comes before the comparison, so an unknown ID on a canvas that already has 0 changes
    // nothing.
    if (value != 0 && (tags == nullptr || !tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(value))))
        value = 0;
    if (value == m_SortingLayerID)
        return;
    m_SortingLayerID = value;
    RecomputeSortingLayerValue();
}

void Canvas::SetAdditionalShaderChannels(int32_t channels)
{
    if (channels == m_AdditionalShaderChannelsFlag)
        return;
    m_AdditionalShaderChannelsFlag = channels;
    MarkDirty();
}

void Canvas::RecomputeSortingLayerValue()
{
    TagManager* tags = GetTagManager();
    // The ID is what is stored, while the value derived from it is what the sorting compares, so
    // it has to be recomputed whenever the ID changes.
    m_SortingLayerValue = tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID))) : 0;
}

// ---- Hierarchy ----

bool Canvas::IsInChildList(const Canvas* child) const
{
    for (const Canvas* c : m_ChildCanvases)
        if (c == child)
            return true;
    return false;
}

void Canvas::RemoveChild(Canvas* child)
{
    for (size_t i = 0; i < m_ChildCanvases.size(); ++i)
    {
        if (m_ChildCanvases[i] == child)
        {
            // AppendChild lets a canvas in once at most, so the search can stop after the first
            // hit and need not go on over the shifted list.
            m_ChildCanvases.erase(m_ChildCanvases.begin() + i);
            child->ClearDirtyRenderers();
            return;
        }
    }
}

void Canvas::AppendChild(Canvas* child)
{
    if (!IsInChildList(child))
        m_ChildCanvases.push_back(child);
}

void Canvas::SetBoundsDirtyUpTheChain()
{
    // Marks this canvas and its ancestors up to the root.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

void Canvas::ResolveParentCanvas()
{
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    Canvas* found = nullptr;
    // The search starts at the parent, because FindCanvasInParents includes the object it is given
    // and would otherwise return this canvas.
    for (Transform* from = transform->GetParent(); from != nullptr && from->GetGameObject() != nullptr;)
    {
        Canvas* candidate = FindCanvasInParents(*from->GetGameObject());
        if (candidate == nullptr)
            break;
        GameObject* owner = candidate->GetGameObject();
        // Canvases that are inactive and unregistered, or about to be destroyed, are passed over
        // and the search resumes above them. If B under A is being destroyed, a canvas below B
        // skips it and ends up with A as its parent.
        if ((owner->IsActiveInHierarchy() || candidate->IsRegistered()) && !candidate->m_BeingDestroyed)
        {
            found = candidate;
            break;
        }
        Transform* candidateTransform = candidate->GetTransform();
        from = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    if (found == m_ParentCanvas)
        return;

    // The old chain is marked while the link to it still exists; the new chain follows below.
    if (m_ParentCanvas != nullptr)
    {
        m_BoundsDirty = true;
        m_ParentCanvas->SetBoundsDirtyUpTheChain();
    }
    if (found != nullptr)
        found->SetBoundsDirtyUpTheChain();

    CanvasManager* manager = GetCanvasManagerPtr();
    // The old parent and the override flag tell which list holds the canvas now, so it must be
    // taken out before the link is changed.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(*this);
    }
    else
    {
        m_ParentCanvas->RemoveChild(this);
        m_ParentCanvas->MarkRenderListDirty();
    }

    m_ParentCanvas = found;
    // The same rule picks the new place: the manager for a root or an overriding canvas, the new
    // parent's child list otherwise.
    if (found == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->AddCanvas(*this);
    }
    else if (!found->IsInChildList(this))
    {
        found->AppendChild(this);
        found->MarkRenderListDirty();
    }
}

void Canvas::OnHierarchyChanged()
{
    // The render list is marked even when the canvas is not registered; the steps after the check
    // are for registered ones.
    MarkRenderListDirty();
    if (!IsRegistered())
        return;
    // The parent comes first, because the matrix taken next belongs to the root that this link
    // leads to.
    ResolveParentCanvas();
    UpdateRootWorldToLocal();
    MarkBatchesDirty();
}

void Canvas::MoveForOverrideSorting()
{
    // Bringing the cached flag up to date here keeps OnLoaded from seeing a difference and moving
    // the canvas again.
    m_CachedOverrideSorting = m_OverrideSorting;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr)
    {
        if (m_OverrideSorting)
        {
            m_ParentCanvas->RemoveChild(this);
            if (manager != nullptr)
                manager->AddCanvas(*this);
        }
        else
        {
            m_ParentCanvas->AppendChild(this);
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
        }
    }
    Broadcast(*this, GetCanvasHierarchyChangedMessage());
    UpdateRootWorldToLocal();
    MarkDirty();
}

void Canvas::UpdateRootWorldToLocal()
{
    // If the root has no transform, the previous matrix stays in place.
    if (Transform* rootTransform = GetRootCanvas().GetTransform())
        m_RenderList.rootWorldToLocal = rootTransform->GetWorldToLocalMatrix();
}

void Canvas::SortChildCanvases()
{
    SortCanvasList(m_ChildCanvases, [](Canvas* a, Canvas* b) {
        // Layer and order are compared on the sorting roots. Children that do not override sorting
        // share their root, so both tie and m_OrderInParent decides between them.
        Canvas& rootA = a->GetSortingRoot();
        Canvas& rootB = b->GetSortingRoot();
        // The layer counts before the order, so layer value 0 with order 10 comes before layer
        // value 1 with order 0. In overlay mode the layer is ignored.
        if (a->GetRenderMode() != kScreenSpaceOverlay && rootA.m_SortingLayerValue != rootB.m_SortingLayerValue)
            return rootA.m_SortingLayerValue < rootB.m_SortingLayerValue;
        if (rootA.m_SortingOrder != rootB.m_SortingOrder)
            return rootA.m_SortingOrder < rootB.m_SortingOrder;
        // An order of -1 on either side makes the pair compare as equal.
        if (a->m_OrderInParent == -1.0f || b->m_OrderInParent == -1.0f)
            return false;
        return a->m_OrderInParent < b->m_OrderInParent;
    });
}

// ---- Screen-space sizing ----

void Canvas::UpdateCanvasRectTransform(bool placeInFrontOfCamera)
{
    RectTransform* rectTransform = GetRectTransform();
    // The stored mode is tested here and the effective one further down, so a camera canvas
    // without a camera still gets in and is laid out as an overlay. Canvases in other modes keep
    // the transform they have.
    if (IsRootCanvas() && (m_RenderMode == kScreenSpaceOverlay || m_RenderMode == kScreenSpaceCamera) && rectTransform != nullptr)
    {
        // With both anchors at the same point, the size delta set below is the size of the
        // rectangle itself, and the centred pivot makes its position the middle of the canvas.
        rectTransform->SetAnchorMin(Vector2f(0, 0));
        rectTransform->SetAnchorMax(Vector2f(0, 0));
        rectTransform->SetPivot(Vector2f(0.5f, 0.5f));
        const float scale = m_ScaleFactor;
        if (GetRenderMode() == kScreenSpaceCamera)
        {
            Camera* camera = GetWorldCamera();
            const Rectf pixels = camera->GetPixelRect();
            float unitsPerPixel = 1.0f;
            Vector2f size(pixels.width, pixels.height);
            // A height of zero or NaN cannot be divided by, so one unit per pixel and the plain
            // pixel size remain in force.
            if (pixels.height != 0.0f && !std::isnan(pixels.height))
            {
                const Vector2f frustum = camera->GetFrustumSize(m_PlaneDistance);
                // If the view is 10 units high at the plane distance and covers 1080 pixels, one
                // pixel is about 0.00926 units. Dividing the frustum size by that gives the size
                // back in pixels.
                unitsPerPixel = frustum.y / pixels.height;
                size = unitsPerPixel != 0.0f ? Vector2f(frustum.x / unitsPerPixel, frustum.y / unitsPerPixel) : Vector2f(0, 0);
            }
            // A scale of 2 on 1920x1080 pixels gives a canvas of 960x540 units, and the doubled
            // local scale makes it fill the same area again.
            const Vector2f sizeDelta(size.x / scale, size.y / scale);
            const Vector2f& current = rectTransform->GetSizeDelta();
            // Writing just on a difference avoids reporting a transform change when nothing moved.
            if (sizeDelta.x != current.x || sizeDelta.y != current.y)
                rectTransform->SetSizeDelta(sizeDelta);
            const float localScale = unitsPerPixel * scale;
            const Vector3f currentScale = rectTransform->GetLocalScale();
            if (currentScale.x != localScale || currentScale.y != localScale || currentScale.z != localScale)
                rectTransform->SetLocalScale(Vector3f(localScale, localScale, localScale));
            if (placeInFrontOfCamera)
                PlaceInFrontOfCamera();
        }
        else
        {
            const Vector2f size = GetDisplaySize(m_TargetDisplay);
            const Vector2f sizeDelta(size.x / scale, size.y / scale);
            const Vector2f& current = rectTransform->GetSizeDelta();
            if (sizeDelta.x != current.x || sizeDelta.y != current.y)
                rectTransform->SetSizeDelta(sizeDelta);
            // An overlay canvas uses one world unit per pixel, so 1920x1080 is centred at (960,
            // 540). With a parent, the anchored position needs that point in the parent's space.
            const Vector3f centre(size.x * 0.5f, size.y * 0.5f, 0.0f);
            Vector3f anchored = centre;
            if (Transform* parent = rectTransform->GetParent())
                anchored = parent->InverseTransformPoint(centre);
            const Vector2f currentAnchored = rectTransform->GetAnchoredPosition();
            const float dx = anchored.x - currentAnchored.x, dy = anchored.y - currentAnchored.y;
            // The distance is squared, so shifts of up to 0.0001 units are ignored.
            if (dx * dx + dy * dy > 1e-8f)
                rectTransform->SetAnchoredPosition(Vector2f(anchored.x, anchored.y));
            const TransformAccess access = rectTransform->GetTransformAccess();
            if (access.hierarchy != nullptr)
            {
                // The world pose is set directly with a diagonal scale and no rotation, so that
                // the canvas faces the screen whatever transforms lie above it.
                Matrix3x3f worldScale(Matrix3x3f::IdentityTag{});
                worldScale.Get(0, 0) = worldScale.Get(1, 1) = worldScale.Get(2, 2) = scale;
                TransformPose::SetWorldPose(*access.hierarchy, static_cast<int32_t>(access.index), centre, Quaternionf(0, 0, 0, 1), worldScale);
            }
        }
        rectTransform->QueueChanges();
    }
    // The recursion follows the child lists. Nested canvases that override sorting are kept by the
    // manager instead and are not reached from here.
    for (size_t i = 0; i < m_ChildCanvases.size(); ++i)
        m_ChildCanvases[i]->UpdateCanvasRectTransform(true);
}

void Canvas::PlaceInFrontOfCamera()
{
    // Past this check the effective mode is camera mode, which guarantees that the camera used
    // below exists.
    if (!IsRootCanvas() || GetRenderMode() != kScreenSpaceCamera)
        return;
    Camera* camera = GetWorldCamera();
    RectTransform* rectTransform = GetRectTransform();
    Transform* cameraTransform = camera->GetGameObject() != nullptr ? GetGameObjectTransform(*camera->GetGameObject()) : nullptr;
    // A camera below the canvas would move along with it, so each placement would shift the target
    // again.
    if (rectTransform == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(rectTransform))
        return;
    const float distance = m_PlaneDistance;
    const Vector3f shift = camera->GetPhysicalLensShiftOffset();
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The offset is given in the camera's space and then rotated. The lens shift grows with the
    // distance: 0.1 at a plane distance of 100 moves the canvas 10 units sideways.
    const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(distance * shift.x, distance * shift.y, distance));
    bool moved = false;
    const Vector3f offset = target - rectTransform->GetPosition();
    // This is a squared distance, so the canvas stays put when it is within 0.00001 units of the
    // target. The rotation below is compared exactly.
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > 1e-10f)
    {
        rectTransform->SetPosition(target);
        moved = true;
    }
    const Quaternionf current = rectTransform->GetRotation();
    if (current.x != rotation.x || current.y != rotation.y || current.z != rotation.z || current.w != rotation.w)
    {
        rectTransform->SetRotation(rotation);
        moved = true;
    }
    rectTransform->QueueChanges();
    if (moved)
        rectTransform->UpdateRectTransform(false);
}

// ---- Lifecycle ----

void Canvas::RegisterWithManager()
{
    if (Transform* transform = GetTransform())
    {
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
        {
            if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
            {
                // UnregisterFromManager takes back the same three interests, so a system added
                // here has to be added there too.
                changes->SetSystemInterested(*access.hierarchy, access.index, s_CanvasTransformSystem, true);
                changes->SetSystemInterested(*access.hierarchy, access.index, s_CanvasSiblingSystem, true);
            }
            if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
                hierarchy->SetSystemInterested(*access.hierarchy, access.index, s_CanvasParentSystem, true);
        }
    }
    // The canvas goes to the manager before the broadcast, since OnHierarchyChanged stops early on
    // an unregistered canvas. Resolving the parent can then move it on to a child list.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(*this);
    m_BeingDestroyed = false;
    Broadcast(*this, GetCanvasHierarchyChangedMessage());
    // The parent link is needed by now, because it decides whether this canvas is sized to the
    // screen as a root.
    UpdateCanvasRectTransform(true);
    UpdateRootWorldToLocal();
    MarkDirty();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkDirty();
}

void Canvas::UnregisterFromManager()
{
    // The canvas is removed from the list its parent and override flag put it in, while both still
    // describe that place.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
    {
        m_ParentCanvas->RemoveChild(this);
        m_ParentCanvas->MarkRenderListDirty();
    }
    else if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveCanvas(*this);
    Broadcast(*this, GetCanvasHierarchyChangedMessage());
    // Cleared after the broadcast, so no link that the handlers may have left behind outlasts the
    // registration.
    m_ParentCanvas = nullptr;
    ReleaseRenderList();
    if (Transform* transform = GetTransform())
    {
        const TransformAccess access = transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
        {
            if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
            {
                changes->SetSystemInterested(*access.hierarchy, access.index, s_CanvasTransformSystem, false);
                changes->SetSystemInterested(*access.hierarchy, access.index, s_CanvasSiblingSystem, false);
            }
            if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
                hierarchy->SetSystemInterested(*access.hierarchy, access.index, s_CanvasParentSystem, false);
        }
    }
}

void Canvas::ReleaseRenderList()
{
    // A job may still be working on the render list, so it has to finish before the list is
    // cleared.
    WaitForBatchJobs();
    m_RenderList.Clear();
    ClearDirtyRenderers();
}

void Canvas::WillDestroyComponent()
{
    // The flag is set before the broadcast, so canvases below that now look for a parent pass over
    // this one.
    m_BeingDestroyed = true;
    Broadcast(*this, GetCanvasHierarchyChangedMessage());
}

void Canvas::CleanupBeforeDestroy()
{
    WaitForBatchJobs();
    m_RenderList.Clear();
    ClearDirtyRenderers();
    // The builder gives up what it holds for this canvas before the batch data is replaced by an
    // empty one.
    if (CanvasBatchBuilder* builder = GetCanvasBatchBuilder())
        builder->ReleaseBatchData(*this);
    m_BatchData = CanvasBatchData();
    // Nothing may keep pointing here once the canvas is gone, whatever path destroyed it.
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr)
        manager->RemoveCanvas(*this);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->RemoveChild(this);
    m_ParentCanvas = nullptr;
    for (Canvas* child : m_ChildCanvases)
    {
        // The children lose their parent and, if registered, go to the manager like roots. The
        // loop clears the links directly, as RemoveChild would change the list it runs over.
        child->m_ParentCanvas = nullptr;
        if (manager != nullptr && child->IsRegistered())
            manager->AddCanvas(*child);
    }
    m_ChildCanvases.clear();
    // The base class goes last, because the steps above still use the canvas as a component.
    Behaviour::CleanupBeforeDestroy();
}

void Canvas::ReleaseBatchData()
{
    WaitForBatchJobs();
    if (CanvasBatchBuilder* builder = GetCanvasBatchBuilder())
        builder->ReleaseBatchData(*this);
    // The render list is left alone and the canvas marked dirty, so the batches can be built anew
    // from it.
    m_BatchData.batches.clear();
    m_BatchData.drawItems.clear();
    m_BatchData.drawItemsInUse = 0;
    m_BatchData.vertexChannelMask = 0;
    MarkDirty();
}

void Canvas::WaitForBatchJobs()
{
    if (CanvasBatchBuilder* builder = GetCanvasBatchBuilder())
        builder->WaitForBatchJob(*this);
}

void Canvas::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    MarkDirty();
    // loadMode is a set of bits, so several of these blocks can run in one call.
    if ((loadMode & (1 | 4)) != 0 && IsRegistered())
    {
        UpdateCanvasRectTransform(true);
        BroadcastDimensionsChange(*this);
    }
    if ((loadMode & (1 | 4 | 8)) != 0)
        RecomputeSortingLayerValue();
    // These modes take the loaded values as the starting point. The caches are filled before the
    // comparison below, so a call that has bit 16 as well finds no differences.
    if ((loadMode & (1 | 2)) != 0)
    {
        m_CachedPlaneDistance = m_PlaneDistance;
        m_CachedPixelPerfect = m_PixelPerfect;
        m_CachedOverrideSorting = m_OverrideSorting;
        m_CachedBucketSize = m_SortingBucketNormalizedSize;
    }
    // With bit 16 the fields may have been changed without the setters, so each one is compared
    // with its cached value and the matching follow-up work is done here.
    if ((loadMode & 16) != 0)
    {
        if (m_PlaneDistance != m_CachedPlaneDistance)
        {
            m_CachedPlaneDistance = m_PlaneDistance;
            if (IsRootCanvas())
            {
                if (CanvasManager* manager = GetCanvasManagerPtr())
                    manager->SortCanvases();
                MarkDirty();
            }
        }
        if (m_PixelPerfect != m_CachedPixelPerfect)
        {
            m_CachedPixelPerfect = m_PixelPerfect;
            BroadcastDimensionsChange(*this);
        }
        if (m_OverrideSorting != m_CachedOverrideSorting)
            MoveForOverrideSorting();
        if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
        {
            // The value is limited to the range 0 to 1, with NaN becoming 0. It is then compared
            // again: with 1 cached, a loaded 1.7 becomes 1 and nothing is marked dirty.
            m_SortingBucketNormalizedSize = std::isnan(m_SortingBucketNormalizedSize) ? 0.0f : std::fmin(std::fmax(m_SortingBucketNormalizedSize, 0.0f), 1.0f);
            if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
            {
                m_CachedBucketSize = m_SortingBucketNormalizedSize;
                MarkDirty();
            }
        }
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // The negated comparison also catches NaN, which a plain less-than test would let through.
    if (!(m_ScaleFactor >= kConsistentMinimumScaleFactor))
        m_ScaleFactor = kConsistentMinimumScaleFactor;
    if (m_ParentCanvas != nullptr)
    {
        CanvasManager* manager = GetCanvasManagerPtr();
        // A nested canvas must be in its parent's child list exactly when it does not override
        // sorting. If the flag and the list disagree, the flag wins and the canvas is moved.
        const bool listed = m_ParentCanvas->IsInChildList(this);
        bool moved = false;
        if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->RemoveChild(this);
            if (manager != nullptr)
                manager->AddCanvas(*this);
            moved = true;
        }
        else if (!listed && !m_OverrideSorting)
        {
            m_ParentCanvas->AppendChild(this);
            if (manager != nullptr)
                manager->RemoveCanvas(*this);
            moved = true;
        }
        if (moved)
        {
            Broadcast(*this, GetCanvasHierarchyChangedMessage());
            UpdateRootWorldToLocal();
            MarkDirty();
        }
    }
    if (GetRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
    GameObject* gameObject = GetGameObject();
    // The sizing code needs a RectTransform, so an object that has none is given one.
    if (gameObject != nullptr && GetRectTransform() == nullptr)
        AddComponentByName(*gameObject, "RectTransform", nullptr);
    MarkDirty();
}

// ---- Serialized form ----

template<typename Fields>
void Canvas::TransferFields(Fields& fields)
{
    // Writing, both ways of reading and the type tree share this one function, so they cannot
    // drift apart. The order of the calls is the stored layout; changing it changes the format for
    // all four.
    fields.Version(kVersion);
    fields.Basic("m_RenderMode", m_RenderMode);
    fields.Reference("m_Camera", m_Camera, "Camera");
    fields.Basic("m_PlaneDistance", m_PlaneDistance);
    fields.Basic("m_PixelPerfect", m_PixelPerfect);
    fields.Basic("m_ReceivesEvents", m_ReceivesEvents);
    fields.Basic("m_OverrideSorting", m_OverrideSorting);
    fields.Basic("m_OverridePixelPerfect", m_OverridePixelPerfect);
    fields.Basic("m_SortingBucketNormalizedSize", m_SortingBucketNormalizedSize);
    fields.Basic("m_AdditionalShaderChannelsFlag", m_AdditionalShaderChannelsFlag);
    fields.Align();
    fields.Basic("m_SortingLayerID", m_SortingLayerID, 0x800001);
    fields.Basic("m_SortingOrder", m_SortingOrder, 1);
    fields.Basic("m_TargetDisplay", m_TargetDisplay, 1);
}

void Canvas::WriteToStream(StreamWriteTransfer& transfer)
{
    // The base part comes first in the stream, and the other transfer functions have to follow the
    // same order.
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Canvas::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Canvas::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Canvas::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
    // This runs after the fields have been read, so it replaces whatever the flag held for data of
    // version 2 or older. The plain stream reader has no such step and takes the fields in their
    // current form.
    if (transfer.IsStoredVersionAtMost(2))
        m_AdditionalShaderChannelsFlag = kLegacyShaderChannels;
}

void Canvas::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    // The camera is the one reference among the stored fields, so it is named directly. A new
    // reference field has to be added here as well as in TransferFields.
    fields.Reference("m_Camera", m_Camera, "Camera");
}
} // namespace UI
