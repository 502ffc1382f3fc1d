#include "ScriptApi/IMGUIModule/GUISkin.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;

InternalCall<void(ScriptRuntime::Object*)> s_SkinSetDefaultFont("NuvroEngine.GUIStyle::SetDefaultFont");

struct SkinStatics
{
    Ref<GUISkin> current;
    uint64_t generation = 0;
};
SkinStatics& SkinValues()
{
    static SkinStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.current.Detach();
        statics.generation = generation;
    }
    return statics;
}
} // namespace

void GUISkin::MakeCurrent()
{
    SkinValues().current = Ref<GUISkin>(this);
    s_SkinSetDefaultFont(m_Font.Get());
}

Ref<GUISkin> GUISkin::current() { return SkinValues().current; }
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUISkin, NuvroEngine::ScriptableObject, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUISkin")
{
    using NuvroEngine::GUISkin;
    c.Field("m_Font", &GUISkin::m_Font);
    c.Field("m_box", &GUISkin::m_box);
    c.Field("m_button", &GUISkin::m_button);
    c.Field("m_toggle", &GUISkin::m_toggle);
    c.Field("m_label", &GUISkin::m_label);
    c.Field("m_textField", &GUISkin::m_textField);
    c.Field("m_textArea", &GUISkin::m_textArea);
    c.Field("m_window", &GUISkin::m_window);
    c.Field("m_horizontalSlider", &GUISkin::m_horizontalSlider);
    c.Field("m_horizontalSliderThumb", &GUISkin::m_horizontalSliderThumb);
    c.Field("m_verticalSlider", &GUISkin::m_verticalSlider);
    c.Field("m_verticalSliderThumb", &GUISkin::m_verticalSliderThumb);
    c.Field("m_horizontalScrollbar", &GUISkin::m_horizontalScrollbar);
    c.Field("m_horizontalScrollbarThumb", &GUISkin::m_horizontalScrollbarThumb);
    c.Field("m_horizontalScrollbarLeftButton", &GUISkin::m_horizontalScrollbarLeftButton);
    c.Field("m_horizontalScrollbarRightButton", &GUISkin::m_horizontalScrollbarRightButton);
    c.Field("m_verticalScrollbar", &GUISkin::m_verticalScrollbar);
    c.Field("m_verticalScrollbarThumb", &GUISkin::m_verticalScrollbarThumb);
    c.Field("m_verticalScrollbarUpButton", &GUISkin::m_verticalScrollbarUpButton);
    c.Field("m_verticalScrollbarDownButton", &GUISkin::m_verticalScrollbarDownButton);
    c.Field("m_ScrollView", &GUISkin::m_ScrollView);
    c.Field("m_CustomStyles", &GUISkin::m_CustomStyles);
    c.Method("get_font", &GUISkin::font);
    c.Method("set_font", &GUISkin::set_font);
    c.Method("get_box", &GUISkin::box);
    c.Method("set_box", &GUISkin::set_box);
    c.Method("get_button", &GUISkin::button);
    c.Method("set_button", &GUISkin::set_button);
    c.Method("get_label", &GUISkin::label);
    c.Method("get_window", &GUISkin::window);
    c.Method("set_window", &GUISkin::set_window);
    c.Method("set_label", &GUISkin::set_label);
    c.Method("MakeCurrent", &GUISkin::MakeCurrent);
    c.Method("get_current", &GUISkin::current);
}
