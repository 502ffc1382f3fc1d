/*
 * Answers how wide or tall a rect wants to be by asking the layout elements among its components.
 * The size getters pick an axis and a property and pass it to GetLayoutProperty with a default of
 * 0. Its native and script forms differ only in how they read a property off an element; both end
 * in CombineLayoutAnswers, which makes one pass over the components and settles priorities and
 * ties. No result is cached, so each call asks the elements again.
 */
#include "ScriptApi/UI/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
float LayoutUtility::GetMinSize(NuvroEngine::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(NuvroEngine::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(NuvroEngine::RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(NuvroEngine::RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::minWidth, 0);
}

float LayoutUtility::GetPreferredWidth(NuvroEngine::RectTransform* rect)
{
    // The two properties are settled separately and may be won by different elements. If one
    // element gives a minimum of 50 and another a preferred width of 30, the result is 50.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::minWidth, 0), GetLayoutProperty(rect, &ILayoutElement::preferredWidth, 0));
}

float LayoutUtility::GetFlexibleWidth(NuvroEngine::RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::flexibleWidth, 0);
}

float LayoutUtility::GetMinHeight(NuvroEngine::RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredHeight(NuvroEngine::RectTransform* rect)
{
    // The minimum acts as a floor here as it does for the width, at the cost of walking the
    // components twice.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::minHeight, 0), GetLayoutProperty(rect, &ILayoutElement::preferredHeight, 0));
}

float LayoutUtility::GetFlexibleHeight(NuvroEngine::RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::flexibleHeight, 0);
}

namespace
{
// The answers of rect's active layout elements, each read by read(element): the highest
// priority with an opinion wins, then the largest answer. The winner goes to source.
template<typename Read>
float CombineLayoutAnswers(NuvroEngine::RectTransform* rect, const Read& read, float defaultValue, ILayoutElement** source)
{
    // Cleared before anything else, so the caller reads null both for a missing rect and when no
    // element has an opinion.
    if (source != nullptr)
        *source = nullptr;
    // A missing rect gives 0 whatever defaultValue is.
    if (!NuvroEngine::Object::op_Implicit(rect))
        return 0;
    float value = defaultValue;
    // Starts at the lowest int so that the first opinion with a higher priority replaces the
    // default, even a larger one: with a default of 5, an answer of 0 at priority 0 gives 0.
    int32_t bestPriority = std::numeric_limits<int32_t>::min();
    using ComponentList = System::Collections::Generic::List<Ref<NuvroEngine::Component>>;
    Ref<ComponentList> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    rect->GetComponents<NuvroEngine::Component>(components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        NuvroEngine::Component* component = (*components.Get())[i].Get();
        auto* element = dynamic_cast<ILayoutElement*>(component);
        if (element == nullptr)
            continue;
        if (auto* behaviour = dynamic_cast<NuvroEngine::Behaviour*>(component); behaviour != nullptr && !behaviour->isActiveAndEnabled())
            continue;
        const int32_t priority = element->layoutPriority();
        // Skipped before the property is read, so an element that is already outranked is not
        // asked.
        if (priority < bestPriority)
            continue;
        const float answer = read(element);
        // A negative answer leaves bestPriority alone, so a high-priority element without an
        // opinion does not block lower ones. Take answers 100 at priority 0, then -1, 20 and 30 at
        // priority 1: value goes to 100, stays, drops to 20 and rises to 30.
        if (answer < 0)
            continue;
        // A higher priority takes over even with a smaller answer. At equal priority only a
        // strictly larger answer wins, so among equal answers the earliest component remains the
        // source.
        if (priority > bestPriority)
        {
            value = answer;
            bestPriority = priority;
        }
        else if (answer > value)
            value = answer;
        else
            continue;
        if (source != nullptr)
            *source = element;
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return value;
}
} // namespace

float LayoutUtility::GetLayoutProperty(NuvroEngine::RectTransform* rect, Property property, float defaultValue, ILayoutElement** source)
{
    return CombineLayoutAnswers(rect, [property](ILayoutElement* element) { return (element->*property)(); }, defaultValue, source);
}

float LayoutUtility::GetLayoutProperty(NuvroEngine::RectTransform* rect, const PropertyFunction& property, float defaultValue)
{
    // The explicit null selects the overload with a component source, which then skips writing it.
    return GetLayoutProperty(rect, property, defaultValue, nullptr);
}

float LayoutUtility::GetLayoutProperty(NuvroEngine::RectTransform* rect, const PropertyFunction& property, float defaultValue,
                                       Ref<NuvroEngine::Component>* source)
{
    ILayoutElement* winner = nullptr;
    const float value = CombineLayoutAnswers(rect, [&property](ILayoutElement* element) { return property(element); }, defaultValue, &winner);
    // The element interface is not itself a component, so the cast crosses over to the component
    // side of the same object. A null winner stays null.
    if (source != nullptr)
        *source = Ref<NuvroEngine::Component>(dynamic_cast<NuvroEngine::Component*>(winner));
    return value;
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::LayoutUtility, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "LayoutUtility")
{
    using NuvroEngine::UI::LayoutUtility;
    // Abstract because the class has only static methods and is not meant to be instantiated from
    // scripts.
    c.Flags(ScriptRuntime::kClassAbstract);
    c.Method("GetMinSize", &LayoutUtility::GetMinSize);
    c.Method("GetPreferredSize", &LayoutUtility::GetPreferredSize);
    c.Method("GetFlexibleSize", &LayoutUtility::GetFlexibleSize);
    c.Method("GetMinWidth", &LayoutUtility::GetMinWidth);
    c.Method("GetPreferredWidth", &LayoutUtility::GetPreferredWidth);
    c.Method("GetFlexibleWidth", &LayoutUtility::GetFlexibleWidth);
    c.Method("GetMinHeight", &LayoutUtility::GetMinHeight);
    c.Method("GetPreferredHeight", &LayoutUtility::GetPreferredHeight);
    c.Method("GetFlexibleHeight", &LayoutUtility::GetFlexibleHeight);
    using PropertyFunction = LayoutUtility::PropertyFunction;
    // GetLayoutProperty is overloaded, so the casts name the exact signature to bind. Only the two
    // delegate forms are bound; the third takes a C++ member pointer.
    c.Method("GetLayoutProperty", static_cast<float (*)(NuvroEngine::RectTransform*, const PropertyFunction&, float)>(&LayoutUtility::GetLayoutProperty));
    // The attribute index counts from 0, so 3 marks the fourth parameter, source, as an output.
    c.Method("GetLayoutProperty", static_cast<float (*)(NuvroEngine::RectTransform*, const PropertyFunction&, float, ScriptRuntime::Ref<NuvroEngine::Component>*)>(
                                      &LayoutUtility::GetLayoutProperty))
        .ParameterAttributes(3, ScriptRuntime::kParamOut);
}
