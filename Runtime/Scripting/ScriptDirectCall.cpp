#include "Runtime/Scripting/ScriptDirectCall.h"

namespace Scripting
{
void LogCaughtException(int32_t contextInstanceID, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr localException = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    ScriptRuntime::ReportCurrentException(slot);
    if (*slot != nullptr)
        LogException(*slot, contextInstanceID, nullptr, true);
}

void DirectCalleeRun::LogOutsideFrame(ScriptingMethodPtr callee, int32_t contextInstanceID)
{
    ScriptRuntime::ThreadFrameStack& stack = ScriptRuntime::t_ThreadFrames;
    DebugAssertMsg(stack.count != 0 && stack.frames[stack.count - 1].method == callee, "a run's frame that is not the innermost");
    --stack.count;
    LogCaughtException(contextInstanceID, nullptr);
    // The frame's place is free again, so entering it needs no room.
    stack.frames[stack.count++] = ScriptRuntime::StackFrameRecord{callee, nullptr, 0};
}
} // namespace Scripting
