#pragma once
// Messages from native code outside the engine (application shell, plug-ins) to the
// game scripts: a game object name, a script method name and a text argument. Any
// thread may send; the queue is delivered once per frame on the main thread.

#include <cstdint>
#include <string>
#include <vector>

class GameObject;

// A tagged value that can nest. Only text values are ever built from a sender's
// input; the other kinds exist for the conversion to script values.
struct MessageValue
{
    enum Type : int32_t
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5,
    };
    int32_t type = kNone;
    int32_t integer = 0;
    float floatValue = 0.0f;
    std::string text;
    std::vector<MessageValue> array;
};

struct QueuedNativeMessage
{
    std::string gameObjectName;
    std::string methodName;
    MessageValue argument;
};

// Hands one message to the script behaviours of a game object: the method named is
// called with the argument. Returns false when no behaviour received it (the object
// is inactive or no script class has a method of that name). The scripting module
// installs it; until then no object has a receiver.
typedef bool (*NativeMessageReceiver)(GameObject& gameObject, const char* methodName, const MessageValue& argument);
void SetNativeMessageReceiver(NativeMessageReceiver receiver);

// Entry point for native code; null texts are taken as empty ones.
extern "C" void NuvroSendMessage(const char* gameObjectName, const char* methodName, const char* message);

// Delivers and empties the queue; the native callback of
// "PostLateUpdate/ProcessWebSendMessages".
void ProcessNativeMessages();
void RegisterNativeMessageCallbacks();

// The game object that a path names (Transform::FindWithAbsolutePath), searched from
// the game objects active in hierarchy (tagged before untagged, each in activation order). The first path
// element is a game object name; later ones name children; a leading "/" admits only
// root game objects. Null when none matches.
GameObject* FindActiveGameObjectWithPath(const char* path);

// Number of messages waiting, and dropping them all (engine shutdown and tests).
size_t GetQueuedNativeMessageCount();
void ClearNativeMessageQueue();
