/*
 * Lets script code make, change, measure and draw native GUI styles. A script object holds just an
 * address or a handle in its first field, and that value is looked up among the live records
 * before it is used, so a stale object is noticed. Calls that measure or draw convert the script
 * content and work in the current GUI state. Parts of a style go out as handles, and registration
 * also gives the RectOffset calls a way to resolve them.
 */
#include "PlatformBindings/IMGUI/GUIStyleBindings.h"

#include <cstdint>
#include <string>

#include "PlatformBindings/IMGUI/GUIScriptContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/IMGUI/GUIStyleHandles.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIStyleStateCalls.h"

namespace
{
using StyleObject = ScriptRuntime::Object*;

// A script style keeps its record's address in its first field, a script style state its
// handle.
void* FirstFieldOf(StyleObject self)
{
    // Reads the pointer-sized word right after the object header, so the address or handle must
    // stay the first field of the script class. A null object gives null, which the lookups then
    // treat as no record.
    return self != nullptr ? *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(self) + sizeof(ScriptRuntime::Object)) : nullptr;
}
// The same word as a number, because states and offsets are named by handles and not by addresses.
intptr_t HandleOf(StyleObject self) { return reinterpret_cast<intptr_t>(FirstFieldOf(self)); }

[[noreturn]] void RaiseSelfMissing() { Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self")); }

// A null receiver, or one whose record is gone, raises the argument-null error.
GUIStyle& StyleOf(StyleObject self)
{
    GUIStyle* style = GUIStyleHandles::FindStyle(FirstFieldOf(self));
    if (style == nullptr)
        RaiseSelfMissing();
    return *style;
}

// Works like StyleOf, but the field holds a handle, which may name a stand-alone state or a view
// into a style. A view stops resolving once its style is destroyed.
GUIStyleState& StateOf(StyleObject self)
{
    GUIStyleState* state = GUIStyleHandles::FindState(HandleOf(self));
    if (state == nullptr)
        RaiseSelfMissing();
    return *state;
}

// Records keep fonts and textures as instance IDs, so a zero ID and an ID whose object no longer
// exists both read as null in script.
ScriptingObjectPtr WrapperOfInstanceID(int32_t instanceID)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) != nullptr ? Scripting::GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}

System::String* GUIStyle_get_name(StyleObject self)
{
    const core::string& name = StyleOf(self).m_Name;
    return static_cast<System::String*>(Scripting::NewStringWithLength(name.c_str(), int(name.size())));
}
// A null script string sets the empty name.
void GUIStyle_set_name(StyleObject self, System::String* value) { StyleOf(self).m_Name = ScriptStrings::ToCoreString(value); }
ScriptingObjectPtr GUIStyle_get_font(StyleObject self) { return WrapperOfInstanceID(StyleOf(self).m_Font); }
int32_t GUIStyle_get_imagePosition(StyleObject self) { return StyleOf(self).m_ImagePosition; }
void GUIStyle_set_imagePosition(StyleObject self, int32_t value) { StyleOf(self).m_ImagePosition = value; }
void GUIStyle_set_alignment(StyleObject self, int32_t value) { StyleOf(self).m_Alignment = value; }
bool GUIStyle_get_wordWrap(StyleObject self) { return StyleOf(self).m_WordWrap; }
void GUIStyle_set_wordWrap(StyleObject self, bool value) { StyleOf(self).m_WordWrap = value; }
void GUIStyle_set_clipping(StyleObject self, int32_t value) { StyleOf(self).m_TextClipping = value; }
void GUIStyle_get_contentOffset_Injected(StyleObject self, Vector2f* out) { *out = StyleOf(self).m_ContentOffset; }
void GUIStyle_set_contentOffset_Injected(StyleObject self, const Vector2f* value) { StyleOf(self).m_ContentOffset = *value; }
float GUIStyle_get_fixedWidth(StyleObject self) { return StyleOf(self).m_FixedWidth; }
void GUIStyle_set_fixedWidth(StyleObject self, float value) { StyleOf(self).m_FixedWidth = value; }
float GUIStyle_get_fixedHeight(StyleObject self) { return StyleOf(self).m_FixedHeight; }
void GUIStyle_set_fixedHeight(StyleObject self, float value) { StyleOf(self).m_FixedHeight = value; }
bool GUIStyle_get_stretchWidth(StyleObject self) { return StyleOf(self).m_StretchWidth; }
void GUIStyle_set_stretchWidth(StyleObject self, bool value) { StyleOf(self).m_StretchWidth = value; }
bool GUIStyle_get_stretchHeight(StyleObject self) { return StyleOf(self).m_StretchHeight; }
void GUIStyle_set_stretchHeight(StyleObject self, bool value) { StyleOf(self).m_StretchHeight = value; }
void GUIStyle_set_fontSize(StyleObject self, int32_t value) { StyleOf(self).m_FontSize = value; }
void GUIStyle_set_fontStyle(StyleObject self, int32_t value) { StyleOf(self).m_FontStyle = value; }
void GUIStyle_set_Internal_clipOffset_Injected(StyleObject self, const Vector2f* value) { StyleOf(self).m_ClipOffset = *value; }

// The receiver is ignored, as it has no record yet. The caller must keep the returned address in
// its first field and later pass it to Internal_Destroy.
System::IntPtr GUIStyle_Internal_Create(StyleObject) { return System::IntPtr{GUIStyleHandles::CreateStyle()}; }
// A copy of nothing (or of a style whose record is gone) is a new default style.
System::IntPtr GUIStyle_Internal_Copy(StyleObject, StyleObject other)
{
    // The source is looked up without StyleOf, so that a missing one leads to a default style and
    // not to an error.
    const GUIStyle* source = GUIStyleHandles::FindStyle(FirstFieldOf(other));
    return System::IntPtr{source != nullptr ? GUIStyleHandles::CopyStyle(*source) : GUIStyleHandles::CreateStyle()};
}
// Addresses of no live record are left alone.
void GUIStyle_Internal_Destroy(System::IntPtr record) { GUIStyleHandles::DestroyStyle(record.m_value); }

// An index outside the style's parts raises the argument error.
System::IntPtr PartView(intptr_t view)
{
    // Zero means the index was unknown. StyleOf has already run in the caller's argument, so a
    // missing receiver is reported before a bad index.
    if (view == 0)
        Scripting::RaiseException(Scripting::CreateArgumentException("Index out of range"));
    return System::IntPtr{reinterpret_cast<void*>(view)};
}
// Index 1 gives the hover state, while 8 gives a zero view and raises. Writes through the returned
// handle change the style itself.
System::IntPtr GUIStyle_GetStyleStatePtr(StyleObject self, int32_t index) { return PartView(GUIStyleHandles::GetStateView(&StyleOf(self), index)); }
System::IntPtr GUIStyle_GetRectOffsetPtr(StyleObject self, int32_t index) { return PartView(GUIStyleHandles::GetOffsetView(&StyleOf(self), index)); }

// The source is a view into a style or a script RectOffset's own block.
void GUIStyle_AssignRectOffset(StyleObject self, int32_t index, System::IntPtr source)
{
    // The target is resolved first, so with several bad arguments the receiver is reported first,
    // then the index, then the source.
    RectOffset* target = GUIStyleHandles::FindOffset(GUIStyleHandles::GetOffsetView(&StyleOf(self), index));
    if (target == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentException("Index out of range"));
    const intptr_t value = reinterpret_cast<intptr_t>(source.m_value);
    // A handle must be resolved through the live records, whereas another value is the address of
    // the RectOffset itself.
    const RectOffset* from = GUIStyleHandles::IsHandle(value) ? GUIStyleHandles::FindOffset(value) : static_cast<const RectOffset*>(source.m_value);
    // A null address and a handle whose style has been destroyed both arrive here as null. The
    // assignment below copies the values, so the two offsets stay independent afterwards.
    if (from == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("source"));
    *target = *from;
}

// An address of no live record has no line height.
float GUIStyle_Internal_GetLineHeight(System::IntPtr record)
{
    // Takes the raw address and not a script object, so a dead record gives zero here where
    // StyleOf would raise.
    const GUIStyle* style = GUIStyleHandles::FindStyle(record.m_value);
    return style != nullptr ? GetGUIStyleLineHeight(*style) : 0.0f;
}

void GUIStyle_Internal_Draw_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, bool hover, bool active, bool on, bool keyboardFocus)
{
    // The style is resolved before the content is converted, so a missing receiver raises before a
    // content slot is used or a null content warns. The other measuring and drawing calls keep
    // this order.
    const GUIStyle& style = StyleOf(self);
    DrawGUIStyle(GetGUIState(), style, *position, GUIContentFromScript(content), hover, active, on, keyboardFocus);
}

void GUIStyle_Internal_Draw2_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    const GUIStyle& style = StyleOf(self);
    DrawGUIStyleWithControlID(GetGUIState(), style, *position, GUIContentFromScript(content), controlID, on);
}

void GUIStyle_Internal_DrawCursor_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, int32_t index, const ColorRGBAf* color)
{
    const GUIStyle& style = StyleOf(self);
    DrawGUIStyleCursor(GetGUIState(), style, *position, GUIContentFromScript(content), index, *color);
}

void GUIStyle_Internal_DrawWithTextSelection_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, bool hover, bool active, bool on,
                                                      bool keyboardFocus, bool composition, int32_t first, int32_t last, const ColorRGBAf* cursorColor,
                                                      const ColorRGBAf* selectionColor)
{
    const GUIStyle& style = StyleOf(self);
    DrawGUIStyleWithTextSelection(GetGUIState(), style, *position, GUIContentFromScript(content), hover, active, on, keyboardFocus, composition, first, last,
                                  *cursorColor, *selectionColor);
}

void GUIStyle_Internal_GetCursorPixelPosition_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, int32_t index, Vector2f* out)
{
    const GUIStyle& style = StyleOf(self);
    *out = GetGUIStyleCursorPixelPosition(GetGUIState(), style, *position, GUIContentFromScript(content), index);
}

int32_t GUIStyle_Internal_GetCursorStringIndex_Injected(StyleObject self, const Rectf* position, ScriptingObjectPtr content, const Vector2f* point)
{
    const GUIStyle& style = StyleOf(self);
    return GetGUIStyleCursorStringIndex(GetGUIState(), style, *position, GUIContentFromScript(content), *point);
}

void GUIStyle_Internal_CalcSize_Injected(StyleObject self, ScriptingObjectPtr content, Vector2f* out)
{
    const GUIStyle& style = StyleOf(self);
    *out = CalcGUIStyleSize(GetGUIState(), style, GUIContentFromScript(content));
}

void GUIStyle_Internal_CalcSizeWithConstraints_Injected(StyleObject self, ScriptingObjectPtr content, const Vector2f* constraints, Vector2f* out)
{
    const GUIStyle& style = StyleOf(self);
    *out = CalcGUIStyleSizeWithConstraints(GetGUIState(), style, GUIContentFromScript(content), *constraints);
}

float GUIStyle_Internal_CalcHeight(StyleObject self, ScriptingObjectPtr content, float width)
{
    const GUIStyle& style = StyleOf(self);
    return CalcGUIStyleHeight(GetGUIState(), style, GUIContentFromScript(content), width);
}

void GUIStyle_Internal_CalcMinMaxWidth_Injected(StyleObject self, ScriptingObjectPtr content, Vector2f* out)
{
    const GUIStyle& style = StyleOf(self);
    // The minimum goes to x and the maximum to y. With a fixed width of 100 both become 100.
    CalcGUIStyleMinMaxWidth(GetGUIState(), style, GUIContentFromScript(content), out->x, out->y);
}

void GUIStyle_SetMouseTooltip_Injected(System::String* tooltip, const Rectf*)
{
    // The text is copied, so it outlives the script string, and a null tooltip clears the old one.
    // The rectangle is not used.
    GetGUIState().mouseTooltip = tooltip != nullptr ? std::u16string(tooltip->Chars(), size_t(tooltip->Length())) : std::u16string();
}

// The real time of the current display's last input, from which a text cursor's blinking counts.
float GUIStyle_Internal_GetCursorFlashOffset()
{
    // Without the module there is no input time to read, so the offset is zero.
    IMGUIModule* module = GetIMGUIModule();
    return module != nullptr ? float(module->GetManager().GetLastInputTime(GetGUIState().displayIndex)) : 0.0f;
}

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font) { SetGUIStyleDefaultFont(Scripting::GetInstanceIDFromScriptingWrapper(font)); }

ScriptingObjectPtr GUIStyleState_get_background(StyleObject self) { return WrapperOfInstanceID(StateOf(self).m_Background); }
void GUIStyleState_set_background(StyleObject self, ScriptingObjectPtr texture)
{
    StateOf(self).m_Background = Scripting::GetInstanceIDFromScriptingWrapper(texture);
}
void GUIStyleState_set_textColor_Injected(StyleObject self, const ColorRGBAf* value) { StateOf(self).m_TextColor = *value; }
// The handle travels in a pointer-sized value but is not an address: it must go back through
// FindState, and the state lives until Cleanup.
System::IntPtr GUIStyleState_Init() { return System::IntPtr{reinterpret_cast<void*>(GUIStyleHandles::CreateState())}; }
// Only a stand-alone state is freed; a view into a style stays with the style.
void GUIStyleState_Cleanup(StyleObject self)
{
    // Called only for its check: a null receiver or a state already freed raises here, before
    // DestroyState is reached.
    StateOf(self);
    GUIStyleHandles::DestroyState(HandleOf(self));
}

// Turns a style's offset handle into the block that the RectOffset calls read or write, null when
// the style is gone.
RectOffset* ResolveStyleOffsetView(intptr_t view) { return GUIStyleHandles::FindOffset(view); }

struct GUIStyleCallsRegistrar
{
    GUIStyleCallsRegistrar() { AddInternalCallRegistrar(&RegisterGUIStyleInternalCalls); }
} s_GUIStyleCallsRegistrar;
} // namespace

void RegisterGUIStyleInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GUIStyleCalls, NUVRO_GUI_STYLE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUIStyleStateCalls, NUVRO_GUI_STYLE_STATE_CALLS);
    // Without this resolver the RectOffset calls could not reach an offset that is a view into a
    // style.
    SetRectOffsetViewResolver(&ResolveStyleOffsetView);
}
