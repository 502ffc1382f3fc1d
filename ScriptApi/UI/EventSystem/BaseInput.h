#pragma once
// The input source of the input modules: each operation forwards to the engine's input,
// so another component derived from this one can stand in for it.

#include <cstdint>

#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine::UI
{
class BaseInput : public UIBehaviour
{
public:
    virtual Ref<System::String> compositionString() { return NuvroEngine::Input::compositionString(); }
    virtual NuvroEngine::IMECompositionMode imeCompositionMode() { return NuvroEngine::Input::imeCompositionMode(); }
    virtual void set_imeCompositionMode(NuvroEngine::IMECompositionMode value) { NuvroEngine::Input::set_imeCompositionMode(value); }
    virtual NuvroEngine::Vector2 compositionCursorPos() { return NuvroEngine::Input::compositionCursorPos(); }
    virtual void set_compositionCursorPos(NuvroEngine::Vector2 value) { NuvroEngine::Input::set_compositionCursorPos(value); }
    virtual bool mousePresent() { return NuvroEngine::Input::mousePresent(); }
    virtual bool GetMouseButtonDown(int32_t button) { return NuvroEngine::Input::GetMouseButtonDown(button); }
    virtual bool GetMouseButtonUp(int32_t button) { return NuvroEngine::Input::GetMouseButtonUp(button); }
    virtual bool GetMouseButton(int32_t button) { return NuvroEngine::Input::GetMouseButton(button); }
    virtual NuvroEngine::Vector2 mousePosition();
    virtual NuvroEngine::Vector2 mouseScrollDelta() { return NuvroEngine::Input::mouseScrollDelta(); }
    virtual bool touchSupported() { return NuvroEngine::Input::touchSupported(); }
    virtual int32_t touchCount() { return NuvroEngine::Input::touchCount(); }
    virtual NuvroEngine::Touch GetTouch(int32_t index) { return NuvroEngine::Input::GetTouch(index); }
    virtual float GetAxisRaw(Ref<System::String> axisName) { return NuvroEngine::Input::GetAxisRaw(std::move(axisName)); }
    virtual bool GetButtonDown(Ref<System::String> buttonName) { return NuvroEngine::Input::GetButtonDown(std::move(buttonName)); }
};
} // namespace NuvroEngine::UI
