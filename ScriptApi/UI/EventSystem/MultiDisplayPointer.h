#pragma once
// Pointer positions for games that render to several displays, or to a main display whose
// rendering size differs from its system size: drags keep to the display they began on,
// and the mouse is mapped into the main display's rendered area.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
class PointerEventData;

class MultiDisplayPointer
{
public:
    // The drag position on the display the press was made on: display-relative on a
    // secondary display, the event's own position on the main one. False, leaving the
    // output untouched, while the pointer is on another display or the press display is
    // not one the engine reports.
    static bool TryGetDragPosition(const PointerEventData& eventData, NuvroEngine::Vector2* position);
    // The mouse position, shifted by the height the main display does not render when it
    // lies outside the rendered area.
    static NuvroEngine::Vector2 MainDisplayMousePosition();
};
} // namespace NuvroEngine::UI
