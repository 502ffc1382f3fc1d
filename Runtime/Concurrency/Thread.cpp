/*
 * Starts, names, prioritises and joins POSIX threads, and reaches calls that a system may lack
 * through a table of function pointers filled by dlsym. Run prepares the flags, creates the thread
 * and records its handle, while ThreadMain sets up the thread's memory and name and then waits at
 * the start gate until Run has finished its bookkeeping. After a successful Run, WaitForExit has
 * to join the thread before the object is run again or destroyed. Processor moves act on the
 * calling thread and keep a thread-local record of the last set applied, which decides whether a
 * processor may be given back.
 */
#include "Runtime/Concurrency/Thread.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int SetQualityOfServiceMissing(pthread_attr_t*, int, int)
{
    return 0;
}

int SetCurrentThreadNameMissing(const char*)
{
    return 0;
}

int GetCurrentProcessorMissing()
{
    return -1;
}

void YieldProcessorBySystem()
{
    sched_yield();
}

// The failure result makes MoveCurrentThreadOffProcessor stop before it looks at its array, which
// nothing has filled at that point.
int GetCurrentThreadProcessorsMissing(uint64_t*)
{
    return -1;
}

int SetCurrentThreadProcessorsMissing(const uint64_t*)
{
    return -1;
}

// This system's naming call takes the thread handle; the engine names the calling thread.
typedef int (*SetThreadNameByHandle)(pthread_t, const char*);
// Filled by LookUpPlatformCalls before it installs the wrapper below, so the wrapper never runs
// with a null pointer. The null here is a constant initialiser and is in place before the dynamic
// initialiser of s_PlatformCalls runs the lookup, so it cannot wipe out what was found.
SetThreadNameByHandle s_SystemSetThreadName = nullptr;

int SetCurrentThreadNameBySystem(const char* name)
{
    return s_SystemSetThreadName(pthread_self(), name);
}

// This system's calls for the allowed processors take a thread id (0 for the caller) and a
// processor set: processor i is bit i of the set's unsigned longs taken in order, which in
// bytes is ThreadPlatformCalls' 64-bit words when the longs are 64 bits or little-endian.
static_assert(sizeof(unsigned long) == sizeof(uint64_t) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
typedef int (*GetProcessorSetCall)(pid_t thread, size_t size, void* set);
typedef int (*SetProcessorSetCall)(pid_t thread, size_t size, const void* set);
GetProcessorSetCall s_SystemGetProcessors = nullptr;
SetProcessorSetCall s_SystemSetProcessors = nullptr;

int GetCurrentThreadProcessorsBySystem(uint64_t* bits)
{
    // Cleared first, so that a part of the set the system call does not write reads as processors
    // that are not allowed. The 16 words make 128 bytes, enough for processors 0 to 1023.
    std::memset(bits, 0, kThreadProcessorWords * sizeof(uint64_t));
    return s_SystemGetProcessors(0, kThreadProcessorWords * sizeof(uint64_t), bits);
}

int SetCurrentThreadProcessorsBySystem(const uint64_t* bits)
{
    return s_SystemSetProcessors(0, kThreadProcessorWords * sizeof(uint64_t), bits);
}

ThreadPlatformCalls LookUpPlatformCalls()
{
    ThreadPlatformCalls calls;
    calls.setQualityOfService = SetQualityOfServiceMissing;
    calls.setCurrentThreadName = SetCurrentThreadNameMissing;
    calls.getCurrentProcessor = GetCurrentProcessorMissing;
    calls.getCurrentThreadProcessors = GetCurrentThreadProcessorsMissing;
    calls.setCurrentThreadProcessors = SetCurrentThreadProcessorsMissing;
    calls.yieldProcessor = YieldProcessorBySystem;
    if (void* setQualityOfService = dlsym(RTLD_DEFAULT, "pthread_attr_set_qos_class_np"))
        calls.setQualityOfService = reinterpret_cast<int (*)(pthread_attr_t*, int, int)>(setQualityOfService);
    if (void* setName = dlsym(RTLD_DEFAULT, "pthread_setname_np"))
    {
        s_SystemSetThreadName = reinterpret_cast<SetThreadNameByHandle>(setName);
        calls.setCurrentThreadName = SetCurrentThreadNameBySystem;
    }
    if (void* getCurrentProcessor = dlsym(RTLD_DEFAULT, "sched_getcpu"))
        calls.getCurrentProcessor = reinterpret_cast<int (*)()>(getCurrentProcessor);
    // The two calls are installed together or not at all: a move has to read the set before it can
    // write a narrower one, so one without the other is of no use.
    void* getProcessors = dlsym(RTLD_DEFAULT, "sched_getaffinity");
    void* setProcessors = dlsym(RTLD_DEFAULT, "sched_setaffinity");
    if (getProcessors != nullptr && setProcessors != nullptr)
    {
        s_SystemGetProcessors = reinterpret_cast<GetProcessorSetCall>(getProcessors);
        s_SystemSetProcessors = reinterpret_cast<SetProcessorSetCall>(setProcessors);
        calls.getCurrentThreadProcessors = GetCurrentThreadProcessorsBySystem;
        calls.setCurrentThreadProcessors = SetCurrentThreadProcessorsBySystem;
    }
    return calls;
}

ThreadPlatformCalls s_PlatformCalls = LookUpPlatformCalls();

// Recorded by this static initialiser and again by the engine start.
ThreadId s_MainThread = pthread_self();

// The engine thread running on this thread, null on threads the engine did not start.
thread_local Thread* t_CurrentThread = nullptr;
}

ThreadPlatformCalls& GetThreadPlatformCalls()
{
    return s_PlatformCalls;
}

void ResetThreadPlatformCalls()
{
    s_PlatformCalls = LookUpPlatformCalls();
}

// Values outside the enumeration, such as 3, get the default class here, whereas
// ThreadPriorityToSchedulingPriority sends them to the minimum.
int ThreadPriorityToQualityOfService(int priority)
{
    switch (priority)
    {
        case kLowestPriority: return kQualityOfServiceBackground;
        case kBelowNormalPriority: return kQualityOfServiceUtility;
        case kHighPriority: return kQualityOfServiceUserInitiated;
        case kHighestPriority: return kQualityOfServiceUserInteractive;
        default: return kQualityOfServiceDefault;
    }
}

// Below normal lies halfway between the minimum and the initial priority: with 1 and 41 it is 1 +
// 40 / 2 = 21. Both high levels share the maximum, so the reverse mapping cannot tell them apart
// and answers kHighPriority.
int ThreadPriorityToSchedulingPriority(int priority, int minimum, int maximum, int initial)
{
    switch (priority)
    {
        case kLowestPriority: return minimum;
        case kBelowNormalPriority: return minimum + (initial - minimum) / 2;
        case kNormalPriority: return initial;
        case kHighPriority:
        case kHighestPriority: return maximum;
        default: return minimum;
    }
}

// The order of the tests decides when levels coincide: with a minimum of 10 and an initial
// priority of 11 the halfway value is also 10, and the answer is kLowestPriority.
int SchedulingPriorityToThreadPriority(int obtained, int minimum, int maximum, int initial)
{
    if (obtained == minimum)
        return kLowestPriority;
    if (obtained == minimum + (initial - minimum) / 2)
        return kBelowNormalPriority;
    if (obtained == initial)
        return kNormalPriority;
    if (obtained == maximum)
        return kHighPriority;
    return -1;
}

Thread::Thread() = default;

Thread::~Thread()
{
    AssertMsg(!m_HasThread, "A thread object was destroyed before its thread was joined");
}

// Only the stored name changes here. The system's name is set once, by ThreadMain as the thread
// starts, so a name meant for the system must be given before Run.
void Thread::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "");
}

void Thread::Run(ThreadEntry entry, void* userData, size_t stackSize, int /*processorMask*/)
{
    // This flag stays set until WaitForExit has joined, even if the entry has long returned, so a
    // finished thread still has to be joined before the next Run.
    if (m_HasThread)
    {
        ErrorString(FormatString("Thread '%s' was started again before it was joined", m_Name.c_str()).c_str());
        return;
    }
    // All of this is written before pthread_create, because the new thread may read it at once.
    // Raising m_Running afterwards could overwrite the false that a very short entry had already
    // stored. The gate must be closed again as an earlier run left it open.
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_seq_cst);
    m_StartGate.store(false, std::memory_order_relaxed);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    else
        s_PlatformCalls.setQualityOfService(&attributes, ThreadPriorityToQualityOfService(m_Priority), 0);

    int result = pthread_create(&m_Thread, &attributes, &Thread::ThreadMain, this);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error code directly. Lowering m_Running and leaving m_HasThread
    // false makes the object idle again, so WaitForExit has nothing to join and Run may be tried
    // once more.
    if (result != 0)
    {
        m_Running.store(false, std::memory_order_seq_cst);
        ErrorString(FormatString("Error creating thread '%s': %d", m_Name.c_str(), result).c_str());
        return;
    }
    m_HasThread = true;

    // The priority the system gave the thread is the reference point for the mapping, so it must
    // be known before ApplyPriority uses it.
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_InitialSchedulingPriority = parameters.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
    // The release pairs with the acquire in ThreadMain's wait, so an entry that calls SetPriority
    // on its own thread sees the handle, m_HasThread and the initial priority written above.
    m_StartGate.store(true, std::memory_order_release);
    m_StartGate.notify_one();
}

void* Thread::ThreadMain(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    t_CurrentThread = thread;
    GetMemoryManager().ThreadInitialize(thread->m_TempAllocatorSize);
    if (!thread->m_Name.empty())
    {
        // Room for 15 bytes and the terminator. An 18-byte name loses its last 3 bytes here but
        // stays whole in m_Name.
        char systemName[kMaxSystemThreadNameLength + 1];
        size_t length = std::min(thread->m_Name.size(), kMaxSystemThreadNameLength);
        std::memcpy(systemName, thread->m_Name.data(), length);
        systemName[length] = '\0';
        s_PlatformCalls.setCurrentThreadName(systemName);
    }
    thread->m_StartGate.wait(false, std::memory_order_acquire);
    void* result = thread->m_Entry(thread->m_UserData);
    // Cleared before the memory clean-up, so IsRunning turning false means that the entry has
    // returned, not that the thread is gone. Only the join in WaitForExit tells that.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    t_CurrentThread = nullptr;
    return result;
}

void Thread::WaitForExit(bool requestQuit)
{
    if (t_CurrentThread == this)
    {
        // Joining oneself would never return; the owner joins later.
        ErrorString(FormatString("***Thread '%s' tried to join itself!***", m_Name.c_str()).c_str());
        return;
    }
    // The quit flag stays raised after the join, until the next Run lowers it.
    if (IsRunning() && requestQuit)
        RequestQuit();
    if (!m_HasThread)
        return;
    int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        ErrorString(FormatString("Error joining threads: %d", result).c_str());
    m_HasThread = false;
    m_Thread = pthread_t();
    // ThreadMain has normally done this already. An entry that ends its thread with pthread_exit
    // never gets back there, and then this is what clears the flag.
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::RequestQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

// On an idle object the value is only stored, and Run applies it once the thread exists.
void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (m_HasThread && IsRunning())
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    int target = ThreadPriorityToSchedulingPriority(m_Priority, minimum, maximum, m_InitialSchedulingPriority);
    // Under a policy with a single level, such as Linux's default one, minimum, maximum and
    // initial are all 0, so every priority ends here.
    if (target == parameters.sched_priority)
        return;
    parameters.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &parameters);
    // The system may refuse the change or grant another value, so the result is read back. If the
    // value obtained matches one of the levels, m_Priority takes that level and GetPriority may
    // differ from what was asked; otherwise the request stays recorded.
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    if (parameters.sched_priority != target)
    {
        int obtained = SchedulingPriorityToThreadPriority(parameters.sched_priority, minimum, maximum, m_InitialSchedulingPriority);
        if (obtained >= 0)
            m_Priority = obtained;
    }
}

ThreadId Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::EqualThreadID(ThreadId a, ThreadId b)
{
    return pthread_equal(a, b) != 0;
}

void Thread::SetCurrentThreadAsMainThread()
{
    s_MainThread = pthread_self();
}

ThreadId Thread::GetMainThreadID()
{
    return s_MainThread;
}

bool CurrentThreadIsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThread) != 0;
}

timespec Thread::SleepDuration(double seconds)
{
    timespec duration{0, 0};
    // Not a number, negative or zero: the shortest pause. Never convert NaN to an integer.
    if (!(seconds > 0.0))
        return duration;
    float whole = std::floor(static_cast<float>(seconds));
    // Catches infinity as well as huge values, whose conversion to an integer would be undefined.
    if (!(whole < 1e15f))
    {
        duration.tv_sec = static_cast<time_t>(1e15);
        return duration;
    }
    duration.tv_sec = static_cast<time_t>(whole);
    // Rounding to float can lift a value just below a whole number up to it: 1.99999999 gives
    // whole 2 and a negative fraction, which counts as 0 microseconds.
    double fraction = seconds - static_cast<double>(whole);
    long microseconds = fraction > 0.0 ? static_cast<long>(fraction * 1000000.0) : 0;
    // Large floats are more than a second apart: 16777217 gives whole 16777216 and a fraction of
    // 1.0. The limit keeps tv_nsec below the thousand million that nanosleep rejects.
    if (microseconds > 999999)
        microseconds = 999999;
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

int Thread::GetCurrentProcessor()
{
    return s_PlatformCalls.getCurrentProcessor();
}

namespace
{
// The allowed set the calling thread's last move asked for and got: a processor is given back
// only while the set is still that one, so that a set changed since (by the user or the
// system) is never widened.
thread_local uint64_t t_SetByLastMove[kThreadProcessorWords];
// False until this thread's first successful move, so before that nothing can be given back.
thread_local bool t_HasSetByLastMove = false;
}

bool Thread::MoveCurrentThreadOffProcessor(int processor, int givenBack)
{
    if (processor < 0 || processor >= kThreadProcessorWords * 64)
        return false;
    uint64_t allowed[kThreadProcessorWords];
    if (s_PlatformCalls.getCurrentThreadProcessors(allowed) != 0)
        return false;
    // Done before the checks below, so that the processor given back counts as allowed: with the
    // set {1}, leaving 1 while 0 is given back yields {0} instead of failing.
    if (givenBack >= 0 && givenBack < kThreadProcessorWords * 64 && t_HasSetByLastMove &&
        std::equal(allowed, allowed + kThreadProcessorWords, t_SetByLastMove))
        allowed[givenBack / 64] |= uint64_t(1) << (givenBack % 64);
    // Processor 130, for example, is bit 2 of word 2.
    const uint64_t bit = uint64_t(1) << (processor % 64);
    uint64_t& word = allowed[processor / 64];
    if ((word & bit) == 0)
        return false;
    word &= ~bit;
    // A thread needs somewhere to run, so its only allowed processor is not taken away.
    if (std::all_of(allowed, allowed + kThreadProcessorWords, [](uint64_t other) { return other == 0; }))
        return false;
    if (s_PlatformCalls.setCurrentThreadProcessors(allowed) != 0)
        return false;
    // Recorded only after the system accepted the set. A failed move leaves the earlier record as
    // it was.
    std::copy(allowed, allowed + kThreadProcessorWords, t_SetByLastMove);
    t_HasSetByLastMove = true;
    return true;
}

void Thread::Sleep(double seconds)
{
    timespec duration = SleepDuration(seconds);
    nanosleep(&duration, nullptr);
}

void Thread::YieldProcessor()
{
    s_PlatformCalls.yieldProcessor();
}
