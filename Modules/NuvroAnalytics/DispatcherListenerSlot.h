#pragma once
// The dispatcher service's listener with the calls made to it from other threads. A
// listener that was replaced or removed, or whose service has stopped, may be destroyed as
// soon as that returns: the replacement and the stop wait until no call begun before them
// is still under way, and no call begins afterwards.
//
// The one exception keeps a listener's own call from waiting for itself: a replacement or
// stop made on a thread that is inside a call to the listener does not wait for that call,
// nor for the calls of other threads that are also replacing it from inside a call (two
// such threads would otherwise wait for each other). Such a caller is still running the
// listener's code, so the listener outlives that call; whoever destroys the listener
// removes it from outside its calls, and that removal waits for every call.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/NuvroAnalytics/DispatcherServiceListener.h"

namespace NuvroEngine::Analytics
{
class DispatcherListenerSlot
{
public:
    DispatcherListenerSlot();
    DispatcherListenerSlot(const DispatcherListenerSlot&) = delete;
    DispatcherListenerSlot& operator=(const DispatcherListenerSlot&) = delete;

    // Replaces the listener (null: none), then waits for the calls begun before, also
    // when the listener was already the one given.
    void Set(IDispatcherServiceListener* listener);
    // Clears the listener when it is the one given, then waits for the calls begun before:
    // the one given is free to go afterwards, whoever replaced it in between.
    void Remove(IDispatcherServiceListener* listener);
    IDispatcherServiceListener* Get() const;
    // Calls begin only while the slot is open: from the service's start to its stop.
    void Open();
    // Closes the slot, then waits for the calls begun before.
    void Close();

    // One call to the listener: empty when there is none or the slot is closed.
    class Call
    {
    public:
        explicit Call(DispatcherListenerSlot& slot) : m_Slot(slot), m_Listener(slot.BeginCall()) {}
        ~Call()
        {
            if (m_Listener != nullptr)
                m_Slot.EndCall();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return m_Listener != nullptr; }
        IDispatcherServiceListener* operator->() const { return m_Listener; }

    private:
        DispatcherListenerSlot& m_Slot;
        IDispatcherServiceListener* m_Listener;
    };

private:
    // A thread with calls under way; nested calls on one thread share its entry, which keeps
    // the generation of the outermost.
    struct CallingThread
    {
        std::thread::id thread;
        uint32_t depth;
        uint64_t generation;
        bool waiting; // inside a call, waiting in a replacement or stop
    };

    IDispatcherServiceListener* BeginCall();
    void EndCall();
    // Starts a new generation and waits until no call of an earlier one is under way.
    void WaitForEarlierCalls(std::unique_lock<std::mutex>& lock);
    CallingThread* FindCallingThread(std::thread::id thread);

    mutable std::mutex m_Mutex;
    std::condition_variable m_CallsChanged;
    IDispatcherServiceListener* m_Listener = nullptr;
    bool m_Open = false;
    uint64_t m_Generation = 0;
    uint32_t m_Waiters = 0;
    std::vector<CallingThread> m_Calls;
};
} // namespace NuvroEngine::Analytics
