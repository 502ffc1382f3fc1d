#include "ScriptApi/IMGUIModule/GUILayout.h"

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace NuvroEngine
{
namespace
{
using Type = GUILayoutOption::Type;

Ref<ScriptRuntime::Object> BoxFloat(float value) { return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<float>(), &value)); }
Ref<ScriptRuntime::Object> BoxInt(int32_t value) { return Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<int32_t>(), &value)); }

Ref<GUIStyle> LayoutSkinStyle(Ref<GUIStyle> (GUISkin::*style)())
{
    Ref<GUISkin> skin = GUI::skin();
    if (skin.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return (skin.Get()->*style)();
}

Ref<System::Type> GroupType()
{
    return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<GUILayoutGroup>())));
}

bool IsLayoutEvent()
{
    Event* event = Event::current().Get();
    return event != nullptr && event->type() == EventType::Layout;
}

// The entry just recorded adds its size only: no margins, no spacing.
void ExcludeLastFromMargins()
{
    if (!IsLayoutEvent())
        return;
    GUILayoutGroup& group = *GUILayoutUtility::current()->rootGroup.Get();
    const int32_t count = group.entries->Count();
    if (count != 0)
        (*group.entries.Get())[count - 1]->countsForMargins = false;
}
} // namespace

GUILayoutOptions MakeLayoutOptions(std::initializer_list<Ref<GUILayoutOption>> options)
{
    GUILayoutOptions array = ScriptRuntime::NewArray<Ref<GUILayoutOption>>(int64_t(options.size()));
    int32_t index = 0;
    for (const Ref<GUILayoutOption>& option : options)
        (*array.Get())[index++] = option;
    return array;
}

void GUILayout::Label(Text text, GUILayoutOptions options) { Label(GUIContent::TempFromText(std::move(text)), LayoutSkinStyle(&GUISkin::label), std::move(options)); }
void GUILayout::Label(Text text, Ref<GUIStyle> style, GUILayoutOptions options) { Label(GUIContent::TempFromText(std::move(text)), std::move(style), std::move(options)); }
void GUILayout::Label(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    const Rect position = GUILayoutUtility::GetRect(content, style, std::move(options));
    GUI::Label(position, std::move(content), std::move(style));
}

void GUILayout::Box(Text text, GUILayoutOptions options) { Box(GUIContent::TempFromText(std::move(text)), LayoutSkinStyle(&GUISkin::box), std::move(options)); }
void GUILayout::Box(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    const Rect position = GUILayoutUtility::GetRect(content, style, std::move(options));
    GUI::Box(position, std::move(content), std::move(style));
}

bool GUILayout::Button(Text text, GUILayoutOptions options) { return Button(GUIContent::TempFromText(std::move(text)), LayoutSkinStyle(&GUISkin::button), std::move(options)); }
bool GUILayout::Button(Text text, Ref<GUIStyle> style, GUILayoutOptions options) { return Button(GUIContent::TempFromText(std::move(text)), std::move(style), std::move(options)); }
bool GUILayout::Button(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    const Rect position = GUILayoutUtility::GetRect(content, style, std::move(options));
    return GUI::Button(position, std::move(content), std::move(style));
}

bool GUILayout::Toggle(bool value, Text text, GUILayoutOptions options)
{
    Ref<GUIContent> content = GUIContent::TempFromText(std::move(text));
    Ref<GUIStyle> style = LayoutSkinStyle(&GUISkin::toggle);
    const Rect position = GUILayoutUtility::GetRect(content, style, std::move(options));
    return GUI::Toggle(position, value, std::move(content), std::move(style));
}

void GUILayout::Space(float pixels)
{
    GUIUtility::RequireInsideGUIPass();
    if (GUILayoutUtility::current()->rootGroup->stacksVertically)
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::spaceStyle(), MakeLayoutOptions({Height(pixels)}));
    else
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::spaceStyle(), MakeLayoutOptions({Width(pixels)}));
    ExcludeLastFromMargins();
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::RequireInsideGUIPass();
    Ref<GUILayoutOption> option = GUILayoutUtility::current()->rootGroup->stacksVertically ? ExpandHeight(true) : ExpandWidth(true);
    option->value = BoxInt(10000);
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::spaceStyle(), MakeLayoutOptions({option}));
    ExcludeLastFromMargins();
}

void GUILayout::BeginGroup(bool vertical, Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    Ref<GUILayoutGroup> group = GUILayoutUtility::OpenLayoutGroup(style, std::move(options), GroupType());
    group->stacksVertically = vertical;
    if (style.Get() != GUIStyle::none().Get() || content.Get() != GUIContent::empty().Get())
        GUI::Box(group->rect, std::move(content), std::move(style));
}

void GUILayout::BeginHorizontal(GUILayoutOptions options) { BeginGroup(false, GUIContent::empty(), GUIStyle::none(), std::move(options)); }
void GUILayout::BeginHorizontal(Ref<GUIStyle> style, GUILayoutOptions options) { BeginGroup(false, GUIContent::empty(), std::move(style), std::move(options)); }
void GUILayout::BeginHorizontal(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    BeginGroup(false, std::move(content), std::move(style), std::move(options));
}
void GUILayout::EndHorizontal() { GUILayoutUtility::CloseLayoutGroup(); }

void GUILayout::BeginVertical(GUILayoutOptions options) { BeginGroup(true, GUIContent::empty(), GUIStyle::none(), std::move(options)); }
void GUILayout::BeginVertical(Ref<GUIStyle> style, GUILayoutOptions options) { BeginGroup(true, GUIContent::empty(), std::move(style), std::move(options)); }
void GUILayout::BeginVertical(Ref<GUIContent> content, Ref<GUIStyle> style, GUILayoutOptions options)
{
    BeginGroup(true, std::move(content), std::move(style), std::move(options));
}
void GUILayout::EndVertical() { GUILayoutUtility::CloseLayoutGroup(); }

float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutOptions options)
{
    return HorizontalSlider(value, leftValue, rightValue, LayoutSkinStyle(&GUISkin::horizontalSlider), LayoutSkinStyle(&GUISkin::horizontalSliderThumb),
                            std::move(options));
}

float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, Ref<GUIStyle> slider, Ref<GUIStyle> thumb, GUILayoutOptions options)
{
    // The sample's size in the slider style is the slider's natural size.
    const Rect position = GUILayoutUtility::GetRect(GUIContent::TempFromText(System::String::New("mmmm")), slider, std::move(options));
    return GUI::HorizontalSlider(position, value, leftValue, rightValue, std::move(slider), std::move(thumb));
}

void GUILayout::BeginArea(Rect screenRect) { BeginArea(screenRect, GUIContent::empty(), GUIStyle::none()); }
void GUILayout::BeginArea(Rect screenRect, Ref<GUIStyle> style) { BeginArea(screenRect, GUIContent::empty(), std::move(style)); }

void GUILayout::BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    Ref<GUILayoutGroup> group = GUILayoutUtility::OpenLayoutArea(style, GroupType());
    if (IsLayoutEvent())
    {
        // The area's limits are its size; the layout pass places it there.
        group->resetsPosition = true;
        group->minWidth = group->maxWidth = screenRect.width;
        group->minHeight = group->maxHeight = screenRect.height;
        group->rect = Rect::MinMaxRect(screenRect.xMin(), screenRect.yMin(), group->rect.xMax(), group->rect.yMax());
    }
    GUI::BeginGroup(group->rect, std::move(content), std::move(style));
}

void GUILayout::EndArea()
{
    GUIUtility::RequireInsideGUIPass();
    Event* event = Event::current().Get();
    if (event != nullptr && event->type() == EventType::Used)
        return;
    GUILayoutUtility::CloseLayoutArea();
    GUI::EndGroup();
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, GUILayoutOptions options)
{
    Ref<GUISkin> skin = GUI::skin();
    if (skin.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return BeginScrollView(scrollPosition, false, false, skin->horizontalScrollbar(), skin->verticalScrollbar(), skin->scrollView(), std::move(options));
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                                   Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background, GUILayoutOptions options)
{
    GUIUtility::RequireInsideGUIPass();
    Ref<GUILayoutGroup> opened =
        GUILayoutUtility::OpenLayoutGroup(background, nullptr, Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<GUIScrollGroup>()))));
    if (!ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(opened.Get()), ScriptRuntime::ClassOf<GUIScrollGroup>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
    GUIScrollGroup& group = *static_cast<GUIScrollGroup*>(opened.Get());
    if (IsLayoutEvent())
    {
        group.resetsPosition = true;
        group.stacksVertically = true;
        group.stretchWidth = 1;
        group.stretchHeight = 1;
        group.horizontalScrollbar = horizontalScrollbar;
        group.verticalScrollbar = verticalScrollbar;
        group.needsHorizontalScrollbar = alwaysShowHorizontal;
        group.needsVerticalScrollbar = alwaysShowVertical;
        group.TakeOptions(options);
    }
    return GUI::BeginScrollView(group.rect, scrollPosition, Rect{0.0f, 0.0f, group.clientWidth, group.clientHeight}, alwaysShowHorizontal, alwaysShowVertical,
                                std::move(horizontalScrollbar), std::move(verticalScrollbar), std::move(background));
}

void GUILayout::EndScrollView(bool handleScrollWheel)
{
    GUILayoutUtility::CloseLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

Rect GUILayout::Window(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> function, Text text, GUILayoutOptions options)
{
    Ref<GUIContent> content = GUIContent::TempFromText(std::move(text));
    Ref<GUIStyle> style = LayoutSkinStyle(&GUISkin::window);
    GUIUtility::RequireInsideGUIPass();
    auto window = ScriptRuntime::New<GUILayoutWindow>();
    window->function = std::move(function);
    window->screenRect = screenRect;
    window->options = std::move(options);
    window->style = style;
    auto body = ScriptRuntime::New<GUI::WindowFunction>();
    body->m_Function = ScriptRuntime::Delegate<void(int32_t)>(window, &GUILayoutWindow::DoWindow);
    return GUI::Window(id, screenRect, std::move(body), std::move(content), std::move(style));
}

Ref<GUILayoutOption> GUILayout::Width(float width) { return ScriptRuntime::New<GUILayoutOption>(Type::FixedWidth, BoxFloat(width)); }
Ref<GUILayoutOption> GUILayout::Height(float height) { return ScriptRuntime::New<GUILayoutOption>(Type::FixedHeight, BoxFloat(height)); }
Ref<GUILayoutOption> GUILayout::MinWidth(float minWidth) { return ScriptRuntime::New<GUILayoutOption>(Type::MinWidth, BoxFloat(minWidth)); }
Ref<GUILayoutOption> GUILayout::MaxWidth(float maxWidth) { return ScriptRuntime::New<GUILayoutOption>(Type::MaxWidth, BoxFloat(maxWidth)); }
Ref<GUILayoutOption> GUILayout::MinHeight(float minHeight) { return ScriptRuntime::New<GUILayoutOption>(Type::MinHeight, BoxFloat(minHeight)); }
Ref<GUILayoutOption> GUILayout::MaxHeight(float maxHeight) { return ScriptRuntime::New<GUILayoutOption>(Type::MaxHeight, BoxFloat(maxHeight)); }
Ref<GUILayoutOption> GUILayout::ExpandWidth(bool expand) { return ScriptRuntime::New<GUILayoutOption>(Type::StretchWidth, BoxInt(expand ? 1 : 0)); }
Ref<GUILayoutOption> GUILayout::ExpandHeight(bool expand) { return ScriptRuntime::New<GUILayoutOption>(Type::StretchHeight, BoxInt(expand ? 1 : 0)); }
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayout, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayout")
{
    using NuvroEngine::GUI;
    using NuvroEngine::GUIContent;
    using NuvroEngine::GUILayout;
    using NuvroEngine::GUILayoutOptions;
    using NuvroEngine::GUIStyle;
    using NuvroEngine::Rect;
    using ScriptRuntime::Ref;
    using LayoutText = GUILayout::Text;
    c.Method("Label", static_cast<void (*)(LayoutText, GUILayoutOptions)>(&GUILayout::Label));
    c.Method("Label", static_cast<void (*)(LayoutText, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::Label));
    c.Method("Label", static_cast<void (*)(Ref<GUIContent>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::Label));
    c.Method("Box", static_cast<void (*)(LayoutText, GUILayoutOptions)>(&GUILayout::Box));
    c.Method("Box", static_cast<void (*)(Ref<GUIContent>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::Box));
    c.Method("Button", static_cast<bool (*)(LayoutText, GUILayoutOptions)>(&GUILayout::Button));
    c.Method("Button", static_cast<bool (*)(LayoutText, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::Button));
    c.Method("Button", static_cast<bool (*)(Ref<GUIContent>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::Button));
    c.Method("Toggle", &GUILayout::Toggle);
    c.Method("HorizontalSlider", static_cast<float (*)(float, float, float, GUILayoutOptions)>(&GUILayout::HorizontalSlider));
    c.Method("HorizontalSlider", static_cast<float (*)(float, float, float, Ref<GUIStyle>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::HorizontalSlider));
    c.Method("Space", &GUILayout::Space);
    c.Method("FlexibleSpace", &GUILayout::FlexibleSpace);
    c.Method("BeginHorizontal", static_cast<void (*)(GUILayoutOptions)>(&GUILayout::BeginHorizontal));
    c.Method("BeginHorizontal", static_cast<void (*)(Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::BeginHorizontal));
    c.Method("BeginHorizontal", static_cast<void (*)(Ref<GUIContent>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::BeginHorizontal));
    c.Method("EndHorizontal", &GUILayout::EndHorizontal);
    c.Method("BeginVertical", static_cast<void (*)(GUILayoutOptions)>(&GUILayout::BeginVertical));
    c.Method("BeginVertical", static_cast<void (*)(Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::BeginVertical));
    c.Method("BeginVertical", static_cast<void (*)(Ref<GUIContent>, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayout::BeginVertical));
    c.Method("EndVertical", &GUILayout::EndVertical);
    c.Method("BeginArea", static_cast<void (*)(Rect)>(&GUILayout::BeginArea));
    c.Method("BeginArea", static_cast<void (*)(Rect, Ref<GUIStyle>)>(&GUILayout::BeginArea));
    c.Method("BeginArea", static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUILayout::BeginArea));
    c.Method("EndArea", &GUILayout::EndArea);
    c.Method("BeginScrollView", static_cast<NuvroEngine::Vector2 (*)(NuvroEngine::Vector2, GUILayoutOptions)>(&GUILayout::BeginScrollView));
    c.Method("BeginScrollView", static_cast<NuvroEngine::Vector2 (*)(NuvroEngine::Vector2, bool, bool, Ref<GUIStyle>, Ref<GUIStyle>, Ref<GUIStyle>, GUILayoutOptions)>(
                                    &GUILayout::BeginScrollView));
    c.Method("EndScrollView", static_cast<void (*)()>(&GUILayout::EndScrollView));
    c.Method("EndScrollView", static_cast<void (*)(bool)>(&GUILayout::EndScrollView));
    c.Method("Window", &GUILayout::Window);
    c.Method("Width", &GUILayout::Width);
    c.Method("Height", &GUILayout::Height);
    c.Method("MinWidth", &GUILayout::MinWidth);
    c.Method("MaxWidth", &GUILayout::MaxWidth);
    c.Method("MinHeight", &GUILayout::MinHeight);
    c.Method("MaxHeight", &GUILayout::MaxHeight);
    c.Method("ExpandWidth", &GUILayout::ExpandWidth);
    c.Method("ExpandHeight", &GUILayout::ExpandHeight);
}
