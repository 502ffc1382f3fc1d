#pragma once
// Two per-thread values of the script host that reading serialized data must not see:
// the serialization code takes both (clearing them) for the duration of a read and puts
// them back afterwards.
//
// Header-only and beside the serialization code, which lives in the core library below the
// script host; the host's module (Runtime/Scripting/ScriptThreadStorage.cpp) resets the
// slots with the static clean-up list.

#include <atomic>
#include <cstdint>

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

    void* GetFirst() const { return Slots().first; }
    void* GetSecond() const { return Slots().second; }
    void SetFirst(void* value) { Slots().first = value; }
    void SetSecond(void* value) { Slots().second = value; }

    // Both of the calling thread's values, leaving both null. Reads take and restore them
    // once per object, so they sit in plain thread-local storage.
    ScriptThreadValues Take()
    {
        ScriptThreadValues& slots = Slots();
        const ScriptThreadValues values = slots;
        slots = ScriptThreadValues();
        return values;
    }
    void Restore(const ScriptThreadValues& values) { Slots() = values; }
    // Every thread reads null again: a thread's values from before are dropped the next
    // time it touches them.
    void Reset() { m_Generation.fetch_add(1, std::memory_order_relaxed); }

private:
    ScriptThreadStorage() = default;

    struct ThreadSlots
    {
        ScriptThreadValues values;
        uint64_t generation = 0;
    };
    ScriptThreadValues& Slots() const
    {
        static thread_local ThreadSlots t_Slots;
        const uint64_t generation = m_Generation.load(std::memory_order_relaxed);
        if (t_Slots.generation != generation)
            t_Slots = ThreadSlots{ScriptThreadValues(), generation};
        return t_Slots.values;
    }

    // Starts past the 0 of a thread's slots, so that a thread's first touch clears them.
    std::atomic<uint64_t> m_Generation{1};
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
