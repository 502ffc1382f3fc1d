#pragma once
// An ability marker on a side's action meter, as the side's action manager drives it: the
// ability it stands for and the record that uses it, its place on the meter (0 to 100),
// whether the fill has reached it, its looks (grey, restored, the refusal, marked) and the tap
// that asks the side to use it.

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityEffectPreview.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class AbilityBar : public NuvroEngine::NovaBehaviour
{
public:
    virtual ~AbilityBar() = default;

    const ScriptRuntime::Ref<AbilityDefinition>& Definition() const { return m_Definition; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& Record() const { return m_Record; }
    float Position() const { return m_Position; }
    void set_Position(float value) { m_Position = value; }

    // Binds the marker to a record's ability, or clears it with two nulls.
    virtual void Setup(ScriptRuntime::Ref<ScriptRuntime::Object> record, ScriptRuntime::Ref<AbilityDefinition> ability)
    {
        m_Record = std::move(record);
        m_Definition = std::move(ability);
    }
    // Whether the meter's fill has reached the marker.
    virtual bool IsReady() { return m_Ready; }
    void set_IsReady(bool value) { m_Ready = value; }
    // The health a use of the ability costs the bound record; 0 unless the ability has a cost.
    virtual int32_t HealthCost() { return m_HealthCost; }
    virtual void GreyOut() {}
    virtual void Restore() {}
    virtual void PlayRefusal() {}
    virtual void RefreshState() {}
    // The marked look, which a status working on the side's slots switches on; set (and the
    // look refreshed) only when it changes.
    bool IsMarked() const { return m_Marked; }
    virtual void SetMarked(bool marked)
    {
        if (m_Marked == marked)
            return;
        m_Marked = marked;
        RefreshState();
    }

    // Raised with the marker when it is tapped.
    using TappedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<AbilityBar>)>;
    void add_Tapped(const TappedHandler& handler) { m_Tapped.Add(handler); }
    void remove_Tapped(const TappedHandler& handler) { m_Tapped.Remove(handler); }
    void RaiseTapped() { m_Tapped.Invoke(this); }

    // The effect preview panel beside the slot.
    const ScriptRuntime::Ref<AbilityEffectPreview>& Preview() const { return m_Preview; }

    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<AbilityBar>> m_Tapped;
    ScriptRuntime::Ref<AbilityEffectPreview> m_Preview;
    ScriptRuntime::Ref<AbilityDefinition> m_Definition;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Record;
    float m_Position;
    int32_t m_HealthCost;
    bool m_Ready;
    bool m_Marked;
};
} // namespace Game::Abilities
