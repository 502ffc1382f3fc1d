#pragma once
// Debug assertions: checks of invariants the code relies on, such as an index inside its
// container or a node's parent link matching its parent's child list. Unlike Assert
// (LogAssert.h), which always compiles and only logs, a failed DebugAssert prints the
// expression and its place to standard error and ends the process through the process-exit
// hook (ProcessExit.h) with kDebugAssertionExitStatus, so that a test run stops at the
// broken invariant. If the hook returns, the process aborts: nothing goes on past it.
//
// The build switch NUVRO_DEBUG_ASSERTIONS (CMake option of the same name: on in the test
// and sanitizer builds, off in Release) decides whether they exist. Off, a DebugAssert
// compiles to nothing: the condition is not evaluated (it may name locals that exist only
// for it), so it must have no effect the code depends on.

#ifndef NUVRO_DEBUG_ASSERTIONS
#define NUVRO_DEBUG_ASSERTIONS 0
#endif

// The status a failed debug assertion hands to the process-exit hook.
inline constexpr int kDebugAssertionExitStatus = 70;

// Prints the failure and ends the process through the exit hook; aborts if the hook returns.
[[noreturn]] [[gnu::cold]] void DebugAssertionFailed(const char* message, const char* file, int line);

#if NUVRO_DEBUG_ASSERTIONS
#define DebugAssertMsg(condition, message)                            \
    do                                                                \
    {                                                                 \
        if (__builtin_expect(!(condition), 0))                        \
            DebugAssertionFailed((message), __FILE__, __LINE__);      \
    } while (0)
#else
// Unevaluated: names in the condition count as used, and no code is generated.
#define DebugAssertMsg(condition, message) \
    do                                     \
    {                                      \
        (void)sizeof(!(condition));        \
    } while (0)
#endif

#define DebugAssert(condition) DebugAssertMsg(condition, "'" #condition "'")
