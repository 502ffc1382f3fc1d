#pragma once
// The base of map objects that react once when the avatar runs into them. The avatar's
// overlap test calls Trigger on every trigger it stands in; the first call fires (the
// flag is set before the reaction, so a reaction that leads back here does nothing),
// later ones do nothing until the trigger is armed again. Subclasses supply the reaction
// in OnTriggered and call the base form of any hook they override.

#include "Game/Map/MapEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class MapTrigger : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = MapEvent<>::Handler;

    void add_Triggered(const Handler& handler) { m_Triggered.Add(handler); }
    void remove_Triggered(const Handler& handler) { m_Triggered.Remove(handler); }

    void Trigger();
    bool get_IsTriggered() const { return IsTriggered; }
    void set_IsTriggered(bool triggered) { IsTriggered = triggered; }

    virtual void OnStartHook() {}
    virtual void ResetTrigger() { IsTriggered = false; }
    virtual void OnDisableHook() {}
    virtual void OnTriggered() {}

    MapEvent<> m_Triggered;
    bool IsTriggered;
};
} // namespace Game::Map
