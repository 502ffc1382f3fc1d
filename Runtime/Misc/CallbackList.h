#pragma once
// CallbackList: a fixed list of at most kMaxCallback plain function pointers, called
// in registration order. A callback is registered either plain (called with the event
// arguments) or with user data (called with the user data first). Unregistering while
// the list is being invoked only clears the entry; the list is compacted when the
// outermost invocation ends, also when a callback throws, so no walk skips or repeats an
// entry and a throwing callback leaves the list as usable as before. Lists never allocate.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kMaxCallback = 128;

namespace callback_detail
{
// Logs "Callback registration failed. Increase kMaxCallback.".
void ReportListFull();
typedef void (*AnyFunction)();
} // namespace callback_detail

template<typename... Args>
class CallbackList
{
public:
    typedef void (*Function)(Args...);
    typedef void (*UserDataFunction)(const void* userData, Args...);

    struct Entry
    {
        callback_detail::AnyFunction function = nullptr;
        const void* userData = nullptr;
        bool passUserData = false;
    };

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    void Register(Function plainFunction, UserDataFunction userDataFunction = nullptr, const void* userData = nullptr)
    {
        if (m_Count >= kMaxCallback)
        {
            callback_detail::ReportListFull();
            return;
        }
        Entry& entry = m_Entries[m_Count];
        if (plainFunction != nullptr)
        {
            entry.function = reinterpret_cast<callback_detail::AnyFunction>(plainFunction);
            entry.passUserData = false;
        }
        else
        {
            entry.function = reinterpret_cast<callback_detail::AnyFunction>(userDataFunction);
            entry.passUserData = true;
        }
        entry.userData = userData;
        ++m_Count;
    }
    void Register(UserDataFunction userDataFunction, const void* userData) { Register(nullptr, userDataFunction, userData); }
    // Registers the callback unless the list already holds it: a module that registers
    // each time the engine starts keeps one entry however often it is started and ended.
    void RegisterOnce(Function function)
    {
        if (!Contains(function))
            Register(function);
    }
    void RegisterOnce(UserDataFunction function, const void* userData)
    {
        if (!Contains(function, userData))
            Register(function, userData);
    }

    void Unregister(Function function, const void* userData = nullptr) { UnregisterAny(reinterpret_cast<callback_detail::AnyFunction>(function), userData); }
    void Unregister(UserDataFunction function, const void* userData) { UnregisterAny(reinterpret_cast<callback_detail::AnyFunction>(function), userData); }

    // Most lists are empty most frames; an empty one has nothing to call or compact, and
    // its caller makes no call to find that out.
    [[gnu::always_inline]] void Invoke(Args... args)
    {
        if (m_Count != 0)
            InvokeEntries(args...);
    }

    // Removes the entries cleared during an invocation, keeping the order.
    void CompactRemoved()
    {
        if (!m_NeedsCompaction)
            return;
        for (uint32_t i = 0; i < m_Count;)
        {
            if (m_Entries[i].function == nullptr)
                RemoveAt(i);
            else
                ++i;
        }
        m_NeedsCompaction = false;
    }

    void RemoveAt(uint32_t index)
    {
        for (uint32_t i = index + 1; i < m_Count; ++i)
            m_Entries[i - 1] = m_Entries[i];
        --m_Count;
        m_Entries[m_Count] = Entry();
    }

    uint32_t Count() const { return m_Count; }
    bool IsInvoking() const { return m_InvocationDepth != 0; }
    const Entry& GetEntry(uint32_t index) const { return m_Entries[index]; }
    bool Contains(Function function, const void* userData = nullptr) const { return Find(reinterpret_cast<callback_detail::AnyFunction>(function), userData) >= 0; }
    bool Contains(UserDataFunction function, const void* userData) const { return Find(reinterpret_cast<callback_detail::AnyFunction>(function), userData) >= 0; }
    void Clear()
    {
        for (Entry& entry : m_Entries)
            entry = Entry();
        m_Count = 0;
        m_NeedsCompaction = false;
    }

private:
    [[gnu::noinline]] void InvokeEntries(Args... args)
    {
        const InvocationScope invocation(*this);
        // The count is re-read every step: callbacks registered meanwhile run in this pass.
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const Entry entry = m_Entries[i];
            if (entry.function == nullptr)
                continue;
            if (entry.passUserData)
                reinterpret_cast<UserDataFunction>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<Function>(entry.function)(args...);
        }
    }

    // Counts the invocations under way (a callback may invoke its own list again); the last
    // to end, normally or by an exception, removes the entries cleared meanwhile.
    struct InvocationScope
    {
        explicit InvocationScope(CallbackList& list) : list(list) { ++list.m_InvocationDepth; }
        ~InvocationScope()
        {
            if (--list.m_InvocationDepth == 0)
                list.CompactRemoved();
        }
        InvocationScope(const InvocationScope&) = delete;
        InvocationScope& operator=(const InvocationScope&) = delete;
        CallbackList& list;
    };

    int Find(callback_detail::AnyFunction function, const void* userData) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Entries[i].function == function && m_Entries[i].userData == userData)
                return int(i);
        return -1;
    }

    void UnregisterAny(callback_detail::AnyFunction function, const void* userData)
    {
        const int index = Find(function, userData);
        if (index < 0)
            return;
        m_Entries[index] = Entry();
        if (m_InvocationDepth != 0)
        {
            m_NeedsCompaction = true;
            return;
        }
        RemoveAt(uint32_t(index));
    }

    Entry m_Entries[kMaxCallback];
    uint32_t m_Count = 0;
    uint32_t m_InvocationDepth = 0;
    bool m_NeedsCompaction = false;
};
