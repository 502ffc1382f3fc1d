#pragma once
// A front-end panel that opens and closes on its animator. Opening shows the panel, plays
// its open state and raises Opened; closing an active panel plays its closing state and,
// when asked to, raises ClosingStarted; once the closing state has (nearly) played
// through, the panel hides and raises ClosingFinished. A panel without an animator hides
// at once when it closes.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
class AnimatedPanel : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = ScriptRuntime::InterlockedEvent<>::Handler;

    static constexpr const char* kOpenState = "PanelOpen";
    static constexpr const char* kClosingState = "PanelClose";
    // The closing state's normalized time from which the panel is put away.
    static constexpr float kClosedFrom = 0.99f;

    void Open();
    // Nothing for a panel that is not active in the hierarchy.
    void Close(bool raiseEvent);
    // Whether the animator plays the closing state.
    bool IsClosing();
    void Update();

    void add_Opened(const Handler& handler) { m_Opened.Add(handler); }
    void remove_Opened(const Handler& handler) { m_Opened.Remove(handler); }
    void add_ClosingStarted(const Handler& handler) { m_ClosingStarted.Add(handler); }
    void remove_ClosingStarted(const Handler& handler) { m_ClosingStarted.Remove(handler); }
    void add_ClosingFinished(const Handler& handler) { m_ClosingFinished.Add(handler); }
    void remove_ClosingFinished(const Handler& handler) { m_ClosingFinished.Remove(handler); }

    ScriptRuntime::Ref<NuvroEngine::Animator> PanelAnimator;
    // Set from a close until the panel is put away.
    bool Closing;

    ScriptRuntime::InterlockedEvent<> m_Opened;
    ScriptRuntime::InterlockedEvent<> m_ClosingStarted;
    ScriptRuntime::InterlockedEvent<> m_ClosingFinished;

private:
    void FinishClosing();
};
} // namespace Game::FrontEnd
