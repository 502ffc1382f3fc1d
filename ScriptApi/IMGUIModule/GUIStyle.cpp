#include "ScriptApi/IMGUIModule/GUIStyle.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/RectOffset.h"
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
InternalCall<float(Self)> s_StyleFixedHeight("NuvroEngine.GUIStyle::get_fixedHeight");
InternalCall<void(Self, float)> s_StyleSetFixedHeight("NuvroEngine.GUIStyle::set_fixedHeight");
InternalCall<bool(Self)> s_StyleStretchWidth("NuvroEngine.GUIStyle::get_stretchWidth");
InternalCall<void(Self, bool)> s_StyleSetStretchWidth("NuvroEngine.GUIStyle::set_stretchWidth");
InternalCall<bool(Self)> s_StyleStretchHeight("NuvroEngine.GUIStyle::get_stretchHeight");
InternalCall<void(Self, bool)> s_StyleSetStretchHeight("NuvroEngine.GUIStyle::set_stretchHeight");
InternalCall<bool(Self)> s_StyleWordWrap("NuvroEngine.GUIStyle::get_wordWrap");
InternalCall<void(Self, bool)> s_StyleSetWordWrap("NuvroEngine.GUIStyle::set_wordWrap");
InternalCall<int32_t(Self)> s_StyleImagePosition("NuvroEngine.GUIStyle::get_imagePosition");
InternalCall<void(Self, int32_t)> s_StyleSetImagePosition("NuvroEngine.GUIStyle::set_imagePosition");
InternalCall<System::IntPtr(Self, int32_t)> s_StyleOffsetPtr("NuvroEngine.GUIStyle::GetRectOffsetPtr");
InternalCall<void(Self, Self, const Vector2f*, Vector2f*)> s_StyleCalcSizeWithConstraints("NuvroEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected");
InternalCall<float(Self, Self, float)> s_StyleCalcHeight("NuvroEngine.GUIStyle::Internal_CalcHeight");
InternalCall<void(Self, Self, Vector2f*)> s_StyleCalcMinMaxWidth("NuvroEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected");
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

float GUIStyle::fixedHeight() { return s_StyleFixedHeight(this); }
void GUIStyle::set_fixedHeight(float value) { s_StyleSetFixedHeight(this, value); }
bool GUIStyle::stretchWidth() { return s_StyleStretchWidth(this); }
void GUIStyle::set_stretchWidth(bool value) { s_StyleSetStretchWidth(this, value); }
bool GUIStyle::stretchHeight() { return s_StyleStretchHeight(this); }
void GUIStyle::set_stretchHeight(bool value) { s_StyleSetStretchHeight(this, value); }
bool GUIStyle::wordWrap() { return s_StyleWordWrap(this); }
void GUIStyle::set_wordWrap(bool value) { s_StyleSetWordWrap(this, value); }
int32_t GUIStyle::imagePosition() { return s_StyleImagePosition(this); }
void GUIStyle::set_imagePosition(int32_t value) { s_StyleSetImagePosition(this, value); }

namespace
{
// The style's offsets by index: 1 margin, 2 padding.
Ref<RectOffset> OffsetView(GUIStyle* style, int32_t index)
{
    const intptr_t view = reinterpret_cast<intptr_t>(s_StyleOffsetPtr(style, index).m_value);
    return ScriptRuntime::New<RectOffset>(Ref<ScriptRuntime::Object>(style), view);
}
} // namespace

Ref<RectOffset> GUIStyle::margin() { return OffsetView(this, 1); }
Ref<RectOffset> GUIStyle::padding() { return OffsetView(this, 2); }

Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
{
    Vector2 size{};
    s_StyleCalcSizeWithConstraints(this, content.Get(), AsEngine<Vector2f>(&constraints), AsEngine<Vector2f>(&size));
    return size;
}

float GUIStyle::CalcHeight(Ref<GUIContent> content, float width) { return s_StyleCalcHeight(this, content.Get(), width); }

void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    Vector2 widths{};
    s_StyleCalcMinMaxWidth(this, content.Get(), AsEngine<Vector2f>(&widths));
    minWidth = widths.x;
    maxWidth = widths.y;
}

bool GUIStyle::heightFollowsWidth() { return fixedHeight() == 0.0f && wordWrap() && imagePosition() != 2; }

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
    c.Method("get_fixedHeight", &GUIStyle::fixedHeight);
    c.Method("set_fixedHeight", &GUIStyle::set_fixedHeight);
    c.Method("get_stretchWidth", &GUIStyle::stretchWidth);
    c.Method("set_stretchWidth", &GUIStyle::set_stretchWidth);
    c.Method("get_stretchHeight", &GUIStyle::stretchHeight);
    c.Method("set_stretchHeight", &GUIStyle::set_stretchHeight);
    c.Method("get_wordWrap", &GUIStyle::wordWrap);
    c.Method("set_wordWrap", &GUIStyle::set_wordWrap);
    c.Method("get_imagePosition", &GUIStyle::imagePosition);
    c.Method("set_imagePosition", &GUIStyle::set_imagePosition);
    c.Method("get_margin", &GUIStyle::margin);
    c.Method("get_padding", &GUIStyle::padding);
    c.Method("CalcSizeWithConstraints", &GUIStyle::CalcSizeWithConstraints);
    c.Method("CalcHeight", &GUIStyle::CalcHeight);
    c.Method("get_heightFollowsWidth", &GUIStyle::heightFollowsWidth);
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, bool)>(&GUIStyle::Draw));
    c.Method("SetMouseTooltip", &GUIStyle::SetMouseTooltip);
    c.Method("get_none", &GUIStyle::none);
}
