#include "ScriptApi/UI/EventSystem/BaseInput.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::UI
{
// The mouse position in the main display's pixels.
NuvroEngine::Vector2 BaseInput::mousePosition()
{
    const NuvroEngine::Vector3 position = NuvroEngine::Input::mousePosition();
    return NuvroEngine::Vector2{position.x, position.y};
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::BaseInput;

NUVRO_SCRIPT_CLASS(BaseInput, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "BaseInput")
{
    c.Method("get_compositionString", &BaseInput::compositionString).Virtual();
    c.Method("get_imeCompositionMode", &BaseInput::imeCompositionMode).Virtual();
    c.Method("set_imeCompositionMode", &BaseInput::set_imeCompositionMode).Virtual();
    c.Method("get_compositionCursorPos", &BaseInput::compositionCursorPos).Virtual();
    c.Method("set_compositionCursorPos", &BaseInput::set_compositionCursorPos).Virtual();
    c.Method("get_mousePresent", &BaseInput::mousePresent).Virtual();
    c.Method("GetMouseButtonDown", &BaseInput::GetMouseButtonDown).Virtual();
    c.Method("GetMouseButtonUp", &BaseInput::GetMouseButtonUp).Virtual();
    c.Method("GetMouseButton", &BaseInput::GetMouseButton).Virtual();
    c.Method("get_mousePosition", &BaseInput::mousePosition).Virtual();
    c.Method("get_mouseScrollDelta", &BaseInput::mouseScrollDelta).Virtual();
    c.Method("get_touchSupported", &BaseInput::touchSupported).Virtual();
    c.Method("get_touchCount", &BaseInput::touchCount).Virtual();
    c.Method("GetTouch", &BaseInput::GetTouch).Virtual();
    c.Method("GetAxisRaw", &BaseInput::GetAxisRaw).Virtual();
    c.Method("GetButtonDown", &BaseInput::GetButtonDown).Virtual();
}
