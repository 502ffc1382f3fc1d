#include "ScriptApi/UI/Image.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

using NuvroEngine::UI::Image;

NUVRO_SCRIPT_STRUCT(Image::Type, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Image/Type")
{
    c.EnumValue("Simple", Image::Type::Simple);
    c.EnumValue("Sliced", Image::Type::Sliced);
    c.EnumValue("Tiled", Image::Type::Tiled);
    c.EnumValue("Filled", Image::Type::Filled);
}

NUVRO_SCRIPT_CLASS(Image, NuvroEngine::UI::Graphic, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Image")
{
    c.Field("m_Sprite", &Image::m_Sprite, ScriptRuntime::kFieldPrivate);
    c.Field("m_OverrideSprite", &Image::m_OverrideSprite, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Type", &Image::m_Type, ScriptRuntime::kFieldPrivate);
    c.Field("m_FillAmount", &Image::m_FillAmount, ScriptRuntime::kFieldPrivate);
    c.Method("get_sprite", &Image::sprite);
    c.Method("set_sprite", &Image::set_sprite);
    c.Method("get_overrideSprite", &Image::overrideSprite);
    c.Method("set_overrideSprite", &Image::set_overrideSprite);
}
