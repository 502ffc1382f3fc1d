#pragma once
// The animator trigger names a control fires for its four visual states.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::UI
{
class AnimationTriggers : public ScriptRuntime::Object
{
public:
    void ctor();

    Ref<System::String> normalTrigger() const { return m_NormalTrigger; }
    void set_normalTrigger(Ref<System::String> value) { m_NormalTrigger = std::move(value); }
    Ref<System::String> highlightedTrigger() const { return m_HighlightedTrigger; }
    void set_highlightedTrigger(Ref<System::String> value) { m_HighlightedTrigger = std::move(value); }
    Ref<System::String> pressedTrigger() const { return m_PressedTrigger; }
    void set_pressedTrigger(Ref<System::String> value) { m_PressedTrigger = std::move(value); }
    Ref<System::String> disabledTrigger() const { return m_DisabledTrigger; }
    void set_disabledTrigger(Ref<System::String> value) { m_DisabledTrigger = std::move(value); }

    Ref<System::String> m_NormalTrigger;
    Ref<System::String> m_HighlightedTrigger;
    Ref<System::String> m_PressedTrigger;
    Ref<System::String> m_DisabledTrigger;
};

// The name the controls' transitions use for their trigger set.
using TransitionTriggers = AnimationTriggers;
} // namespace NuvroEngine::UI
