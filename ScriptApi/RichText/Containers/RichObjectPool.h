#pragma once
// Pools of the rich-text package: an object pool that creates script objects on demand
// and hands released ones out again, last released first, and one pool of lists per
// element type whose lists come back empty.
//
// Releasing an object that is already idle is logged and the object is not pushed a
// second time, so one object is never handed out to two users. The idle stacks stay a few
// objects deep, so the search is short.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace RichText
{
template<typename T>
class RichObjectPool
{
public:
    using Action = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<T>)>;

    RichObjectPool(Action onGet, Action onRelease) : m_OnGet(std::move(onGet)), m_OnRelease(std::move(onRelease)) {}

    ScriptRuntime::Ref<T> Get()
    {
        ScriptRuntime::Ref<T> object;
        if (m_Idle.empty())
        {
            object = ScriptRuntime::New<T>();
            ++m_CreatedCount;
        }
        else
        {
            object = std::move(m_Idle.back());
            m_Idle.pop_back();
        }
        if (m_OnGet)
            m_OnGet(object);
        return object;
    }

    void Release(ScriptRuntime::Ref<T> object)
    {
        if (std::find_if(m_Idle.begin(), m_Idle.end(), [&](const ScriptRuntime::Ref<T>& idle) { return idle.Get() == object.Get(); }) != m_Idle.end())
        {
            NuvroEngine::Debug::LogError(System::String::New("Trying to release an object that has already been released to the pool."));
            return;
        }
        if (m_OnRelease)
            m_OnRelease(object);
        m_Idle.push_back(std::move(object));
    }

    int32_t createdCount() const { return m_CreatedCount; }
    int32_t idleCount() const { return static_cast<int32_t>(m_Idle.size()); }
    int32_t inUseCount() const { return m_CreatedCount - idleCount(); }

    // Forgets every idle object, before the script runtime stops.
    void Reset()
    {
        m_Idle.clear();
        m_CreatedCount = 0;
    }

private:
    std::vector<ScriptRuntime::Ref<T>> m_Idle;
    Action m_OnGet;
    Action m_OnRelease;
    int32_t m_CreatedCount = 0;
};

// One pool of lists of T for the whole run; a released list is emptied.
template<typename T>
class RichListPool
{
public:
    using List = System::Collections::Generic::List<T>;

    static ScriptRuntime::Ref<List> Get() { return Pool().Get(); }
    static void Release(ScriptRuntime::Ref<List> list) { Pool().Release(std::move(list)); }
    static RichObjectPool<List>& Pool()
    {
        static RichObjectPool<List> pool(nullptr, &ClearList);
        return pool;
    }
    // The pool holds script lists: tests reset it before the runtime stops.
    static void ResetForTests() { Pool().Reset(); }

private:
    static void ClearList(ScriptRuntime::Ref<List> list) { list->Clear(); }
};
} // namespace RichText
