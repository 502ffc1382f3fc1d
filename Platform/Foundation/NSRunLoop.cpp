/*
 * Runs turn observers and posted blocks on the thread that calls runUntilDate. A turn runs the
 * observers first, then the queue; only if the queue was empty does it wait, through the hook or
 * the condition variable, and then try the queue once more. One mutex guards both lists and is
 * released before a block is called, so blocks may post or change observers.
 */
#include "Platform/Foundation/NSRunLoop.h"

#include <algorithm>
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

void NSRunLoop::addTurnObserver(const void* owner, std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The shared pointer gives each registration an identity to compare, which std::function
    // lacks, and keeps a block alive while it removes itself.
    m_TurnObservers.push_back(TurnObserver{owner, std::make_shared<std::function<void()>>(std::move(block))});
}

void NSRunLoop::removeTurnObservers(const void* owner)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TurnObservers.erase(std::remove_if(m_TurnObservers.begin(), m_TurnObservers.end(), [owner](const TurnObserver& observer) { return observer.owner == owner; }),
        m_TurnObservers.end());
}

void NSRunLoop::RunTurnObservers()
{
    std::vector<TurnObserver> observers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        observers = m_TurnObservers;
    }
    for (const TurnObserver& observer : observers)
    {
        // An observer removed by one that ran before it this turn is skipped: its owner
        // may be gone.
        bool registered;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Comparing blocks and not owners means that an owner who is removed and added again
            // within the turn does not get the old block run.
            registered = std::any_of(m_TurnObservers.begin(), m_TurnObservers.end(), [&](const TurnObserver& kept) { return kept.block == observer.block; });
        }
        if (registered)
            (*observer.block)();
    }
}

bool NSRunLoop::RunQueued()
{
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Swapping leaves m_Blocks empty, so whatever the running blocks post waits for the next
        // call.
        blocks.swap(m_Blocks);
    }
    for (std::function<void()>& block : blocks)
        block();
    return !blocks.empty();
}

void NSRunLoop::runUntilDate(double secondsFromNow)
{
    ++m_Turns;
    RunTurnObservers();
    if (RunQueued())
        return;
    if (s_IdleWaitHook != nullptr)
    {
        // The hook is called even for a wait of zero and without the lock, so it may call
        // performBlock.
        s_IdleWaitHook(secondsFromNow);
    }
    else if (secondsFromNow > 0.0)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate catches a post that arrived after the queue was found empty, and ignores
        // spurious wake-ups.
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
    // Turn observers stay registered; only the queue and the count are reset.
    m_Blocks.clear();
    m_Turns = 0;
}
