#pragma once
// One side's team roster: the column of the team's cards, whose selection is the side's
// active figure and whose input switch is the side's swap switch. Its expansion events
// tell the battle when the player opens and closes it.

#include "Game/Battle/BattleEvent.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class TeamRoster : public NuvroEngine::NovaBehaviour
{
public:
    using RecordEvent = BattleEvent<ScriptRuntime::Ref<Game::Figures::FigureStats>>;

    virtual ~TeamRoster() = default;

    void ctor();

    // Whether the cards turn grey while the roster takes no input.
    virtual void SetGreyWhenLocked(bool grey);
    // Switches the roster's reaction to touches on or off.
    virtual void SetAcceptsInput(bool accepts);

    bool GreyWhenLocked() const { return m_GreyWhenLocked; }
    bool AcceptsInput() const { return m_AcceptsInput; }

    // Raised with the record the player picked to swap in.
    void add_SwapRequested(const RecordEvent::Handler& handler) { m_SwapRequested.Add(handler); }
    void remove_SwapRequested(const RecordEvent::Handler& handler) { m_SwapRequested.Remove(handler); }
    void add_Expanded(const BattleEvent<>::Handler& handler) { m_Expanded.Add(handler); }
    void remove_Expanded(const BattleEvent<>::Handler& handler) { m_Expanded.Remove(handler); }
    void add_Engaged(const BattleEvent<>::Handler& handler) { m_Engaged.Add(handler); }
    void remove_Engaged(const BattleEvent<>::Handler& handler) { m_Engaged.Remove(handler); }
    void add_Collapsing(const BattleEvent<>::Handler& handler) { m_Collapsing.Add(handler); }
    void remove_Collapsing(const BattleEvent<>::Handler& handler) { m_Collapsing.Remove(handler); }
    void add_Collapsed(const BattleEvent<>::Handler& handler) { m_Collapsed.Add(handler); }
    void remove_Collapsed(const BattleEvent<>::Handler& handler) { m_Collapsed.Remove(handler); }

    RecordEvent m_SwapRequested;
    BattleEvent<> m_Expanded;
    BattleEvent<> m_Engaged;
    BattleEvent<> m_Collapsing;
    BattleEvent<> m_Collapsed;

    // The text that shakes when the figure cannot pay an ability's health cost.
    ScriptRuntime::Ref<NuvroEngine::Component> m_CostText;
    // The roster's own touch area, on its object.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchItem;
    bool m_GreyWhenLocked;
    bool m_AcceptsInput;
};
} // namespace Game::Battle
