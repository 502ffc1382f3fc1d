#include "Platform/Foundation/NSRunLoop.h"

#include <chrono>

namespace
{
NSRunLoop::IdleWaitHook s_IdleWaitHook = nullptr;
}

NSRunLoop& NSRunLoop::currentRunLoop()
{
    static NSRunLoop s_Loop;
    return s_Loop;
}

void NSRunLoop::performBlock(std::function<void()> block)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(std::move(block));
    }
    m_Posted.notify_all();
}

bool NSRunLoop::RunQueued()
{
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        blocks.swap(m_Blocks);
    }
    for (std::function<void()>& block : blocks)
        block();
    return !blocks.empty();
}

void NSRunLoop::runUntilDate(double secondsFromNow)
{
    ++m_Turns;
    if (RunQueued())
        return;
    if (s_IdleWaitHook != nullptr)
    {
        s_IdleWaitHook(secondsFromNow);
    }
    else if (secondsFromNow > 0.0)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Posted.wait_for(lock, std::chrono::duration<double>(secondsFromNow), [this] { return !m_Blocks.empty(); });
    }
    RunQueued();
}

void NSRunLoop::SetIdleWaitHook(IdleWaitHook hook)
{
    s_IdleWaitHook = hook;
}

void NSRunLoop::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Blocks.clear();
    m_Turns = 0;
}
