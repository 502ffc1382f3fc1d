#pragma once
// An event slot whose handler list is replaced whole on every subscription and removal: a
// raiser takes the list present when it starts and calls it without a lock, so handlers
// may be added or removed on one thread while another raises. Handlers run in
// subscription order; a raiser does nothing for an empty list.
//
// Writers take turns: the lowest bit of the list's pointer is their lock, set with one
// compare-and-swap, so a writer reads, copies and replaces the list without another
// replacing it under the copy. Raisers ignore the bit. A raiser counts itself in before
// it reads the list, and a writer reads that count after putting the new list in place:
// with none inside, nobody reaches the replaced list any more and it becomes the spare
// at once; otherwise it waits in a retired list until the last raiser leaves. The spare,
// kept emptied, is taken whole by the next writer, so handlers that come and go (a widget
// following one object after another) allocate nothing.
//
// Each handler counts its target once, in the list in place: a writer's new list takes the
// handlers it keeps over from the list it replaces, whose entries then only borrow their
// targets (a raiser still inside may call them); what the replacement took out (the removed
// handler, every handler of a cleared event) stays counted in the replaced list until that
// list is emptied. So a subscription counts only the handler added, not every handler the
// list already held.
//
// No handler's target is let go of for good while the lock is held: a removed handler is
// let go of after the lock, and so are lists whose handlers may be the last (a cleared
// event, retired lists), since a target's destruction may write to this event.
//
// The targets of the handlers are counted references outside the registered fields: a
// class holding such an event shows it from its traverse function (VisitReferences).

#include <atomic>
#include <cstdint>
#include <sched.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace ScriptRuntime
{
template<typename... A>
class InterlockedEvent
{
public:
    using Handler = Delegate<void(A...)>;

    InterlockedEvent() = default;
    InterlockedEvent(const InterlockedEvent&) = delete;
    InterlockedEvent& operator=(const InterlockedEvent&) = delete;
    ~InterlockedEvent()
    {
        delete ListOf(m_List.load(std::memory_order_acquire));
        for (const Retired& retired : m_Retired)
        {
            ForgetBorrowed(const_cast<List*>(retired.list), retired.owned);
            delete retired.list;
        }
        delete m_Spare;
    }

    void Add(const Handler& handler)
    {
        if (!handler)
            return;
        const List* current = ListOf(Lock());
        List* next = TakeSpare();
        try
        {
            next->reserve((current != nullptr ? current->size() : 0) + 1);
        }
        catch (...)
        {
            m_Spare = next;
            Unlock(current);
            throw;
        }
        // With the room made nothing below throws.
        if (current != nullptr)
            for (const Handler& kept : *current)
                next->push_back(kept.Borrowed());
        next->push_back(handler);
        // Every handler of the replaced list is in the new one, which now counts them.
        Replace(current, next, kNoneRemoved);
    }
    // Takes out the last handler equal to this one; nothing when none is.
    void Remove(const Handler& handler)
    {
        // An empty event has nothing to take out, whatever a writer adds after this read.
        if (IsEmpty())
            return;
        const List* current = ListOf(Lock());
        size_t found = current != nullptr ? current->size() : 0;
        if (current != nullptr)
            for (size_t i = current->size(); i-- > 0;)
                if ((*current)[i] == handler)
                {
                    found = i;
                    break;
                }
        if (current == nullptr || found == current->size())
        {
            Unlock(current);
            return;
        }
        List* next = nullptr;
        if (current->size() > 1)
        {
            next = TakeSpare();
            try
            {
                next->reserve(current->size() - 1);
            }
            catch (...)
            {
                m_Spare = next;
                Unlock(current);
                throw;
            }
            for (size_t i = 0; i < current->size(); ++i)
                if (i != found)
                    next->push_back((*current)[i].Borrowed());
        }
        Replace(current, next, found);
    }
    // The raise keeps its own copy of the arguments, since a handler may change what the
    // caller's refer to, and hands that copy to the last handler by moving it; an event
    // without handlers copies nothing.
    template<typename... B>
        requires(sizeof...(B) == sizeof...(A) && (std::is_constructible_v<A, B &&> && ...))
    void Invoke(B&&... arguments) const
    {
        // An event without handlers is raised without counting the raiser in: a handler
        // added after this read is one the raise would not have called either way.
        if (IsEmpty())
            return;
        {
            ReaderScope scope(m_Readers);
            const List* current = ListOf(m_List.load(std::memory_order_seq_cst));
            if (current == nullptr)
                return;
            CallEach(*current, std::tuple<A...>(std::forward<B>(arguments)...), std::index_sequence_for<A...>{});
        }
        // A handler that changed the list during the raise left the old list retired; it
        // is freed now rather than at some later write, so that the targets it holds
        // are let go of.
        if (m_RetiredCount.load(std::memory_order_acquire) != 0)
            const_cast<InterlockedEvent*>(this)->FreeRetired();
    }
    // Hands each handler of the list present when it starts to each(handler), in order:
    // for raisers that deal with every handler's failure on their own.
    template<typename Each>
    void ForEachHandler(Each&& each) const
    {
        if (IsEmpty())
            return;
        ReaderScope scope(m_Readers);
        const List* current = ListOf(m_List.load(std::memory_order_seq_cst));
        if (current == nullptr)
            return;
        for (const Handler& handler : *current)
            each(handler);
    }
    bool IsEmpty() const { return ListOf(m_List.load(std::memory_order_acquire)) == nullptr; }
    size_t Count() const
    {
        if (IsEmpty())
            return 0;
        ReaderScope scope(m_Readers);
        const List* current = ListOf(m_List.load(std::memory_order_seq_cst));
        return current != nullptr ? current->size() : 0;
    }
    void Clear()
    {
        if (IsEmpty())
            return;
        Replace(ListOf(Lock()), nullptr, kAllRemoved);
    }
    // The collector's walk, on the main thread while no other thread changes references.
    void VisitReferences(ReferenceVisitor& visitor)
    {
        List* current = const_cast<List*>(ListOf(m_List.load(std::memory_order_acquire)));
        if (current == nullptr)
            return;
        for (Handler& handler : *current)
            handler.VisitReferences(visitor);
    }

private:
    using List = std::vector<Handler>;

    static constexpr uintptr_t kLocked = 1;
    // What a replacement took out of the list: nothing (an addition), the handler at an
    // index, or every handler (a clearing).
    static constexpr size_t kNoneRemoved = ~size_t{0};
    static constexpr size_t kAllRemoved = ~size_t{0} - 1;

    // A replaced list that a raiser may still be inside, with what the replacement took
    // out of it (the entries that still count their targets).
    struct Retired
    {
        const List* list;
        size_t owned;
    };

    class ReaderScope
    {
    public:
        explicit ReaderScope(std::atomic<int>& readers) : m_Readers(readers) { m_Readers.fetch_add(1, std::memory_order_seq_cst); }
        ~ReaderScope() { m_Readers.fetch_sub(1, std::memory_order_seq_cst); }
        ReaderScope(const ReaderScope&) = delete;
        ReaderScope& operator=(const ReaderScope&) = delete;

    private:
        std::atomic<int>& m_Readers;
    };

    template<size_t... I>
    static void CallEach(const List& handlers, std::tuple<A...>&& arguments, std::index_sequence<I...>)
    {
        if (handlers.empty())
            return;
        const size_t last = handlers.size() - 1;
        for (size_t i = 0; i < last; ++i)
            handlers[i](std::get<I>(arguments)...);
        handlers[last](std::forward<A>(std::get<I>(arguments))...);
    }

    static const List* ListOf(uintptr_t word) { return reinterpret_cast<const List*>(word & ~kLocked); }
    static uintptr_t WordOf(const List* list) { return reinterpret_cast<uintptr_t>(list); }

    // Waits for the writers' lock and returns the list word it found (without the bit).
    uintptr_t Lock()
    {
        uintptr_t current = m_List.load(std::memory_order_relaxed);
        for (;;)
        {
            if ((current & kLocked) == 0)
            {
                if (m_List.compare_exchange_weak(current, current | kLocked, std::memory_order_acquire, std::memory_order_relaxed))
                    return current;
                continue;
            }
            sched_yield();
            current = m_List.load(std::memory_order_relaxed);
        }
    }
    void Unlock(const List* current) { m_List.store(WordOf(current), std::memory_order_release); }

    // The spare list, or a new one; taken under the lock.
    List* TakeSpare()
    {
        List* spare = m_Spare;
        m_Spare = nullptr;
        return spare != nullptr ? spare : new List();
    }
    // An emptied list that nobody reaches becomes the spare, unless there is one; under
    // the lock.
    void KeepAsSpare(List* list)
    {
        if (m_Spare == nullptr)
            m_Spare = list;
        else
            delete list;
    }

    // Puts next (null for no handlers) in place of current under the lock, lets go of the
    // lock and then of what the replacement took out.
    void Replace(const List* current, List* next, size_t removed)
    {
        // From here on a raiser or writer reads next.
        m_List.store(WordOf(next) | kLocked, std::memory_order_seq_cst);
        Handler taken;
        List* emptied = nullptr;
        std::vector<Retired> stale;
        const bool anyoneInside = (current != nullptr || !m_Retired.empty()) && m_Readers.load(std::memory_order_seq_cst) != 0;
        if (current != nullptr && anyoneInside)
        {
            try
            {
                m_Retired.push_back({current, removed});
            }
            catch (...)
            {
                // Out of memory: the replaced list is left to leak rather than freed under a raiser.
                Unlock(next);
                throw;
            }
            m_RetiredCount.store(m_Retired.size(), std::memory_order_release);
        }
        else if (current != nullptr)
        {
            List* replaced = const_cast<List*>(current);
            if (removed == kAllRemoved)
                emptied = replaced;
            else
            {
                if (removed != kNoneRemoved)
                    taken = std::move((*replaced)[removed]);
                // What is left in it is counted by next, so no target goes with it.
                ForgetBorrowed(replaced, kNoneRemoved);
                replaced->clear();
                KeepAsSpare(replaced);
            }
        }
        if (!anyoneInside && !m_Retired.empty())
        {
            stale.swap(m_Retired);
            m_RetiredCount.store(0, std::memory_order_release);
        }
        Unlock(next);
        if (emptied != nullptr || !stale.empty())
            Empty(emptied, stale);
    }

    // Lets the entries of a replaced list that only borrow their targets forget them, so
    // that emptying it lets go only of what the replacement took out (owned).
    static void ForgetBorrowed(List* list, size_t owned)
    {
        if (owned == kAllRemoved)
            return;
        for (size_t i = 0; i < list->size(); ++i)
            if (i != owned)
                (*list)[i].Forget();
    }

    // Empties lists that nobody reaches any more, without the lock (their targets may go
    // with them), and keeps one as the spare.
    void Empty(List* emptied, const std::vector<Retired>& stale)
    {
        if (emptied != nullptr)
            emptied->clear();
        for (const Retired& retired : stale)
        {
            List* list = const_cast<List*>(retired.list);
            ForgetBorrowed(list, retired.owned);
            list->clear();
        }
        const List* current = ListOf(Lock());
        if (emptied != nullptr)
            KeepAsSpare(emptied);
        for (const Retired& retired : stale)
            KeepAsSpare(const_cast<List*>(retired.list));
        Unlock(current);
    }

    void FreeRetired()
    {
        const List* current = ListOf(Lock());
        std::vector<Retired> stale;
        if (m_Readers.load(std::memory_order_seq_cst) == 0)
        {
            stale.swap(m_Retired);
            m_RetiredCount.store(0, std::memory_order_release);
        }
        Unlock(current);
        if (!stale.empty())
            Empty(nullptr, stale);
    }

    // The current list's pointer with the writers' lock in its lowest bit.
    std::atomic<uintptr_t> m_List{0};
    mutable std::atomic<int> m_Readers{0};
    // The spare and the retired lists are touched only under the lock.
    List* m_Spare = nullptr;
    std::vector<Retired> m_Retired;
    // The size of the retired list, read without the lock.
    std::atomic<size_t> m_RetiredCount{0};
};
} // namespace ScriptRuntime
