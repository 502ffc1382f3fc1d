/*
 * Connects four engine services to the script runtime by filling their callback slots: operation
 * completion, native messages, the unused-asset walk and run-on-load methods. A native message is
 * converted to a script value and then passed to the sender kept in s_Sender, so both the hook and
 * a sender must be in place for delivery. The asset walk runs as begin, then any number of walks
 * from roots, then end, with one heap-allocated LiveObjectWalk carried between the steps as an
 * opaque pointer.
 */
#include "Runtime/Scripting/ScriptingEngineHooks.h"

#include <limits>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NativeMessages.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

namespace Scripting
{
namespace
{
ScriptingMessageSender s_Sender = nullptr;

// The depth counts the value itself, so the outermost value has depth 1 and an array's elements
// have one more than the array. An integer inside nine arrays is converted at depth 10 and
// arrives; inside ten it would be at depth 11 and becomes null.
ScriptingObjectPtr ConvertAtDepth(const MessageValue& value, int depth)
{
    if (depth > kMaxMessageValueDepth)
        return nullptr;
    switch (value.type)
    {
        case MessageValue::kInteger:
            return ScriptRuntime::Box(ScriptRuntime::FindCorlibClass("System", "Int32"), &value.integer);
        case MessageValue::kFloat:
            return ScriptRuntime::Box(ScriptRuntime::FindCorlibClass("System", "Single"), &value.floatValue);
        case MessageValue::kText:
            // Script string lengths are ints, so a longer text becomes null before the cast could
            // change its size.
            if (value.text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
                return nullptr;
            return NewStringWithLength(value.text.data(), static_cast<int>(value.text.size()));
        case MessageValue::kArray:
        {
            if (value.array.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
                return nullptr;
            const int count = static_cast<int>(value.array.size());
            ScriptingArrayPtr array = NewArray(ScriptRuntime::FindCorlibClass("System", "Object"), sizeof(void*), count);
            if (array == nullptr)
                return nullptr;
            // An element that can't be converted is stored as null, so the others keep their
            // indexes and the array its length.
            for (int i = 0; i < count; ++i)
                SetArrayElementPointer(array, i, ConvertAtDepth(value.array[static_cast<size_t>(i)], depth + 1));
            return array;
        }
        default:
            return nullptr;
    }
}

// The sender's text reaches scripts only as the argument of the named method.
bool ReceiveNativeMessage(GameObject& gameObject, const char* methodName, const MessageValue& argument)
{
    return SendScriptingMessage(gameObject, methodName, ConvertMessageValue(argument));
}

// The unused-asset collection's walk over the live script objects: the native
// pointer of every reached wrapper goes to the collection, which marks it when it
// is a live candidate (a wrapper may outlive its engine object).
struct LiveObjectWalk
{
    ScriptingLivenessState state = nullptr;
    void (*markObject)(const void* object, void* userData) = nullptr;
    void* userData = nullptr;
};

constexpr int kWalkReportCapacity = 1024;

void ReportWrappers(ScriptingObjectPtr* objects, int count, void* userData)
{
    LiveObjectWalk& walk = *static_cast<LiveObjectWalk*>(userData);
    for (int i = 0; i < count; ++i)
    {
        // Only classes flagged as engine object wrappers are asked for a native pointer. The walk
        // also reaches plain script objects, which have no such pointer to read.
        ScriptingClassPtr klass = GetObjectClass(objects[i]);
        if (klass == nullptr || (klass->kind & ScriptRuntime::kKindEngineObjectWrapper) == 0)
            continue;
        if (void* native = GetCachedPtr(objects[i]))
            walk.markObject(native, walk.userData);
    }
}

// Returns null when there is no runtime or no callback to report to. Otherwise the caller owns the
// walk and must hand it to EndLiveObjectWalk.
void* BeginLiveObjectWalk(void (*markObject)(const void*, void*), void* userData, void (*stopWorld)(), void (*startWorld)())
{
    if (!ScriptRuntime::IsInitialized() || markObject == nullptr)
        return nullptr;
    LiveObjectWalk* walk = new LiveObjectWalk();
    walk->markObject = markObject;
    walk->userData = userData;
    // The walk is its own callback's user data, so it must keep its address until the calculation
    // has ended.
    walk->state = BeginLivenessCalculation(nullptr, kWalkReportCapacity, &ReportWrappers, walk, stopWorld, startWorld);
    return walk;
}

void WalkFromScriptRoots(void* walk)
{
    CalculateLivenessFromStatics(static_cast<LiveObjectWalk*>(walk)->state);
}

// An engine object without a live script object adds nothing to the walk.
void WalkFromScriptObjectOf(void* walk, ::Object& object)
{
    if (ScriptingObjectPtr scriptObject = object.GetScriptObjectHandle().Resolve())
        CalculateLivenessFromRoot(scriptObject, static_cast<LiveObjectWalk*>(walk)->state);
}

void EndLiveObjectWalk(void* walk)
{
    LiveObjectWalk* liveWalk = static_cast<LiveObjectWalk*>(walk);
    // The liveness state was given the walk's address, so it is ended before the walk is deleted.
    EndLivenessCalculation(liveWalk->state);
    delete liveWalk;
}

// The script side of an operation's completion: its wrapper raises its completed event.
void InvokeAsyncOperationCompletion(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return;
    ScriptMethodCall call(wrapper, "InvokeCompletionEvent");
    call.Invoke();
}
} // namespace

ScriptingObjectPtr ConvertMessageValue(const MessageValue& value)
{
    return ConvertAtDepth(value, 1);
}

void SetScriptingMessageSender(ScriptingMessageSender sender)
{
    s_Sender = sender;
}

// False without a sender, just as when the sender finds no receiver.
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    return s_Sender != nullptr && s_Sender(gameObject, methodName, argument);
}

void InstallEngineHooks()
{
    SetAsyncOperationScriptCompletion(&InvokeAsyncOperationCompletion);
    SetNativeMessageReceiver(&ReceiveNativeMessage);
    // The script host's own entries stay as they are.
    UnusedAssetScriptHooks hooks = GetUnusedAssetScriptHooks();
    hooks.beginLiveObjectWalk = &BeginLiveObjectWalk;
    hooks.walkFromScriptRoots = &WalkFromScriptRoots;
    hooks.walkFromScriptObjectOf = &WalkFromScriptObjectOf;
    hooks.endLiveObjectWalk = &EndLiveObjectWalk;
    SetUnusedAssetScriptHooks(hooks);
    SetRunOnLoadMethodInvoker(&InvokeRunOnLoadMethod);
}

// Clears only the four walk entries of the asset hooks, keeping the others. The message sender is
// left in place too, so direct calls to SendScriptingMessage still reach it.
void RemoveEngineHooks()
{
    SetAsyncOperationScriptCompletion(nullptr);
    SetNativeMessageReceiver(nullptr);
    UnusedAssetScriptHooks hooks = GetUnusedAssetScriptHooks();
    hooks.beginLiveObjectWalk = nullptr;
    hooks.walkFromScriptRoots = nullptr;
    hooks.walkFromScriptObjectOf = nullptr;
    hooks.endLiveObjectWalk = nullptr;
    SetUnusedAssetScriptHooks(hooks);
    SetRunOnLoadMethodInvoker(nullptr);
}
} // namespace Scripting
