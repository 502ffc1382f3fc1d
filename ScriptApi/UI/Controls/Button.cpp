/*
 * Turns left clicks and submits into one click event. Both go through Press, which checks that the
 * button is active and usable; a submit also shows the pressed state and starts a coroutine that
 * returns to the current state after the fade time.
 */
#include "ScriptApi/UI/Controls/Button.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
void Button::ctor()
{
    Selectable::ctor();
    // Press invokes the event directly, so it has to exist before the first click.
    m_OnClick = ScriptRuntime::New<ButtonClickedEvent>();
}

void Button::Press()
{
    if (!IsActive() || !IsInteractionAllowed())
        return;
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Button.onClick"), this);
    m_OnClick->Invoke();
}

void Button::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    Press();
}

void Button::OnSubmit(Ref<BaseEventData>)
{
    Press();
    // A listener may have disabled the button or made it non-interactable.
    if (!IsActive() || !IsInteractionAllowed())
        return;
    ApplyState(InteractionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

// Runs up to its first yield as soon as it is started, so the submit's own frame already counts
// towards the fade. With a fade of 0.1 s and frames of 0.25 s it waits once; with a fade of 0 it
// never yields and the state returns within OnSubmit.
ScriptRuntime::IEnumerator Button::OnFinishSubmit()
{
    const float fadeTime = colors().fadeDuration();
    float elapsedTime = 0;
    while (elapsedTime < fadeTime)
    {
        elapsedTime += NuvroEngine::Time::unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is read after the wait, so a selection or a disabling that happened meanwhile is
    // what gets shown.
    ApplyState(currentState(), false);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Button;

NUVRO_SCRIPT_CLASS(Button::ButtonClickedEvent, NuvroEngine::Events::NuvroEvent<>, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Button/ButtonClickedEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(Button, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Button")
{
    NuvroEngine::UI::RegisterEventHandlers<Button, NuvroEngine::UI::Selectable>(c);
    NuvroEngine::Serialization::FormerlySerializedAs(c.Field("m_OnClick", &Button::m_OnClick, ScriptRuntime::kFieldPrivate), "onClick");
    c.Method("get_onClick", &Button::onClick);
    c.Method("set_onClick", &Button::set_onClick);
}
