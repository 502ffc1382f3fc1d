#pragma once
// The engine's thread: a POSIX thread with a name, a priority, its own temporary
// stack allocator and a quit flag that its entry function polls.
// Lifecycle: created idle; Run starts it; the entry function returns on its own or
// when it sees IsQuitRequested; WaitForExit joins; it may then run again or be destroyed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>

#include "Runtime/Utilities/CoreString.h"

enum ThreadPriority : int
{
    kLowestPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
    kHighestPriority = 5,
};

// Quality-of-service classes a thread may be created with.
enum ThreadQualityOfService : int
{
    kQualityOfServiceBackground = 9,
    kQualityOfServiceUtility = 17,
    kQualityOfServiceDefault = 21,
    kQualityOfServiceUserInitiated = 25,
    kQualityOfServiceUserInteractive = 33,
};

typedef pthread_t ThreadId;
typedef void* (*ThreadEntry)(void* userData);

// Operating-system calls that may be missing on a platform. They are looked up by
// name at run time; a missing one is replaced by a function that does nothing (the
// processor calls' stand-ins report failure, so nothing is narrowed).
struct ThreadPlatformCalls
{
    // Sets the quality-of-service class on thread attributes.
    int (*setQualityOfService)(pthread_attr_t* attributes, int qualityOfService, int relativePriority);
    // Names the calling thread; the name is already cut to what the system accepts.
    int (*setCurrentThreadName)(const char* name);
    // The processor the calling thread runs on, or -1 when the system does not say.
    int (*getCurrentProcessor)();
    // The calling thread's allowed processors as bits (processor i is bit i % 64 of word
    // i / 64, kThreadProcessorWords words): read and replaced; 0 on success.
    int (*getCurrentThreadProcessors)(uint64_t* bits);
    int (*setCurrentThreadProcessors)(const uint64_t* bits);
    // Gives the calling thread's processor to other runnable work.
    void (*yieldProcessor)();
};
inline constexpr int kThreadProcessorWords = 16;
ThreadPlatformCalls& GetThreadPlatformCalls();
// Back to the calls found on this system (tests replace them).
void ResetThreadPlatformCalls();

// The mapping tables of ThreadPriority.
int ThreadPriorityToQualityOfService(int priority);
int ThreadPriorityToSchedulingPriority(int priority, int minimum, int maximum, int initial);
// The priority value an obtained scheduling priority stands for, or -1 for none.
int SchedulingPriorityToThreadPriority(int obtained, int minimum, int maximum, int initial);

// Longest thread name the operating system keeps, in bytes.
inline constexpr size_t kMaxSystemThreadNameLength = 15;

class Thread
{
public:
    static constexpr size_t kDefaultTempAllocatorSize = 64 * 1024;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the system's default and the priority's quality-of-service
    // class; processorMask (-1 for any) has no effect on this platform.
    void Run(ThreadEntry entry, void* userData, size_t stackSize = 0, int processorMask = -1);
    // Joins the thread; with requestQuit the quit flag is raised first.
    void WaitForExit(bool requestQuit);
    void RequestQuit();
    bool IsQuitRequested() const { return m_QuitRequested.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    // The whole name stays here; the operating system gets its first 15 bytes.
    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }

    void SetTempAllocatorSize(size_t size) { m_TempAllocatorSize = size; }
    size_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    static ThreadId GetCurrentThreadID();
    static bool EqualThreadID(ThreadId a, ThreadId b);
    // Records the calling thread as the main thread (done at start-up and by the engine start).
    static void SetCurrentThreadAsMainThread();
    static ThreadId GetMainThreadID();

    // The processor the calling thread runs on, or -1 when the system does not say.
    static int GetCurrentProcessor();
    // Takes `processor` out of the calling thread's allowed processors, so that it stops
    // sharing that processor with the thread running there. Adds none but `givenBack`, a
    // processor an earlier move of this thread took out (or -1), allowed again in the same
    // change, so that a thread can follow the thread it avoids onto another processor; only
    // while the allowed set is still the one this thread's last move left, as a set changed
    // since (by the user or the system) is kept, less `processor`.
    // Does nothing (false) when the processor is not allowed anyway (`givenBack` counted),
    // is the only one allowed, or the system cannot read or set the allowed processors.
    // Threads the caller starts later inherit the narrower set.
    static bool MoveCurrentThreadOffProcessor(int processor, int givenBack = -1);

    static void Sleep(double seconds);
    static timespec SleepDuration(double seconds);
    static void YieldProcessor();
    // One processor pause inside a busy-wait: the core slows the loop down and lets its
    // sibling thread run, without giving up the time slice.
    static void SpinPause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

private:
    static void* ThreadMain(void* thread);
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_InitialSchedulingPriority = 0;
    void* m_UserData = nullptr;
    ThreadEntry m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    // Opened by Run once it has recorded the new thread; the thread's entry waits for it,
    // so an entry that sets its own priority never races with that bookkeeping.
    std::atomic<bool> m_StartGate{false};
    int m_Priority = kNormalPriority;
    size_t m_TempAllocatorSize = kDefaultTempAllocatorSize;
    core::string m_Name{kMemThread};
};

bool CurrentThreadIsMainThread();
