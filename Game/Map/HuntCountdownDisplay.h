#pragma once
// The ticket hunt's pooled 3-2-1 display, parented to the interface camera while the hunt
// counts in: each number restarts the display's own animation, and the start state
// follows once the camera has settled. Shown says whether the hunt holds it now.

#include <cstdint>

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
}

namespace Game::Map
{
class HuntCountdownDisplay : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kCountState = "CountdownNumber";
    static constexpr const char* kStartState = "CountdownStart";

    virtual void ShowCount(int32_t count);
    virtual void ShowStart();
    void set_Shown(bool shown) { Shown = shown; }
    bool get_Shown() const { return Shown; }

    ScriptRuntime::Ref<RichText::RichTextBase> CountText;
    ScriptRuntime::Ref<NuvroEngine::Animator> DisplayAnimator;
    bool Shown;
};
} // namespace Game::Map
