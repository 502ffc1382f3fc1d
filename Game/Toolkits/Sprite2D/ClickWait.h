#pragma once
// A yield instruction that waits until a toolkit button is clicked: a click counts from
// the moment the instruction is made, also one raised before the first poll. A button
// that is destroyed ends the wait, so a sequence never waits on a button nobody can press.

#include <memory>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Sprite2DToolkit
{
class ClickWait : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor(ScriptRuntime::Ref<UIItemComponent> button);
    bool keepWaiting() override;

    ScriptRuntime::Ref<UIItemComponent> m_Button;
    // Shared with the click handler, which may outlive the instruction.
    std::shared_ptr<bool> m_Clicked;
    std::shared_ptr<const bool> m_ButtonAlive;
    int m_Handler = -1;

private:
    void StopListening();
};
} // namespace Sprite2DToolkit
