#include "Runtime/BaseClasses/NativeMessages.h"

#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
struct NativeMessageQueue
{
    Mutex mutex;
    std::vector<QueuedNativeMessage> messages;
};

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

Nuvro::Component* TransformOf(GameObject& gameObject, const GameObjectHierarchyAccess& access)
{
    if (access.transformType == nullptr)
        return nullptr;
    return gameObject.QueryComponentByType(access.transformType);
}

// Follows the remaining path elements down the hierarchy from one game object.
GameObject* Descend(GameObject& start, const std::vector<std::string>& elements, const GameObjectHierarchyAccess& access)
{
    GameObject* current = &start;
    for (size_t element = 1; element < elements.size(); ++element)
    {
        Nuvro::Component* transform = TransformOf(*current, access);
        if (transform == nullptr || access.getChildCount == nullptr || access.getChild == nullptr)
            return nullptr;
        GameObject* next = nullptr;
        const size_t childCount = access.getChildCount(transform);
        for (size_t child = 0; child < childCount && next == nullptr; ++child)
        {
            Nuvro::Component* childTransform = access.getChild(transform, child);
            GameObject* childObject = childTransform != nullptr ? childTransform->GetGameObject() : nullptr;
            if (childObject != nullptr && elements[element] == childObject->GetName())
                next = childObject;
        }
        if (next == nullptr)
            return nullptr;
        current = next;
    }
    return current;
}

GameObject* FindInList(List<GameObject>& list, const std::vector<std::string>& elements, bool rootOnly,
                       const GameObjectHierarchyAccess& access)
{
    for (ListNode<GameObject>* node = list.first(); node != nullptr && node != list.end(); node = node->GetNext())
    {
        GameObject* gameObject = node->GetData();
        if (gameObject == nullptr || elements[0] != gameObject->GetName())
            continue;
        if (rootOnly)
        {
            Nuvro::Component* transform = TransformOf(*gameObject, access);
            if (transform != nullptr && access.getParent != nullptr && access.getParent(transform) != nullptr)
                continue;
        }
        if (GameObject* found = Descend(*gameObject, elements, access))
            return found;
    }
    return nullptr;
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
}

void ProcessNativeMessages()
{
    NativeMessageQueue& queue = GetQueue();
    // The lock is held only to take the waiting messages out, never while scripts
    // run: a handler may send again, from this thread or by waking another one.
    // Messages appended during the delivery are picked up in the same pass.
    for (;;)
    {
        std::vector<QueuedNativeMessage> batch;
        {
            Mutex::AutoLock lock(queue.mutex);
            if (queue.messages.empty())
                return;
            batch.swap(queue.messages);
        }
        for (const QueuedNativeMessage& message : batch)
            Deliver(message);
    }
}

void RegisterNativeMessageCallbacks()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateProcessWebSendMessages, &ProcessNativeMessages);
}

GameObject* FindActiveGameObjectWithPath(const char* path)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr || path == nullptr)
        return nullptr;
    const bool rootOnly = path[0] == '/';
    std::vector<std::string> elements;
    const char* cursor = rootOnly ? path + 1 : path;
    for (;;)
    {
        const char* slash = std::strchr(cursor, '/');
        elements.emplace_back(cursor, slash != nullptr ? size_t(slash - cursor) : std::strlen(cursor));
        if (slash == nullptr)
            break;
        cursor = slash + 1;
    }
    const GameObjectHierarchyAccess& access = GetGameObjectHierarchyAccess();
    if (GameObject* found = FindInList(lists->tagged, elements, rootOnly, access))
        return found;
    return FindInList(lists->untagged, elements, rootOnly, access);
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
}
