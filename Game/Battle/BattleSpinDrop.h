#pragma once
// A spin drop of the battle: a drop whose result display spins until the player stops it
// with a tap. It is switched on and off (each change raised as an event), spent once its
// result is taken, and raises Used when the player has used it; the next stop can be
// forced to a result. Its display object is where a hint on the drop hangs. The base form
// keeps the state the drop's scene gives it and raises what it is told to; the drop's own
// spinning fills it in.

#include <cstdint>

#include "Game/Battle/BattleEvent.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class BattleSpinDrop : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = BattleEvent<>::Handler;

    void ctor() { ForcedResult = -1; }

    // The next stop of the spinning display lands on the result.
    virtual void ForceResult(int32_t result) { ForcedResult = result; }
    bool get_IsSpinning() const { return IsSpinning; }
    bool get_IsSpent() const { return IsSpent; }

    void add_Activated(const Handler& handler) { m_Activated.Add(handler); }
    void remove_Activated(const Handler& handler) { m_Activated.Remove(handler); }
    void add_Deactivated(const Handler& handler) { m_Deactivated.Add(handler); }
    void remove_Deactivated(const Handler& handler) { m_Deactivated.Remove(handler); }
    void add_Used(const Handler& handler) { m_Used.Add(handler); }
    void remove_Used(const Handler& handler) { m_Used.Remove(handler); }
    // The drop switched on or off, and used.
    void SetActiveState(bool active) { (active ? m_Activated : m_Deactivated).Invoke(); }
    void RaiseUsed() { m_Used.Invoke(); }

    BattleEvent<> m_Activated;
    BattleEvent<> m_Deactivated;
    BattleEvent<> m_Used;
    ScriptRuntime::Ref<NuvroEngine::GameObject> DisplayObject;
    bool IsSpinning;
    bool IsSpent;
    // The result the next stop lands on; -1 while none is forced.
    int32_t ForcedResult;
};
} // namespace Game::Battle
