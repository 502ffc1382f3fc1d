#pragma once
// A static that keeps a script object, with a count of its own, for one run of the
// runtime. A later run finds none: the earlier run's stop freed the object with every
// other, so the stale pointer is dropped without being touched.

#include <cstdint>
#include <utility>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace ScriptRuntime
{
template<typename T>
class RunObject
{
public:
    RunObject() = default;
    RunObject(const RunObject&) = delete;
    RunObject& operator=(const RunObject&) = delete;
    ~RunObject() { Clear(); }

    T* Get() const { return m_Generation == RuntimeGeneration() ? m_Object : nullptr; }

    // This run's object, made by `make` (a callable giving a Ref<T>) when there is none yet.
    template<typename Make>
    Ref<T> GetOrMake(Make&& make)
    {
        if (Get() == nullptr)
            Set(std::forward<Make>(make)());
        return Ref<T>(m_Object);
    }

    // Keeps `object` for this run and gives back the count of the one kept before.
    void Set(Ref<T> object)
    {
        Ref<T> previous = Ref<T>::Adopt(Get());
        m_Object = object.Detach();
        m_Generation = RuntimeGeneration();
    }

    void Clear() { Set(nullptr); }

private:
    T* m_Object = nullptr;
    uint64_t m_Generation = 0;
};
} // namespace ScriptRuntime
