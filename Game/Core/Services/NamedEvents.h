#pragma once
// A bus from an event name to an engine event: subscribing creates the name's event,
// unsubscribing and raising an unknown name do nothing (and create nothing).

#include <string>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

namespace Game::Core
{
class NamedEvents : public ScriptRuntime::Object
{
public:
    using Event = NuvroEngine::Events::NuvroEvent<>;
    using Listener = Event::Action;

    static void Subscribe(const std::string& name, const Listener& listener);
    static void Unsubscribe(const std::string& name, const Listener& listener);
    static void Raise(const std::string& name);
    static bool HasEvent(const std::string& name);
    // Forgets the bus (the script runtime's restart).
    static void ResetStatics();

    std::unordered_map<std::string, ScriptRuntime::Ref<Event>> m_Events;

private:
    static ScriptRuntime::Ref<NamedEvents> Bus();
};
} // namespace Game::Core
