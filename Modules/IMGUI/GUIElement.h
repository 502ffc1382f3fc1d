#pragma once
// GUIElement: the base of the legacy screen-space GUI elements, behaviours whose game
// object's transform places and scales them in viewport space, drawn by every camera
// that carries an enabled GUILayer. Enabled elements are kept in one registry, ordered
// by instance ID; enabling and disabling only queue the change, which the next render
// or hit test applies.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;

class GUIElement : public Behaviour
{
public:
    GUIElement(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Draws the element for a camera drawing into cameraRect (pixels).
    virtual void RenderGUIElement(const Rectf& cameraRect, Camera& camera) = 0;
    // The element's rectangle in pixels from the camera rect's lower-left corner, y up.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // Left and bottom edges inclusive, right and top exclusive.
    bool HitTest(float x, float y, const Rectf& cameraRect);
};

// The registered elements by instance ID, and the queued registrations and removals.
class GUIElementRegistry
{
public:
    void QueueAdd(int32_t instanceID) { m_Pending.emplace_back(true, instanceID); }
    void QueueRemove(int32_t instanceID) { m_Pending.emplace_back(false, instanceID); }
    // Applies the queued changes in order, then empties the queue.
    void ApplyPending();
    // After ApplyPending: every element that still exists, ascending by instance ID.
    void GetElements(dynamic_array<GUIElement*>& elements);
    void Clear();

private:
    std::set<int32_t> m_Elements;
    std::vector<std::pair<bool, int32_t>> m_Pending;
};

GUIElementRegistry& GetGUIElementRegistry();

void RegisterGUIElementClass();
