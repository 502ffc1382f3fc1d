/*
 * Gives a set of four trigger names its defaults and registers it as a serializable script class.
 * The registration also ties each field to the names it had in earlier data, so that data still
 * loads.
 */
#include "ScriptApi/UI/Controls/AnimationTriggers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::UI
{
// An ordinary method and not the C++ constructor, so the default names are there only after it has
// been called. Each call makes new strings and overwrites names set before.
void AnimationTriggers::ctor()
{
    m_NormalTrigger = System::String::New("Normal");
    m_HighlightedTrigger = System::String::New("Highlighted");
    m_PressedTrigger = System::String::New("Pressed");
    m_DisabledTrigger = System::String::New("Disabled");
}
} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::AnimationTriggers;

NUVRO_SCRIPT_CLASS(AnimationTriggers, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AnimationTriggers")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    FormerlySerializedAs(c.Field("m_NormalTrigger", &AnimationTriggers::m_NormalTrigger, ScriptRuntime::kFieldPrivate), "normalTrigger");
    // FormerlySerializedAs hands the field back, so calls can be nested to give one field several
    // old names. Data stored under either name ends up in the highlighted trigger.
    FormerlySerializedAs(FormerlySerializedAs(c.Field("m_HighlightedTrigger", &AnimationTriggers::m_HighlightedTrigger, ScriptRuntime::kFieldPrivate), "highlightedTrigger"),
                         "m_SelectedTrigger");
    FormerlySerializedAs(c.Field("m_PressedTrigger", &AnimationTriggers::m_PressedTrigger, ScriptRuntime::kFieldPrivate), "pressedTrigger");
    FormerlySerializedAs(c.Field("m_DisabledTrigger", &AnimationTriggers::m_DisabledTrigger, ScriptRuntime::kFieldPrivate), "disabledTrigger");
    c.Method("get_normalTrigger", &AnimationTriggers::normalTrigger);
    c.Method("set_normalTrigger", &AnimationTriggers::set_normalTrigger);
    c.Method("get_highlightedTrigger", &AnimationTriggers::highlightedTrigger);
    c.Method("set_highlightedTrigger", &AnimationTriggers::set_highlightedTrigger);
    c.Method("get_pressedTrigger", &AnimationTriggers::pressedTrigger);
    c.Method("set_pressedTrigger", &AnimationTriggers::set_pressedTrigger);
    c.Method("get_disabledTrigger", &AnimationTriggers::disabledTrigger);
    c.Method("set_disabledTrigger", &AnimationTriggers::set_disabledTrigger);
}
