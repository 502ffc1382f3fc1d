#pragma once
// States that an allocator keeps for each thread using it, found through a few
// thread-local slots keyed by the allocator's identifier. An allocator's state sits in
// the slot its identifier picks (its home) whenever that slot was free when the thread
// took the state, so that a lookup reads one slot. The allocators of one kind are
// listed while they exist, so that a thread leaving hands its states back only to
// allocators that still exist, and a slot of an allocator that is gone is taken again.
//
// Owner provides, for ThreadSlots<Owner, State, kSlotCount>:
//   uint32_t SlotIdentifier() const;       unique for the life of the process, never 0
//   State* TakeThreadState();              a state for the calling thread, or null
//   void ReturnThreadState(State* state);  the thread that held the state leaves
//   ThreadSlotsLink<Owner> m_SlotsLink;    reachable by ThreadSlots (a friend)
// and calls AddLive and RemoveLive from its constructor and destructor.
//
// The lock is a plain pthread mutex rather than std::mutex: the small-block heap's inline
// paths bring this header into nearly every file of the engine.

#include <cstdint>
#include <pthread.h>

template<typename Owner>
struct ThreadSlotsLink
{
    Owner* next = nullptr;
    Owner* previous = nullptr;
};

template<typename Owner, typename State, int kSlotCount>
class ThreadSlots
{
public:
    static void AddLive(Owner* owner)
    {
        LiveLock lock;
        owner->m_SlotsLink.next = s_Live;
        if (s_Live != nullptr)
            s_Live->m_SlotsLink.previous = owner;
        s_Live = owner;
    }
    static void RemoveLive(Owner* owner)
    {
        LiveLock lock;
        ThreadSlotsLink<Owner>& link = owner->m_SlotsLink;
        if (link.previous != nullptr)
            link.previous->m_SlotsLink.next = link.next;
        else
            s_Live = link.next;
        if (link.next != nullptr)
            link.next->m_SlotsLink.previous = link.previous;
    }
    // The calling thread's state of the owner with this identifier when it sits in the
    // owner's home slot, else null: the whole lookup of a fast path, whose slow path then
    // calls Find.
    static State* FindAtHome(uint32_t identifier) { return FindAtHome(identifier, HomeOf(identifier)); }
    // The same with the home slot an owner keeps beside its identifier.
    static constexpr unsigned HomeOf(uint32_t identifier) { return identifier % kSlotCount; }
    static State* FindAtHome(uint32_t identifier, unsigned home)
    {
        if (s_Identifiers[home] != identifier)
            return nullptr;
        // A slot with an identifier always holds a state: callers need not test it.
        State* state = s_States[home];
        if (state == nullptr)
            __builtin_unreachable();
        return state;
    }
    // The calling thread's state of the owner with this identifier, or null.
    static State* Find(uint32_t identifier)
    {
        if (State* state = FindAtHome(identifier))
            return state;
        for (int slot = 0; slot < kSlotCount; ++slot)
        {
            if (s_Identifiers[slot] == identifier)
                return s_States[slot];
        }
        return nullptr;
    }
    // Takes a state of `owner` for the calling thread; null when every slot holds a state
    // of an owner that still exists, or the owner gives none.
    static State* Acquire(Owner& owner)
    {
        pthread_once(&s_ExitKeyOnce, [] { pthread_key_create(&s_ExitKey, &ReleaseSlots); });
        LiveLock lock;
        int free = -1;
        for (int slot = 0; slot < kSlotCount; ++slot)
        {
            // A slot of an owner that no longer exists is free again; its state went with it.
            if (s_Identifiers[slot] != 0 && FindLiveUnlocked(s_Identifiers[slot]) == nullptr)
                ClearSlot(slot);
            if (s_Identifiers[slot] == 0 && free < 0)
                free = slot;
        }
        const int home = static_cast<int>(HomeOf(owner.SlotIdentifier()));
        if (s_Identifiers[home] == 0)
            free = home;
        if (free < 0)
            return nullptr;
        State* state = owner.TakeThreadState();
        if (state == nullptr)
            return nullptr;
        s_Identifiers[free] = owner.SlotIdentifier();
        s_States[free] = state;
        pthread_setspecific(s_ExitKey, reinterpret_cast<void*>(1));
        return state;
    }

private:
    // Holds s_Mutex for its scope.
    struct LiveLock
    {
        LiveLock() { pthread_mutex_lock(&s_Mutex); }
        ~LiveLock() { pthread_mutex_unlock(&s_Mutex); }
        LiveLock(const LiveLock&) = delete;
        LiveLock& operator=(const LiveLock&) = delete;
    };

    static void ClearSlot(int slot)
    {
        s_Identifiers[slot] = 0;
        s_States[slot] = nullptr;
    }

    // Callers hold s_Mutex.
    static Owner* FindLiveUnlocked(uint32_t identifier)
    {
        for (Owner* owner = s_Live; owner != nullptr; owner = owner->m_SlotsLink.next)
        {
            if (owner->SlotIdentifier() == identifier)
                return owner;
        }
        return nullptr;
    }
    // Run at thread exit: hands the thread's states back to their owners.
    static void ReleaseSlots(void*)
    {
        LiveLock lock;
        for (int slot = 0; slot < kSlotCount; ++slot)
        {
            if (s_Identifiers[slot] == 0)
                continue;
            if (Owner* owner = FindLiveUnlocked(s_Identifiers[slot]))
                owner->ReturnThreadState(s_States[slot]);
            ClearSlot(slot);
        }
    }

    // Slot k holds the identifier s_Identifiers[k] (0 when free) and its state s_States[k],
    // in two arrays so that a lookup indexes each without a multiply.
    static inline constinit thread_local uint32_t s_Identifiers[kSlotCount] = {};
    static inline constinit thread_local State* s_States[kSlotCount] = {};
    static inline constinit pthread_mutex_t s_Mutex = PTHREAD_MUTEX_INITIALIZER;
    static inline Owner* s_Live = nullptr; // under s_Mutex
    static inline pthread_key_t s_ExitKey;
    static inline pthread_once_t s_ExitKeyOnce = PTHREAD_ONCE_INIT;
};
