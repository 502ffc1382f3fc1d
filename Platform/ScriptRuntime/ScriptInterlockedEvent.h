#pragma once
// An event slot whose handler list is replaced whole, by compare-and-swap, on every
// subscription and removal: a raiser takes the list present when it starts and calls
// it without a lock, so handlers may be added or removed on one thread while another
// raises. Handlers run in subscription order; a raiser does nothing for an empty list.
//
// A replaced list is freed once no raiser or writer is inside the event: both count
// themselves in before they read the list, so a writer that sees no raiser knows that every later
// raiser reads the newer list. Until then the replaced lists wait in a retired list. One freed
// list is kept emptied as the event's spare and taken whole by the next writer, so handlers
// that come and go (a widget following one object after another) allocate nothing. An
// event without handlers is raised, counted and removed from with one read of its list.
//
// The targets of the handlers are counted references outside the registered fields: a
// class holding such an event shows it from its traverse function (VisitReferences).

#include <atomic>
#include <mutex>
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
        delete m_List.load(std::memory_order_acquire);
        for (const List* list : m_Retired)
            delete list;
        delete m_Spare.load(std::memory_order_acquire);
    }

    void Add(const Handler& handler)
    {
        if (!handler)
            return;
        const List* replaced = nullptr;
        {
            // A writer copies the list it read, so it counts itself in as a raiser does:
            // another writer's replacement must not free that list under the copy.
            ReaderScope scope(m_Readers);
            const List* current = m_List.load(std::memory_order_seq_cst);
            List* next = TakeSpare();
            for (;;)
            {
                if (current != nullptr)
                    next->assign(current->begin(), current->end());
                else
                    next->clear();
                next->push_back(handler);
                if (m_List.compare_exchange_weak(current, next, std::memory_order_seq_cst))
                    break;
            }
            replaced = current;
        }
        Retire(replaced);
    }
    // Takes out the last handler equal to this one; nothing when none is.
    void Remove(const Handler& handler)
    {
        // An empty event has nothing to take out, whatever a writer adds after this read.
        if (IsEmpty())
            return;
        const List* replaced = nullptr;
        {
            ReaderScope scope(m_Readers);
            const List* current = m_List.load(std::memory_order_seq_cst);
            List* next = nullptr;
            for (;;)
            {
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
                    GiveBackSpare(next);
                    return;
                }
                List* replacement = nullptr;
                if (current->size() > 1)
                {
                    if (next == nullptr)
                        next = TakeSpare();
                    next->assign(current->begin(), current->end());
                    next->erase(next->begin() + static_cast<std::ptrdiff_t>(found));
                    replacement = next;
                }
                if (m_List.compare_exchange_weak(current, replacement, std::memory_order_seq_cst))
                {
                    if (replacement == nullptr)
                        GiveBackSpare(next);
                    break;
                }
            }
            replaced = current;
        }
        Retire(replaced);
    }
    void Invoke(A... arguments) const
    {
        // An event without handlers is raised without counting the raiser in: a handler
        // added after this read is one the raise would not have called either way.
        if (IsEmpty())
            return;
        {
            ReaderScope scope(m_Readers);
            const List* current = m_List.load(std::memory_order_seq_cst);
            if (current == nullptr)
                return;
            for (const Handler& handler : *current)
                handler(arguments...);
        }
        // A handler that changed the list during the raise left the old list retired; it
        // is freed now rather than at some later write, so that the targets it holds
        // are let go of.
        if (m_RetiredCount.load(std::memory_order_acquire) != 0)
            const_cast<InterlockedEvent*>(this)->Retire(nullptr);
    }
    // Hands each handler of the list present when it starts to each(handler), in order:
    // for raisers that deal with every handler's failure on their own.
    template<typename Each>
    void ForEachHandler(Each&& each) const
    {
        if (IsEmpty())
            return;
        ReaderScope scope(m_Readers);
        const List* current = m_List.load(std::memory_order_seq_cst);
        if (current == nullptr)
            return;
        for (const Handler& handler : *current)
            each(handler);
    }
    bool IsEmpty() const { return m_List.load(std::memory_order_acquire) == nullptr; }
    size_t Count() const
    {
        if (IsEmpty())
            return 0;
        ReaderScope scope(m_Readers);
        const List* current = m_List.load(std::memory_order_seq_cst);
        return current != nullptr ? current->size() : 0;
    }
    void Clear() { Retire(m_List.exchange(nullptr, std::memory_order_seq_cst)); }
    // The collector's walk, on the main thread while no other thread changes references.
    void VisitReferences(ReferenceVisitor& visitor)
    {
        List* current = const_cast<List*>(m_List.load(std::memory_order_acquire));
        if (current == nullptr)
            return;
        for (Handler& handler : *current)
            handler.VisitReferences(visitor);
    }

private:
    using List = std::vector<Handler>;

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

    // The spare list, or a new one; the caller owns it alone.
    List* TakeSpare()
    {
        List* spare = m_Spare.exchange(nullptr, std::memory_order_acq_rel);
        return spare != nullptr ? spare : new List();
    }
    // A list that no raiser can reach any more becomes the spare, emptied, unless there
    // is one already.
    void GiveBackSpare(List* list)
    {
        if (list == nullptr)
            return;
        list->clear();
        List* empty = nullptr;
        if (!m_Spare.compare_exchange_strong(empty, list, std::memory_order_acq_rel))
            delete list;
    }

    void Retire(const List* replaced)
    {
        // Nothing replaced and nothing waiting (the first handler of an empty event): no
        // list to free, so no lock to take.
        if (replaced == nullptr && m_RetiredCount.load(std::memory_order_acquire) == 0)
            return;
        // The list was swapped out before this check, so a raiser or writer that counts
        // itself in from now on reads the newer one: with none inside and none waiting,
        // the replaced list is reached by nobody and is the spare at once, without the lock.
        if (replaced != nullptr && m_RetiredCount.load(std::memory_order_acquire) == 0 && m_Readers.load(std::memory_order_seq_cst) == 0)
        {
            GiveBackSpare(const_cast<List*>(replaced));
            return;
        }
        std::lock_guard<std::mutex> lock(m_RetiredMutex);
        if (replaced != nullptr)
            m_Retired.push_back(replaced);
        m_RetiredCount.store(m_Retired.size(), std::memory_order_release);
        if (m_Readers.load(std::memory_order_seq_cst) != 0)
            return;
        // Every list was written by this event's writers, never through the const view.
        for (const List* list : m_Retired)
            GiveBackSpare(const_cast<List*>(list));
        m_Retired.clear();
        m_RetiredCount.store(0, std::memory_order_release);
    }

    std::atomic<List*> m_Spare{nullptr};
    std::atomic<const List*> m_List{nullptr};
    mutable std::atomic<int> m_Readers{0};
    std::mutex m_RetiredMutex;
    std::vector<const List*> m_Retired;
    // The size of the retired list, read without the lock.
    std::atomic<size_t> m_RetiredCount{0};
};
} // namespace ScriptRuntime
