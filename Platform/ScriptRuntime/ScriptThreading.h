#pragma once
// What the class library offers script code about threads and call stacks: the
// synchronisation context base with the current context of each thread, the domain's
// unhandled-exception event, and the records of the script frames a thread is in.
//
// The current context and the event's handlers belong to the domain that set them: a
// domain that stops drops them with its objects, and the next one starts without.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace System
{
class UnhandledExceptionEventArgs final : public ScriptRuntime::Object
{
public:
    Ref<Object> m_ExceptionObject;
    bool m_IsTerminating;
};
} // namespace System

namespace System::Threading
{
using SendOrPostCallback = ScriptRuntime::Delegate<void(Ref<ScriptRuntime::Object>)>;

class SynchronizationContext : public ScriptRuntime::Object
{
public:
    // The base runs Send at once and Post at once as well; derived contexts queue.
    virtual void Send(SendOrPostCallback callback, Ref<ScriptRuntime::Object> state) { callback(std::move(state)); }
    virtual void Post(SendOrPostCallback callback, Ref<ScriptRuntime::Object> state) { callback(std::move(state)); }
    virtual void OperationStarted() {}
    virtual void OperationCompleted() {}
    virtual Ref<SynchronizationContext> CreateCopy();

    // The calling thread's context, or null.
    static Ref<SynchronizationContext> Current();
    static void SetSynchronizationContext(Ref<SynchronizationContext> context);
};
} // namespace System::Threading

namespace ScriptRuntime
{
using UnhandledExceptionHandler = Delegate<void(Ref<Object>, Ref<System::UnhandledExceptionEventArgs>)>;
// Adds a handler of the domain's unhandled-exception event; the same handler added twice
// runs twice.
void AddUnhandledExceptionHandler(const UnhandledExceptionHandler& handler);
// What the runtime does with an exception no script code caught: every handler, in the
// order added, with the object thrown (any object, not only an exception).
void RaiseUnhandledException(Object* thrown);

// One script frame: the method and, when the code names it, its file and line.
struct StackFrameRecord
{
    const Method* method = nullptr;
    const char* fileName = nullptr;
    int32_t line = 0;
};

// The frames of one thread, outermost first. A plain struct, so that entering a frame
// reads the thread's slot directly; the storage grows out of line and is freed when
// the thread ends.
struct ThreadFrameStack
{
    StackFrameRecord* frames = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};
inline thread_local ThreadFrameStack t_ThreadFrames;
// Makes room for at least one more frame on the calling thread.
void GrowThreadFrames();
// Whether the calling thread can enter one more frame without growing its storage.
inline bool HasRoomForFrame()
{
    const ThreadFrameStack& stack = t_ThreadFrames;
    return stack.count != stack.capacity;
}

// Enters a frame on the calling thread for the scope's lifetime. Invocations enter one
// for the method they run, so entering and leaving are inline.
class StackFrameScope
{
public:
    explicit StackFrameScope(const Method* method, const char* fileName = nullptr, int32_t line = 0)
    {
        if (!HasRoomForFrame()) [[unlikely]]
            GrowThreadFrames();
        ThreadFrameStack& stack = t_ThreadFrames;
        stack.frames[stack.count++] = StackFrameRecord{method, fileName, line};
    }
    // For a caller that found HasRoomForFrame() just before: entering cannot grow the
    // storage, so a caller that makes no other call keeps its values in scratch registers.
    struct RoomChecked
    {
    };
    StackFrameScope(const Method* method, RoomChecked)
    {
        ThreadFrameStack& stack = t_ThreadFrames;
        stack.frames[stack.count++] = StackFrameRecord{method, nullptr, 0};
    }
    ~StackFrameScope() { --t_ThreadFrames.count; }
    // Makes the scope's frame a frame of another method, for a caller that runs one
    // method after another at the same depth. The scope's frame must be the innermost.
    void SetMethod(const Method* method)
    {
        ThreadFrameStack& stack = t_ThreadFrames;
        stack.frames[stack.count - 1].method = method;
    }
    StackFrameScope(const StackFrameScope&) = delete;
    StackFrameScope& operator=(const StackFrameScope&) = delete;
};

// The calling thread's frames, innermost first, without the innermost `skip` of them.
std::vector<StackFrameRecord> CaptureStackFrames(int skip);
} // namespace ScriptRuntime
