#pragma once
// The sizes a rect transform reports to layout: each property combines the answers of
// the rect's layout elements (active and enabled ones only). The highest priority with an
// opinion (an answer of 0 or more) wins, and among equal priorities the largest answer;
// with no opinion at all the default stands. A preferred size is never below the minimum.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace ScriptRuntime
{
template<typename Signature>
class Delegate;
}

namespace NuvroEngine
{
class Component;
class RectTransform;
}

namespace NuvroEngine::UI
{
class ILayoutElement;

class LayoutUtility : public ScriptRuntime::Object
{
public:
    using Property = float (ILayoutElement::*)();
    // The property as script code gives it: a function that reads it off an element.
    using PropertyFunction = ScriptRuntime::Delegate<float(ILayoutElement*)>;

    // Axis 0 is the width, any other the height.
    static float GetMinSize(NuvroEngine::RectTransform* rect, int32_t axis);
    static float GetPreferredSize(NuvroEngine::RectTransform* rect, int32_t axis);
    static float GetFlexibleSize(NuvroEngine::RectTransform* rect, int32_t axis);
    static float GetMinWidth(NuvroEngine::RectTransform* rect);
    static float GetPreferredWidth(NuvroEngine::RectTransform* rect);
    static float GetFlexibleWidth(NuvroEngine::RectTransform* rect);
    static float GetMinHeight(NuvroEngine::RectTransform* rect);
    static float GetPreferredHeight(NuvroEngine::RectTransform* rect);
    static float GetFlexibleHeight(NuvroEngine::RectTransform* rect);
    // 0 and no source without a rect; the element whose answer won goes to source.
    static float GetLayoutProperty(NuvroEngine::RectTransform* rect, Property property, float defaultValue, ILayoutElement** source = nullptr);
    // The same walk for scripts. The winning element comes back as the component it is,
    // null when the default stands.
    static float GetLayoutProperty(NuvroEngine::RectTransform* rect, const PropertyFunction& property, float defaultValue);
    static float GetLayoutProperty(NuvroEngine::RectTransform* rect, const PropertyFunction& property, float defaultValue,
                                   ScriptRuntime::Ref<NuvroEngine::Component>* source);
};
} // namespace NuvroEngine::UI
