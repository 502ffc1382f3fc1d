#pragma once
// The script classes whose methods the engine calls when something happens on its side:
// the application's quit, focus, low-memory, log and before-render notifications, an
// asynchronous operation's completion, and the notifications of cameras, displays,
// reflection probes, culling groups, the mouse, the player connection, the render
// pipeline and the memory profiler (the sprite atlas manager's are in SpriteAtlasManager.h). The events scripts subscribe to
// belong to the script API; until it offers them, the application keeps a count of each
// notification and an asynchronous operation raises its completed event.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class Application : public ScriptRuntime::Object
{
public:
    // Whether the application may quit now; no script refuses yet.
    static bool Internal_ApplicationWantsToQuit();
    static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type, bool invokedOnMainThread);
    static void CallLowMemory();
    static void Internal_ApplicationQuit();
    static void InvokeFocusChanged(bool focus);
    static void InvokeOnBeforeRender();

    struct Notifications
    {
        int32_t quitRequests = 0;
        int32_t logMessages = 0;
        int32_t lowMemory = 0;
        int32_t quits = 0;
        int32_t focusGained = 0;
        int32_t focusLost = 0;
        int32_t beforeRender = 0;
    };
    static const Notifications& GetNotifications();
    static void ResetNotifications();
};

// A script's handle of an engine operation that runs over frames (m_Ptr, the native
// operation); the engine calls InvokeCompletionEvent once when it is done.
class AsyncOperation : public ScriptRuntime::Object
{
public:
    void InvokeCompletionEvent();
    void add_completed(const ScriptRuntime::Delegate<void(Ref<AsyncOperation>)>& handler) { m_Completed.Add(handler); }
    void remove_completed(const ScriptRuntime::Delegate<void(Ref<AsyncOperation>)>& handler) { m_Completed.Remove(handler); }

    intptr_t m_Ptr;
    ScriptRuntime::Event<Ref<AsyncOperation>> m_Completed;
};

// The operation of an asynchronous resource load.
class ResourceRequest : public AsyncOperation
{
public:
    Ref<System::String> m_Path;
    Ref<ScriptRuntime::Object> m_Type;
};
} // namespace NuvroEngine
