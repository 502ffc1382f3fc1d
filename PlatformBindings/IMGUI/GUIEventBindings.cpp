/*
 * Answers script calls on events and GUI state by working directly on native data. Event calls
 * find their InputEvent through an address kept in the script object, while GUI calls take no
 * object and use whatever state GetGUIState() returns at that moment. The two meet when a record
 * is made a display's current event: the state then points at memory the script side frees, so
 * destruction has to detach it first. A static object hands the registration function over at load
 * time.
 */
#include "PlatformBindings/IMGUI/GUIEventBindings.h"

#include <cstdint>

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/IMGUIModule/EventCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIClipCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUILayoutUtilityCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUISettingsCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"

namespace
{
using Self = ScriptRuntime::Object*;

// A script event keeps its native record's address in its first field.
InputEvent* RecordOrNull(Self self)
{
    // The address sits right behind the object header, at offset sizeof(ScriptRuntime::Object). No
    // class check is made, so a script class used here must keep its record pointer as its first
    // field.
    return self != nullptr ? *reinterpret_cast<InputEvent* const*>(reinterpret_cast<const char*>(self) + sizeof(ScriptRuntime::Object)) : nullptr;
}

// A null script object and an object whose address field is null end in the same exception. Only
// null is detected: another address is taken to be a live record.
InputEvent& RecordOf(Self self)
{
    InputEvent* event = RecordOrNull(self);
    // RaiseException has to leave the function by throwing, because the line after it dereferences
    // the pointer.
    if (event == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    return *event;
}

// The stored type as it is, without the per-display filtering of Event_get_type.
int32_t Event_get_rawType(Self self) { return int32_t(RecordOf(self).type); }
void Event_get_mousePosition_Injected(Self self, Vector2f* out) { *out = RecordOf(self).mousePosition; }
void Event_get_delta_Injected(Self self, Vector2f* out) { *out = RecordOf(self).delta; }
int32_t Event_get_modifiers(Self self) { return int32_t(RecordOf(self).modifiers); }
void Event_set_modifiers(Self self, int32_t value) { RecordOf(self).modifiers = uint32_t(value); }
int32_t Event_get_clickCount(Self self) { return RecordOf(self).clickCount; }
int16_t Event_get_character(Self self) { return RecordOf(self).character; }
// Stored as a signed 16-bit value, so units from 0x8000 up read back negative: 0x8001 is 32769,
// which comes back as 32769 - 65536 = -32767.
void Event_set_character(Self self, char16_t value) { RecordOf(self).character = int16_t(value); }
int32_t Event_get_keyCode(Self self) { return RecordOf(self).keyCode; }
// Only the low 16 bits are kept, without a sign: 0xFFFF reads back as 65535, and so does -1.
void Event_set_keyCode(Self self, int32_t value) { RecordOf(self).keyCode = uint16_t(value); }
// The index decides which display's state filters the type and which one
// Event_Internal_SetNativeEvent addresses. A state that already holds the record as its current
// event keeps it.
void Event_set_displayIndex(Self self, int32_t value) { RecordOf(self).displayIndex = value; }
void Event_set_type(Self self, int32_t value) { RecordOf(self).type = value; }
// Overwrites the type, so the earlier one is lost and Event_get_rawType answers 12 as well.
void Event_Internal_Use(Self self) { RecordOf(self).type = 12; }

// The type as the GUI state of the record's own display lets GUI code see it; a record of
// a display without a state reads its type unfiltered.
int32_t Event_get_type(Self self)
{
    const InputEvent& event = RecordOf(self);
    const GUIState* state = GetGUIStateForDisplay(event.displayIndex);
    return int32_t(state != nullptr ? state->FilterEventType(event.type) : event.type);
}

// Looks up the state like Event_get_type, but the filter also gets the control ID, so one event
// can read differently for two controls.
int32_t Event_GetTypeForControl(Self self, int32_t controlID)
{
    const InputEvent& event = RecordOf(self);
    const GUIState* state = GetGUIStateForDisplay(event.displayIndex);
    return int32_t(state != nullptr ? state->FilterEventTypeForControl(event.type, controlID) : event.type);
}

System::String* Event_get_commandName(Self self)
{
    const char* name = RecordOf(self).GetCommandName();
    return static_cast<System::String*>(Scripting::NewString(name));
}

System::IntPtr Event_Internal_Create(int32_t displayIndex)
{
    // The script side owns the new record and has to pass its address to Event_Internal_Destroy.
    return System::IntPtr{CreateStandaloneInputEvent(displayIndex)};
}

// A display's state may still read the record as its current event (the script master
// event dies with the script runtime); it keeps a copy of its own instead.
void Event_Internal_Destroy(System::IntPtr record)
{
    InputEvent* event = static_cast<InputEvent*>(record.m_value);
    if (event == nullptr)
        return;
    // Every display is asked, not just the record's own, since its index may have changed after it
    // became current: made current on display 1 and then set to display 2, it is still held by
    // display 1. This must come before the record is freed.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        if (GUIState* state = GetGUIStateForDisplay(display))
            state->ForgetEvent(event);
    DestroyStandaloneInputEvent(event);
}

// Address 0 is refused: the display's state would otherwise hold no event at all.
void Event_Internal_SetNativeEvent(System::IntPtr record)
{
    InputEvent* event = static_cast<InputEvent*>(record.m_value);
    if (event == nullptr)
        return;
    // The state keeps this very address, not a copy, so later script writes to the record show in
    // the current event. For a display without a state the call does nothing.
    if (GUIState* state = GetGUIStateForDisplay(event->displayIndex))
        state->SetCurrentEvent(event);
}

void GUI_get_color_Injected(ColorRGBAf* out) { *out = GetGUIState().color; }
void GUI_set_color_Injected(const ColorRGBAf* value) { GetGUIState().color = *value; }
void GUI_get_backgroundColor_Injected(ColorRGBAf* out) { *out = GetGUIState().backgroundColor; }
void GUI_set_backgroundColor_Injected(const ColorRGBAf* value) { GetGUIState().backgroundColor = *value; }
void GUI_set_contentColor_Injected(const ColorRGBAf* value) { GetGUIState().contentColor = *value; }
bool GUI_get_changed() { return GetGUIState().changed != 0; }
// Goes through SetChanged instead of writing the field, because a real change also notifies the
// script side; setting true twice notifies once.
void GUI_set_changed(bool value) { GetGUIState().SetChanged(value); }
bool GUI_get_usePageScrollbars() { return true; }
// Grabbing is the same as setting the hot control, so control 0 gives the mouse capture back.
void GUI_GrabMouseControl(int32_t controlID) { GetGUIState().SetHotControl(controlID); }
bool GUI_HasMouseControl(int32_t controlID) { return GetGUIState().HasMouseControl(controlID); }
void GUI_ReleaseMouseControl() { GetGUIState().ReleaseMouseControl(); }
void GUI_InternalRepaintEditorWindow() {}

void GUIClip_get_visibleRect_Injected(Rectf* out) { *out = GetGUIState().clipState.GetVisibleRect(); }

void GUIClip_Internal_Push_Injected(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset, bool resetOffset)
{
    GUIState& state = GetGUIState();
    // The current event is dereferenced here and in the pop, so a state must have one at all
    // times. That is why address 0 is refused as a current event and why a destroyed one is
    // replaced by a copy.
    state.clipState.Push(*state.currentEvent, *screenRect, *scrollOffset, *renderOffset, resetOffset);
}

void GUIClip_Internal_Pop()
{
    GUIState& state = GetGUIState();
    state.clipState.Pop(*state.currentEvent);
}

// A window that was never declared (or a state without windows) has the empty rectangle.
void GUILayoutUtility_Internal_GetWindowRect_Injected(int32_t windowID, Rectf* out)
{
    const GUIWindowState* windows = GetGUIState().windows;
    *out = windows != nullptr ? windows->GetWindowRect(windowID) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUILayoutUtility_Internal_MoveWindow_Injected(int32_t windowID, const Rectf* rect)
{
    // Without window data the move is dropped silently, matching the empty rectangle the getter
    // gives.
    if (GUIWindowState* windows = GetGUIState().windows)
        windows->MoveWindow(windowID, *rect);
}

void GUI_DragWindow_Injected(const Rectf* position)
{
    GUIState& state = GetGUIState();
    if (state.windows != nullptr)
        state.windows->DragWindow(state, *position);
}

float GUIUtility_get_pixelsPerPoint() { return GetGUIState().pixelsPerPoint; }
int32_t GUIUtility_get_guiDepth() { return GetGUIState().guiDepth; }
void GUIUtility_set_mouseUsed(bool value) { GetGUIState().mouseUsed = value ? 1 : 0; }
int32_t GUIUtility_GetControlID_Injected(int32_t hint, int32_t focusType, const Rectf* rect) { return GetGUIState().GetControlID(hint, focusType, rect); }
int32_t GUIUtility_Internal_GetHotControl() { return GetGUIState().GetHotControl(); }
int32_t GUIUtility_Internal_GetKeyboardControl() { return GetGUIState().keyboardControl; }
void GUIUtility_Internal_SetHotControl(int32_t controlID) { GetGUIState().SetHotControl(controlID); }
// The setter may adjust the ID, so it need not read back as written: -1 reads back as 0.
void GUIUtility_Internal_SetKeyboardControl(int32_t controlID) { GetGUIState().SetKeyboardControl(controlID); }
void GUIUtility_Internal_ExitGUI() {}

float GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

struct GUIEventCallsRegistrar
{
    // Runs during static initialization, when the script runtime need not be up yet, so it only
    // hands over the function's address.
    GUIEventCallsRegistrar() { AddInternalCallRegistrar(&RegisterGUIEventInternalCalls); }
} s_GUIEventCallsRegistrar;
} // namespace

// GUICalls gets only its event and state list here; its material getters are registered for the
// same class in GUIMaterialBindings.cpp.
void RegisterGUIEventInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(EventCalls, NUVRO_EVENT_GUI_EVENT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUICalls, NUVRO_GUI_GUI_EVENT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUILayoutUtilityCalls, NUVRO_GUI_LAYOUT_UTILITY_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUIClipCalls, NUVRO_GUI_CLIP_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUIUtilityCalls, NUVRO_GUI_UTILITY_GUI_EVENT_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(GUISettingsCalls, NUVRO_GUI_SETTINGS_CALLS);
}
