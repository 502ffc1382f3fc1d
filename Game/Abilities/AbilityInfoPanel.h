#pragma once
// The pooled detail panel of an ability, which the battle's ability information pause
// shows beside the held marker: the ability's information for the figure record that
// uses it. Showing the ability and the record it already shows refreshes nothing.

#include "Game/Abilities/AbilityDefinition.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class AbilityInfoPanel : public NuvroEngine::NovaBehaviour
{
public:
    void Show(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> record);

    const ScriptRuntime::Ref<AbilityDefinition>& ShownAbility() const { return m_Ability; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& ShownRecord() const { return m_Record; }

    ScriptRuntime::Ref<AbilityDefinition> m_Ability;
    ScriptRuntime::Ref<ScriptRuntime::Object> m_Record;

protected:
    // Fills the panel's texts from the ability and record shown.
    virtual void Refresh() {}
};
} // namespace Game::Abilities
