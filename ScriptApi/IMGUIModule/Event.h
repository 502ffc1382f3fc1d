#pragma once
// The script face of one native GUI event record: the engine fills the one master event
// before every GUI pass and makes it current; events that scripts make own a record of
// their own until they die.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
};

class Event : public ScriptRuntime::Object
{
public:
    // A fresh native record for display 0, or for the given display.
    void ctor();
    void ctor(int32_t displayIndex);
    ~Event() override;

    static Ref<Event> current();
    // The same event without taking a reference, for the controls' per-event checks.
    static Event* currentPointer();
    // Called by the engine before every GUI pass of the display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    EventType rawType();
    // The type as the GUI state lets GUI code see it.
    EventType type();
    void set_type(EventType value);
    EventType GetTypeForControl(int32_t controlID);
    Vector2 mousePosition();
    Vector2 delta();
    int32_t modifiers();
    void set_modifiers(int32_t value);
    int32_t clickCount();
    char16_t character();
    void set_character(char16_t value);
    int32_t keyCode();
    void set_keyCode(int32_t value);
    void set_displayIndex(int32_t value);
    Ref<System::String> commandName();
    bool shiftHeld() { return (modifiers() & 1) != 0; }
    bool altHeld() { return (modifiers() & 4) != 0; }
    bool isKeyEvent();
    bool isMouseEvent();
    // Marks the event used; during a repaint or layout a warning is logged first.
    void Use();
    // Takes the front of the engine's GUI event queue into the event.
    static bool PopEvent(Ref<Event> outEvent);
    // A new key-down event for a key string: leading '#' (shift), '%' (command), '&'
    // (alt) and '^' (control), then a key name, a single character or a key code's name.
    static Ref<Event> ParseKeyString(Ref<System::String> key);

    // Same class, type and modifiers (caps lock aside), and for key events the same key
    // code, for mouse events the same mouse position; other events equal only themselves.
    bool Equals(Ref<ScriptRuntime::Object> other);
    int32_t GetHashCode();
    Ref<System::String> ToString();

    void* m_Ptr;
};
} // namespace NuvroEngine
