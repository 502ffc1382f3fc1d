#pragma once
// One side's action manager: the side's action meter, ability markers and statuses, and
// the events through which the battle follows that side's actions. The battle manager
// pauses and resumes both sides through Disable and Enable.

#include <cstdint>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class ActionManager : public NuvroEngine::NovaBehaviour
{
public:
    using ManagerEvent = BattleEvent<ScriptRuntime::Ref<ActionManager>>;
    // The side's manager, the acting record and the ability it uses.
    using AbilityEvent =
        BattleEvent<ScriptRuntime::Ref<ActionManager>, ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>>;
    // The ability and the user's record, when a stage of a staged ability has resolved.
    using StageEvent = BattleEvent<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, ScriptRuntime::Ref<Game::Figures::FigureStats>>;

    virtual ~ActionManager() = default;

    void ctor();

    // Stops the side accepting ability taps; with greyOut the markers and portraits turn
    // grey. Raises Disabled.
    virtual void Disable(bool greyOut);
    // Lets the side act again. Raises Enabled.
    virtual void Enable();
    // Brings every marker's look in line with the meter and the figure's record.
    virtual void RefreshMarkerStates();

    using StatusList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>;
    using MeterHandler = ScriptRuntime::Delegate<void(float)>;

    // The side's active statuses, looked up by their exact type: a subclass of T is not T.
    template<typename T>
    ScriptRuntime::Ref<T> GetStatus() const { return Game::Core::TypedLookups::FirstOfType<T>(m_ActiveStatuses); }
    template<typename T>
    bool HasStatus() const { return Game::Core::TypedLookups::HasOfType<T>(m_ActiveStatuses); }
    template<typename T>
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<T>>> GetStatuses() const
    {
        return Game::Core::TypedLookups::AllOfType<T>(m_ActiveStatuses);
    }
    // Ends the first status of exactly type T, then tells the meter's listeners the bar's
    // share of the maximum (when there is a bar); nothing without such a status.
    template<typename T>
    void EndStatus()
    {
        if (Game::Core::TypedLookups::EndFirstOfType<T>(m_ActiveStatuses))
            RaiseMeterChanged();
    }
    // The side as the holder of its status effects (see StatusEffectManager).
    using StatusEffectHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<Game::Abilities::StatusEffect>)>;
    const ScriptRuntime::Ref<StatusList>& StatusEffects() const { return m_ActiveStatuses; }
    void AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void add_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Add(handler); }
    void remove_StatusEffectAdded(const StatusEffectHandler& handler) { m_StatusEffectAdded.Remove(handler); }
    void add_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Add(handler); }
    void remove_StatusEffectRemoved(const StatusEffectHandler& handler) { m_StatusEffectRemoved.Remove(handler); }
    // Ends, last to first, the held effects of the polarity (with onlyRemovable only the
    // removable ones), or all of them, then tells the meter's listeners its share again.
    void EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable);
    void EndAllEffects();
    bool AnyEffectNeedsAltFraming() const;

    // The side's figure on the field, or none between figures; a new one raises
    // FigureChanged.
    const ScriptRuntime::Ref<BattleFigure>& Figure() const { return m_Figure; }
    void SetFigure(ScriptRuntime::Ref<BattleFigure> figure);
    void add_FigureChanged(const BattleEvent<>::Handler& handler) { m_FigureChanged.Add(handler); }
    void remove_FigureChanged(const BattleEvent<>::Handler& handler) { m_FigureChanged.Remove(handler); }
    // The meter as a share of its capacity (clamped to 0..1; 0 without a bar), and the
    // share it may fill to. Setting a share caps it at the cap and tells the meter's
    // listeners; a lower cap lowers a meter above it.
    float MeterCapacity() const { return m_MaxMeter; }
    float MeterFraction() const;
    void SetMeterFraction(float fraction);
    float MeterCap() const { return m_MeterCap; }
    void set_MeterCap(float cap);

    void add_MeterChanged(const MeterHandler& handler) { m_MeterChanged.Add(handler); }
    void remove_MeterChanged(const MeterHandler& handler) { m_MeterChanged.Remove(handler); }
    void RaiseMeterChanged();

    bool IsDisabled() const { return m_IsDisabled; }
    bool IsFirstSide() const { return m_IsFirstSide; }
    void set_IsFirstSide(bool value) { m_IsFirstSide = value; }

    void add_ActionStarted(const ManagerEvent::Handler& handler) { m_ActionStarted.Add(handler); }
    void remove_ActionStarted(const ManagerEvent::Handler& handler) { m_ActionStarted.Remove(handler); }
    void add_AbilityExecuting(const AbilityEvent::Handler& handler) { m_AbilityExecuting.Add(handler); }
    void remove_AbilityExecuting(const AbilityEvent::Handler& handler) { m_AbilityExecuting.Remove(handler); }
    void add_AbilityExecuted(const AbilityEvent::Handler& handler) { m_AbilityExecuted.Add(handler); }
    void remove_AbilityExecuted(const AbilityEvent::Handler& handler) { m_AbilityExecuted.Remove(handler); }
    void add_StageFinished(const StageEvent::Handler& handler) { m_StageFinished.Add(handler); }
    void remove_StageFinished(const StageEvent::Handler& handler) { m_StageFinished.Remove(handler); }
    void add_Disabled(const BattleEvent<>::Handler& handler) { m_Disabled.Add(handler); }
    void remove_Disabled(const BattleEvent<>::Handler& handler) { m_Disabled.Remove(handler); }
    void add_Enabled(const BattleEvent<>::Handler& handler) { m_Enabled.Add(handler); }
    void remove_Enabled(const BattleEvent<>::Handler& handler) { m_Enabled.Remove(handler); }
    using StatusEvent = BattleEvent<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>;
    void add_StatusAdded(const StatusEvent::Handler& handler) { m_StatusAdded.Add(handler); }
    void remove_StatusAdded(const StatusEvent::Handler& handler) { m_StatusAdded.Remove(handler); }
    void add_StatusRemoved(const StatusEvent::Handler& handler) { m_StatusRemoved.Add(handler); }
    void remove_StatusRemoved(const StatusEvent::Handler& handler) { m_StatusRemoved.Remove(handler); }
    // Whether a side status asks for the action framing of the side's camera.
    bool HasFlaggedStatus() const { return m_HasFlaggedStatus; }
    void set_HasFlaggedStatus(bool value) { m_HasFlaggedStatus = value; }

    // How often the record used the ability on this side, 0 when never; unlike the
    // battle's count, it goes back to 0 after a use that reached the ability's use limit.
    int32_t GetUseCount(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    // One more use, counted before the ability's behaviour is made.
    void CountUse(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability);

    // A record's uses of one ability (by id) on this side.
    struct UseCount
    {
        ScriptRuntime::Ref<Game::Figures::FigureStats> record;
        int32_t abilityId;
        int32_t count;
    };

    ManagerEvent m_ActionStarted;
    AbilityEvent m_AbilityExecuting;
    AbilityEvent m_AbilityExecuted;
    StageEvent m_StageFinished;
    std::vector<UseCount> m_UseCounts;
    BattleEvent<> m_Disabled;
    BattleEvent<> m_Enabled;
    StatusEvent m_StatusAdded;
    StatusEvent m_StatusRemoved;
    bool m_HasFlaggedStatus;
    ScriptRuntime::Event<float> m_MeterChanged;
    ScriptRuntime::Event<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectAdded;
    ScriptRuntime::Event<ScriptRuntime::Ref<Game::Abilities::StatusEffect>> m_StatusEffectRemoved;
    ScriptRuntime::Ref<StatusList> m_ActiveStatuses;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
    BattleEvent<> m_FigureChanged;
    float m_MeterCap;
    ScriptRuntime::Ref<Sprite2DToolkit::ProgressBarComponent> m_MeterBar;
    float m_MaxMeter;

    int32_t m_Side;
    bool m_IsDisabled;
    bool m_IsFirstSide;
};
} // namespace Game::Battle
