/*
 * Keeps one bus object, made on first use, whose map leads from a name to the event that holds
 * that name's listeners. Subscribe is the one call that adds to the map; the others look the name
 * up first. Nothing here removes a single entry, so HasEvent stays true after the last listener
 * leaves, until ResetStatics drops the bus.
 */
#include "Game/Core/Services/NamedEvents.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
ScriptRuntime::RunObject<NamedEvents> s_NamedEventsBus;

void TraverseNamedEvents(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (auto& [name, event] : static_cast<NamedEvents*>(object)->m_Events)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&event));
}
} // namespace

Ref<NamedEvents> NamedEvents::Bus()
{
    return s_NamedEventsBus.GetOrMake([] { return ScriptRuntime::New<NamedEvents>(); });
}

void NamedEvents::ResetStatics()
{
    s_NamedEventsBus.Clear();
}

void NamedEvents::Subscribe(const std::string& name, const Listener& listener)
{
    Ref<NamedEvents> bus = Bus();
    // Indexing inserts a null entry for a new name, which is filled in at once, so that Raise and
    // Unsubscribe need no null test.
    Ref<Event>& event = bus->m_Events[name];
    if (event.Get() == nullptr)
    {
        event = ScriptRuntime::New<Event>();
        event->ctor();
    }
    event->AddListener(listener);
}

void NamedEvents::Unsubscribe(const std::string& name, const Listener& listener)
{
    Ref<NamedEvents> bus = Bus();
    auto found = bus->m_Events.find(name);
    if (found != bus->m_Events.end())
        found->second->RemoveListener(listener);
}

void NamedEvents::Raise(const std::string& name)
{
    Ref<NamedEvents> bus = Bus();
    auto found = bus->m_Events.find(name);
    if (found != bus->m_Events.end())
    {
        // A reference of its own keeps the event usable if a listener changes the map or resets
        // the bus while it is being raised.
        Ref<Event> event = found->second;
        event->Invoke();
    }
}

bool NamedEvents::HasEvent(const std::string& name)
{
    return Bus()->m_Events.contains(name);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::NamedEvents, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "NamedEvents")
{
    c.Traverse(&Game::Core::TraverseNamedEvents);
}
