#include "Runtime/BaseClasses/NativeMessages.h"

#include <atomic>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
struct NativeMessageQueue
{
    Mutex mutex;
    std::vector<QueuedNativeMessage> messages;
};

// The size of the queue's messages, written under its lock, so that a frame with
// nothing waiting neither takes the lock nor reaches the queue.
constinit std::atomic<size_t> s_Waiting{0};

// Created on first use; function-local initialisation is safe when the first sends
// come from several threads at once.
NativeMessageQueue& GetQueue()
{
    static NativeMessageQueue* queue = new NativeMessageQueue();
    return *queue;
}

NativeMessageReceiver s_Receiver = nullptr;

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

void Deliver(const QueuedNativeMessage& message)
{
    GameObject* gameObject = FindActiveGameObjectWithPath(message.gameObjectName.c_str());
    if (gameObject == nullptr)
    {
        PrintConsole("SendMessage: object %s not found!\n", message.gameObjectName.c_str());
        return;
    }
    const bool received = s_Receiver != nullptr && s_Receiver(*gameObject, message.methodName.c_str(), message.argument);
    if (!received)
        PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", message.gameObjectName.c_str(),
                     message.methodName.c_str());
}
} // namespace

void SetNativeMessageReceiver(NativeMessageReceiver receiver)
{
    s_Receiver = receiver;
}

extern "C" void NuvroSendMessage(const char* gameObjectName, const char* methodName, const char* message)
{
    QueuedNativeMessage queued;
    queued.gameObjectName = OrEmpty(gameObjectName);
    queued.methodName = OrEmpty(methodName);
    queued.argument.type = MessageValue::kText;
    queued.argument.integer = -1;
    queued.argument.floatValue = -1.0f;
    queued.argument.text = OrEmpty(message);

    NativeMessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.push_back(std::move(queued));
    s_Waiting.store(queue.messages.size(), std::memory_order_release);
}

namespace
{
// Out of line, so that the frame's check for waiting messages stays a load and a return.
[[gnu::noinline]] void DeliverWaitingMessages()
{
    NativeMessageQueue& queue = GetQueue();
    // The lock is held only to take the waiting messages out, never while scripts
    // run: a handler may send again, from this thread or by waking another one.
    // Messages appended during the delivery are picked up in the same pass. One sent
    // from another thread just as the count is read waits for the next frame, as it
    // would had it come a moment later.
    for (;;)
    {
        if (s_Waiting.load(std::memory_order_acquire) == 0)
            return;
        std::vector<QueuedNativeMessage> batch;
        {
            Mutex::AutoLock lock(queue.mutex);
            if (queue.messages.empty())
                return;
            batch.swap(queue.messages);
            s_Waiting.store(0, std::memory_order_relaxed);
        }
        for (const QueuedNativeMessage& message : batch)
            Deliver(message);
    }
}
} // namespace

NUVRO_FRAME_CODE void ProcessNativeMessages()
{
    if (s_Waiting.load(std::memory_order_acquire) != 0)
        DeliverWaitingMessages();
}

void RegisterNativeMessageCallbacks()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProcessWebSendMessages, &ProcessNativeMessages);
}

GameObject* FindActiveGameObjectWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    Transform* transform = Transform::FindWithAbsolutePath(path);
    return transform != nullptr ? transform->GetGameObject() : nullptr;
}

size_t GetQueuedNativeMessageCount()
{
    NativeMessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.messages.size();
}

void ClearNativeMessageQueue()
{
    NativeMessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.clear();
    s_Waiting.store(0, std::memory_order_relaxed);
}
