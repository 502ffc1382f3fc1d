/*
 * Describes the layout interfaces to the script runtime under their assembly, namespace and type
 * names. The element, controller and ignorer blocks declare abstract methods matching the C++
 * virtual functions, with value queries exposed as get_ accessors. The group and self controller
 * blocks add no methods and take the two placement methods from the controller.
 */
#include "ScriptApi/UI/LayoutInterfaces.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

// The layout roles as the script side sees them.
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ILayoutElement, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ILayoutElement")
{
    c.AbstractMethod<void>("CalculateLayoutInputHorizontal");
    c.AbstractMethod<void>("CalculateLayoutInputVertical");
    c.AbstractMethod<float>("get_minWidth");
    c.AbstractMethod<float>("get_preferredWidth");
    c.AbstractMethod<float>("get_flexibleWidth");
    c.AbstractMethod<float>("get_minHeight");
    c.AbstractMethod<float>("get_preferredHeight");
    c.AbstractMethod<float>("get_flexibleHeight");
    c.AbstractMethod<int32_t>("get_layoutPriority");
}
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ILayoutController, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ILayoutController")
{
    c.AbstractMethod<void>("SetLayoutHorizontal");
    c.AbstractMethod<void>("SetLayoutVertical");
}
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ILayoutGroup, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ILayoutGroup")
{
    // Mirrors the C++ inheritance, so a type in this role must supply both placement methods.
    c.Implements<NuvroEngine::UI::ILayoutController>();
}
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ILayoutSelfController, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ILayoutSelfController")
{
    c.Implements<NuvroEngine::UI::ILayoutController>();
}
NUVRO_SCRIPT_INTERFACE(NuvroEngine::UI::ILayoutIgnorer, "NuvroEngine.UI.dll", "NuvroEngine.UI", "ILayoutIgnorer")
{
    c.AbstractMethod<bool>("get_ignoreLayout");
}
