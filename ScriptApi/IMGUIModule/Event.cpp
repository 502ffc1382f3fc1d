#include "ScriptApi/IMGUIModule/Event.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptRuntime::Object*;

InternalCall<System::IntPtr(int32_t)> s_EventCreate("NuvroEngine.Event::Internal_Create");
InternalCall<void(System::IntPtr)> s_EventDestroy("NuvroEngine.Event::Internal_Destroy");
InternalCall<void(System::IntPtr)> s_EventSetNativeEvent("NuvroEngine.Event::Internal_SetNativeEvent");
InternalCall<int32_t(Self)> s_EventRawType("NuvroEngine.Event::get_rawType");
InternalCall<int32_t(Self)> s_EventType("NuvroEngine.Event::get_type");
InternalCall<void(Self, int32_t)> s_EventSetType("NuvroEngine.Event::set_type");
InternalCall<int32_t(Self, int32_t)> s_EventTypeForControl("NuvroEngine.Event::GetTypeForControl");
InternalCall<void(Self, Vector2f*)> s_EventMousePosition("NuvroEngine.Event::get_mousePosition_Injected");
InternalCall<void(Self, Vector2f*)> s_EventDelta("NuvroEngine.Event::get_delta_Injected");
InternalCall<int32_t(Self)> s_EventModifiers("NuvroEngine.Event::get_modifiers");
InternalCall<void(Self, int32_t)> s_EventSetModifiers("NuvroEngine.Event::set_modifiers");
InternalCall<int32_t(Self)> s_EventClickCount("NuvroEngine.Event::get_clickCount");
InternalCall<int16_t(Self)> s_EventCharacter("NuvroEngine.Event::get_character");
InternalCall<int32_t(Self)> s_EventKeyCode("NuvroEngine.Event::get_keyCode");
InternalCall<void(Self, int32_t)> s_EventSetDisplayIndex("NuvroEngine.Event::set_displayIndex");
InternalCall<System::String*(Self)> s_EventCommandName("NuvroEngine.Event::get_commandName");
InternalCall<void(Self)> s_EventUse("NuvroEngine.Event::Internal_Use");
InternalCall<bool(ScriptRuntime::Object*)> s_EventPopEvent("NuvroEngine.Event::PopEvent");

// The current and the master event of this start of the script runtime; those of an
// earlier start went with it and are let go without a release.
struct EventStatics
{
    Ref<Event> current;
    Ref<Event> master;
    uint64_t generation = 0;
};
EventStatics& EventValues()
{
    static EventStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.current.Detach();
        (void)statics.master.Detach();
        statics.generation = generation;
    }
    return statics;
}
} // namespace

void Event::ctor() { ctor(0); }
void Event::ctor(int32_t displayIndex) { m_Ptr = s_EventCreate(displayIndex).m_value; }

Event::~Event()
{
    if (m_Ptr != nullptr)
        s_EventDestroy(System::IntPtr{m_Ptr});
    m_Ptr = nullptr;
}

Ref<Event> Event::current() { return EventValues().current; }

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    EventStatics& statics = EventValues();
    if (statics.master.Get() == nullptr)
        statics.master = ScriptRuntime::New<Event>(displayIndex);
    statics.master->set_displayIndex(displayIndex);
    statics.current = statics.master;
    s_EventSetNativeEvent(System::IntPtr{statics.master->m_Ptr});
}

EventType Event::rawType() { return EventType(s_EventRawType(this)); }
EventType Event::type() { return EventType(s_EventType(this)); }
void Event::set_type(EventType value) { s_EventSetType(this, int32_t(value)); }
EventType Event::GetTypeForControl(int32_t controlID) { return EventType(s_EventTypeForControl(this, controlID)); }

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

bool Event::isMouseEvent()
{
    const int32_t value = int32_t(type());
    return (value >= 0 && value <= 3) || value == 16 || value == 20 || value == 21;
}

void Event::Use()
{
    const EventType value = type();
    if (value == EventType::Repaint || value == EventType::Layout)
        Debug::LogWarning(System::String::New(value == EventType::Repaint ? "Event.Use() should not be called for events of type Repaint"
                                                                          : "Event.Use() should not be called for events of type Layout"));
    s_EventUse(this);
}

bool Event::PopEvent(Ref<Event> outEvent) { return s_EventPopEvent(outEvent.Get()); }
} // namespace NuvroEngine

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

NUVRO_SCRIPT_CLASS(NuvroEngine::Event, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "Event")
{
    using NuvroEngine::Event;
    c.Field("m_Ptr", &Event::m_Ptr, ScriptRuntime::kFieldPrivate);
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
}
