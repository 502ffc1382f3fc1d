#pragma once
// A static that remembers the one live behaviour of its kind without holding a count: the
// engine keeps a behaviour alive on its game object. It reads as none once the behaviour
// is destroyed, and once the script runtime that made it has stopped or restarted (that
// run freed it with every other object).

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"

namespace NuvroEngine
{
template<typename T>
class LiveInstance
{
public:
    T* Get() const
    {
        if (m_Object == nullptr || m_Generation != ScriptRuntime::RuntimeGeneration())
            return nullptr;
        return m_Object->m_CachedPtr != nullptr ? m_Object : nullptr;
    }

    void Set(T* object)
    {
        m_Object = object;
        m_Generation = ScriptRuntime::RuntimeGeneration();
    }

    // Forgets the behaviour only when it is the one remembered, so that the end of a
    // second instance leaves the first in place.
    void Forget(const T* object)
    {
        if (m_Object == object)
            m_Object = nullptr;
    }

    void Clear() { m_Object = nullptr; }

private:
    T* m_Object = nullptr;
    uint64_t m_Generation = 0;
};
} // namespace NuvroEngine
