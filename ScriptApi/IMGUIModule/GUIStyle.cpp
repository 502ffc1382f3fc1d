/*
 * Gives script code its GUI styles by forwarding nearly every property, measurement and draw to
 * engine calls that work on a native record, whose address each handle keeps in m_Ptr. A style
 * makes its record in a constructor and frees it in the destructor, while its states and offsets
 * are views into that same record, made on first read and cached in the style. The simpler Draw
 * and DrawWithTextSelection overloads fill in defaults and pass on to fuller ones, which make the
 * engine call. Drawing text with a cursor also depends on the current skin, the current event and
 * the clock. The registration blocks at the end bind the members to their script names.
 */
#include "ScriptApi/IMGUIModule/GUIStyle.h"

#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleStateCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUISettings.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;

// One typed call object per engine entry point, shared by the functions below. Calls ending in
// _Injected take their vectors, rectangles and colours by address, which is why callers keep such
// values in locals or by-value parameters.
ScriptCall<GUIStyleCalls::Internal_Create> s_StyleCreate;
ScriptCall<GUIStyleCalls::Internal_Copy> s_StyleCopy;
ScriptCall<GUIStyleCalls::Internal_Destroy> s_StyleDestroy;
ScriptCall<GUIStyleCalls::get_name> s_StyleName;
ScriptCall<GUIStyleCalls::set_name> s_StyleSetName;
ScriptCall<GUIStyleCalls::get_fixedWidth> s_StyleFixedWidth;
ScriptCall<GUIStyleCalls::set_fixedWidth> s_StyleSetFixedWidth;
ScriptCall<GUIStyleCalls::get_fixedHeight> s_StyleFixedHeight;
ScriptCall<GUIStyleCalls::set_fixedHeight> s_StyleSetFixedHeight;
ScriptCall<GUIStyleCalls::get_stretchWidth> s_StyleStretchWidth;
ScriptCall<GUIStyleCalls::set_stretchWidth> s_StyleSetStretchWidth;
ScriptCall<GUIStyleCalls::get_stretchHeight> s_StyleStretchHeight;
ScriptCall<GUIStyleCalls::set_stretchHeight> s_StyleSetStretchHeight;
ScriptCall<GUIStyleCalls::get_wordWrap> s_StyleWordWrap;
ScriptCall<GUIStyleCalls::set_wordWrap> s_StyleSetWordWrap;
ScriptCall<GUIStyleCalls::get_imagePosition> s_StyleImagePosition;
ScriptCall<GUIStyleCalls::set_imagePosition> s_StyleSetImagePosition;
ScriptCall<GUIStyleCalls::set_alignment> s_StyleSetAlignment;
ScriptCall<GUIStyleCalls::set_clipping> s_StyleSetClipping;
ScriptCall<GUIStyleCalls::set_fontSize> s_StyleSetFontSize;
ScriptCall<GUIStyleCalls::set_fontStyle> s_StyleSetFontStyle;
ScriptCall<GUIStyleCalls::GetRectOffsetPtr> s_StyleOffsetPtr;
ScriptCall<GUIStyleCalls::GetStyleStatePtr> s_StyleStatePtr;
ScriptCall<GUIStyleCalls::AssignRectOffset> s_StyleAssignOffset;
ScriptCall<GUIStyleStateCalls::Init> s_StateInit;
ScriptCall<GUIStyleStateCalls::Cleanup> s_StateCleanup;
ScriptCall<GUIStyleStateCalls::get_background> s_StateBackground;
ScriptCall<GUIStyleStateCalls::set_background> s_StateSetBackground;
ScriptCall<GUIStyleStateCalls::set_textColor_Injected> s_StateSetTextColor;
ScriptCall<GUIStyleCalls::Internal_CalcSizeWithConstraints_Injected> s_StyleCalcSizeWithConstraints;
ScriptCall<GUIStyleCalls::Internal_CalcHeight> s_StyleCalcHeight;
ScriptCall<GUIStyleCalls::Internal_CalcMinMaxWidth_Injected> s_StyleCalcMinMaxWidth;
ScriptCall<GUIStyleCalls::Internal_Draw_Injected> s_StyleDraw;
ScriptCall<GUIStyleCalls::Internal_Draw2_Injected> s_StyleDrawWithID;
ScriptCall<GUIStyleCalls::get_font> s_StyleFont;
ScriptCall<GUIStyleCalls::Internal_GetLineHeight> s_StyleLineHeight;
ScriptCall<GUIStyleCalls::get_contentOffset_Injected> s_StyleContentOffset;
ScriptCall<GUIStyleCalls::set_contentOffset_Injected> s_StyleSetContentOffset;
ScriptCall<GUIStyleCalls::set_Internal_clipOffset_Injected> s_StyleSetClipOffset;
ScriptCall<GUIStyleCalls::Internal_GetCursorPixelPosition_Injected> s_StyleCursorPixelPosition;
ScriptCall<GUIStyleCalls::Internal_GetCursorStringIndex_Injected> s_StyleCursorStringIndex;
ScriptCall<GUIStyleCalls::Internal_CalcSize_Injected> s_StyleCalcSize;
ScriptCall<GUIStyleCalls::Internal_DrawWithTextSelection_Injected> s_StyleDrawWithTextSelection;
ScriptCall<GUIStyleCalls::Internal_DrawCursor_Injected> s_StyleDrawCursor;
ScriptCall<GUIStyleCalls::Internal_GetCursorFlashOffset> s_StyleCursorFlashOffset;
ScriptCall<GUIStyleCalls::SetMouseTooltip_Injected> s_StyleSetMouseTooltip;

// Script objects kept in C++ statics, together with the runtime generation they belong to.
struct StyleStatics
{
    Ref<GUIStyle> none;
    uint64_t generation = 0;
};
// Reach the statics through this function each time, so that the generation check runs before a
// stored object is used.
StyleStatics& StyleValues()
{
    static StyleStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // After a generation change the old style belongs to a runtime that is gone. It is detached
    // rather than assigned over, and none() then makes a new one because the reference is null.
    if (statics.generation != generation)
    {
        (void)statics.none.Detach();
        statics.generation = generation;
    }
    return statics;
}
} // namespace

// The record made here belongs to this handle. m_SourceStyle stays null, which is what later tells
// the destructor to free it.
void GUIStyleState::ctor() { m_Ptr = s_StateInit().m_value; }

// A null m_SourceStyle marks an owned record. The cleanup call gets the handle and not the
// address, so it has to run while m_Ptr is still set.
GUIStyleState::~GUIStyleState()
{
    // A view into a style's record stays with the style.
    if (m_SourceStyle.Get() == nullptr && m_Ptr != nullptr)
        s_StateCleanup(this);
    m_Ptr = nullptr;
}

// Wraps an address inside the style's record without copying the state, so a colour set through
// the result changes the style itself.
Ref<GUIStyleState> GUIStyleState::FromStyle(Ref<GUIStyle> style, System::IntPtr source)
{
    Ref<GUIStyleState> state = ScriptRuntime::New<GUIStyleState>();
    state->m_Ptr = source.m_value;
    // This reference does two jobs: it keeps the style, and so the record behind m_Ptr, alive as
    // long as the view, and it stops the destructor from cleaning up memory the view does not own.
    state->m_SourceStyle = std::move(style);
    return state;
}

// Null means either that the state has no background or that its texture is not a Texture2D.
Ref<Texture2D> GUIStyleState::background()
{
    ScriptRuntime::Object* texture = s_StateBackground(this);
    // The engine call returns a plain object, so the class is tested before the static_cast below,
    // which does no check of its own.
    if (texture == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(texture), ScriptRuntime::ClassOf<Texture2D>()))
        return nullptr;
    return Ref<Texture2D>(static_cast<Texture2D*>(texture));
}

// A null reference is passed on to the engine as a null pointer.
void GUIStyleState::set_background(Ref<Texture2D> value) { s_StateSetBackground(this, value.Get()); }
void GUIStyleState::set_textColor(Color value) { s_StateSetTextColor(this, AsEngine<ColorRGBAf>(&value)); }

// The engine receives the new handle and returns the address of the record made for it, which this
// handle then owns.
void GUIStyle::ctor() { m_Ptr = s_StyleCreate(this).m_value; }

// Makes a second, separate record, so later changes to this style do not reach the one it was
// copied from.
void GUIStyle::ctor(Ref<GUIStyle> other)
{
    if (other.Get() == nullptr)
    {
        Debug::LogError(System::String::New("A GUIStyle was copied from null: the skin's error style is copied instead."));
        // Replacing the argument lets both cases share the copy call below. This style still gets
        // its own record and does not alias the error style.
        other = GUISkin::error();
    }
    m_Ptr = s_StyleCopy(this, other.Get()).m_value;
}

// Lets a plain string stand where a style is expected. The lookup depends on the skin that is
// current at the time of the call, so the same name can give different styles under different
// skins.
Ref<GUIStyle> GUIStyle::op_Implicit(Ref<System::String> styleName)
{
    Ref<GUISkin> skin = GUISkin::current();
    if (skin.Get() == nullptr)
    {
        Debug::LogError(System::String::New("A GUIStyle was asked for by name with no current GUISkin: the error style stands in. Only ask inside OnGUI."));
        // This returns the shared error style itself, whereas the copying constructor makes a copy
        // of it.
        return GUISkin::error();
    }
    return skin->GetStyle(std::move(styleName));
}

// A style named button gives GUIStyle 'button'.
Ref<System::String> GUIStyle::ToString()
{
    Ref<System::String> styleName = name();
    return System::String::New("GUIStyle '" + (System::String::Utf8Of(styleName)) + "'");
}

// The destroy call takes the bare record address, unlike the state's cleanup, which takes the
// handle. Views hold a reference to the style, so they do not outlast the record.
GUIStyle::~GUIStyle()
{
    if (m_Ptr != nullptr)
        s_StyleDestroy(System::IntPtr{m_Ptr});
    m_Ptr = nullptr;
}

// This and the properties below keep no copy on the script side: each read and write goes to the
// native record, so changes made by the engine are seen at once.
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
// The position travels as a plain integer; heightDependsOnWidth gives the value 2 a special
// meaning.
int32_t GUIStyle::imagePosition() { return s_StyleImagePosition(this); }
void GUIStyle::set_imagePosition(int32_t value) { s_StyleSetImagePosition(this, value); }
// The engine calls take enums as 32-bit integers, hence the casts here and in the clipping and
// font style setters.
void GUIStyle::set_alignment(TextAnchor value) { s_StyleSetAlignment(this, int32_t(value)); }
void GUIStyle::set_clipping(TextClipping value) { s_StyleSetClipping(this, int32_t(value)); }
void GUIStyle::set_fontSize(int32_t value) { s_StyleSetFontSize(this, value); }
void GUIStyle::set_fontStyle(FontStyle value) { s_StyleSetFontStyle(this, int32_t(value)); }

namespace
{
// State indices: 0 normal, 1 hover, 2 active, 3 focused, then the four on-states.
// Offset indices: 0 border, 1 margin, 2 padding, 3 overflow.
constexpr int32_t kNormalState = 0;
// These numbers are passed to the engine as they are, so they must keep to the index order listed
// above.
constexpr int32_t kActiveState = 2;
constexpr int32_t kBorder = 0;
constexpr int32_t kMargin = 1;
constexpr int32_t kPadding = 2;

// Returns a reference to the style's own cache field, not to a temporary. The in-place accessors
// rely on this, since the object they hand out must outlive the call.
Ref<RectOffset>& CachedOffsetView(GUIStyle* style, Ref<RectOffset>& cached, int32_t index)
{
    if (cached.Get() == nullptr)
    {
        // The engine returns the address of the offset inside the style's record. For padding,
        // index 2 is asked for.
        const intptr_t view = reinterpret_cast<intptr_t>(s_StyleOffsetPtr(style, index).m_value);
        // The style is passed along as the owner of the memory, since the address is of use just
        // as long as the style's record exists.
        cached = ScriptRuntime::New<RectOffset>(Ref<ScriptRuntime::Object>(style), view);
    }
    return cached;
}

// The same caching for states: the first read builds the view through FromStyle, and later reads
// return the same object, so script code can compare or keep it.
Ref<GUIStyleState>& CachedStateView(GUIStyle* style, Ref<GUIStyleState>& cached, int32_t index)
{
    if (cached.Get() == nullptr)
        cached = GUIStyleState::FromStyle(Ref<GUIStyle>(style), s_StyleStatePtr(style, index));
    return cached;
}

// Hands over the address of the value's native offset, or null for a null reference. The cached
// view is left alone because it points at the style's own offset and therefore shows the new
// values.
void AssignOffset(GUIStyle* style, int32_t index, const Ref<RectOffset>& value)
{
    s_StyleAssignOffset(style, index, System::IntPtr{value.Get() != nullptr ? reinterpret_cast<void*>(value->m_Ptr) : nullptr});
}
} // namespace

// The cache field and the index must name the same state. A mismatched pair would cache a view of
// the wrong state for the life of the style.
Ref<GUIStyleState> GUIStyle::normal() { return CachedStateView(this, m_Normal, kNormalState); }
Ref<GUIStyleState> GUIStyle::active() { return CachedStateView(this, m_Active, kActiveState); }
Ref<RectOffset> GUIStyle::margin() { return CachedOffsetView(this, m_Margin, kMargin); }
Ref<RectOffset> GUIStyle::padding() { return CachedOffsetView(this, m_Padding, kPadding); }
// The reference stays good while the style lives and m_Margin keeps its view. The caller has to
// keep the style alive, as no reference is counted here.
RectOffset& GUIStyle::marginInPlace() { return *CachedOffsetView(this, m_Margin, kMargin).Get(); }
RectOffset& GUIStyle::paddingInPlace() { return *CachedOffsetView(this, m_Padding, kPadding).Get(); }
void GUIStyle::set_border(Ref<RectOffset> value) { AssignOffset(this, kBorder, value); }
void GUIStyle::set_margin(Ref<RectOffset> value) { AssignOffset(this, kMargin, value); }
void GUIStyle::set_padding(Ref<RectOffset> value) { AssignOffset(this, kPadding, value); }
// Rounding happens here, after the engine call: 14.5 gives 14 and 15.5 gives 16. This call takes
// the record address instead of the handle.
float GUIStyle::lineHeight() { return Mathf::Round(s_StyleLineHeight(System::IntPtr{m_Ptr})); }

// The engine writes its answer into the local passed as the last argument. CalcSize and the cursor
// position query return their results in the same way.
Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
{
    Vector2 size{};
    s_StyleCalcSizeWithConstraints(this, content.Get(), AsEngine<Vector2f>(&constraints), AsEngine<Vector2f>(&size));
    return size;
}

float GUIStyle::CalcHeight(Ref<GUIContent> content, float width) { return s_StyleCalcHeight(this, content.Get(), width); }

// One vector carries both results: x is the minimum width and y the maximum.
void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth)
{
    Vector2 widths{};
    s_StyleCalcMinMaxWidth(this, content.Get(), AsEngine<Vector2f>(&widths));
    minWidth = widths.x;
    maxWidth = widths.y;
}

// A fixed height of exactly 0 counts as not set. With height 0, word wrap on and image position 0
// the answer is true; with height 20 it is false without the other two being read.
bool GUIStyle::heightDependsOnWidth() { return fixedHeight() == 0.0f && wordWrap() && imagePosition() != 2; }

// The overload that draws with explicit flags. It makes its engine call directly, and the
// empty-content overload and the control ID -1 case both end here.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    s_StyleDraw(this, AsEngine<Rectf>(&position), content.Get(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Draw(position, GUIContent::empty(), isHover, isActive, on, hasKeyboardFocus);
}

// The four flags are all off, so with ID -1 the control is drawn in its plain look.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID) { Draw(position, std::move(content), controlID, false, false, false, false); }

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on) { Draw(position, std::move(content), controlID, false, false, on, false); }

// The ID picks the engine call. With ID -1 and isHover true the hover flag reaches the engine;
// with ID 5 the same flag is dropped and of the four flags just the on flag is passed.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    if (controlID == -1)
        Draw(position, std::move(content), isHover, isActive, on, hasKeyboardFocus);
    else
        s_StyleDrawWithID(this, AsEngine<Rectf>(&position), content.Get(), controlID, on);
}

Ref<Font> GUIStyle::font()
{
    ScriptRuntime::Object* font = s_StyleFont(this);
    // The test is for exactly the Font class, so an object of a derived class reads as null too.
    // The background getter uses a subclass test instead.
    if (font == nullptr || ScriptRuntime::GetObjectClass(font) != ScriptRuntime::ClassOf<Font>())
        return nullptr;
    return Ref<Font>(static_cast<Font*>(font));
}

Vector2 GUIStyle::contentOffset()
{
    Vector2 offset{};
    s_StyleContentOffset(this, AsEngine<Vector2f>(&offset));
    return offset;
}
// The parameter is a by-value copy, so its address is valid for the length of the call.
void GUIStyle::set_contentOffset(Vector2 value) { s_StyleSetContentOffset(this, AsEngine<Vector2f>(&value)); }
void GUIStyle::set_Internal_clipOffset(Vector2 value) { s_StyleSetClipOffset(this, AsEngine<Vector2f>(&value)); }

Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    Vector2 pixel{};
    s_StyleCursorPixelPosition(this, AsEngine<Rectf>(&position), content.Get(), cursorStringIndex, AsEngine<Vector2f>(&pixel));
    return pixel;
}

// The reverse of GetCursorPixelPosition: a point goes in and a character index comes out, for the
// same rectangle and content.
int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
{
    return s_StyleCursorStringIndex(this, AsEngine<Rectf>(&position), content.Get(), AsEngine<Vector2f>(&cursorPixelPosition));
}

Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2 size{};
    s_StyleCalcSize(this, content.Get(), AsEngine<Vector2f>(&size));
    return size;
}

// One switch for all styles. It is a plain static outside StyleStatics, so a change of runtime
// generation does not set it back to true.
bool GUIStyle::showKeyboardFocus = true;

namespace
{
// Throws the script null reference exception when no skin is current, where op_Implicit logs an
// error and carries on. Cursor and selection colours therefore need a current skin.
Ref<GUISettings> CurrentSettings()
{
    Ref<GUISkin> skin = GUISkin::current();
    if (skin.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return skin->settings();
}
} // namespace

// The blink is worked out afresh from the clock on each call, with no stored state.
Color GUIStyle::CursorColor()
{
    Ref<GUISettings> settings = CurrentSettings();
    const float speed = settings->cursorFlashSpeed();
    // The time since the flash offset is reduced to a fraction of one period, and the first half
    // shows the cursor. With a speed of 2, 4.5 seconds gives 0.5 / 2 = 0.25 and shows it, while 5
    // seconds gives 1 / 2 = 0.5 and hides it. A speed of 0 means a steady cursor, and testing it
    // first avoids dividing by zero.
    const bool shown = speed == 0.0f || std::fmod(Time::realtimeSinceStartup() - s_StyleCursorFlashOffset(), speed) / speed < 0.5f;
    // A hidden cursor is a fully transparent colour, so callers make the same engine call in both
    // halves and the text is still drawn.
    return shown ? settings->cursorColor() : Color{0.0f, 0.0f, 0.0f, 0.0f};
}

void GUIStyle::DrawCursor(Rect position, Ref<GUIContent> content, int32_t, int32_t character)
{
    Event* event = Event::current().Get();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Other event types leave before CursorColor is called, so they do not need a current skin.
    if (event->type() != EventType::Repaint)
        return;
    Color cursorColor = CursorColor();
    s_StyleDrawCursor(this, AsEngine<Rectf>(&position), content.Get(), character, AsEngine<ColorRGBAf>(&cursorColor));
}

// The overload the other three lead to, and the one that makes the engine call. It needs both a
// current skin, for the cursor colour, and a current event, for the mouse position.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, bool isActive, bool hasKeyboardFocus, int32_t firstSelectedCharacter,
                                     int32_t lastSelectedCharacter, bool drawSelectionAsComposition, Color selectionColor)
{
    Color cursorColor = CursorColor();
    Event* event = Event::current().Get();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Hover is worked out from the mouse here because callers do not pass it. The literal false in
    // the call below takes the place of the on flag.
    const bool isHover = position.Contains(event->mousePosition());
    s_StyleDrawWithTextSelection(this, AsEngine<Rectf>(&position), content.Get(), isHover, isActive, false, hasKeyboardFocus, drawSelectionAsComposition,
                                 firstSelectedCharacter, lastSelectedCharacter, AsEngine<ColorRGBAf>(&cursorColor), AsEngine<ColorRGBAf>(&selectionColor));
}

// Adds the selection colour of the current skin's settings and so throws when there is no skin.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, bool isActive, bool hasKeyboardFocus, int32_t firstSelectedCharacter,
                                     int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
{
    DrawWithTextSelection(position, std::move(content), isActive, hasKeyboardFocus, firstSelectedCharacter, lastSelectedCharacter, drawSelectionAsComposition,
                          CurrentSettings()->selectionColor());
}

// Turns a control ID into the two flags by comparing it with the GUI's hot and keyboard controls.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                                     bool drawSelectionAsComposition)
{
    const bool isActive = controlID == GUIUtility::hotControl();
    // Switching showKeyboardFocus off hides the focused look without moving the focus, and
    // isActive is not affected by it.
    const bool hasKeyboardFocus = controlID == GUIUtility::keyboardControl() && showKeyboardFocus;
    DrawWithTextSelection(position, std::move(content), isActive, hasKeyboardFocus, firstSelectedCharacter, lastSelectedCharacter, drawSelectionAsComposition);
}

// For ordinary selections, which are not drawn as a composition.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter, int32_t lastSelectedCharacter)
{
    DrawWithTextSelection(position, std::move(content), controlID, firstSelectedCharacter, lastSelectedCharacter, false);
}

void GUIStyle::SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect) { s_StyleSetMouseTooltip(tooltip.Get(), AsEngine<Rectf>(&screenRect)); }

// Made on first use and then shared, so a property set on the returned style shows wherever else
// it is used. Make a copy before changing it.
Ref<GUIStyle> GUIStyle::none()
{
    StyleStatics& statics = StyleValues();
    if (statics.none.Get() == nullptr)
        statics.none = ScriptRuntime::New<GUIStyle>();
    return statics.none;
}
} // namespace NuvroEngine

// Registers the enum under its script name. The value names are looked up as text, so they must
// match the script side letter for letter.
NUVRO_SCRIPT_STRUCT(NuvroEngine::TextClipping, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "TextClipping")
{
    c.EnumValue("Overflow", NuvroEngine::TextClipping::Overflow);
    c.EnumValue("Clip", NuvroEngine::TextClipping::Clip);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIStyleState, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIStyleState")
{
    using NuvroEngine::GUIStyleState;
    // This is the field the engine calls read the record address from, so its name and place
    // matter beyond this class.
    c.Field("m_Ptr", &GUIStyleState::m_Ptr, ScriptRuntime::kFieldPrivate);
    // The back reference is runtime bookkeeping and is kept out of serialization.
    c.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &GUIStyleState::ctor);
    c.Method("FromStyle", &GUIStyleState::FromStyle);
    c.Method("get_background", &GUIStyleState::background);
    c.Method("set_background", &GUIStyleState::set_background);
    c.Method("set_textColor", &GUIStyleState::set_textColor);
}

// Binds the style to its script class. A method added to the C++ class is not visible under a
// script name until it has a line here.
NUVRO_SCRIPT_CLASS(NuvroEngine::GUIStyle, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIStyle")
{
    using NuvroEngine::GUIContent;
    using NuvroEngine::GUIStyle;
    using NuvroEngine::Rect;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Ptr", &GUIStyle::m_Ptr, ScriptRuntime::kFieldPrivate);
    // The cached views are marked as not serialized: they are made again on first read and hold
    // addresses into this one record. m_Ptr above does not carry that flag.
    constexpr uint32_t kHandle = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Normal", &GUIStyle::m_Normal, kHandle);
    c.Field("m_Active", &GUIStyle::m_Active, kHandle);
    c.Field("m_Border", &GUIStyle::m_Border, kHandle);
    c.Field("m_Margin", &GUIStyle::m_Margin, kHandle);
    c.Field("m_Padding", &GUIStyle::m_Padding, kHandle);
    // Both constructors share one script name, so the cast selects which C++ overload each line
    // binds. The Draw and DrawWithTextSelection lines need their casts for the same reason.
    c.Method(".ctor", static_cast<void (GUIStyle::*)()>(&GUIStyle::ctor));
    c.Method(".ctor", static_cast<void (GUIStyle::*)(ScriptRuntime::Ref<GUIStyle>)>(&GUIStyle::ctor));
    // Script properties are bound as pairs of methods with get_ and set_ in front of the name,
    // while the C++ getters go without the prefix.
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
    c.Method("set_alignment", &GUIStyle::set_alignment);
    c.Method("set_clipping", &GUIStyle::set_clipping);
    c.Method("set_fontSize", &GUIStyle::set_fontSize);
    c.Method("set_fontStyle", &GUIStyle::set_fontStyle);
    c.Method("op_Implicit", &GUIStyle::op_Implicit);
    c.Method("ToString", &GUIStyle::ToString);
    c.Method("get_normal", &GUIStyle::normal);
    c.Method("get_active", &GUIStyle::active);
    c.Method("get_margin", &GUIStyle::margin);
    c.Method("get_padding", &GUIStyle::padding);
    c.Method("set_border", &GUIStyle::set_border);
    c.Method("set_margin", &GUIStyle::set_margin);
    c.Method("set_padding", &GUIStyle::set_padding);
    c.Method("get_lineHeight", &GUIStyle::lineHeight);
    c.Method("CalcSizeWithConstraints", &GUIStyle::CalcSizeWithConstraints);
    c.Method("CalcHeight", &GUIStyle::CalcHeight);
    c.Method("get_heightDependsOnWidth", &GUIStyle::heightDependsOnWidth);
    // The parameter list in each cast must match a declared overload exactly, so changing a Draw
    // signature means changing its line here as well.
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, bool)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t)>(&GUIStyle::Draw));
    c.Method("Draw", static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, bool, bool, bool, bool)>(&GUIStyle::Draw));
    c.Method("get_font", &GUIStyle::font);
    c.Method("get_contentOffset", &GUIStyle::contentOffset);
    c.Method("set_contentOffset", &GUIStyle::set_contentOffset);
    c.Method("set_Internal_clipOffset", &GUIStyle::set_Internal_clipOffset);
    c.Method("GetCursorPixelPosition", &GUIStyle::GetCursorPixelPosition);
    c.Method("GetCursorStringIndex", &GUIStyle::GetCursorStringIndex);
    c.Method("CalcSize", &GUIStyle::CalcSize);
    c.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, bool, bool, int32_t, int32_t, bool, NuvroEngine::Color)>(
                 &GUIStyle::DrawWithTextSelection));
    c.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, bool, bool, int32_t, int32_t, bool)>(&GUIStyle::DrawWithTextSelection));
    c.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, int32_t, int32_t, bool)>(&GUIStyle::DrawWithTextSelection));
    c.Method("DrawWithTextSelection",
             static_cast<void (GUIStyle::*)(Rect, ScriptRuntime::Ref<GUIContent>, int32_t, int32_t, int32_t)>(&GUIStyle::DrawWithTextSelection));
    c.Method("DrawCursor", &GUIStyle::DrawCursor);
    c.Method("SetMouseTooltip", &GUIStyle::SetMouseTooltip);
    // The static getter is bound to the function and not to a stored object, so script reads also
    // pass through the generation check.
    c.Method("get_none", &GUIStyle::none);
}
