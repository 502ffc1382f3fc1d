#pragma once
// The native side of the scripts' log call: a script log type and a message become a
// log record with the scripting mode bits.

#include <cstdint>

// Script log types: 0 Error, 1 Assert, 2 Warning, 3 Log, 4 Exception; any other
// value counts as Assert. Always carries kLogModeMayIgnoreLineNumber.
int32_t ScriptLogTypeToMode(int32_t scriptLogType);

// Logs on behalf of a script. The context object is only named on the main thread.
void LogScriptMessage(int32_t scriptLogType, const char* message, int32_t contextInstanceID);
