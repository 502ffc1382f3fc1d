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
    // Entered again on the way out, also when the log throws: the run's scope leaves the
    // frame once more. The log leaves as many frames as it enters, so the frame's place is
    // free again, and entering it needs no room (the storage only grows).
    struct EnterAgain
    {
        ScriptRuntime::ThreadFrameStack& frames;
        ScriptingMethodPtr method;
        ~EnterAgain() { frames.frames[frames.count++] = ScriptRuntime::StackFrameRecord{method, nullptr, 0}; }
    };
    --stack.count;
    const EnterAgain enterAgain{stack, callee};
    LogCaughtException(contextInstanceID, nullptr);
}
} // namespace Scripting
