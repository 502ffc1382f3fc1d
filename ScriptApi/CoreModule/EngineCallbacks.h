#pragma once
// The script classes whose methods the engine calls when something happens on its side
// (the application's are in Application.h): an asynchronous operation's completion, and
// the notifications of cameras and
// the player connection (the sprite atlas
// manager's are in SpriteAtlasManager.h). The events scripts subscribe to belong to the
// script API; until it offers them, an asynchronous operation raises its completed event.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// A script's handle of an engine operation that runs over frames (m_Ptr, the native
// operation); the engine calls InvokeCompletionEvent once when it is done. A coroutine
// may yield it to wait for the operation. The handle holds one reference to the native
// operation and gives it back when it dies.
class AsyncOperation : public YieldInstruction
{
public:
    ~AsyncOperation() override;
    bool isDone();
    // 0 to 1; a scene load whose activation is held stops at 0.9.
    float progress();
    void set_allowSceneActivation(bool value);
    void InvokeCompletionEvent();
    void add_completed(const ScriptRuntime::Delegate<void(Ref<AsyncOperation>)>& handler) { m_Completed.Add(handler); }
    void remove_completed(const ScriptRuntime::Delegate<void(Ref<AsyncOperation>)>& handler) { m_Completed.Remove(handler); }

    intptr_t m_Ptr;
    ScriptRuntime::Event<Ref<AsyncOperation>> m_Completed;
};

class Object;

// The operation of an asynchronous resource load.
class ResourceRequest : public AsyncOperation
{
public:
    // The loaded asset; asked before the load is done, it is loaded at once.
    Ref<NuvroEngine::Object> asset();

    Ref<System::String> m_Path;
    Ref<ScriptRuntime::Object> m_Type;
};
} // namespace NuvroEngine
