/*
 * Implements the script-side GUI event as a thin wrapper around a native event: the object holds a
 * pointer, and its properties go through bound engine calls. One shared master event is created on
 * demand and made current for a display, and it is tied to the running script runtime. On top of
 * the calls sit the parser that turns key strings such as "#f5" into key events, and equality,
 * hashing and text output, which work on the stored event type. The registrations at the end
 * expose the event type and the class to scripts by name.
 */
#include "ScriptApi/IMGUIModule/Event.h"

#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include <unicode/uchar.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/EventCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Input.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using Self = ScriptRuntime::Object*;

// Each handle is bound to one engine call. The property calls take the event itself first, while
// Create, Destroy, SetNativeEvent and PopEvent do not.
ScriptCall<EventCalls::Internal_Create> s_EventCreate;
ScriptCall<EventCalls::Internal_Destroy> s_EventDestroy;
ScriptCall<EventCalls::Internal_SetNativeEvent> s_EventSetNativeEvent;
ScriptCall<EventCalls::get_rawType> s_EventRawType;
ScriptCall<EventCalls::get_type> s_EventType;
ScriptCall<EventCalls::set_type> s_EventSetType;
ScriptCall<EventCalls::GetTypeForControl> s_EventTypeForControl;
ScriptCall<EventCalls::get_mousePosition_Injected> s_EventMousePosition;
ScriptCall<EventCalls::get_delta_Injected> s_EventDelta;
ScriptCall<EventCalls::get_modifiers> s_EventModifiers;
ScriptCall<EventCalls::set_modifiers> s_EventSetModifiers;
ScriptCall<EventCalls::get_clickCount> s_EventClickCount;
ScriptCall<EventCalls::get_character> s_EventCharacter;
ScriptCall<EventCalls::get_keyCode> s_EventKeyCode;
ScriptCall<EventCalls::set_character> s_EventSetCharacter;
ScriptCall<EventCalls::set_keyCode> s_EventSetKeyCode;
ScriptCall<EventCalls::set_displayIndex> s_EventSetDisplayIndex;
ScriptCall<EventCalls::get_commandName> s_EventCommandName;
ScriptCall<EventCalls::Internal_Use> s_EventUse;
ScriptCall<EventCalls::PopEvent> s_EventPopEvent;

// The current and the master event of this start of the script runtime; those of an
// earlier start went with it and are let go without a release.
struct EventStatics
{
    Ref<Event> current;
    Ref<Event> master;
    uint64_t generation = 0;
};
// Access to the current and master events goes through here, because this is where a restart of
// the runtime is noticed. Touching the statics directly after a restart could reach objects of the
// earlier runtime.
EventStatics& EventValues()
{
    static EventStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.current.Detach();
        (void)statics.master.Detach();
        // Storing the new generation makes the reset happen once per start; later calls return the
        // same values.
        statics.generation = generation;
    }
    return statics;
}
} // namespace

void Event::ctor() { ctor(0); }
// The native event created here belongs to this object until the destructor hands it back.
void Event::ctor(int32_t displayIndex) { m_Ptr = s_EventCreate(displayIndex).m_value; }

// A null pointer means there is no native event to destroy.
Event::~Event()
{
    if (m_Ptr != nullptr)
        s_EventDestroy(System::IntPtr{m_Ptr});
    m_Ptr = nullptr;
}

Ref<Event> Event::current() { return EventValues().current; }
// Gives a borrowed pointer without taking a reference. It is null before an event has been made
// current, and the caller must not keep it past a change of the current event.
Event* Event::currentPointer() { return EventValues().current.Get(); }

// Makes the shared master event current for a display. The master is created on the first call
// after a runtime start and reused afterwards, so callers that hold the current event see the same
// object change from call to call.
void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    EventStatics& statics = EventValues();
    if (statics.master.Get() == nullptr)
        statics.master = ScriptRuntime::New<Event>(displayIndex);
    // A reused master still carries the display of the previous call, so the index is set each
    // time.
    statics.master->set_displayIndex(displayIndex);
    statics.current = statics.master;
    // The engine is given the master's native pointer, so the native side and current() refer to
    // the same event.
    s_EventSetNativeEvent(System::IntPtr{statics.master->m_Ptr});
}

// The stored type. Equals, GetHashCode and ToString go by this one, while isKeyEvent, isMouseEvent
// and Use go by type().
EventType Event::rawType() { return EventType(s_EventRawType(this)); }
EventType Event::type() { return EventType(s_EventType(this)); }
void Event::set_type(EventType value) { s_EventSetType(this, int32_t(value)); }
EventType Event::GetTypeForControl(int32_t controlID) { return EventType(s_EventTypeForControl(this, controlID)); }

// The engine writes the result through a pointer to the local, so Vector2 must keep the same
// memory layout as Vector2f. The same holds for delta().
Vector2 Event::mousePosition()
{
    Vector2 position{};
    s_EventMousePosition(this, AsEngine<Vector2f>(&position));
    return position;
}

Vector2 Event::delta()
{
    Vector2 value{};
    s_EventDelta(this, AsEngine<Vector2f>(&value));
    return value;
}

// A bit set. The key string parser uses 1, 2, 4 and 8 for its prefixes and 0x40 for function keys,
// and Equals leaves out 0x20.
int32_t Event::modifiers() { return s_EventModifiers(this); }
void Event::set_modifiers(int32_t value) { s_EventSetModifiers(this, value); }
int32_t Event::clickCount() { return s_EventClickCount(this); }
char16_t Event::character() { return char16_t(s_EventCharacter(this)); }
int32_t Event::keyCode() { return s_EventKeyCode(this); }
void Event::set_displayIndex(int32_t value) { s_EventSetDisplayIndex(this, value); }
Ref<System::String> Event::commandName() { return Ref<System::String>(s_EventCommandName(this)); }

bool Event::isKeyEvent()
{
    const EventType value = type();
    return value == EventType::KeyDown || value == EventType::KeyUp;
}

// Values 0 to 3 are MouseDown, MouseUp, MouseMove and MouseDrag. The values 16, 20 and 21 also
// count, though they have no name in EventTypeName. IsMouseType repeats this test for the stored
// type, so the two must change together.
bool Event::isMouseEvent()
{
    const int32_t value = int32_t(type());
    return (value >= 0 && value <= 3) || value == 16 || value == 20 || value == 21;
}

// The warning does not stop the call: a Repaint or Layout event is still passed to the engine as
// used.
void Event::Use()
{
    const EventType value = type();
    if (value == EventType::Repaint || value == EventType::Layout)
        Debug::LogWarning(System::String::New(value == EventType::Repaint ? "Event.Use() should not be called for events of type Repaint"
                                                                          : "Event.Use() should not be called for events of type Layout"));
    s_EventUse(this);
}

bool Event::PopEvent(Ref<Event> outEvent) { return s_EventPopEvent(outEvent.Get()); }
namespace
{
constexpr int32_t kFunctionKeyBit = 0x40;
// Equals masks this bit out, so the same key with Caps Lock on or off compares equal.
constexpr int32_t kCapsLockBit = 0x20;

// What a key name gives the event: its character, key code and function-key change
// (+1 sets the bit, -1 clears it, 0 leaves it).
struct KeyName
{
    char16_t character;
    int32_t keyCode;
    int32_t functionKey;
};

// The table is built once, on first use. Its keys are lower case because ParseKeyString lowers the
// text before the lookup, so a new name with a capital letter would not be found.
const std::unordered_map<std::string, KeyName>& KeyNames()
{
    static const std::unordered_map<std::string, KeyName> names = [] {
        std::unordered_map<std::string, KeyName> table;
        // Room for all entries without rehashing: 10 keypad digits, 15 function keys and 24 single
        // names.
        table.reserve(49);
        // The digits have consecutive key codes from 256, so "keypad7" gives the character 7 and
        // key code 263.
        for (int32_t digit = 0; digit < 10; ++digit)
            table.emplace("keypad" + std::to_string(digit), KeyName{char16_t(u'0' + digit), 256 + digit, 0});
        table.emplace("keypad.", KeyName{u'.', 266, 0});
        table.emplace("keypad/", KeyName{u'/', 267, 0});
        table.emplace("keypad-", KeyName{u'-', 269, 0});
        table.emplace("keypad+", KeyName{u'+', 270, 0});
        table.emplace("keypad=", KeyName{u'=', 272, 0});
        table.emplace("keypadequals", KeyName{u'=', 272, 0});
        table.emplace("keypadenter", KeyName{u'\n', 271, 0});
        // Arrow and navigation keys type no character and set the function-key bit.
        table.emplace("up", KeyName{0, 273, 1});
        table.emplace("down", KeyName{0, 274, 1});
        table.emplace("left", KeyName{0, 276, 1});
        table.emplace("right", KeyName{0, 275, 1});
        table.emplace("insert", KeyName{0, 277, 1});
        table.emplace("home", KeyName{0, 278, 1});
        table.emplace("end", KeyName{0, 279, 1});
        table.emplace("pagedown", KeyName{0, 281, 1});
        table.emplace("pageup", KeyName{0, 280, 1});
        // Short spellings that give the same keys as pageup and pagedown.
        table.emplace("pgup", KeyName{0, 280, 1});
        table.emplace("pgdown", KeyName{0, 281, 1});
        table.emplace("backspace", KeyName{0, 8, 1});
        table.emplace("delete", KeyName{0, 127, 1});
        table.emplace("tab", KeyName{0, 9, 0});
        // Function keys follow on from 281, so "f1" is 282 and "f15" is 296.
        for (int32_t index = 1; index <= 15; ++index)
            table.emplace("f" + std::to_string(index), KeyName{0, 281 + index, 1});
        table.emplace("escape", KeyName{0, 27, 0});
        // Return and space type a character and clear the function-key bit, unlike tab and escape,
        // which leave it as it is.
        table.emplace("return", KeyName{u'\n', 13, -1});
        table.emplace("space", KeyName{u' ', 32, -1});
        return table;
    }();
    return names;
}

// Changes just A to Z. Bytes of multi-byte UTF-8 characters lie outside that range, so they pass
// through intact.
std::string LowerAscii(std::string text)
{
    for (char& character : text)
        if (character >= 'A' && character <= 'Z')
            character = char(character - 'A' + 'a');
    return text;
}

// The key code whose enumerator name is the text, ignoring case; false when none is.
bool ParseKeyCodeName(const std::string& text, int32_t& keyCode)
{
    // Searches the script metadata of the enumeration, so there is no second list of names to
    // maintain. The text must already be in lower case, since only the field names are lowered
    // here.
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<KeyCode>();
    for (const ScriptRuntime::Field* field : klass->fields)
    {
        // Enumerators are the literal fields; fields without a constant value are skipped.
        if ((field->flags & ScriptRuntime::kFieldLiteral) == 0 || LowerAscii(field->name) != text)
            continue;
        // The literal is stored as raw bytes and is copied as a 32-bit value. When no name
        // matches, keyCode keeps what the caller put there.
        std::memcpy(&keyCode, field->literal, sizeof(keyCode));
        return true;
    }
    return false;
}

// The stored type's classes: equality, hash and text form go by the event itself, not by
// how the running GUI pass lets controls see it.
bool IsKeyType(EventType value) { return value == EventType::KeyDown || value == EventType::KeyUp; }
bool IsMouseType(EventType value)
{
    const int32_t kind = int32_t(value);
    return (kind >= 0 && kind <= 3) || kind == 16 || kind == 20 || kind == 21;
}

// Negative zero equals zero but has a different bit pattern, so both are mapped to 0. Other values
// hash by their bits.
int32_t FloatHash(float value) { return value == 0.0f ? 0 : std::bit_cast<int32_t>(value); }

// The position in the array is the type's number, so the order must match EventType. Numbers
// outside the table give null, and ToString then prints the number itself.
const char* EventTypeName(int32_t type)
{
    static const char* const names[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp", "ScrollWheel",
                                        "Repaint", "Layout", "DragUpdated", "DragPerform", "Ignore", "Used"};
    return type >= 0 && type < int32_t(std::size(names)) ? names[type] : nullptr;
}
} // namespace

void Event::set_character(char16_t value) { s_EventSetCharacter(this, value); }
void Event::set_keyCode(int32_t value) { s_EventSetKeyCode(this, value); }

// Reads optional modifier prefixes and then a key, trying the name table, a single character and
// the enumerator names in that order. "#f5" sets bit 1 for the prefix and 0x40 for the function
// key, key code 286 and no character. The result is a KeyDown event even when the text is empty or
// unknown.
Ref<Event> Event::ParseKeyString(Ref<System::String> key)
{
    Ref<Event> event = ScriptRuntime::New<Event>();
    event->set_type(EventType::KeyDown);
    // Null or empty text returns here, before the view is taken, with a KeyDown event that names
    // no key.
    if (key.Get() == nullptr || key->Length() == 0)
        return event;
    const std::u16string_view text = key->View();
    int32_t modifiers = 0;
    size_t start = 0;
    // Prefixes may come in any order, and a repeated one changes nothing: "^&s" collects 2 and 4,
    // which makes 6. The loop ends at the first other character. A string of prefixes alone leaves
    // no key and ends in the error below.
    for (; start < text.size(); ++start)
    {
        const char16_t prefix = text[start];
        if (prefix == u'#')
            modifiers |= 1;
        else if (prefix == u'%')
            modifiers |= 8;
        else if (prefix == u'&')
            modifiers |= 4;
        else if (prefix == u'^')
            modifiers |= 2;
        else
            break;
    }
    event->set_modifiers(event->modifiers() | modifiers);
    const std::u16string_view restView = text.substr(start);
    // The lowered copy serves the name lookups, while restView keeps the UTF-16 text, so the
    // single-character test counts code units and not UTF-8 bytes.
    const std::string rest = LowerAscii(System::String::NewUtf16(restView)->ToUtf8());
    const auto& names = KeyNames();
    if (auto found = names.find(rest); found != names.end())
    {
        const KeyName& name = found->second;
        event->set_character(name.character);
        event->set_keyCode(name.keyCode);
        // Named keys adjust just the function-key bit, so the modifiers collected from the
        // prefixes stay.
        if (name.functionKey > 0)
            event->set_modifiers(event->modifiers() | kFunctionKeyBit);
        else if (name.functionKey < 0)
            event->set_modifiers(event->modifiers() & ~kFunctionKeyBit);
        return event;
    }
    // The lowered character doubles as the key code, so "A" and "a" both give key code 97.
    if (restView.size() == 1)
    {
        char16_t character = restView[0];
        const UChar32 lowered = u_tolower(character);
        // The lowered form is used if it fits one UTF-16 unit; otherwise the original character
        // stays.
        if (lowered <= 0xFFFF)
            character = char16_t(lowered);
        event->set_character(character);
        event->set_keyCode(int32_t(character));
        // With a modifier the event stands for a shortcut, not typed text. "^a" keeps key code 97
        // but has character 0.
        if (event->modifiers() != 0)
            event->set_character(0);
        return event;
    }
    int32_t keyCode = 0;
    // An enumerator name sets the key code and no character. An unknown name is logged, and the
    // event is still returned with the modifiers that were read.
    if (ParseKeyCodeName(rest, keyCode))
        event->set_keyCode(keyCode);
    else
        Debug::LogError(System::String::New("Unknown key name in a key string: '" + rest + "'"));
    return event;
}

// Two different objects can be equal if they are key events with the same key or mouse events at
// nearly the same position. The type and the modifiers must match first.
bool Event::Equals(Ref<ScriptRuntime::Object> other)
{
    ScriptRuntime::Object* object = other.Get();
    if (object == nullptr)
        return false;
    if (object == this)
        return true;
    // The classes must be identical, which is what makes the static cast below valid.
    if (ScriptRuntime::GetObjectClass(object) != ScriptRuntime::GetObjectClass(this))
        return false;
    Event& that = *static_cast<Event*>(object);
    if (rawType() != that.rawType() || (modifiers() & ~kCapsLockBit) != (that.modifiers() & ~kCapsLockBit))
        return false;
    if (IsKeyType(rawType()))
        return keyCode() == that.keyCode();
    if (IsMouseType(rawType()))
    {
        const Vector2 a = mousePosition();
        const Vector2 b = that.mousePosition();
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        // Compares the squared distance, which saves a square root. The limit is about 1e-10, so
        // positions closer than roughly 0.00001 count as the same.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }
    // Other types, such as Repaint or ScrollWheel, are equal to themselves alone, through the
    // pointer test above.
    return false;
}

// Key events start from the key code, mouse events from the position, and other types from 1.
int32_t Event::GetHashCode()
{
    uint32_t hash = 1;
    if (IsKeyType(rawType()))
    {
        hash = uint32_t(keyCode());
    }
    else if (IsMouseType(rawType()))
    {
        const Vector2 position = mousePosition();
        // Shifting y keeps swapped coordinates apart: (1, 2) and (2, 1) give different values.
        hash = uint32_t(FloatHash(position.x)) ^ (uint32_t(FloatHash(position.y)) << 2);
    }
    // The product is unsigned so that overflow wraps instead of being undefined. The modifiers are
    // merged with OR: key code 97 with modifiers 2 gives 3589 | 2 = 3591.
    return int32_t((hash * 37u) | uint32_t(modifiers()));
}

// The form depends on the stored type. A plain "a" key press prints as "Event: type KeyDown,
// character 97, modifiers 0, key code 97". Types with no details, such as Repaint, print as the
// bare name.
Ref<System::String> Event::ToString()
{
    const int32_t kind = int32_t(rawType());
    const char* name = EventTypeName(kind);
    std::string text = name != nullptr ? std::string(name) : std::to_string(kind);
    if (IsKeyType(rawType()))
    {
        const char16_t typed = character();
        // The character is printed as its number, which keeps control characters such as a line
        // break out of the log. It is left out when the event has none.
        const std::string typedText = typed == 0 ? std::string() : ", character " + std::to_string(int32_t(typed));
        text = "Event: type " + text + typedText + ", modifiers " + std::to_string(modifiers()) + ", key code " + std::to_string(keyCode());
    }
    else if (IsMouseType(rawType()))
    {
        const Vector2 position = mousePosition();
        text = "Event: type " + text + ", position (" + std::to_string(position.x) + ", " + std::to_string(position.y) + "), modifiers " +
               std::to_string(modifiers());
    }
    else if (kind == 13 || kind == 14)
    {
        // Types 13 and 14 carry a command name. They have no entry in EventTypeName, so the type
        // itself appears as a number.
        Ref<System::String> command = commandName();
        text = "Event: type " + text + ", command " + (System::String::Utf8Of(command));
    }
    return System::String::New(text);
}
} // namespace NuvroEngine

// These names repeat the ones in EventTypeName, so a new type has to be added in both places for
// scripts and ToString to agree.
NUVRO_SCRIPT_STRUCT(NuvroEngine::EventType, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "EventType")
{
    using NuvroEngine::EventType;
    c.EnumValue("MouseDown", EventType::MouseDown);
    c.EnumValue("MouseUp", EventType::MouseUp);
    c.EnumValue("MouseMove", EventType::MouseMove);
    c.EnumValue("MouseDrag", EventType::MouseDrag);
    c.EnumValue("KeyDown", EventType::KeyDown);
    c.EnumValue("KeyUp", EventType::KeyUp);
    c.EnumValue("ScrollWheel", EventType::ScrollWheel);
    c.EnumValue("Repaint", EventType::Repaint);
    c.EnumValue("Layout", EventType::Layout);
    c.EnumValue("DragUpdated", EventType::DragUpdated);
    c.EnumValue("DragPerform", EventType::DragPerform);
    c.EnumValue("Ignore", EventType::Ignore);
    c.EnumValue("Used", EventType::Used);
}

// Scripts find the members by the names given here, so renaming a C++ method is harmless as long
// as its string stays. currentPointer is not registered and serves C++ callers.
NUVRO_SCRIPT_CLASS(NuvroEngine::Event, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "Event")
{
    using NuvroEngine::Event;
    c.Field("m_Ptr", &Event::m_Ptr, ScriptRuntime::kFieldPrivate);
    // The cast picks one of the two ctor overloads, since the bare member name would be ambiguous.
    c.Method(".ctor", static_cast<void (Event::*)()>(&Event::ctor));
    c.Method(".ctor", static_cast<void (Event::*)(int32_t)>(&Event::ctor));
    c.Method("get_current", &Event::current);
    c.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
    c.Method("get_rawType", &Event::rawType);
    c.Method("get_type", &Event::type);
    c.Method("set_type", &Event::set_type);
    c.Method("GetTypeForControl", &Event::GetTypeForControl);
    c.Method("get_mousePosition", &Event::mousePosition);
    c.Method("get_delta", &Event::delta);
    c.Method("get_modifiers", &Event::modifiers);
    c.Method("set_modifiers", &Event::set_modifiers);
    c.Method("get_clickCount", &Event::clickCount);
    c.Method("get_character", &Event::character);
    c.Method("get_keyCode", &Event::keyCode);
    c.Method("set_displayIndex", &Event::set_displayIndex);
    c.Method("get_commandName", &Event::commandName);
    c.Method("get_shiftHeld", &Event::shiftHeld);
    c.Method("get_altHeld", &Event::altHeld);
    c.Method("get_isKeyEvent", &Event::isKeyEvent);
    c.Method("get_isMouseEvent", &Event::isMouseEvent);
    c.Method("Use", &Event::Use);
    c.Method("PopEvent", &Event::PopEvent);
    c.Method("set_character", &Event::set_character);
    c.Method("set_keyCode", &Event::set_keyCode);
    c.Method("ParseKeyString", &Event::ParseKeyString);
    // These three are marked virtual because they replace the versions of the base object, so a
    // call through an Object reference reaches the event's own.
    c.Method("Equals", &Event::Equals).Virtual();
    c.Method("GetHashCode", &Event::GetHashCode).Virtual();
    c.Method("ToString", &Event::ToString).Virtual();
}
