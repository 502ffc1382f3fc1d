#pragma once
// Pools of the UI package: an object pool of reusable script objects of one class, with
// optional actions run on each object handed out and given back, and one pool of lists
// per element type whose lists come back empty, so per-frame UI work allocates no lists.
//
// Only an immediate double release (the object already on top of the idle stack) is
// detected: it is logged and the object is not pushed again, so it is never handed out
// to two users at once. An object the pool never made is accepted, so the idle count may
// exceed the created count.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine::UI
{
template<typename T>
class ObjectPool
{
public:
    using Action = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<T>)>;

    ObjectPool(Action actionOnGet, Action actionOnRelease) : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int32_t totalCount() const { return m_TotalCount; }
    int32_t inactiveCount() const { return static_cast<int32_t>(m_Stack.size()); }
    int32_t activeCount() const { return m_TotalCount - inactiveCount(); }

    ScriptRuntime::Ref<T> Get()
    {
        ScriptRuntime::Ref<T> element;
        if (m_Stack.empty())
        {
            element = ScriptRuntime::New<T>();
            ++m_TotalCount;
        }
        else
        {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        }
        if (m_ActionOnGet)
            m_ActionOnGet(element);
        return element;
    }

    void Release(ScriptRuntime::Ref<T> element)
    {
        if (!m_Stack.empty() && m_Stack.back().Get() == element.Get())
        {
            NuvroEngine::Debug::LogError(System::String::New("Internal error. Trying to destroy object that is already released to pool."));
            return;
        }
        if (m_ActionOnRelease)
            m_ActionOnRelease(element);
        m_Stack.push_back(std::move(element));
    }

    // Forgets every idle object; the pools hold script objects, so tests reset them
    // before the script runtime stops.
    void Reset()
    {
        m_Stack.clear();
        m_TotalCount = 0;
    }

private:
    std::vector<ScriptRuntime::Ref<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_TotalCount = 0;
};

// One pool of lists of T for the whole run, made at the first use of T; a list given
// back is cleared.
template<typename T>
class ListPool
{
public:
    using List = System::Collections::Generic::List<T>;

    static ScriptRuntime::Ref<List> Get() { return Pool().Get(); }
    static void Release(ScriptRuntime::Ref<List> toRelease) { Pool().Release(std::move(toRelease)); }
    static ObjectPool<List>& Pool()
    {
        static ObjectPool<List> pool(nullptr, &ClearList);
        return pool;
    }
    static void ResetForTests() { Pool().Reset(); }

private:
    static void ClearList(ScriptRuntime::Ref<List> list) { list->Clear(); }
};
} // namespace NuvroEngine::UI
