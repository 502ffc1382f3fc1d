#pragma once
// The records every UI event carries: a used flag that a handler sets to consume the
// event, the event system the data belongs to, and for move events the axis vector and
// its direction.

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
class BaseInputModule;
class EventSystem;

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

class AbstractEventData : public ScriptRuntime::Object
{
public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool used() { return m_Used; }

    bool m_Used;
};

class BaseEventData : public AbstractEventData
{
public:
    void ctor(Ref<EventSystem> eventSystem);

    // The event system's; data made without an event system raises a null-reference error.
    Ref<BaseInputModule> currentInputModule();
    Ref<NuvroEngine::GameObject> selectedObject();
    void set_selectedObject(Ref<NuvroEngine::GameObject> value);

    Ref<EventSystem> m_EventSystem;
};

class AxisEventData : public BaseEventData
{
public:
    void ctor(Ref<EventSystem> eventSystem);

    NuvroEngine::Vector2 moveVector() const { return m_MoveVector; }
    void set_moveVector(NuvroEngine::Vector2 value) { m_MoveVector = value; }
    MoveDirection moveDir() const { return m_MoveDir; }
    void set_moveDir(MoveDirection value) { m_MoveDir = value; }

    NuvroEngine::Vector2 m_MoveVector;
    MoveDirection m_MoveDir;
};
} // namespace NuvroEngine::UI

// Holders of event system references need the complete class wherever they are destroyed.
#include "ScriptApi/UI/EventSystem/EventSystem.h"
