#pragma once
// A behaviour that records whether its game object is the event system's selection: the
// select event sets the flag, the deselect event clears it, and a click is only logged.

#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace RichText
{
class RichSelectionFlagRelay : public NuvroEngine::UI::UIBehaviour,
                               public NuvroEngine::UI::ISelectHandler,
                               public NuvroEngine::UI::IDeselectHandler,
                               public NuvroEngine::UI::IPointerClickHandler
{
public:
    void OnSelect(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData> eventData) override;
    void OnPointerClick(ScriptRuntime::Ref<NuvroEngine::UI::PointerEventData> eventData) override;

    bool hasSelection;
};
} // namespace RichText
