/*
 * Keeps a skin's styles findable by name and tracks which skin is current. Setters for the font,
 * the styles and the custom array end in Apply, which rebuilds the name cache; FindStyle and
 * GetEnumerator build it themselves when there is none, and GetStyle turns a failed lookup into a
 * warning and the shared error style. The current skin, the error style and the skin-changed event
 * are shared by all skins and reached through SkinValues, which first drops whatever an earlier
 * script runtime left. The end of the code registers the skin and its enumerator for scripts.
 */
#include "ScriptApi/IMGUIModule/GUISkin.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<GUIStyleCalls::SetDefaultFont> s_SkinSetDefaultFont;

// Script objects held past a restart of the script runtime are let go unreleased: the
// runtime that made them is gone (left-over handlers are kept aside, never called).
struct SkinStatics
{
    // Null until the first MakeCurrent after a start or restart of the runtime.
    Ref<GUISkin> current;
    Ref<GUIStyle> error;
    // Held by pointer so that an event with left-over handlers can be moved whole into retired.
    std::unique_ptr<ScriptRuntime::Event<>> skinChanged = std::make_unique<ScriptRuntime::Event<>>();
    // Grows by one at each restart that finds handlers still installed.
    std::vector<std::unique_ptr<ScriptRuntime::Event<>>> retired;
    uint64_t generation = 0;
};
// Go through this for every access instead of keeping the members' values, as the restart check
// happens only here.
SkinStatics& SkinValues()
{
    // Never destroyed: handlers kept aside must not be released at exit.
    static SkinStatics& statics = *new SkinStatics();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // Detach gives up the pointers without releasing them; assigning null would release objects of
    // a runtime that no longer exists.
    if (statics.generation != generation)
    {
        (void)statics.current.Detach();
        (void)statics.error.Detach();
        // An event without handlers is kept and used again. One with handlers is moved out, which
        // leaves a null pointer, so the new event must be in place before anything dereferences
        // skinChanged.
        if (!statics.skinChanged->IsEmpty())
        {
            statics.retired.push_back(std::move(statics.skinChanged));
            statics.skinChanged = std::make_unique<ScriptRuntime::Event<>>();
        }
        statics.generation = generation;
    }
    return statics;
}

// Ordinal comparison ignoring case: both sides compared in upper case.
Ref<System::String> CacheKey(const System::String& name)
{
    // Only a to z are folded: "Label" becomes "LABEL", while an accented letter keeps its case and
    // so must match exactly. The length does not change.
    std::u16string upper(name.View());
    for (char16_t& character : upper)
        if (character >= u'a' && character <= u'z')
            character = char16_t(character - u'a' + u'A');
    return System::String::NewUtf16(upper);
}

// The table must follow the numeric order of EventType. Its 13 names cover values 0 to 12; a
// negative value or one from 13 up gives "Unknown" instead of reading outside the table.
const char* EventTypeName(EventType type)
{
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp",  "ScrollWheel",
                                         "Repaint",   "Layout",  "DragUpdated", "DragPerform", "Ignore", "Used"};
    const int32_t index = int32_t(type);
    return index >= 0 && index < int32_t(std::size(kNames)) ? kNames[index] : "Unknown";
}
} // namespace

// The array's single slot is null, which BuildStyleCache skips, and having an array at all keeps
// Apply from logging that there is none.
void GUISkin::ctor()
{
    m_Settings = ScriptRuntime::New<GUISettings>();
    ScriptableObject::ctor();
    m_CustomStyles = ScriptRuntime::NewArray<Ref<GUIStyle>>(1);
}

void GUISkin::set_font(Ref<Font> value)
{
    // The move empties value, so the code below has to read m_Font.
    m_Font = std::move(value);
    if (SkinValues().current.Get() == this)
        s_SkinSetDefaultFont(m_Font.Get());
    Apply();
}

// The cache is filled from the slots as they are now. A style put into the array later is not
// found by name until the next Apply or BuildStyleCache.
void GUISkin::set_customStyles(Ref<StyleArray> value)
{
    m_CustomStyles = std::move(value);
    Apply();
}

// A missing custom array is only reported; the cache is built either way.
void GUISkin::Apply()
{
    if (m_CustomStyles.Get() == nullptr)
        Debug::Log(System::String::New("The GUISkin has no custom style array: only its built-in styles can be found by name."));
    BuildStyleCache();
}

// Fills in missing built-in styles, then enters built-in and custom styles into a new dictionary,
// and last sets the look of the error style. It can be run again at any time, and must be after a
// style is renamed, since the keys are taken from the names here.
void GUISkin::BuildStyleCache()
{
    // The built-in styles by their keys, which they are then named after; window comes
    // after label, as its default is made there.
    const struct
    {
        // A pointer to member lets the same loops read and fill all twenty fields.
        Ref<GUIStyle> GUISkin::*field;
        const char* key;
    } builtIn[] = {
        {&GUISkin::m_box, "box"},
        {&GUISkin::m_button, "button"},
        {&GUISkin::m_toggle, "toggle"},
        {&GUISkin::m_label, "label"},
        {&GUISkin::m_window, "window"},
        {&GUISkin::m_textField, "textfield"},
        {&GUISkin::m_textArea, "textarea"},
        {&GUISkin::m_horizontalSlider, "horizontalslider"},
        {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"},
        {&GUISkin::m_verticalSlider, "verticalslider"},
        {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"},
        {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
        {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
        {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
        {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
        {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
        {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"},
        {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
        {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"},
        {&GUISkin::m_ScrollView, "scrollview"},
    };
    // The new styles go into the skin's own fields, so the properties answer them too and not just
    // the cache.
    for (const auto& entry : builtIn)
        if ((this->*entry.field).Get() == nullptr)
            this->*entry.field = ScriptRuntime::New<GUIStyle>();
    // A new dictionary, not a cleared one: enumerators already handed out hold the old one and go
    // on walking it undisturbed.
    m_Styles = ScriptRuntime::New<StyleCache>();
    // Each build overwrites the built-in style's name with its lower-case key. One style assigned
    // to both box and button is found under either name but ends up called "button", the later
    // entry.
    for (const auto& entry : builtIn)
    {
        Ref<System::String> key = System::String::New(entry.key);
        m_Styles->Set(CacheKey(*key.Get()), this->*entry.field);
        (this->*entry.field)->set_name(key);
    }
    // Custom styles must come second, because Set replaces the value under an existing key. A
    // custom "Button" takes over the "BUTTON" entry and its place in the walk, and of two custom
    // styles with the same name the later one wins.
    if (m_CustomStyles.Get() != nullptr)
    {
        for (const Ref<GUIStyle>& style : *m_CustomStyles.Get())
        {
            if (style.Get() == nullptr)
                continue;
            Ref<System::String> styleName = style->name();
            // CacheKey needs a string to read, so a style with a null name is entered under the
            // empty one.
            m_Styles->Set(CacheKey(styleName.Get() != nullptr ? *styleName.Get() : *System::String::Empty().Get()), style);
        }
    }
    // The error() method only makes and names the style; its red text and stretching are set here.
    // Doing so at each build also covers the style made anew after a restart.
    Ref<GUIStyle> errorStyle = error();
    errorStyle->set_stretchHeight(true);
    errorStyle->normal()->set_textColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<System::String> styleName)
{
    // A destroyed skin's script object can still be referenced, so this is not null here; the
    // comparison is what tells that the skin is gone.
    if (Object::CompareBaseObjects(this, nullptr))
    {
        Debug::LogError(System::String::New("A style was looked up in a GUISkin that has been destroyed."));
        return nullptr;
    }
    // Covers a lookup that comes before Apply has run. It happens ahead of the name check, so even
    // a null name leaves the cache built.
    if (m_Styles.Get() == nullptr)
        BuildStyleCache();
    if (styleName.Get() == nullptr)
        return nullptr;
    // Stays null when the key is absent, so the result of TryGetValue needs no look.
    Ref<GUIStyle> style;
    m_Styles->TryGetValue(CacheKey(*styleName.Get()), &style);
    return style;
}

// A null name also ends in the warning and the error style. On a destroyed skin the warning
// follows the error that FindStyle has logged.
Ref<GUIStyle> GUISkin::GetStyle(Ref<System::String> styleName)
{
    Ref<GUIStyle> style = FindStyle(styleName);
    if (style.Get() != nullptr)
        return style;
    Event* event = Event::current().Get();
    Ref<System::String> skinName = this->name();
    // The message ends with the kind of event being handled, for example "Repaint", or says that
    // there is none.
    Debug::LogWarning(System::String::New("Unable to find style '" + (System::String::Utf8Of(styleName)) + "' in skin '" +
                                          (System::String::Utf8Of(skinName)) + "' " +
                                          (event != nullptr ? EventTypeName(event->type()) : "<called outside OnGUI>")));
    return error();
}

Ref<GUISkin::StyleEnumerator> GUISkin::GetEnumerator()
{
    if (m_Styles.Get() == nullptr)
        BuildStyleCache();
    Ref<StyleEnumerator> enumerator = ScriptRuntime::New<StyleEnumerator>();
    // The enumerator shares the dictionary and copies nothing; a later rebuild gives the skin
    // another one and leaves this walk alone.
    enumerator->m_Styles = m_Styles;
    return enumerator;
}

// The index starts at -1 and stops at Count. With 21 styles, calls 1 to 21 move to 0 to 20 and
// answer true; call 22 moves to 21 and answers false, as does each call after it.
bool GUISkin::StyleEnumerator::MoveNext()
{
    if (m_Index < m_Styles->Count())
        ++m_Index;
    return m_Index < m_Styles->Count();
}

Ref<GUIStyle> GUISkin::StyleEnumerator::Current()
{
    // Both the start position -1 and the end position Count are refused; -1 cast to size_t would
    // be a huge index.
    if (m_Index < 0 || m_Index >= m_Styles->Count())
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Enumeration has either not started or has already finished.");
    return m_Styles->Entries()[size_t(m_Index)].value;
}

// The skin is stored and its font made the default before the event fires, so handlers that ask
// for the current skin get the new one. The event fires even if this skin was current already.
void GUISkin::MakeCurrent()
{
    SkinValues().current = Ref<GUISkin>(this);
    s_SkinSetDefaultFont(m_Font.Get());
    SkinValues().skinChanged->Invoke();
}

Ref<GUISkin> GUISkin::current() { return SkinValues().current; }

Ref<GUIStyle> GUISkin::error()
{
    SkinStatics& statics = SkinValues();
    if (statics.error.Get() == nullptr)
    {
        statics.error = ScriptRuntime::New<GUIStyle>();
        statics.error->set_name(System::String::New("StyleNotFoundError"));
    }
    return statics.error;
}

// Do not keep the reference across a runtime restart: an event with handlers is then retired, and
// handlers added to it would not be run by MakeCurrent.
ScriptRuntime::Event<>& GUISkin::skinChanged() { return *SkinValues().skinChanged; }

Ref<GUISettings> GUISkin::settings()
{
    // The new settings are stored, so later calls answer the same object and changes made to it
    // last.
    if (m_Settings.Get() == nullptr)
        m_Settings = ScriptRuntime::New<GUISettings>();
    return m_Settings;
}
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
    c.Field("m_Settings", &GUISkin::m_Settings);
    // The cache is not saved with the skin, so a loaded skin starts without one until OnEnable or
    // the first lookup builds it.
    c.Field("m_Styles", &GUISkin::m_Styles, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &GUISkin::ctor);
    c.Method("OnEnable", &GUISkin::OnEnable);
    c.Method("Apply", &GUISkin::Apply);
    c.Method("BuildStyleCache", &GUISkin::BuildStyleCache);
    c.Method("FindStyle", &GUISkin::FindStyle);
    c.Method("GetStyle", &GUISkin::GetStyle);
    c.Method("GetEnumerator", &GUISkin::GetEnumerator);
    c.Method("get_font", &GUISkin::font);
    c.Method("set_font", &GUISkin::set_font);
// Registers a getter and setter pair from one name: box gives "get_box" with GUISkin::box and
// "set_box" with GUISkin::set_box. The last line has no semicolon because each use supplies it.
#define NUVRO_SKIN_STYLE(name)                  \
    c.Method("get_" #name, &GUISkin::name); \
    c.Method("set_" #name, &GUISkin::set_##name)
    NUVRO_SKIN_STYLE(box);
    NUVRO_SKIN_STYLE(button);
    NUVRO_SKIN_STYLE(toggle);
    NUVRO_SKIN_STYLE(label);
    NUVRO_SKIN_STYLE(textField);
    NUVRO_SKIN_STYLE(textArea);
    NUVRO_SKIN_STYLE(window);
    NUVRO_SKIN_STYLE(horizontalSlider);
    NUVRO_SKIN_STYLE(horizontalSliderThumb);
    NUVRO_SKIN_STYLE(verticalSlider);
    NUVRO_SKIN_STYLE(verticalSliderThumb);
    NUVRO_SKIN_STYLE(horizontalScrollbar);
    NUVRO_SKIN_STYLE(horizontalScrollbarThumb);
    NUVRO_SKIN_STYLE(horizontalScrollbarLeftButton);
    NUVRO_SKIN_STYLE(horizontalScrollbarRightButton);
    NUVRO_SKIN_STYLE(verticalScrollbar);
    NUVRO_SKIN_STYLE(verticalScrollbarThumb);
    NUVRO_SKIN_STYLE(verticalScrollbarUpButton);
    NUVRO_SKIN_STYLE(verticalScrollbarDownButton);
    NUVRO_SKIN_STYLE(scrollView);
    // An array and not a single style, but its accessors follow the same naming, so the macro
    // fits.
    NUVRO_SKIN_STYLE(customStyles);
#undef NUVRO_SKIN_STYLE
    // Registered without a setter: scripts change the settings object, not which one the skin
    // holds.
    c.Method("get_settings", &GUISkin::settings);
    c.Method("MakeCurrent", &GUISkin::MakeCurrent);
    c.Method("get_current", &GUISkin::current);
    c.Method("get_error", &GUISkin::error);
}

// The slash in the name marks a type nested in GUISkin.
NUVRO_SCRIPT_CLASS(NuvroEngine::GUISkin::StyleEnumerator, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUISkin/StyleEnumerator")
{
    using Enumerator = NuvroEngine::GUISkin::StyleEnumerator;
    c.Field("m_Styles", &Enumerator::m_Styles);
    c.Field("m_Index", &Enumerator::m_Index);
    c.Method("MoveNext", &Enumerator::MoveNext);
    c.Method("get_Current", &Enumerator::Current);
    c.Method("Reset", &Enumerator::Reset);
}
