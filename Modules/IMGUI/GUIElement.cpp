/*
 * Keeps track of enabled GUI elements by instance ID and tests points against their rectangles.
 * Enabling and disabling queue an ID, and GetElements applies the queue before it resolves the IDs
 * to objects.
 */
#include "Modules/IMGUI/GUIElement.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"

TypeRecord GUIElement::s_Type;

void GUIElement::RegisterWithManager()
{
    GetGUIElementRegistry().QueueAdd(GetInstanceID());
}

void GUIElement::UnregisterFromManager()
{
    GetGUIElementRegistry().QueueRemove(GetInstanceID());
}

bool GUIElement::HitTest(float x, float y, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    // With x 10 and width 20, 10 hits and 30 does not, so of two adjoining rectangles only one
    // takes a point on their shared edge.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

void GUIElementRegistry::ApplyPending()
{
    // Queue order decides: add then remove leaves the ID out, remove then add leaves it in.
    for (const auto& [add, instanceID] : m_Pending)
    {
        if (add)
            m_Elements.insert(instanceID);
        else
            m_Elements.erase(instanceID);
    }
    m_Pending.clear();
}

void GUIElementRegistry::GetElements(dynamic_array<GUIElement*>& elements)
{
    ApplyPending();
    for (int32_t instanceID : m_Elements)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Appends without clearing the caller's array.
        if (object != nullptr && object->IsDerivedFrom(GUIElement::GetTypeStatic()))
            elements.push_back(static_cast<GUIElement*>(object));
    }
}

void GUIElementRegistry::Clear()
{
    m_Elements.clear();
    m_Pending.clear();
}

GUIElementRegistry& GetGUIElementRegistry()
{
    static GUIElementRegistry registry;
    return registry;
}

void RegisterGUIElementClass()
{
    RegisterObjectClass({&GUIElement::s_Type, Behaviour::GetTypeStatic(), "GUIElement", "", "Core", 133, sizeof(GUIElement), nullptr});
}
