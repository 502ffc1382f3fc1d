#pragma once
// The battle's heal-item button: armed by a tap, it lets the player drag an item onto
// the active figure's card. While it is armed and pauses the battle, the battle may not
// go on.

#include "Game/Battle/BattleEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class HealItemButton : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~HealItemButton() = default;

    void ctor() {}

    // Nothing unless armed; clears the armed state and raises Disarmed.
    virtual void Disarm();
    // False exactly while the button is armed and pauses the battle.
    bool AllowsProgress() const { return !(m_Armed && m_PausesBattle); }
    bool IsArmed() const { return m_Armed; }
    void set_IsArmed(bool value) { m_Armed = value; }

    void add_Armed(const BattleEvent<>::Handler& handler) { m_ArmedEvent.Add(handler); }
    void remove_Armed(const BattleEvent<>::Handler& handler) { m_ArmedEvent.Remove(handler); }
    void add_Disarmed(const BattleEvent<>::Handler& handler) { m_Disarmed.Add(handler); }
    void remove_Disarmed(const BattleEvent<>::Handler& handler) { m_Disarmed.Remove(handler); }

    BattleEvent<> m_ArmedEvent;
    BattleEvent<> m_Disarmed;

    bool m_PausesBattle;
    bool m_Armed;
};
} // namespace Game::Battle
