/*
 * Runs the basic immediate-mode controls: a control is a plain call that handles the current event
 * and keeps no object of its own. The usual path is to check for a GUI pass, take a control id
 * from a hint, then act on the event type, drawing on Repaint and handling the mouse or keyboard
 * otherwise. The skin is shared through GUIValues, while the changed flag and the mouse grab are
 * reached through engine calls. Groups push a clip that EndGroup must pop, and CallWindowDelegate
 * runs window functions under a skin it swaps in and back out. The end registers the classes for
 * scripts.
 */
#include "ScriptApi/IMGUIModule/GUI.h"

#include <string_view>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUILayout.h"
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

// The changed flag and the mouse grab are read and written through these calls and have no copy
// here, so there is nothing to keep in step.
ScriptCall<GUICalls::get_changed> s_GUIChanged;
ScriptCall<GUICalls::set_changed> s_GUISetChanged;
ScriptCall<GUICalls::GrabMouseControl> s_GUIGrabMouseControl;
ScriptCall<GUIUtilityCalls::set_mouseUsed> s_GUISetMouseUsed;
ScriptCall<GUICalls::HasMouseControl> s_GUIHasMouseControl;
ScriptCall<GUICalls::ReleaseMouseControl> s_GUIReleaseMouseControl;
ScriptCall<GUICalls::DragWindow_Injected> s_GUIDragWindow;
ScriptCall<GUICalls::Internal_DoWindow_Injected> s_GUIDoWindow;

constexpr char16_t kSpace = 32;

// A string hash of the kind name: the same on every run, so hints are stable.
constexpr int32_t HintOf(std::string_view name)
{
    // Unsigned, so overflow wraps by definition, and the cast through uint8_t keeps the result
    // independent of whether char is signed. "Box" goes 5381 -> 177639 -> 5862198 -> 193452654.
    uint32_t hash = 5381;
    for (char character : name)
        hash = hash * 33u + uint32_t(uint8_t(character));
    return int32_t(hash);
}

struct GUIStatics
{
    Ref<GUISkin> skin;
    // The runtime generation the skin belongs to.
    uint64_t generation = 0;
};
// All access to the skin must go through here, because this is where a skin from an earlier script
// runtime is dropped.
GUIStatics& GUIValues()
{
    static GUIStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // After a runtime change the stored skin belongs to a runtime that is gone, so it is detached,
    // which gives up the pointer without releasing it. The skin is then null until set_skin is
    // called.
    if (statics.generation != generation)
    {
        (void)statics.skin.Detach();
        statics.generation = generation;
    }
    return statics;
}

// Raises the script's null reference exception when no event is current. The reference is not
// counted, so use it within the call and do not store it.
Event& CurrentEvent()
{
    Event* event = Event::currentPointer();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *event;
}

// The skin's style, which must exist.
Ref<GUIStyle> SkinStyle(Ref<GUIStyle> (GUISkin::*style)())
{
    Ref<GUISkin> skin = GUI::skin();
    if (skin.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The getter comes in as a member pointer, so one null check serves the label, box, button and
    // window styles.
    return (skin.Get()->*style)();
}

// Null and empty text both count as no text.
bool HasText(const System::String* text) { return text != nullptr && text->Length() > 0; }
} // namespace

Ref<GUISkin> GUI::skin()
{
    GUIUtility::RequireInsideGUIPass();
    // Can be null, before the first set_skin of a runtime generation; callers that need a style go
    // through SkinStyle, which raises then.
    return GUIValues().skin;
}

void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::RequireInsideGUIPass();
    // Null asks for the default skin. Should that be null as well, null is stored and nothing is
    // made current.
    if (value.Get() == nullptr)
        value = GUIUtility::GetDefaultSkin();
    GUIValues().skin = value;
    if (value.Get() != nullptr)
        value->MakeCurrent();
}

bool GUI::changed() { return s_GUIChanged(); }
void GUI::set_changed(bool value) { s_GUISetChanged(value); }

// SkinStyle is evaluated before the event type is looked at, so a missing skin raises on any
// event, not just when the label would be drawn.
void GUI::Label(Rect position, Ref<System::String> text) { Label(position, GUIContent::TempFromText(std::move(text)), SkinStyle(&GUISkin::label)); }
void GUI::Label(Rect position, Ref<System::String> text, Ref<GUIStyle> style) { Label(position, GUIContent::TempFromText(std::move(text)), std::move(style)); }

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    Event& event = CurrentEvent();
    // A label takes no control id and reacts to nothing but Repaint, so null content or a null
    // style goes unnoticed in the other passes.
    if (event.type() != EventType::Repaint)
        return;
    if (style.Get() == nullptr || content.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    style->Draw(position, content, false, false, false, false);
    const Vector2 mouse = event.mousePosition();
    // The mouse must be inside the visible clip as well as the label, or a label partly scrolled
    // out of view would show its tooltip over the part that is cut off.
    if (HasText(content->m_Tooltip.Get()) && position.Contains(mouse) && GUIClip::visibleRect().Contains(mouse))
        GUIStyle::SetMouseTooltip(content->m_Tooltip, position);
}

void GUI::Box(Rect position, Ref<System::String> text) { Box(position, GUIContent::TempFromText(std::move(text)), SkinStyle(&GUISkin::box)); }

void GUI::Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    // Taken before the early return, so that a box uses up one id in every pass and the controls
    // after it keep theirs between Layout, input and Repaint.
    const int32_t id = GUIUtility::GetControlID(boxHint(), FocusType::Passive);
    if (CurrentEvent().type() != EventType::Repaint)
        return;
    if (style.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    style->Draw(position, content, id, false);
}

bool GUI::Button(Rect position, Ref<System::String> text) { return Button(position, GUIContent::TempFromText(std::move(text)), SkinStyle(&GUISkin::button)); }

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(buttonHint(), FocusType::Passive, position);
    return DoButton(position, id, std::move(content), std::move(style));
}

bool GUI::DoButton(Rect position, int32_t id, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    // With the state fixed at off, the flipped value DoControl returns is true just for a
    // completed click, which is how a button reports it.
    return DoControl(id, false, std::move(content), std::move(style), position);
}

bool GUI::Toggle(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(toggleHint(), FocusType::Passive, position);
    // The result is the new state, to be passed in again on the next call; the toggle itself
    // remembers nothing.
    return DoControl(id, value, std::move(content), std::move(style), position);
}

// Shared by buttons and toggles. Returns the given state, or its opposite when the control was
// activated by a release inside after a press inside, or by the space key. The type is read once
// for the switch, so calling Use in a case does not change the path taken.
bool GUI::DoControl(int32_t id, bool on, Ref<GUIContent> content, Ref<GUIStyle> style, Rect position)
{
    Event& event = CurrentEvent();
    switch (event.type())
    {
    case EventType::MouseDown:
        if (position.Contains(event.mousePosition()))
        {
            // The press just claims the mouse, and the state waits for the release, so the user
            // can still back out by moving off the control.
            GrabMouseControl(id);
            event.Use();
        }
        return on;
    case EventType::MouseUp:
        // Tests the grab and not the position, so a press that began elsewhere cannot activate
        // this control by ending on it.
        if (HasMouseControl(id))
        {
            // Let go before the position is checked, so a release outside also ends the grab;
            // otherwise the control would go on holding the mouse.
            ReleaseMouseControl();
            event.Use();
            if (position.Contains(event.mousePosition()))
            {
                set_changed(true);
                return !on;
            }
        }
        return on;
    case EventType::MouseDrag:
        // The holder takes the drag even when the mouse has left its area, which keeps other
        // controls from acting on it.
        if (HasMouseControl(id))
            event.Use();
        return on;
    case EventType::KeyDown:
        // Compares the character and not the key code, and needs keyboard focus; no grab is
        // involved, so the state flips at once.
        if (event.character() == kSpace && GUIUtility::keyboardControl() == id)
        {
            event.Use();
            set_changed(true);
            return !on;
        }
        return on;
    case EventType::Repaint:
        if (style.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        style->Draw(position, content, id, on);
        return on;
    default:
        return on;
    }
}

void GUI::WindowFunction::Invoke(int32_t id)
{
    // An empty function is skipped, so invoking it does nothing.
    if (m_Function)
        m_Function(id);
}

Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> function, Ref<System::String> text)
{
    GUIUtility::RequireInsideGUIPass();
    return Window(id, clientRect, std::move(function), GUIContent::TempFromText(std::move(text)), SkinStyle(&GUISkin::window));
}

// Does not call the window's function itself but hands it to the engine; CallWindowDelegate is
// what invokes it. The rectangle is passed by value, so a moved window shows up in the return
// value alone and the caller has to keep that.
Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> function, Ref<GUIContent> title, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideGUIPass();
    // Checked before the engine call and on any event, so a missing function raises at the call
    // that forgot it.
    if (function.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "You must pass a function to GUI.Window");
    Rect result{};
    // The raw pointers stay valid during the call: the parameters hold their references, and the
    // temporary returned by skin() lives to the end of the statement.
    s_GUIDoWindow(id, GUIUtility::rootInstanceID(), AsEngine<Rectf>(&clientRect), function.Get(), title.Get(), style.Get(), skin().Get(), true,
                  AsEngine<Rectf>(&result));
    return result;
}

void GUI::DragWindow(Rect position) { s_GUIDragWindow(AsEngine<Rectf>(&position)); }

void GUI::CallWindowDelegate(Ref<WindowFunction> function, int32_t id, int32_t, Ref<GUISkin> windowSkin, int32_t forceRect, float width,
                             float height, Ref<GUIStyle> style)
{
    // Comes first, so that the layout opened below goes into this window's cache and not the one
    // selected before.
    GUILayoutUtility::SelectCache(id, true);
    Ref<GUISkin> previous = GUIValues().skin;
    // Kept in a variable because the window's function may use the event, and its type could read
    // differently by the time the second check is made.
    const bool layout = CurrentEvent().type() == EventType::Layout;
    if (layout)
    {
        // A nonzero forceRect pins the content to the given width and height; with 0 the options
        // stay empty and leave the size to the layout.
        GUILayoutOptions options = forceRect != 0 ? MakeLayoutOptions({GUILayout::Width(width), GUILayout::Height(height)}) : GUILayoutOptions();
        GUILayoutUtility::OpenWindowLayout(id, std::move(style), std::move(options));
    }
    else
    {
        GUILayoutUtility::OpenWindowLayout(id, GUIStyle::none(), nullptr);
    }
    set_skin(std::move(windowSkin));
    // The caller's skin comes back also when the window's function raises, so that the
    // GUI code after the window does not draw in the window's skin.
    try
    {
        if (function.Get() != nullptr)
            function->Invoke(id);
        // Must follow the function, which adds the entries to be laid out, and runs while the
        // window's skin is still current.
        if (layout)
            GUILayoutUtility::Layout();
    }
    catch (...)
    {
        set_skin(previous);
        throw;
    }
    // If the skin was null before the window, the default skin is current afterwards, since
    // set_skin replaces null.
    set_skin(std::move(previous));
}

void GUI::GrabMouseControl(int32_t id) { s_GUIGrabMouseControl(id); }
bool GUI::HasMouseControl(int32_t id) { return s_GUIHasMouseControl(id); }
void GUI::ReleaseMouseControl() { s_GUIReleaseMouseControl(); }

// The hints differ by kind of control, so a button and a box drawn at the same point in the code
// do not ask for an id with the same hint.
int32_t GUI::boxHint() { return HintOf("Box"); }
int32_t GUI::buttonHint() { return HintOf("Button"); }
int32_t GUI::toggleHint() { return HintOf("Toggle"); }
int32_t GUI::repeatButtonHint() { return HintOf("RepeatButton"); }
int32_t GUI::groupHint() { return HintOf("Group"); }
int32_t GUI::sliderHint() { return HintOf("Slider"); }
int32_t GUI::scrollViewHint() { return HintOf("ScrollView"); }

// Answers true on each Repaint while it is held with the mouse over it, and once more on a release
// inside; the press itself answers false. It tracks the hold through the hot control and not
// through GrabMouseControl as DoControl does, and it leaves the changed flag alone.
bool GUI::DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(repeatButtonHint(), focusType, position);
    Event& event = CurrentEvent();
    // Asks for the type as this control may see it, so the id has to be known first.
    switch (event.GetTypeForControl(id))
    {
    case EventType::Repaint:
        if (style.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        style->Draw(position, content, id, false);
        // Moving off the button while holding it pauses the answer without ending the hold; moving
        // back resumes it.
        return GUIUtility::hotControl() == id && position.Contains(event.mousePosition());
    case EventType::MouseDown:
        if (position.Contains(event.mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            event.Use();
        }
        return false;
    case EventType::MouseUp:
        if (GUIUtility::hotControl() != id)
            return false;
        // Cleared before the position is tested, so a release outside frees the mouse too and just
        // answers false.
        GUIUtility::set_hotControl(0);
        event.Use();
        return position.Contains(event.mousePosition());
    default:
        return false;
    }
}

void GUI::BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style) { BeginGroup(position, std::move(content), std::move(style), Vector2{}); }

void GUI::BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, Vector2 scrollOffset)
{
    GUIUtility::RequireInsideGUIPass();
    const int32_t id = GUIUtility::GetControlID(groupHint(), FocusType::Passive);
    // Compares object identity, not contents: a group counts as invisible just when it is given
    // the shared empty content and none style. A null style differs from none, so it enters the
    // branch and raises on Repaint.
    if (content.Get() != GUIContent::empty().Get() || style.Get() != GUIStyle::none().Get())
    {
        Event& event = CurrentEvent();
        if (event.type() == EventType::Repaint)
        {
            if (style.Get() == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            style->Draw(position, content, id, false);
        }
        else if (position.Contains(event.mousePosition()))
        {
            // Flags the mouse as used but does not use the event, so the controls inside the group
            // can still take it.
            s_GUISetMouseUsed(true);
        }
    }
    // Done last, since the drawing and the hit test above need the outer coordinates. From here
    // positions count from the group's corner: with a group at (200, 200), a mouse at 205 reads as
    // 5. An exception raised earlier leaves no clip behind.
    GUIClip::Push(position, scrollOffset, Vector2{}, false);
}

void GUI::EndGroup() { GUIClip::Pop(); }
} // namespace NuvroEngine

namespace NuvroEngine
{
// The stored function may hold script objects of its own; passing the visitor on lets it report
// them, as they are not visible from the WindowFunction object otherwise.
void TraverseWindowFunction(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<GUI::WindowFunction*>(object)->m_Function.VisitReferences(visitor);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUI::WindowFunction, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUI/WindowFunction")
{
    c.Method("Invoke", &NuvroEngine::GUI::WindowFunction::Invoke);
    c.Traverse(&NuvroEngine::TraverseWindowFunction);
}

// Overloads share one script name and are told apart by signature, so each needs a static_cast to
// pick its function. When a signature changes, the cast here has to change with it or the line
// stops compiling.
NUVRO_SCRIPT_CLASS(NuvroEngine::GUI, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUI")
{
    using NuvroEngine::GUI;
    using NuvroEngine::GUIContent;
    using NuvroEngine::GUIStyle;
    using NuvroEngine::Rect;
    using ScriptRuntime::Ref;
    using TextRef = Ref<System::String>;
    // Properties are registered as plain methods under their get_ and set_ accessor names.
    c.Method("get_skin", &GUI::skin);
    c.Method("set_skin", &GUI::set_skin);
    c.Method("get_changed", &GUI::changed);
    c.Method("set_changed", &GUI::set_changed);
    c.Method("Label", static_cast<void (*)(Rect, TextRef)>(&GUI::Label));
    c.Method("Label", static_cast<void (*)(Rect, TextRef, Ref<GUIStyle>)>(&GUI::Label));
    c.Method("Label", static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Label));
    c.Method("Box", static_cast<void (*)(Rect, TextRef)>(&GUI::Box));
    c.Method("Box", static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Box));
    c.Method("Button", static_cast<bool (*)(Rect, TextRef)>(&GUI::Button));
    c.Method("Button", static_cast<bool (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Button));
    c.Method("DoButton", &GUI::DoButton);
    c.Method("Toggle", &GUI::Toggle);
    c.Method("DoRepeatButton", &GUI::DoRepeatButton);
    c.Method("TextField", static_cast<TextRef (*)(Rect, TextRef)>(&GUI::TextField));
    c.Method("TextField", static_cast<TextRef (*)(Rect, TextRef, Ref<GUIStyle>)>(&GUI::TextField));
    c.Method("DoTextField", static_cast<void (*)(Rect, int32_t, Ref<GUIContent>, bool, int32_t, Ref<GUIStyle>)>(&GUI::DoTextField));
    c.Method("DoTextField", static_cast<void (*)(Rect, int32_t, Ref<GUIContent>, bool, int32_t, Ref<GUIStyle>, TextRef)>(&GUI::DoTextField));
    c.Method("DoTextField", static_cast<void (*)(Rect, int32_t, Ref<GUIContent>, bool, int32_t, Ref<GUIStyle>, TextRef, char16_t)>(&GUI::DoTextField));
    c.Method("BeginGroup", static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::BeginGroup));
    c.Method("BeginGroup", static_cast<void (*)(Rect, Ref<GUIContent>, Ref<GUIStyle>, NuvroEngine::Vector2)>(&GUI::BeginGroup));
    c.Method("EndGroup", &GUI::EndGroup);
    using NuvroEngine::Texture;
    using NuvroEngine::TextureScaleMode;
    using NuvroEngine::Vector4;
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode)>(&GUI::DrawTexture));
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode, bool)>(&GUI::DrawTexture));
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode, bool, float)>(&GUI::DrawTexture));
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode, bool, float, NuvroEngine::Color, float, float)>(&GUI::DrawTexture));
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode, bool, float, NuvroEngine::Color, Vector4, float)>(&GUI::DrawTexture));
    c.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, TextureScaleMode, bool, float, NuvroEngine::Color, Vector4, Vector4)>(&GUI::DrawTexture));
    c.Method("get_color", &GUI::color);
    c.Method("set_color", &GUI::set_color);
    c.Method("get_backgroundColor", &GUI::backgroundColor);
    c.Method("set_backgroundColor", &GUI::set_backgroundColor);
    c.Method("set_contentColor", &GUI::set_contentColor);
    c.Method("get_blendMaterial", &GUI::blendMaterial);
    c.Method("get_blitMaterial", &GUI::blitMaterial);
    c.Method("get_roundedRectMaterial", &GUI::roundedRectMaterial);
    c.Method("HorizontalSlider", &GUI::HorizontalSlider);
    c.Method("Slider", &GUI::Slider);
    c.Method("HorizontalScrollbar", &GUI::HorizontalScrollbar);
    c.Method("VerticalScrollbar", &GUI::VerticalScrollbar);
    c.Method("Scroller", &GUI::Scroller);
    c.Method("ScrollerRepeatButton", &GUI::ScrollerRepeatButton);
    c.Method("BeginScrollView", &GUI::BeginScrollView);
    c.Method("EndScrollView", &GUI::EndScrollView);
    c.Method("get_usePageScrollbars", &GUI::usePageScrollbars);
    c.Method("InternalRepaintEditorWindow", &GUI::InternalRepaintEditorWindow);
    c.Method("DragWindow", static_cast<void (*)(Rect)>(&GUI::DragWindow));
    c.Method("DragWindow", static_cast<void (*)()>(&GUI::DragWindow));
    c.Method("Window", static_cast<Rect (*)(int32_t, Rect, Ref<GUI::WindowFunction>, TextRef)>(&GUI::Window));
    c.Method("Window", static_cast<Rect (*)(int32_t, Rect, Ref<GUI::WindowFunction>, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Window));
    c.Method("CallWindowDelegate", &GUI::CallWindowDelegate);
    c.Method("GrabMouseControl", &GUI::GrabMouseControl);
    c.Method("HasMouseControl", &GUI::HasMouseControl);
    c.Method("ReleaseMouseControl", &GUI::ReleaseMouseControl);
}
