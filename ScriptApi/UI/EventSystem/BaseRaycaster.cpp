/*
 * Keeps the one list of enabled raycasters and the hooks that maintain it. A raycaster enters the
 * list when enabled and leaves it when disabled, and readers get the list itself through the
 * registry. The end of the file describes the class to the script runtime.
 */
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::UI
{
namespace
{
// Returns the static reference itself, so that the reset can empty it; the next use then makes a
// new list.
Ref<RaycasterRegistry::RaycasterList>& Raycasters()
{
    static Ref<RaycasterRegistry::RaycasterList> raycasters;
    if (raycasters.Get() == nullptr)
        raycasters = ScriptRuntime::New<RaycasterRegistry::RaycasterList>();
    return raycasters;
}

// Gives "Null" for a missing object and for one whose native part is gone, so the name is read
// only from a live object.
std::string NameOrNone(NuvroEngine::Object* object)
{
    if (object == nullptr || object->m_CachedPtr == nullptr)
        return "Null";
    Ref<System::String> name = object->name();
    return System::String::Utf8Of(name);
}
} // namespace

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster>(this));
}

void BaseRaycaster::OnDisable()
{
    // Mirrors OnEnable in reverse, so the raycaster is listed only between the base class's enable
    // and disable steps.
    RaycasterRegistry::RemoveRaycaster(Ref<BaseRaycaster>(this));
    UIBehaviour::OnDisable();
}

Ref<System::String> BaseRaycaster::ToString()
{
    Ref<NuvroEngine::Camera> camera = eventCamera();
    const std::string text = "Name: " + NameOrNone(gameObject().Get()) + "\neventCamera: " + NameOrNone(camera.Get()) +
                             "\nsortOrderPriority: " + std::to_string(sortOrderPriority()) + "\nrenderOrderPriority: " + std::to_string(renderOrderPriority());
    return System::String::New(text);
}

void RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList>& raycasters = Raycasters();
    // A second entry would outlast the single removal on disable.
    if (raycasters->Contains(baseRaycaster))
        return;
    raycasters->Add(baseRaycaster);
}

void RaycasterRegistry::RemoveRaycaster(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList>& raycasters = Raycasters();
    if (!raycasters->Contains(baseRaycaster))
        return;
    raycasters->Remove(baseRaycaster);
}

Ref<RaycasterRegistry::RaycasterList> RaycasterRegistry::GetRaycasters()
{
    // This is the live list, not a copy: enabling or disabling a raycaster during a walk changes
    // what is being walked.
    return Raycasters();
}

void RaycasterRegistry::ResetForTests()
{
    Raycasters() = nullptr;
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::BaseRaycaster;

NUVRO_SCRIPT_CLASS(BaseRaycaster, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "BaseRaycaster")
{
    c.Flags(ScriptRuntime::kClassAbstract);
    c.Method("Raycast", &BaseRaycaster::Raycast).Virtual();
    c.Method("get_eventCamera", &BaseRaycaster::eventCamera).Virtual();
    c.Method("get_sortOrderPriority", &BaseRaycaster::sortOrderPriority).Virtual();
    c.Method("get_renderOrderPriority", &BaseRaycaster::renderOrderPriority).Virtual();
    c.Method("OnEnable", &BaseRaycaster::OnEnable).Virtual();
    c.Method("OnDisable", &BaseRaycaster::OnDisable).Virtual();
    c.Method("ToString", &BaseRaycaster::ToString).Virtual();
}
