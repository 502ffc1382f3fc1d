#pragma once
// A list of handlers raised in the order they were added. A handler may add or remove
// handlers (its own included) while the event is raised: the raise works on the list as
// it was when it started, skipping those removed meanwhile.

#include <functional>
#include <memory>
#include <vector>

namespace Sprite2D
{
template <typename... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A raise in progress when the event dies calls none of its remaining handlers.
    ~Event() { Clear(); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The number a handler is removed by; never 0.
    int Add(Handler handler)
    {
        m_Handlers.push_back(std::make_shared<Entry>(Entry{++m_LastId, std::move(handler), true}));
        return m_LastId;
    }
    void Remove(int id)
    {
        for (size_t i = 0; i < m_Handlers.size(); ++i)
            if (m_Handlers[i]->id == id)
            {
                m_Handlers[i]->live = false;
                m_Handlers.erase(m_Handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Clear()
    {
        for (auto& entry : m_Handlers)
            entry->live = false;
        m_Handlers.clear();
    }
    bool Empty() const { return m_Handlers.empty(); }

    void Raise(Args... args) const
    {
        std::vector<std::shared_ptr<Entry>> snapshot = m_Handlers;
        for (const auto& entry : snapshot)
            if (entry->live)
                entry->handler(args...);
    }

private:
    struct Entry
    {
        int id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> m_Handlers;
    int m_LastId = 0;
};
}
