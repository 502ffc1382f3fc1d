/*
 * Routes an exit request through a replaceable function pointer that is never null.
 */
#include "Runtime/Utilities/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void ExitAtOnce(int status)
{
    // _Exit skips the stdio flush and the atexit handlers, so buffered output would be lost
    // without this.
    std::fflush(nullptr);
    std::_Exit(status);
}

ProcessExitHook s_Hook = &ExitAtOnce;
} // namespace

void SetProcessExitHook(ProcessExitHook hook)
{
    s_Hook = hook != nullptr ? hook : &ExitAtOnce;
}

ProcessExitHook GetProcessExitHook()
{
    return s_Hook;
}

void ExitProcessWithStatus(int status)
{
    s_Hook(status);
}
