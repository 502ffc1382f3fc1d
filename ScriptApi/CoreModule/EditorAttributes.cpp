/*
 * Registers the editor attribute classes and the driver tracker with the script runtime, and
 * publishes the fields that carry their values under the names reflection looks for. A local macro
 * supplies the image and namespace the attributes share, and the block after each use fills in
 * that class's fields.
 */
#include "ScriptApi/CoreModule/EditorAttributes.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::AssetMenuAttribute;
using NuvroEngine::ComponentMenuAttribute;
using NuvroEngine::FieldAttributeBase;
using NuvroEngine::HelpURLAttribute;
using NuvroEngine::HideInInspector;
using NuvroEngine::InspectorHeaderAttribute;
using NuvroEngine::RectTransformDriverTracker;
using NuvroEngine::SingleIntFieldAttribute;
using NuvroEngine::TypeArgumentAttribute;

// The class name is the macro argument turned into text, so Type has to be passed unqualified.
// That is why the using declarations above are needed: a qualified argument would put its
// qualifier into the registered name.
#define NUVRO_EDITOR_ATTRIBUTE(Type, Parent) NUVRO_SCRIPT_CLASS(Type, Parent, "NuvroEngine.CoreModule.dll", "NuvroEngine", #Type)
NUVRO_EDITOR_ATTRIBUTE(ComponentMenuAttribute, ScriptRuntime::Object)
{
    c.Field("menuPath", &ComponentMenuAttribute::menuPath);
    c.Field("menuOrder", &ComponentMenuAttribute::menuOrder);
}
NUVRO_EDITOR_ATTRIBUTE(AssetMenuAttribute, ScriptRuntime::Object)
{
    c.Field("menuName", &AssetMenuAttribute::menuName);
}
NUVRO_EDITOR_ATTRIBUTE(TypeArgumentAttribute, ScriptRuntime::Object) {}
NUVRO_EDITOR_ATTRIBUTE(FieldAttributeBase, ScriptRuntime::Object) {}
// The parent given here repeats the C++ base class; the two have to change together.
NUVRO_EDITOR_ATTRIBUTE(SingleIntFieldAttribute, FieldAttributeBase)
{
    c.Field("m_Value", &SingleIntFieldAttribute::m_Value);
}
NUVRO_EDITOR_ATTRIBUTE(InspectorHeaderAttribute, FieldAttributeBase)
{
    c.Field("header", &InspectorHeaderAttribute::header);
}
NUVRO_EDITOR_ATTRIBUTE(HelpURLAttribute, ScriptRuntime::Object)
{
    c.Field("url", &HelpURLAttribute::url);
}
NUVRO_EDITOR_ATTRIBUTE(HideInInspector, ScriptRuntime::Object) {}
#undef NUVRO_EDITOR_ATTRIBUTE
NUVRO_SCRIPT_STRUCT(RectTransformDriverTracker, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RectTransformDriverTracker") {}
