#include "Runtime/Scripting/ScriptDirectCall.h"

namespace Scripting
{
void DirectCalleeRun::LogOutsideFrame(ScriptingMethodPtr callee, int32_t contextInstanceID)
{
    ScriptRuntime::ThreadFrameStack& stack = ScriptRuntime::t_ThreadFrames;
    DebugAssertMsg(stack.count != 0 && stack.frames[stack.count - 1].method == callee, "a run's frame that is not the innermost");
    --stack.count;
    ScriptingExceptionPtr exception = nullptr;
    ScriptRuntime::ReportCurrentException(&exception);
    if (exception != nullptr)
        LogException(exception, contextInstanceID, nullptr, true);
    // The frame's place is free again, so entering it needs no room.
    stack.frames[stack.count++] = ScriptRuntime::StackFrameRecord{callee, nullptr, 0};
}
} // namespace Scripting
