#pragma once
// The push button: a control that raises its click event when clicked with the left
// pointer button or submitted, showing its pressed state for a submit and fading back
// over its colours' fade time.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace NuvroEngine::UI
{
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
public:
    class ButtonClickedEvent : public NuvroEngine::Events::NuvroEvent<>
    {
    };

    void ctor();

    Ref<ButtonClickedEvent> onClick() const { return m_OnClick; }
    void set_onClick(Ref<ButtonClickedEvent> value) { m_OnClick = std::move(value); }

    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void OnSubmit(Ref<BaseEventData> eventData) override;

    Ref<ButtonClickedEvent> m_OnClick;

private:
    void Press();
    ScriptRuntime::IEnumerator OnFinishSubmit();
};
} // namespace NuvroEngine::UI
