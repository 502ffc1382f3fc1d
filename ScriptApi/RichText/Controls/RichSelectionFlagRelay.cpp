/*
 * Logs each select, deselect and click event and keeps one flag in step with the first two; the
 * registration at the end makes the class and its flag known to the script runtime.
 */
#include "ScriptApi/RichText/Controls/RichSelectionFlagRelay.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace RichText
{
// The event argument is unnamed and unread in all three handlers, so a null one does no harm here.
void RichSelectionFlagRelay::OnSelect(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>)
{
    NuvroEngine::Debug::Log(System::String::New("Selection flag relay: selected."));
    hasSelection = true;
}

void RichSelectionFlagRelay::OnDeselect(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>)
{
    NuvroEngine::Debug::Log(System::String::New("Selection flag relay: deselected."));
    hasSelection = false;
}

void RichSelectionFlagRelay::OnPointerClick(ScriptRuntime::Ref<NuvroEngine::UI::PointerEventData>)
{
    NuvroEngine::Debug::Log(System::String::New("Selection flag relay: clicked."));
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichSelectionFlagRelay, NuvroEngine::UI::UIBehaviour, "Nuvro.RichText.dll", "RichText", "RichSelectionFlagRelay")
{
    c.Field("hasSelection", &RichText::RichSelectionFlagRelay::hasSelection);
}
