/*
 * Turns raw pointer coordinates into a position that fits the display in play. The drag query
 * checks the press display against the engine's list, then asks where the pointer is; the answer's
 * z carries a display index, and the query succeeds when that index matches the press. The mouse
 * query compares the main display's rendering and system heights and adds their difference to a
 * pointer outside the rendered area. Neither keeps state between calls.
 */
#include "ScriptApi/UI/EventSystem/MultiDisplayPointer.h"

#include <cmath>

#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace NuvroEngine::UI
{
bool MultiDisplayPointer::TryGetDragPosition(const PointerEventData& eventData, NuvroEngine::Vector2* position)
{
    const int32_t pressDisplay = eventData.pointerPressRaycast().displayIndex;
    // An index from input is checked against the displays the engine reports before use.
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Display>>> displays = NuvroEngine::Display::displays();
    const int32_t displayCount = displays.Get() != nullptr ? displays->Length() : 0;
    if (pressDisplay < 0 || pressDisplay >= displayCount)
        return false;

    const NuvroEngine::Vector2 screen = eventData.position();
    const NuvroEngine::Vector3 relative = NuvroEngine::Display::RelativeMouseAt(NuvroEngine::Vector3{screen.x, screen.y, 0});
    // NaN and infinity have no integer value, so they are turned away before the conversion.
    if (!std::isfinite(relative.z) || static_cast<int32_t>(relative.z) != pressDisplay)
        return false;
    *position = pressDisplay != 0 ? NuvroEngine::Vector2{relative.x, relative.y} : screen;
    return true;
}

NuvroEngine::Vector2 MultiDisplayPointer::MainDisplayMousePosition()
{
    NuvroEngine::Vector3 mouse = NuvroEngine::Input::mousePosition();
    Ref<NuvroEngine::Display> main = NuvroEngine::Display::main();
    if (main.Get() == nullptr)
        return NuvroEngine::Vector2{mouse.x, mouse.y};
    const int32_t renderingHeight = main->renderingHeight();
    const int32_t systemHeight = main->systemHeight();
    if (renderingHeight != systemHeight)
    {
        const float width = static_cast<float>(main->renderingWidth());
        const float height = static_cast<float>(renderingHeight);
        // The edges count as inside. With 720 rendered rows of 1080, a y of -10 becomes 350.
        if (mouse.y < 0 || mouse.y > height || mouse.x < 0 || mouse.x > width)
            mouse.y += static_cast<float>(systemHeight - renderingHeight);
    }
    return NuvroEngine::Vector2{mouse.x, mouse.y};
}
} // namespace NuvroEngine::UI
