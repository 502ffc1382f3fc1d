#pragma once
// What sliders and scroll views keep between events, one object per control ID in the
// GUI's control states: the start of a thumb drag, and where a scroll view was drawn,
// what of its content showed and the position the wheel moved it to.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class SliderState : public ScriptRuntime::Object
{
public:
    float dragOriginMouse = 0.0f;
    float dragOriginValue = 0.0f;
    bool dragging = false;
};

class ScrollViewState : public ScriptRuntime::Object
{
public:
    Rect outerRect{};
    Rect visibleArea{};
    Rect contentRect{};
    Vector2 scrollPosition{};
    // The wheel moved scrollPosition: the next begin of the view hands it out.
    bool applyPending = false;
};
} // namespace NuvroEngine
