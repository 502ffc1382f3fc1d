#include "ScriptApi/IMGUIModule/GUIStyle.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptRuntime::Object*;

InternalCall<System::IntPtr(Self)> s_StyleCreate("NuvroEngine.GUIStyle::Internal_Create");
InternalCall<System::IntPtr(Self, Self)> s_StyleCopy("NuvroEngine.GUIStyle::Internal_Copy");
InternalCall<void(System::IntPtr)> s_StyleDestroy("NuvroEngine.GUIStyle::Internal_Destroy");
InternalCall<System::String*(Self)> s_StyleName("NuvroEngine.GUIStyle::get_name");
InternalCall<void(Self, System::String*)> s_StyleSetName("NuvroEngine.GUIStyle::set_name");
InternalCall<float(Self)> s_StyleFixedWidth("NuvroEngine.GUIStyle::get_fixedWidth");
InternalCall<void(Self, float)> s_StyleSetFixedWidth("NuvroEngine.GUIStyle::set_fixedWidth");
InternalCall<void(Self, const Rectf*, Self, bool, bool, bool, bool)> s_StyleDraw("NuvroEngine.GUIStyle::Internal_Draw_Injected");
InternalCall<void(Self, const Rectf*, Self, int32_t, bool)> s_StyleDrawWithID("NuvroEngine.GUIStyle::Internal_Draw2_Injected");
InternalCall<void(System::String*, const Rectf*)> s_StyleSetMouseTooltip("NuvroEngine.GUIStyle::SetMouseTooltip_Injected");

struct StyleStatics
{
    Ref<GUIStyle> none;
    uint64_t generation = 0;
};
StyleStatics& StyleValues()
{
    static StyleStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.none.Detach();
        statics.generation = generation;
    }
    return statics;
}
} // namespace

void GUIStyle::ctor() { m_Ptr = s_StyleCreate(this).m_value; }
void GUIStyle::ctor(Ref<GUIStyle> other) { m_Ptr = s_StyleCopy(this, other.Get()).m_value; }

GUIStyle::~GUIStyle()
{
    if (m_Ptr != nullptr)
        s_StyleDestroy(System::IntPtr{m_Ptr});
    m_Ptr = nullptr;
}

Ref<System::String> GUIStyle::name() { return Ref<System::String>(s_StyleName(this)); }
void GUIStyle::set_name(Ref<System::String> value) { s_StyleSetName(this, value.Get()); }
float GUIStyle::fixedWidth() { return s_StyleFixedWidth(this); }
void GUIStyle::set_fixedWidth(float value) { s_StyleSetFixedWidth(this, value); }

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    s_StyleDraw(this, AsEngine<Rectf>(&position), content.Get(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    s_StyleDrawWithID(this, AsEngine<Rectf>(&position), content.Get(), controlID, on);
}

void GUIStyle::SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect) { s_StyleSetMouseTooltip(tooltip.Get(), AsEngine<Rectf>(&screenRect)); }

Ref<GUIStyle> GUIStyle::none()
{
    StyleStatics& statics = StyleValues();
    if (statics.none.Get() == nullptr)
        statics.none = ScriptRuntime::New<GUIStyle>();
    return statics.none;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIStyle, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIStyle")
{
    using NuvroEngine::GUIContent;
    using NuvroEngine::GUIStyle;
    using NuvroEngine::Rect;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Ptr", &GUIStyle::m_Ptr, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", static_cast<void (GUIStyle::*)()>(&GUIStyle::ctor));
    c.Method(".ctor", static_cast<void (GUIStyle::*)(ScriptRuntime::Ref<GUIStyle>)>(&GUIStyle::ctor));
    c.Method("get_name", &GUIStyle::name);
    c.Method("set_name", &GUIStyle::set_name);
    c.Method("get_fixedWidth", &GUIStyle::fixedWidth);
    c.Method("set_fixedWidth", &GUIStyle::set_fixedWidth);
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, bool)>(&GUIStyle::Draw));
    c.Method("SetMouseTooltip", &GUIStyle::SetMouseTooltip);
    c.Method("get_none", &GUIStyle::none);
}
