#pragma once
// An event slot whose handler list is replaced whole, by compare-and-swap, on every
// subscription and removal: a raiser takes the list present when it starts and calls
// it without a lock, so handlers may be added or removed on one thread while another
// raises. Handlers run in subscription order; a raiser does nothing for an empty list.
//
// The targets of the handlers are counted references outside the registered fields: a
// class holding such an event shows it from its traverse function (VisitReferences).

#include <atomic>
#include <memory>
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

    void Add(const Handler& handler)
    {
        if (!handler)
            return;
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        for (;;)
        {
            auto next = current != nullptr ? std::make_shared<List>(*current) : std::make_shared<List>();
            next->push_back(handler);
            if (m_List.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)), std::memory_order_acq_rel, std::memory_order_acquire))
                return;
        }
    }
    // Takes out the last handler equal to this one; nothing when none is.
    void Remove(const Handler& handler)
    {
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        for (;;)
        {
            if (current == nullptr)
                return;
            size_t found = current->size();
            for (size_t i = current->size(); i-- > 0;)
                if ((*current)[i] == handler)
                {
                    found = i;
                    break;
                }
            if (found == current->size())
                return;
            std::shared_ptr<const List> next;
            if (current->size() > 1)
            {
                auto copy = std::make_shared<List>(*current);
                copy->erase(copy->begin() + static_cast<std::ptrdiff_t>(found));
                next = std::move(copy);
            }
            if (m_List.compare_exchange_weak(current, next, std::memory_order_acq_rel, std::memory_order_acquire))
                return;
        }
    }
    void Invoke(A... arguments) const
    {
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        if (current == nullptr)
            return;
        for (const Handler& handler : *current)
            handler(arguments...);
    }
    bool IsEmpty() const { return m_List.load(std::memory_order_acquire) == nullptr; }
    size_t Count() const
    {
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        return current != nullptr ? current->size() : 0;
    }
    void Clear() { m_List.store(nullptr, std::memory_order_release); }
    void VisitReferences(ReferenceVisitor& visitor)
    {
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        if (current == nullptr)
            return;
        for (const Handler& handler : *current)
            const_cast<Handler&>(handler).VisitReferences(visitor);
    }

private:
    using List = std::vector<Handler>;
    std::atomic<std::shared_ptr<const List>> m_List;
};
} // namespace ScriptRuntime
