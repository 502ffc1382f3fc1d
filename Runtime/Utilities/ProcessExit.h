#pragma once
// Ends the process with a status. The engine never calls exit directly: a test
// replaces the hook to see the request without the process going away.

// What ExitProcessWithStatus does; by default it ends the process at once.
typedef void (*ProcessExitHook)(int status);
// Null restores the default.
void SetProcessExitHook(ProcessExitHook hook);
ProcessExitHook GetProcessExitHook();

// Hands the status to the hook. With the default hook it does not return; a test's
// hook may return, and the caller then goes on as after a refused operation.
void ExitProcessWithStatus(int status);
