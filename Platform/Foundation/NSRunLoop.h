#pragma once
// The main thread's run loop: blocks posted from any thread run on the thread that runs
// the loop, in posting order. runUntilDate runs what is queued and, when nothing was,
// waits for a post until the date; the wait goes through a hook that tests replace, so
// a modal loop can be stepped without sleeping. Turn observers (the platform's own timers,
// such as a player watching for its item's end) run at the start of every turn.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class NSRunLoop
{
public:
    static NSRunLoop& currentRunLoop();

    // Queues the block; any thread.
    void performBlock(std::function<void()> block);
    // One turn: runs the queued blocks (those posted meanwhile wait for the next turn);
    // when none was queued, waits up to the given seconds for one and runs it.
    void runUntilDate(double secondsFromNow);
    // Runs the block at the start of every turn, on the thread running the loop, until the
    // owner's observers are removed; a block may add or remove observers.
    void addTurnObserver(const void* owner, std::function<void()> block);
    void removeTurnObservers(const void* owner);
    // How many turns ran since the process started (or the last reset).
    unsigned turnCount() const { return m_Turns; }

    // Replaces the idle wait: called with the seconds the turn would wait when nothing is
    // queued; null restores the real wait. Tests post from the hook or return at once.
    typedef void (*IdleWaitHook)(double seconds);
    static void SetIdleWaitHook(IdleWaitHook hook);
    // Drops queued blocks and the turn count (tests).
    void Reset();

private:
    bool RunQueued();
    void RunTurnObservers();

    struct TurnObserver
    {
        const void* owner;
        std::shared_ptr<std::function<void()>> block;
    };

    std::mutex m_Mutex;
    std::condition_variable m_Posted;
    std::deque<std::function<void()>> m_Blocks;
    std::vector<TurnObserver> m_TurnObservers;
    unsigned m_Turns = 0;
};
