/*
 * Draws the registered GUI elements for a camera whose game object has an enabled GUILayer.
 * RenderCameraGUILayer checks the layer and passes on the camera's rectangle; RenderGUIElements
 * then fetches the elements, sorts them by local z and draws those in the culling mask.
 * Registering the class also ties the element registry and the legacy GUI service to its
 * callbacks.
 */
#include "Modules/IMGUI/GUILayer.h"

#include <algorithm>

#include "Modules/IMGUI/GUIElement.h"
#include "Modules/IMGUI/LegacyGUIElementsService.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

TypeRecord GUILayer::s_Type;

namespace
{
float ElementLocalZ(GUIElement& element)
{
    GameObject* gameObject = element.GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // An element without a game object or transform sorts as depth 0.
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool LayerInMask(const GUIElement& element, uint32_t mask)
{
    const GameObject* gameObject = element.GetGameObject();
    // The range check comes before the shift, since shifting a 32-bit value by 32 or more is
    // undefined. Layer 5 tests bit value 32.
    return gameObject != nullptr && gameObject->GetLayer() < 32 && (mask & (1u << gameObject->GetLayer())) != 0;
}
} // namespace

void GUILayer::RenderGUIElements(uint32_t cullingMask, Camera& camera, const Rectf& cameraRect)
{
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    GetGUIElementRegistry().GetElements(elements);
    if (elements.empty())
        return;
    struct Entry
    {
        GUIElement* element;
        float z;
    };
    // Each z is read once up front, so the comparisons work on fixed keys and need no component
    // lookups.
    dynamic_array<Entry> sorted(kMemTempAlloc);
    sorted.reserve(elements.size());
    for (GUIElement* element : elements)
        sorted.push_back({element, ElementLocalZ(*element)});
    // Stable, so that equal depths draw in instance ID order; NaN depths keep their place.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
    for (const Entry& entry : sorted)
        if (LayerInMask(*entry.element, cullingMask))
            entry.element->RenderGUIElement(cameraRect, camera);
}

bool RenderCameraGUILayer(Camera& camera, uint32_t cullingMask, const RectInt& rect)
{
    GameObject* gameObject = camera.GetGameObject();
    GUILayer* layer = gameObject != nullptr ? gameObject->QueryComponent<GUILayer>() : nullptr;
    if (layer == nullptr || !layer->GetEnabled())
        return false;
    GUILayer::RenderGUIElements(cullingMask, camera, Rectf(float(rect.x), float(rect.y), float(rect.width), float(rect.height)));
    // True tells that an enabled layer was there, even if no element was drawn.
    return true;
}

void RegisterGUILayerClass()
{
    RegisterObjectClass({&GUILayer::s_Type, Behaviour::GetTypeStatic(), "GUILayer", "", "Core", 92, sizeof(GUILayer), &ProduceObjectOfType<GUILayer>,
                         [] {
                             GetGUIElementRegistry().Clear();
                             InstallLegacyGUIElements();
                         },
                         nullptr,
                         [] {
                             // Reverse of the set-up order: the service goes before the registry
                             // is emptied.
                             RemoveLegacyGUIElements();
                             GetGUIElementRegistry().Clear();
                         }});
}
