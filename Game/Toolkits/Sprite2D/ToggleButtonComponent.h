#pragma once
// The toolkit's toggle button as a component: an on-off state shown by one of two child
// objects, flipped by a press, with a notification on each change that carries the button.

#include "Platform/Sprite2D/ToolkitEvent.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class ToggleButtonComponent : public NuvroEngine::NovaBehaviour
{
public:
    bool IsOn() const { return m_On; }
    // Takes a changed value, shows its object and raises OnToggled; an unchanged value
    // does nothing.
    void SetOn(bool on);
    // What a press of the button does: flips the state.
    void Press() { SetOn(!m_On); }

    Sprite2D::Event<ToggleButtonComponent&> OnToggled;
    // Shown while on and while off; either may be missing.
    ScriptRuntime::Ref<NuvroEngine::GameObject> OnObject;
    ScriptRuntime::Ref<NuvroEngine::GameObject> OffObject;
    bool m_On = false;
};
} // namespace Sprite2DToolkit
