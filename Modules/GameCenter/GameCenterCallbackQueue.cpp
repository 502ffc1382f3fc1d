#include "Modules/GameCenter/GameCenterCallbackQueue.h"

#include <utility>

void GameCenterCallbackQueue::Post(GameCenterCompletion completion)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Completions.push_back(std::move(completion));
}

void GameCenterCallbackQueue::ExecuteNext()
{
    GameCenterCompletion next;
    Invoker invoker = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Completions.empty())
            return;
        next = std::move(m_Completions.front());
        m_Completions.pop_front();
        invoker = m_Invoker;
    }
    if (next.mainThreadStep)
        next.mainThreadStep();
    if (invoker != nullptr && !next.method.empty())
        invoker(next);
}

void GameCenterCallbackQueue::InvokeAtOnce(const GameCenterCompletion& completion)
{
    Invoker invoker;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        invoker = m_Invoker;
    }
    if (completion.mainThreadStep)
        completion.mainThreadStep();
    if (invoker != nullptr && !completion.method.empty())
        invoker(completion);
}

size_t GameCenterCallbackQueue::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Completions.size();
}

void GameCenterCallbackQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Completions.clear();
}

void GameCenterCallbackQueue::SetInvoker(Invoker invoker)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Invoker = invoker;
}

GameCenterCallbackQueue& GetGameCenterCallbackQueue()
{
    static GameCenterCallbackQueue queue;
    return queue;
}
