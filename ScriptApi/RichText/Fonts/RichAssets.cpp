/*
 * Binds two script classes, the colour-gradient preset and the common asset base, to their C++
 * fields and accessors, and defines the one static that the preset's parameterless constructor
 * reads.
 */
#include "ScriptApi/RichText/Fonts/RichColorGradient.h"
#include "ScriptApi/RichText/Fonts/RichAssetBase.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
// Opaque white. It is not const, so a changed value carries over into presets made by the
// parameterless constructor afterwards.
NuvroEngine::Color RichColorGradient::s_DefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
}

using RichText::RichColorGradient;

NUVRO_SCRIPT_CLASS(RichText::RichColorGradient, NuvroEngine::ScriptableObject, "Nuvro.RichText.dll", "RichText", "RichColorGradient")
{
    c.Field("colorMode", &RichColorGradient::m_ColorMode);
    c.Field("topLeft", &RichColorGradient::m_TopLeft);
    c.Field("topRight", &RichColorGradient::m_TopRight);
    c.Field("bottomLeft", &RichColorGradient::m_BottomLeft);
    c.Field("bottomRight", &RichColorGradient::m_BottomRight);
    c.StaticField("k_DefaultColor", &RichColorGradient::s_DefaultColor);
    // Both overloads share the name ctor, so the cast picks one by its parameter list; a bare
    // member pointer would be ambiguous.
    c.Method(".ctor", static_cast<void (RichColorGradient::*)(NuvroEngine::Color)>(&RichColorGradient::ctor));
    c.Method(".ctor", static_cast<void (RichColorGradient::*)(NuvroEngine::Color, NuvroEngine::Color, NuvroEngine::Color, NuvroEngine::Color)>(&RichColorGradient::ctor));
}

using RichText::RichAssetBase;

NUVRO_SCRIPT_CLASS(RichText::RichAssetBase, NuvroEngine::ScriptableObject, "Nuvro.RichText.dll", "RichText", "RichAssetBase")
{
    // The font asset registers with this class as its parent and binds only its own members, so
    // the hash and material fields are bound here alone.
    c.Field("m_HashCode", &RichAssetBase::m_HashCode);
    c.Field("m_Material", &RichAssetBase::m_Material);
    c.Field("m_MaterialHashCode", &RichAssetBase::m_MaterialHashCode);
    c.Method("get_hashCode", &RichAssetBase::hashCode);
    c.Method("set_hashCode", &RichAssetBase::set_hashCode);
    c.Method("get_material", &RichAssetBase::material);
    c.Method("set_material", &RichAssetBase::set_material);
    c.Method("get_materialHashCode", &RichAssetBase::materialHashCode);
    c.Method("set_materialHashCode", &RichAssetBase::set_materialHashCode);
}
