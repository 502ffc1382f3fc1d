/*
 * Carries a panel's close across frames: Close starts the closing state and sets Closing, Update
 * polls the animator until that state is nearly through, and FinishClosing hides the object and
 * raises the last event.
 */
#include "Game/FrontEnd/Popups/AnimatedPanel.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::FrontEnd
{
void AnimatedPanel::Open()
{
    // Opening during a close cancels it, because Update finishes a close only while this flag is
    // set.
    Closing = false;
    gameObject()->SetActive(true);
    if (PanelAnimator != nullptr)
        PanelAnimator->Play(System::String::New(kOpenState));
    m_Opened.Invoke();
}

void AnimatedPanel::Close(bool raiseEvent)
{
    if (!gameObject()->activeInHierarchy())
        return;
    Closing = true;
    if (PanelAnimator != nullptr)
        PanelAnimator->Play(System::String::New(kClosingState));
    if (raiseEvent)
        m_ClosingStarted.Invoke();
    // IsClosing is false without an animator, so Update would never finish this close.
    if (PanelAnimator == nullptr)
        FinishClosing();
}

bool AnimatedPanel::IsClosing()
{
    return PanelAnimator != nullptr && Core::AnimatorHelper::IsInState(PanelAnimator, System::String::New(kClosingState));
}

void AnimatedPanel::Update()
{
    // The flag alone is not enough: the animator can still report another state after Play, and
    // its time would then be that state's. IsClosing also keeps a null animator from reaching
    // GetNormalizedTime.
    if (Closing && IsClosing() && Core::AnimatorHelper::GetNormalizedTime(PanelAnimator) >= kClosedFrom)
        FinishClosing();
}

void AnimatedPanel::FinishClosing()
{
    // The flag and the object are settled before the event, so a handler that calls Open again is
    // not undone here.
    Closing = false;
    gameObject()->SetActive(false);
    m_ClosingFinished.Invoke();
}
} // namespace Game::FrontEnd

namespace
{
void TraverseAnimatedPanel(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* panel = static_cast<Game::FrontEnd::AnimatedPanel*>(object);
    panel->m_Opened.VisitReferences(visitor);
    panel->m_ClosingStarted.VisitReferences(visitor);
    panel->m_ClosingFinished.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::FrontEnd::AnimatedPanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "AnimatedPanel")
{
    using Game::FrontEnd::AnimatedPanel;
    c.Method("Open", &AnimatedPanel::Open);
    c.Method("Close", &AnimatedPanel::Close);
    c.Method("get_IsClosing", &AnimatedPanel::IsClosing);
    c.Method("Update", &AnimatedPanel::Update);
    c.Field("PanelAnimator", &AnimatedPanel::PanelAnimator);
    c.Field("Closing", &AnimatedPanel::Closing);
    c.Traverse(&TraverseAnimatedPanel);
}
