#pragma once
// A control with an on/off state shown by the alpha of a check graphic, flipped by a
// primary click or a submit; and the group that keeps at most one of its toggles on
// and, unless switching off is allowed, at least one.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace NuvroEngine::UI
{
class ToggleGroup;

enum class ToggleTransition : int32_t
{
    None = 0,
    Fade = 1,
};

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
public:
    class ToggleEvent : public NuvroEngine::Events::NuvroEvent<bool>
    {
    };

    void ctor();

    Ref<ToggleGroup> group() const;
    void set_group(Ref<ToggleGroup> value);
    bool isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void Set(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    Ref<ToggleEvent> onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(Ref<ToggleEvent> value) { m_OnValueChanged = std::move(value); }

    void OnPointerClick(Ref<PointerEventData> eventData) override { HandlePointerClick(std::move(eventData)); }
    void OnSubmit(Ref<BaseEventData> eventData) override { HandleSubmit(std::move(eventData)); }
    virtual void HandlePointerClick(Ref<PointerEventData> eventData);
    virtual void HandleSubmit(Ref<BaseEventData> eventData);
    void InternalToggle();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { PlayEffect(true); }
    // An animation that changed isOn while the check still shows the old state: the
    // shown state wins, then the animated value is set again with its effect and event.
    void OnDidApplyAnimationProperties() override;

    ToggleTransition m_ToggleTransition;
    Ref<Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;
    Ref<ToggleEvent> m_OnValueChanged;
    bool m_IsOn;

private:
    void Set(bool value, bool sendCallback);
    void JoinToggleGroup(Ref<ToggleGroup> newGroup, bool setMember);
    void PlayEffect(bool instant);
};

class ToggleGroup : public UIBehaviour
{
public:
    using ToggleList = System::Collections::Generic::List<Ref<Toggle>>;

    void ctor() { m_Toggles = ScriptRuntime::New<ToggleList>(); }

    bool allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }
    void RegisterToggle(Ref<Toggle> toggle);
    void UnregisterToggle(Ref<Toggle> toggle);
    // Every other registered toggle off, each with its event, in list order; a toggle
    // that is not registered raises an argument error and changes nothing.
    void HandleToggleTurnedOn(Ref<Toggle> toggle);
    bool AnyToggleOn();
    // The registered toggles that are on, in list order.
    Ref<ToggleList> ActiveToggles();
    void TurnAllTogglesOff();

    bool m_AllowSwitchOff;
    Ref<ToggleList> m_Toggles;

private:
    void ValidateToggleIsInGroup(const Ref<Toggle>& toggle);
};
} // namespace NuvroEngine::UI
