/*
 * Builds and shares the record of which messages a script class can receive. AcquireScriptCache
 * looks in the scripting manager's map under a key made from the class pointer; on a miss, Create
 * classifies the class, collects its methods by name and checks them against the fixed message
 * table and the engine message list. Accepted methods land in one array, fixed slots first.
 * Holders share the record by reference count, and the map keeps a reference of its own. Table
 * changes and new callbacks affect caches created afterwards, because a cache that is found again
 * is not rechecked here.
 */
#include "Runtime/Nova/NovaScriptCache.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kCacheLogFile = "Runtime/Nova/NovaScriptCache";
constexpr int32_t kScriptErrorMode = 0x804;
constexpr int32_t kScriptWarningMode = 0x200;

struct ScriptMessageEntry
{
    const char* name;
    ScriptMessageChecker checker;
};

// The position in this table is the slot number, and Create stores the accepted method at the same
// index, so the order must agree with the slot constants. "Start" and "Main" appear twice, once
// for the plain slot and once for the coroutine slot. A checker replaces the usual rule of no
// parameters. Entries past the listed ones begin with a null name, which Create skips.
ScriptMessageEntry s_MessageTable[kScriptMessageTableSize] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnEnableINTERNAL", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckOnRenderImageSignature},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckOnAudioFilterReadSignature},
    {"OnDidApplyAnimationProperties", nullptr},
};

// Called in the order they were added, at the end of each successful Create.
dynamic_array<ScriptCacheCreatedCallback> s_CreatedCallbacks(kMemScriptManager);

void LogScriptMessage(const std::string& message, int32_t mode, const Object* context)
{
    LogRecord record;
    // The record borrows the string's buffer, so the message has to live until LogMessage returns.
    record.message = message.c_str();
    record.file = kCacheLogFile;
    record.mode = mode;
    record.instanceID = context != nullptr ? context->GetInstanceID() : 0;
    LogMessage(record);
}

void LogScriptError(const std::string& message, const Object* context)
{
    LogScriptMessage(message, kScriptErrorMode, context);
}

void LogScriptWarning(const std::string& message, const Object* context)
{
    LogScriptMessage(message, kScriptWarningMode, context);
}

// Copies the name before giving the runtime's buffer back, so the caller has nothing to free. A
// null name becomes an empty string.
std::string TypeName(ScriptingTypePtr type)
{
    char* name = Scripting::GetTypeName(type);
    std::string text = name != nullptr ? name : "";
    Scripting::Free(name);
    return text;
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    return Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParamType(method, index));
}

// The first test that matches decides: an abstract generic class is reported as abstract, not as
// generic. While the host entries hold no base classes, neither parent test can pass and a
// concrete class counts as not derived.
int32_t StatusOfClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kScriptCacheClassMissing;
    if (Scripting::ClassIsAbstract(klass))
        return kScriptCacheAbstract;
    if (Scripting::ClassIsGeneric(klass) || Scripting::ClassIsInflated(klass))
        return kScriptCacheGeneric;
    const CoreModuleHostEntries entries = GetCoreModuleHostEntries();
    if (entries.novaBehaviourClass != nullptr && Scripting::ClassHasParent(klass, entries.novaBehaviourClass))
        return kScriptCacheNovaBehaviour;
    if (entries.scriptableObjectClass != nullptr && Scripting::ClassHasParent(klass, entries.scriptableObjectClass))
        return kScriptCacheScriptableObject;
    return kScriptCacheNotDerived;
}

// The instance methods of the class and its bases up to NuvroEngine.Object, by name:
// the most derived class wins, and within a class its first declared method.
typedef std::unordered_map<std::string_view, ScriptingMethodPtr> MethodsByName;

// The walk goes from the class towards its bases, and emplace leaves an existing key alone, which
// is what lets the most derived method win. Names alone are compared: if a class declares
// Update(int) before Update(), the first is kept and later refused for its parameter. The keys are
// views of the runtime's method names, so the map must not outlive them.
void CollectMethods(ScriptingClassPtr klass, MethodsByName& methods)
{
    const ScriptingClassPtr stop = GetCoreModuleHostEntries().objectClass;
    dynamic_array<ScriptingMethodPtr> declared(kMemTempAlloc);
    for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetClassParent(current))
    {
        declared.clear();
        Scripting::GetClassMethods(current, declared);
        for (ScriptingMethodPtr method : declared)
            if (Scripting::MethodIsInstance(method))
                methods.emplace(Scripting::GetMethodName(method), method);
        // The test comes after the methods are gathered, so the stop class's own methods are
        // included. If the stop class is null or not among the bases, the walk runs to the root.
        if (current == stop)
            break;
    }
}

ScriptingMethodPtr FindCollected(const MethodsByName& methods, const char* name)
{
    auto found = methods.find(name);
    return found != methods.end() ? found->second : nullptr;
}

// A lifecycle method: no parameters, a coroutine only where the slot allows one.
ScriptingMethodPtr CheckFixedSlot(int slot, ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context)
{
    const ScriptMessageEntry& entry = s_MessageTable[slot];
    // A custom checker has the last word: neither the parameter rule nor the coroutine rule below
    // is applied to its slot.
    if (entry.checker != nullptr)
        return entry.checker(method, klass, context);
    const std::string prefix = std::string("Script error (") + Scripting::GetClassName(klass) + "): " + entry.name;
    if (Scripting::GetMethodParamCount(method) > 0)
    {
        LogScriptError(prefix + "() can not take parameters.", context);
        return nullptr;
    }
    const ScriptingClassPtr enumerator = GetCoreScriptingClasses().iEnumerator;
    if (enumerator != nullptr && MethodReturnsClass(method, enumerator))
    {
        // No error is logged here, since the coroutine slot of the same name takes the method. A
        // Start that returns the enumerator class fills just kSlotCoroutineStart, while a plain
        // Start passes the checks for both slots.
        if (slot == kSlotStart || slot == kSlotMain)
            return nullptr;
        if (slot == kSlotCoroutineStart || slot == kSlotCoroutineMain)
            return method;
        LogScriptError(prefix + "() can not be a coroutine.", context);
        return nullptr;
    }
    return method;
}

// Why an engine message's method cannot receive it; empty when it can.
std::string RefuseEngineMessageMethod(const EngineMessage& message, ScriptingMethodPtr method)
{
    const int count = Scripting::GetMethodParamCount(method);
    if (count > 1)
        return "The message must have 0 or 1 parameters.\n";
    // A method without parameters is accepted even when the message carries one, so a script may
    // leave the argument out.
    if (count == 0)
        return std::string();
    if (message.parameterType == nullptr)
        return "The message may not have any parameters.\n";
    const ScriptingClassPtr parameter = ParameterClass(method, 0);
    if (message.parameterTypeName != nullptr)
    {
        ScriptingClassPtr named = Scripting::FindClassInAssembly("NuvroEngine.dll", "NuvroEngine", message.parameterTypeName);
        if (named != nullptr && named == parameter)
            return std::string();
    }
    // A parameter of the general object class accepts whatever the message carries.
    if (parameter != nullptr && parameter == GetCoreScriptingClasses().systemObject)
        return std::string();
    const ScriptingTypePtr parameterType = Scripting::GetMethodParamType(method, 0);
    if (Scripting::TypeIsByRef(parameterType))
        return std::string(Scripting::TypeIsOutParameter(parameterType) ? "out" : "ref") + " keyword is not allowed in " + TypeName(parameterType) + " parameter.\n";
    // A parameter type with a size goes through the type tree: the method may ask for the
    // message's type or one of its bases. A type of size 0 has to equal the type the manager gives
    // for the parameter's class.
    if (message.parameterType->size != 0)
    {
        const TypeRecord* native = Scripting::GetNativeTypeForScriptClass(parameter);
        if (native != nullptr && message.parameterType->IsDerivedFrom(native))
            return std::string();
    }
    else if (const ScriptingManager* manager = GetScriptingManager(); manager != nullptr && manager->GetNativeTypeFromClass(parameter) == message.parameterType)
        return std::string();
    // Reached when the comparisons above did not match; a message declared with this type takes
    // any parameter that got this far.
    if (std::strcmp(message.parameterType->className, "NovaObject") == 0)
        return std::string();
    return std::string("This message parameter has to be of type: ") + message.parameterType->className + "\n";
}

ScriptingMethodPtr CheckEngineMessageMethod(const EngineMessage& message, ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context)
{
    // This only warns. The method still goes through the check below and is kept if its signature
    // fits.
    if (std::strcmp(message.name, "OnLevelWasLoaded") == 0)
        LogScriptWarning(FormatString("%s was found on %s\n%s", message.name, Scripting::GetClassName(klass),
                                      "This message has been deprecated and will be removed in a later version of Nuvro.\n"
                                      "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed")
                             .c_str(),
                         context);
    // An empty text means accepted. Each refusal ends in a line break, so the closing sentence of
    // the error starts on its own line.
    const std::string refusal = RefuseEngineMessageMethod(message, method);
    if (refusal.empty())
        return method;
    LogScriptError(std::string("Script error: ") + message.name + "\n" + refusal + "The message will be ignored.", context);
    return nullptr;
}

// Undoes Create by hand, because the object was built with placement new in labelled memory: first
// the field lists it points to, then the destructor, then the memory under the same label.
void FreeCache(NovaScriptCache* cache)
{
    FreeScriptFieldOpListSet(cache->fieldOpLists.exchange(nullptr));
    cache->~NovaScriptCache();
    FreeLabeled(cache, kMemScriptManager);
}

void ReleaseMapReference(NovaScriptCache* cache)
{
    cache->Release();
}

// The constructor of this static object hands the manager's side a plain function for dropping the
// map's reference.
struct ReleaseFunctionInstaller
{
    ReleaseFunctionInstaller() { SetScriptCacheMapReleaseFunction(&ReleaseMapReference); }
} s_ReleaseFunctionInstaller;
} // namespace

// Asks the managed side for the order, passing the class's type object. It gives 0 when the host
// offers no such method, the same value that stands for no order set.
int32_t QueryDefaultExecutionOrder(ScriptingClassPtr klass)
{
    ScriptingMethodPtr method = GetCoreModuleHostEntries().getDefaultExecutionOrderFor;
    if (method == nullptr)
        return 0;
    ScriptMethodCall call(method);
    call.AddObject(Scripting::GetClassTypeObject(klass));
    return call.InvokeReturningInt();
}

NovaScriptCache::NovaScriptCache() : methods(kMemDynamicArray) {}

NovaScriptCache* NovaScriptCache::Create(ScriptingClassPtr klass, const Object* context, int32_t executionOrder)
{
    void* memory = AllocateLabeled(sizeof(NovaScriptCache), kMemScriptManager, alignof(NovaScriptCache), __FILE__, __LINE__);
    NovaScriptCache* cache = new (memory) NovaScriptCache();
    cache->klass = klass;
    cache->executionOrder = executionOrder;
    // The key is the inverted class pointer: a class at 0x1000 gives 0xFFFFFFFFFFFFEFFF. A null
    // class gives all ones, so all missing classes share one key. GetOrCreateScriptCache repeats
    // this formula and must change along with it.
    cache->key = ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
    cache->status = StatusOfClass(klass);
    // A negative status ends the work here. The cache is still returned so that its status can be
    // read, but its method array stays empty, so check the status before indexing it.
    if (cache->status < 0)
        return cache;

    const dynamic_array<EngineMessage*>& messages = GetEngineMessageList();
    // Engine message i belongs at kFixedMessageSlotCount + i. Messages not sent to scripts keep
    // their null place, so the index in the list can be used directly.
    cache->methods.resize_initialized(kFixedMessageSlotCount + messages.size(), nullptr);
    MethodsByName collected;
    CollectMethods(klass, collected);
    for (int slot = 0; slot < kFixedMessageSlotCount; ++slot)
    {
        const char* name = s_MessageTable[slot].name;
        if (name == nullptr)
            continue;
        // A missing method and a refused one both leave null in the slot.
        if (ScriptingMethodPtr method = FindCollected(collected, name))
            cache->methods[slot] = CheckFixedSlot(slot, method, klass, context);
    }
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const EngineMessage& message = *messages[i];
        if ((message.options & EngineMessage::kSendToScripts) == 0)
            continue;
        if (ScriptingMethodPtr method = FindCollected(collected, message.name))
            cache->methods[kFixedMessageSlotCount + i] = CheckEngineMessageMethod(message, method, klass, context);
    }
    // An order given by the caller wins: 50 stays 50, and just 0 leads to the query.
    if (cache->executionOrder == 0)
        cache->executionOrder = QueryDefaultExecutionOrder(klass);
    // Callbacks run last, so they see the status, methods and order filled in. The loop goes by
    // index and reads the size again each round, so a callback may add another one, which is then
    // called for this cache too.
    for (size_t i = 0; i < s_CreatedCallbacks.size(); ++i)
        s_CreatedCallbacks[i](*cache);
    return cache;
}

void NovaScriptCache::Retain()
{
    // Relaxed order is enough for taking a reference, as the caller already has a valid cache. The
    // registration is repeated on each Retain, not just the first.
    referenceCount.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScriptCache(key, this);
}

// With one holder and the map the count is 2. The holder's Release leaves 1, the manager is asked
// to let go, and if it agrees the nested Release brings the count to 0 and frees the cache. With a
// second holder the count goes from 3 to 2 and nothing more happens. The caller must not use the
// cache after this call.
void NovaScriptCache::Release()
{
    // The acquire and release order makes writes by earlier holders visible to the thread that
    // frees the cache.
    const uint32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        FreeCache(this);
        return;
    }
    // The last holder is gone when only the map's reference remains.
    if (left == 1)
        if (ScriptingManager* manager = GetScriptingManager(); manager != nullptr && manager->ReleaseScriptCache(key, this))
            Release();
}

NovaScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, const Object* context, int32_t executionOrder)
{
    if (const ScriptingManager* manager = GetScriptingManager())
        if (NovaScriptCache* found = manager->FindScriptCache(~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass))))
        {
            // The order is shared by all holders. If the cache has 100, a request with 0 keeps it,
            // while a request with 50 changes it to 50 for everyone.
            if (executionOrder != 0)
                found->executionOrder = executionOrder;
            return found;
        }
    return NovaScriptCache::Create(klass, context, executionOrder);
}

// The lookup alone adds no reference; the Retain here takes the caller's, to be paired with one
// Release. Without a manager there is no map to register in, and the count stays as Create left
// it.
NovaScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* context, int32_t executionOrder)
{
    NovaScriptCache* cache = GetOrCreateScriptCache(klass, context, executionOrder);
    if (GetScriptingManager() != nullptr)
        cache->Retain();
    return cache;
}

// The texts are formats whose %s takes the class name. A status with no complaint, such as
// kScriptCacheNovaBehaviour, gives an empty string rather than null.
const char* GetScriptCacheStatusMessage(int32_t status)
{
    switch (status)
    {
        case kScriptCacheClassMissing: return "The referenced script (%s) on this Behaviour is missing!";
        case kScriptCacheGeneric: return "The class named '%s' is generic. Generic NovaBehaviours are not supported!";
        case kScriptCacheInterface: return "The class named '%s' is an interface. The script can't be an interface!";
        case kScriptCacheAbstract: return "The class named '%s' is abstract. The script class can't be abstract!";
        case kScriptCacheClassDoesNotExist: return "The class named '%s' does not exist!";
        case kScriptCacheNotDerived: return "The class named '%s' is not derived from NovaBehaviour or ScriptableObject!";
        case kScriptCacheNotInitialized: return "The class named '%s' is not yet initialized!";
        default: return "";
    }
}

void RegisterScriptMessage(int index, ScriptMessageChecker checker, const char* name)
{
    AssertMsg(index >= 0 && index < kScriptMessageTableSize, "Script message index out of range");
    // The range is tested again after the assertion, so a bad index writes nothing even where the
    // assertion does not stop the program.
    if (index < 0 || index >= kScriptMessageTableSize)
        return;
    // Replaces whatever the slot held. The name is kept as a pointer, not copied, so it must stay
    // valid as long as the entry does.
    s_MessageTable[index] = {name, checker};
}

// Null means either an index outside the table or a slot nobody has filled.
const char* GetScriptMessageName(int index)
{
    return index >= 0 && index < kScriptMessageTableSize ? s_MessageTable[index].name : nullptr;
}

void ResetModuleScriptMessages()
{
    // Slots below kFirstModuleMessageSlot keep their entries. A null name makes Create pass over
    // the slot until it is registered again.
    for (int i = kFirstModuleMessageSlot; i < kScriptMessageTableSize; ++i)
        s_MessageTable[i] = {nullptr, nullptr};
}

void AddScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    // A callback already in the list is not added twice, so it runs once for a new cache.
    for (ScriptCacheCreatedCallback known : s_CreatedCallbacks)
        if (known == callback)
            return;
    s_CreatedCallbacks.push_back(callback);
}

void RemoveScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    for (size_t i = 0; i < s_CreatedCallbacks.size(); ++i)
        if (s_CreatedCallbacks[i] == callback)
        {
            s_CreatedCallbacks.erase(s_CreatedCallbacks.begin() + i);
            // Stopping after one removal is enough because the list holds no duplicates, and the
            // loop never continues over the shifted elements.
            return;
        }
}

// The array must hold at least count classes. Unlike engine messages, these methods may not leave
// parameters out: with a count of 2, a method with none or one is refused.
bool CheckMessageParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count, const Object* context)
{
    const char* className = Scripting::GetClassName(klass);
    const char* methodName = Scripting::GetMethodName(method);
    if (Scripting::GetMethodParamCount(method) != count)
    {
        const core::string header = FormatString("Script error (%s): %s.\n", className, methodName);
        LogScriptError(FormatString("%sThe function must have exactly %i parameters.\n%s", header.c_str(), count, "The function will be ignored.").c_str(), context);
        return false;
    }
    const ScriptingClassPtr systemObject = GetCoreScriptingClasses().systemObject;
    for (int i = 0; i < count; ++i)
    {
        // The parameter's own class: an array parameter is checked as the array class.
        const ScriptingClassPtr parameter = Scripting::ClassFromType(Scripting::GetMethodParamType(method, i));
        // The test runs from the expected class up to the parameter, so a method may declare a
        // base of what it will be given, but not a more derived class. Where the expected class is
        // null, just the general object class is accepted.
        if (parameter != nullptr && (parameter == systemObject || (expected[i] != nullptr && Scripting::ClassHasParent(expected[i], parameter))))
            continue;
        std::string names;
        // The first mismatch reports the whole expected list and ends the check, so a method gets
        // one error however many parameters are wrong. For OnRenderImage the list reads
        // "RenderTexture and RenderTexture".
        for (int j = 0; j < count; ++j)
        {
            if (j > 0)
                names += " and ";
            names += expected[j] != nullptr ? Scripting::GetClassName(expected[j]) : "(null)";
        }
        LogScriptError(std::string(FormatString("Script error(%s): %s.\n", className, methodName).c_str()) + "The function parameters have to be of type: " + names + ".\n" +
                           "The function will be ignored.",
                       context);
        return false;
    }
    return true;
}

ScriptingMethodPtr CheckOnRenderImageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context)
{
    // If the class cannot be found, both expected entries are null and just parameters of the
    // general object class pass.
    const ScriptingClassPtr renderTexture = Scripting::FindClass("NuvroEngine.CoreModule.dll", "NuvroEngine", "RenderTexture");
    return CheckTwoParameters(method, klass, renderTexture, renderTexture, context) ? method : nullptr;
}

// Expects the sample array first and an integer second.
ScriptingMethodPtr CheckOnAudioFilterReadSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* context)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    return CheckTwoParameters(method, klass, classes.singleArray, classes.int32, context) ? method : nullptr;
}

// The number passed on must equal the length of the array, as the check reads that many entries;
// the versions for three and four parameters keep the same rule.
bool CheckTwoParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, const Object* context)
{
    const ScriptingClassPtr expected[] = {first, second};
    return CheckMessageParameters(method, klass, expected, 2, context);
}

bool CheckThreeParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, ScriptingClassPtr third,
                          const Object* context)
{
    const ScriptingClassPtr expected[] = {first, second, third};
    return CheckMessageParameters(method, klass, expected, 3, context);
}

bool CheckFourParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second, ScriptingClassPtr third,
                         ScriptingClassPtr fourth, const Object* context)
{
    const ScriptingClassPtr expected[] = {first, second, third, fourth};
    return CheckMessageParameters(method, klass, expected, 4, context);
}

// The return class has to be the same class, with no look at its bases or interfaces, so a method
// declared to return a type that merely implements the enumerator interface does not count as a
// coroutine.
bool MethodReturnsClass(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    ScriptingTypePtr type = Scripting::GetMethodReturnType(method);
    return type != nullptr && Scripting::ClassFromType(type) == klass;
}
