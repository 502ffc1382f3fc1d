/*
 * Passes the press and release of every item in Buttons on to two events of its own and publishes
 * one hub through a static pointer. Awake publishes it, OnEnable adds a pair of lambdas per item
 * and records their ids, and OnDisable withdraws the pointer, empties both events and uses the ids
 * to take the lambdas off again. The static pointer is only valid together with the runtime
 * generation it was stored in, so both are checked or written together.
 */
#include "Game/Map/Scene/MapButtonHub.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Held by a count of its own; a restarted script runtime forgets it.
MapButtonHub* s_ButtonHub = nullptr;
// The runtime generation s_ButtonHub belongs to; when it differs from the current one, the pointer
// must be neither followed nor released.
uint64_t s_ButtonHubGeneration = 0;

// Moves the caller's count into the static pointer. Adopt takes over the count of the previous hub
// and gives it up on return, after the new pointer is in place; storing null therefore just
// releases the old hub.
void StoreButtonHub(Ref<MapButtonHub> hub)
{
    if (s_ButtonHubGeneration != ScriptRuntime::RuntimeGeneration())
    {
        s_ButtonHub = nullptr;
        s_ButtonHubGeneration = ScriptRuntime::RuntimeGeneration();
    }
    Ref<MapButtonHub> previous = Ref<MapButtonHub>::Adopt(s_ButtonHub);
    s_ButtonHub = hub.Detach();
}
} // namespace

Ref<MapButtonHub> MapButtonHub::Instance()
{
    if (s_ButtonHubGeneration != ScriptRuntime::RuntimeGeneration())
        return nullptr;
    // Makes a new count for the caller, where Adopt would take away the one the static pointer
    // holds.
    return Ref<MapButtonHub>(s_ButtonHub);
}

void MapButtonHub::ResetStatics()
{
    s_ButtonHub = nullptr;
    s_ButtonHubGeneration = ScriptRuntime::RuntimeGeneration();
}

void MapButtonHub::Awake()
{
    NuvroEngine::Debug::Log(System::String::New(kAwakeText));
    StoreButtonHub(Ref<MapButtonHub>(this));
}

void MapButtonHub::OnEnable()
{
    // A missing list counts as empty. An item listed twice is subscribed twice and so raises each
    // event twice.
    for (int32_t i = 0; Buttons != nullptr && i < Buttons->Count(); ++i)
    {
        ItemRef item = (*Buttons)[i];
        if (item == nullptr)
            continue;
        // Captured as a plain pointer: a Ref inside the lambda would let the item keep itself
        // alive through its own events.
        Sprite2DToolkit::UIItemComponent* raw = item.Get();
        // The item's events hold the hub by a plain pointer: the hub removes them when
        // it is disabled, before it can go.
        const int press = item->Item().OnPressWithItem.Add([this, raw](Sprite2D::UIItem&) { OnButtonPressed(ItemRef(raw)); });
        const int release = item->Item().OnReleaseWithItem.Add([this, raw](Sprite2D::UIItem&) { OnButtonReleased(ItemRef(raw)); });
        m_Subscriptions.push_back({raw, press, release});
    }
}

void MapButtonHub::OnDisable()
{
    StoreButtonHub(nullptr);
    m_Pressed.Clear();
    m_Released.Clear();
    for (int32_t i = 0; Buttons != nullptr && i < Buttons->Count(); ++i)
    {
        ItemRef item = (*Buttons)[i];
        if (item == nullptr)
            continue;
        // Removes every record of the item in one pass, so a second listing of it finds nothing
        // left. erase returns the next record, which is why only the other branch advances.
        for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end();)
            if (it->item == item.Get())
            {
                item->Item().OnPressWithItem.Remove(it->press);
                item->Item().OnReleaseWithItem.Remove(it->release);
                it = m_Subscriptions.erase(it);
            }
            else
                ++it;
    }
}
} // namespace Game::Map

namespace
{
// Handlers can hold references to script objects, and the two events are not registered as fields,
// so their references are reported to the visitor here.
void TraverseMapButtonHub(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* hub = static_cast<Game::Map::MapButtonHub*>(object);
    hub->m_Pressed.VisitReferences(visitor);
    hub->m_Released.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapButtonHub, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapButtonHub")
{
    using Game::Map::MapButtonHub;
    c.Traverse(&TraverseMapButtonHub);
    c.Field("Buttons", &MapButtonHub::Buttons);
    c.Method("get_Instance", &MapButtonHub::Instance);
    c.Method("Awake", &MapButtonHub::Awake);
    c.Method("OnEnable", &MapButtonHub::OnEnable);
    c.Method("OnDisable", &MapButtonHub::OnDisable);
    c.Method("add_Pressed", &MapButtonHub::add_Pressed);
    c.Method("remove_Pressed", &MapButtonHub::remove_Pressed);
    c.Method("add_Released", &MapButtonHub::add_Released);
    c.Method("remove_Released", &MapButtonHub::remove_Released);
    c.Method("OnButtonPressed", &MapButtonHub::OnButtonPressed);
    c.Method("OnButtonReleased", &MapButtonHub::OnButtonReleased);
}
