#pragma once
// Two per-thread values of the script host that reading serialized data must not see:
// the serialization code takes both (clearing them) for the duration of a read and puts
// them back afterwards.
//
// Header-only and beside the serialization code, which lives in the core library below the
// script host; the host's module (Runtime/Scripting/ScriptThreadStorage.cpp) resets the
// slots with the static clean-up list.

#include "Runtime/Concurrency/ThreadSpecificValue.h"

struct ScriptThreadValues
{
    void* first = nullptr;
    void* second = nullptr;
};

class ScriptThreadStorage
{
public:
    static ScriptThreadStorage& Get()
    {
        static ScriptThreadStorage s_Storage;
        return s_Storage;
    }

    void* GetFirst() const { return m_First.GetValue(); }
    void* GetSecond() const { return m_Second.GetValue(); }
    void SetFirst(void* value) { m_First.SetValue(value); }
    void SetSecond(void* value) { m_Second.SetValue(value); }

    // Both of the calling thread's values, leaving both null. A slot is written only when
    // its value changes: reads take and restore them once per object, and a write costs
    // several times a read.
    ScriptThreadValues Take()
    {
        const ScriptThreadValues values{m_First.GetValue(), m_Second.GetValue()};
        if (values.first != nullptr)
            m_First.SetValue(nullptr);
        if (values.second != nullptr)
            m_Second.SetValue(nullptr);
        return values;
    }
    void Restore(const ScriptThreadValues& values)
    {
        if (m_First.GetValue() != values.first)
            m_First.SetValue(values.first);
        if (m_Second.GetValue() != values.second)
            m_Second.SetValue(values.second);
    }
    // Every thread reads null again (the slots are made anew).
    void Reset()
    {
        m_First.Reset();
        m_Second.Reset();
    }

private:
    ScriptThreadStorage() = default;
    ThreadSpecificValue m_First;
    ThreadSpecificValue m_Second;
};

// Clears the calling thread's values for its lifetime, e.g. around a read.
class ScriptThreadValuesCleared
{
public:
    ScriptThreadValuesCleared() : m_Saved(ScriptThreadStorage::Get().Take()) {}
    ~ScriptThreadValuesCleared() { ScriptThreadStorage::Get().Restore(m_Saved); }
    ScriptThreadValuesCleared(const ScriptThreadValuesCleared&) = delete;
    ScriptThreadValuesCleared& operator=(const ScriptThreadValuesCleared&) = delete;

private:
    ScriptThreadValues m_Saved;
};
