#pragma once
// A group of the toolkit's toggle buttons of which at most one is on: a toggle switched on
// (pressed, or chosen through Select) switches the others off and is the selected one; the
// selected toggle switched off leaves none selected. The group hears its toggles while it
// is enabled and raises OnChange once for each change of the selection, never for a
// selection set unchanged.

#include <cstdint>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToggleButtonComponent.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class ToggleGroupComponent : public NuvroEngine::NovaBehaviour
{
public:
    // The selected toggle and its index among the toggles; null and -1 for none.
    ScriptRuntime::Ref<ToggleButtonComponent> SelectedToggle() const;
    int32_t SelectedIndex() const { return m_Selected; }
    // Switches the toggle at the index on and the others off; an index outside the
    // toggles switches them all off.
    void Select(int32_t index);

    void OnEnable();
    void OnDisable();

    Sprite2D::Event<ToggleGroupComponent&> OnChange;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ToggleButtonComponent>>> m_Toggles;
    int32_t m_Selected = -1;

private:
    void Toggled(ToggleButtonComponent& toggle);
    void SetSelected(int32_t index);

    std::vector<int> m_Hooks;
    bool m_Switching = false;
};
} // namespace Sprite2DToolkit
