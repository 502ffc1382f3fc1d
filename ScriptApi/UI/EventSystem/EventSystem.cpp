/*
 * Runs the UI's input loop and owns the current selection. Enabled systems share one static list
 * whose first entry is the current one, and Update does nothing for the others. Each frame it
 * ticks the input modules, chooses one, and lets the chosen one process input unless the choice
 * changed in that frame. RefreshModules has to fill the module list before Update can find a
 * module. Modules can call back into RaycastAll, which collects and sorts hits, and
 * SetSelectedGameObject, which sends the deselect and select events.
 */
#include "ScriptApi/UI/EventSystem/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/EventExecution.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
namespace
{
// The list is created on first use and again after ResetForTests has cleared it. Returning the
// static Ref by reference is what lets ResetForTests replace it.
Ref<EventSystem::SystemList>& EnabledSystems()
{
    static Ref<EventSystem::SystemList> systems;
    if (systems.Get() == nullptr)
        systems = ScriptRuntime::New<EventSystem::SystemList>();
    return systems;
}

// Compares instead of subtracting, because a missing module is given INT32_MIN below and a
// difference with that value could overflow.
int32_t CompareIntegers(int32_t x, int32_t y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// NaN sorts before every number and equals NaN.
int32_t CompareFloats(float x, float y)
{
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    if (x == y)
        return 0;
    // Reached only when at least one value is NaN, since all three comparisons above were false.
    if (std::isnan(x))
        return std::isnan(y) ? 0 : -1;
    // Here x is a number and y is NaN, so x goes after it.
    return 1;
}

// Two refs that both compare equal to null count as the same module even if their raw pointers
// differ; otherwise the pointers decide.
bool SameModule(const Ref<BaseRaycaster>& a, const Ref<BaseRaycaster>& b)
{
    const bool aNone = a == nullptr;
    const bool bNone = b == nullptr;
    if (aNone || bNone)
        return aNone && bNone;
    return a.Get() == b.Get();
}

// A comparison that is no strict weak order (NaN, ids of equal layer value) may send an
// introsort past the list's ends: a merge sort never reads outside it.
void SortResults(EventSystem::ResultList& results)
{
    // Hits that compare equal keep the order in which the raycasters added them.
    RaycastResult* first = results.begin();
    std::stable_sort(first, first + results.Count(),
                     [](const RaycastResult& lhs, const RaycastResult& rhs) { return EventSystem::RaycastComparer(lhs, rhs) < 0; });
}
} // namespace

// Sets the defaults that a new component starts with. The module list must exist from the start,
// because RefreshModules clears it and Update reads its count without a null check.
void EventSystem::ctor()
{
    m_SendNavigationEvents = true;
    m_DragThreshold = 10;
    m_SystemInputModules = ScriptRuntime::New<ModuleList>();
    m_HasFocus = true;
}

// Gives null when no system is enabled, so callers have to expect that.
Ref<EventSystem> EventSystem::current()
{
    Ref<SystemList>& systems = EnabledSystems();
    return systems->Count() > 0 ? (*systems.Get())[0] : nullptr;
}

// Makes a system current by moving it to the front: with A, B, C enabled, passing C gives C, A, B.
// A system that isn't in the list, for instance a disabled one, is ignored.
void EventSystem::set_current(Ref<EventSystem> value)
{
    Ref<SystemList>& systems = EnabledSystems();
    const int32_t index = systems->IndexOf(value);
    if (index < 0)
        return;
    systems->RemoveAt(index);
    systems->Insert(0, value);
}

// Creates the event data once and hands out the same object on later calls, which saves an
// allocation per event. Whatever one user sets on it is still there for the next.
Ref<BaseEventData> EventSystem::cachedEventData()
{
    if (m_DummyData.Get() == nullptr)
        m_DummyData = ScriptRuntime::New<BaseEventData>(Ref<EventSystem>(this));
    return m_DummyData;
}

void EventSystem::RefreshModules()
{
    m_SystemInputModules->Clear();
    GetComponents<BaseInputModule>(m_SystemInputModules);
    // Walks backwards so that RemoveAt shifts only entries already visited; a forward walk would
    // skip the one after each removal.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        const Ref<BaseInputModule>& module = (*m_SystemInputModules.Get())[i];
        if (module == nullptr || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

// Order matters here: the old object gets its deselect event while it is still the current
// selection, then the field changes, then the new object gets its select event.
void EventSystem::SetSelectedGameObject(Ref<NuvroEngine::GameObject> selected, Ref<BaseEventData> pointer)
{
    // A select or deselect handler that tries to change the selection lands here. The nested
    // request is logged and dropped, and the outer change goes on.
    if (m_SelectionGuard)
    {
        const std::string name = selected != nullptr && selected->name().Get() != nullptr ? selected->name()->ToUtf8() : std::string("Null");
        NuvroEngine::Debug::LogError(System::String::New("Attempting to select " + name + " while already selecting an object."));
        return;
    }
    m_SelectionGuard = true;
    // The separate null test catches two refs that both compare equal to null but hold different
    // pointers. Selecting what is already selected sends no events.
    const bool bothNone = selected == nullptr && m_CurrentSelected == nullptr;
    if (bothNone || selected.Get() == m_CurrentSelected.Get())
    {
        // The guard must be released on this path too, or every later selection would be refused.
        m_SelectionGuard = false;
        return;
    }
    EventExecution::Execute<IDeselectHandler>(m_CurrentSelected, pointer, EventExecution::deselectHandler());
    m_CurrentSelected = selected;
    EventExecution::Execute<ISelectHandler>(m_CurrentSelected, pointer, EventExecution::selectHandler());
    m_SelectionGuard = false;
}

// A negative result puts lhs first. The keys run from coarse to fine, and the first that differs
// decides. Most put the higher value first, which is why rhs is passed before lhs in those calls.
int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Camera depth and the module priorities can only separate hits from different raycasters, so
    // hits of one module go straight to the layer keys.
    if (!SameModule(lhs.module, rhs.module))
    {
        Ref<NuvroEngine::Camera> lhsCamera = lhs.module != nullptr ? lhs.module->eventCamera() : nullptr;
        Ref<NuvroEngine::Camera> rhsCamera = rhs.module != nullptr ? rhs.module->eventCamera() : nullptr;
        if (lhsCamera != nullptr && rhsCamera != nullptr)
        {
            const float lhsDepth = lhsCamera->depth();
            const float rhsDepth = rhsCamera->depth();
            // The camera with the greater depth wins: depths 1 for lhs and 3 for rhs return 1, so
            // rhs comes first.
            if (!(lhsDepth == rhsDepth))
                return lhsDepth < rhsDepth ? 1 : -1;
        }
        // A hit without a module gets the lowest priority. With lhs at 5 and no rhs module, the
        // call compares INT32_MIN with 5 and returns -1, so lhs comes first.
        const int32_t lhsSortOrder = lhs.module != nullptr ? lhs.module->sortOrderPriority() : INT32_MIN;
        const int32_t rhsSortOrder = rhs.module != nullptr ? rhs.module->sortOrderPriority() : INT32_MIN;
        if (lhsSortOrder != rhsSortOrder)
            return CompareIntegers(rhsSortOrder, lhsSortOrder);
        const int32_t lhsRenderOrder = lhs.module != nullptr ? lhs.module->renderOrderPriority() : INT32_MIN;
        const int32_t rhsRenderOrder = rhs.module != nullptr ? rhs.module->renderOrderPriority() : INT32_MIN;
        if (lhsRenderOrder != rhsRenderOrder)
            return CompareIntegers(rhsRenderOrder, lhsRenderOrder);
    }
    // The ids only tell whether the layers differ; the order comes from their layer values.
    // Different ids with equal values return 0 at once, without trying the later keys.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareIntegers(NuvroEngine::SortingLayer::GetLayerValueFromID(rhs.sortingLayer), NuvroEngine::SortingLayer::GetLayerValueFromID(lhs.sortingLayer));
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareIntegers(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareIntegers(rhs.depth, lhs.depth);
    // Distance sorts in ascending order, so the nearer hit comes first: 2 against 7 returns -1.
    if (!(lhs.distance == rhs.distance))
        return CompareFloats(lhs.distance, rhs.distance);
    // Last tie-break, with the lower index first.
    return CompareFloats(lhs.index, rhs.index);
}

// Fills the list supplied by the caller and discards its old contents first, so one list can be
// reused from call to call.
void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<ResultList> raycastResults)
{
    raycastResults->Clear();
    Ref<RaycasterRegistry::RaycasterList> modules = RaycasterRegistry::GetRaycasters();
    for (int32_t i = 0; i < modules->Count(); ++i)
    {
        Ref<BaseRaycaster> module = (*modules.Get())[i];
        if (module == nullptr || !module->IsActive())
            continue;
        module->Raycast(eventData, raycastResults);
    }
    // Sorting waits until every active raycaster has added its hits, because the comparison ranks
    // hits across modules.
    SortResults(*raycastResults.Get());
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (m_CurrentInputModule == nullptr)
        return false;
    return m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

// Appends to the list, so a system enabled later doesn't displace the one that is already current.
void EventSystem::OnEnable()
{
    UIBehaviour::OnEnable();
    EnabledSystems()->Add(Ref<EventSystem>(this));
}

// Deactivates the input module before the system leaves the list. Clearing the field makes Update
// choose and activate a module afresh once the system is enabled again. If this was the current
// system, the next one in the list takes over.
void EventSystem::OnDisable()
{
    if (m_CurrentInputModule != nullptr)
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    EnabledSystems()->Remove(Ref<EventSystem>(this));
    UIBehaviour::OnDisable();
}

// Updates the whole list, not just the module in use, so that the others can notice input and ask
// to be activated. The count is read again on each pass, in case a module changes the list during
// its update.
void EventSystem::TickModules()
{
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules.Get())[i];
        if (module != nullptr)
            module->UpdateModule();
    }
}

// While the two modules are deactivated and activated, the field still names the old one. A null
// argument is allowed and leaves the system without a module.
void EventSystem::ChangeEventModule(Ref<BaseInputModule> module)
{
    if (m_CurrentInputModule.Get() == module.Get())
        return;
    if (m_CurrentInputModule != nullptr)
        m_CurrentInputModule->DeactivateModule();
    if (module != nullptr)
        module->ActivateModule();
    m_CurrentInputModule = std::move(module);
}

void EventSystem::Update()
{
    if (current().Get() != this)
        return;
    // Ticking comes first, so ShouldActivateModule below can answer from state updated in this
    // frame.
    TickModules();

    bool changedModule = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules.Get())[i];
        // The first supported module that wants control wins, so list order is the priority. If
        // that is the module already in use, the loop just ends and it goes on to process.
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule.Get() != module.Get())
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }
    // Fallback for when no module asked for control and none is active: the first supported one is
    // taken, so that there is something to process input next frame.
    if (m_CurrentInputModule == nullptr)
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            Ref<BaseInputModule> module = (*m_SystemInputModules.Get())[i];
            if (module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    // A module activated in this frame waits until the next Update before it processes.
    if (!changedModule && m_CurrentInputModule != nullptr)
        m_CurrentInputModule->Process();
}

// Debug text with rich text tags. A selected object without a name string adds nothing after the
// label.
Ref<System::String> EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>";
    if (m_CurrentSelected != nullptr && m_CurrentSelected->name().Get() != nullptr)
        text += m_CurrentSelected->name()->ToUtf8();
    text += "\n\n\n";
    if (m_CurrentInputModule != nullptr)
    {
        Ref<System::String> moduleText = m_CurrentInputModule->name();
        text += System::String::Utf8Of(moduleText);
    }
    else
        text += "No module";
    return System::String::New(text);
}

// Gives the shared list itself, so changes made through it affect which system is current.
Ref<EventSystem::SystemList> EventSystem::EventSystems()
{
    return EnabledSystems();
}

// Drops the list so that one test's systems don't carry over; the next access starts an empty one.
void EventSystem::ResetForTests()
{
    EnabledSystems() = nullptr;
}
} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::EventSystem;

NUVRO_SCRIPT_CLASS(EventSystem, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "EventSystem")
{
    // Data saved under the name m_Selected still loads into this field.
    FormerlySerializedAs(c.Field("m_FirstSelected", &EventSystem::m_FirstSelected, ScriptRuntime::kFieldPrivate), "m_Selected");
    // The script name has a lower-case s where the C++ member has a capital. Serialized data is
    // matched by the script name, so the difference has to stay.
    c.Field("m_sendNavigationEvents", &EventSystem::m_SendNavigationEvents, ScriptRuntime::kFieldPrivate);
    c.Field("m_DragThreshold", &EventSystem::m_DragThreshold, ScriptRuntime::kFieldPrivate);
    // This and the following fields are runtime state: scripts can see them as private fields, but
    // they aren't saved.
    c.Field("m_SystemInputModules", &EventSystem::m_SystemInputModules, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_CurrentInputModule", &EventSystem::m_CurrentInputModule, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_CurrentSelected", &EventSystem::m_CurrentSelected, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_HasFocus", &EventSystem::m_HasFocus, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_SelectionGuard", &EventSystem::m_SelectionGuard, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_DummyData", &EventSystem::m_DummyData, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_current", &EventSystem::current);
    c.Method("set_current", &EventSystem::set_current);
    c.Method("get_sendNavigationEvents", &EventSystem::sendNavigationEvents);
    c.Method("set_sendNavigationEvents", &EventSystem::set_sendNavigationEvents);
    c.Method("get_pixelDragThreshold", &EventSystem::pixelDragThreshold);
    c.Method("set_pixelDragThreshold", &EventSystem::set_pixelDragThreshold);
    c.Method("get_currentInputModule", &EventSystem::currentInputModule);
    c.Method("get_firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    c.Method("set_firstSelectedGameObject", &EventSystem::set_firstSelectedGameObject);
    c.Method("get_currentSelectedGameObject", &EventSystem::currentSelectedGameObject);
    c.Method("get_isFocused", &EventSystem::isFocused);
    c.Method("get_alreadySelecting", &EventSystem::isSelecting);
    c.Method("RefreshModules", &EventSystem::RefreshModules);
    // The member is overloaded, so a cast has to pick the signature; a plain member pointer would
    // be ambiguous. The one-argument form is registered next under the same name.
    c.Method("SetSelectedGameObject",
             static_cast<void (EventSystem::*)(ScriptRuntime::Ref<NuvroEngine::GameObject>, ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>)>(
                 &EventSystem::SetSelectedGameObject));
    c.Method("SetSelectedGameObject", static_cast<void (EventSystem::*)(ScriptRuntime::Ref<NuvroEngine::GameObject>)>(&EventSystem::SetSelectedGameObject));
    c.Method("RaycastAll", &EventSystem::RaycastAll);
    c.Method("IsPointerOverGameObject", static_cast<bool (EventSystem::*)(int32_t)>(&EventSystem::IsPointerOverGameObject));
    // Marked virtual, so a script class can override the enable and disable steps; Update and
    // ToString below are treated likewise.
    c.Method("OnEnable", &EventSystem::OnEnable).Virtual();
    c.Method("OnDisable", &EventSystem::OnDisable).Virtual();
    c.Method("OnApplicationFocus", &EventSystem::OnApplicationFocus);
    c.Method("Update", &EventSystem::Update).Virtual();
    c.Method("ToString", &EventSystem::ToString).Virtual();
}
