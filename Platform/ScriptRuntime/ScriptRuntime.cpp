// Start and stop of the runtime, class building from the registrations, threads.

#include <atomic>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RuntimeState.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ScriptRuntime
{
void FreeAllObjects();
void ClearInternalCalls();

namespace
{
// Strings are copied, so the host's buffers need not outlive the setter calls. Shutdown puts every
// option back to these defaults.
struct Options
{
    int unhandledExceptionPolicy = 0;
    std::vector<std::string> arguments;
    std::string configurationFolder;
    std::string dataFolder;
    std::string debuggerAgentOptions;
    std::string configurationName;
};

Options s_Options;
// Kept apart from s_Options and s_State because Shutdown resets both, while this pointer has to
// survive it.
std::atomic<const void*> s_SecureConnectionTable{nullptr};
RuntimeState* s_State = nullptr;
// Both lists run through the nodes' own next pointers. Shutdown leaves them linked, so a later
// InitializeDomain builds the same classes again.
RegistrationNode* s_Registrations = nullptr;
ImageRegistrationNode* s_ImageRegistrations = nullptr;
// Slots filled without a registration node. They are recorded here so that
// ClearRegisteredClassSlots can null them too.
std::vector<Class**> s_ManualSlots;

// The define pass of a class build. A class whose registration comes before a generic
// definition's may name a constructed class of it (a field, a parent); that
// definition is then defined on demand, before its own turn, so that the order of
// registrations does not matter.
struct DefinePass
{
    // kDefining marks a node whose define call is still on the stack. A class that leads back to
    // itself while being defined is thus not entered a second time.
    enum NodeState : uint8_t
    {
        kWaiting,
        kDefining,
        kDefined
    };
    // The three vectors run in parallel: index i means the same registration in each.
    std::vector<RegistrationNode*> nodes;
    std::vector<std::string> outerPaths;
    std::vector<NodeState> states;
};
// Points at a local of BuildRegisteredClasses, so it is set only while the define loop runs and is
// null at other times.
DefinePass* s_DefinePass = nullptr;

// Defines node i at most once, whether reached by the loop or on demand. If node 0 names a
// constructed class of node 2, node 2 is defined inside node 0's define call, and the loop later
// finds it kDefined and returns.
void DefineRegisteredNode(DefinePass& pass, size_t i)
{
    if (pass.states[i] != DefinePass::kWaiting)
        return;
    // Has to be set before the define call, which can come back here through
    // DefineRegisteredClassEarly.
    pass.states[i] = DefinePass::kDefining;
    Class* klass = *pass.nodes[i]->slot;
    // The outer class can be looked up even when it is registered later, because all classes were
    // created before this pass began.
    if (!pass.outerPaths[i].empty())
        ClassBuilder(klass).DeclaringType(FindClass(klass->image, pass.nodes[i]->nameSpace, pass.outerPaths[i].c_str()));
    pass.nodes[i]->define(*pass.nodes[i], klass);
    pass.states[i] = DefinePass::kDefined;
}

// Points into the threads list of one run. Shutdown frees that list but can null only its own
// thread's copy, so the generation must be compared before the pointer is used.
thread_local ThreadRecord* t_Thread = nullptr;
thread_local uint64_t t_ThreadGeneration = 0;

template<typename T>
Class* MakeCorlibClass(const char* name, Class* parent)
{
    ClassBuilder builder("corlib.dll", "System", name);
    builder.Parent(parent);
    ClassSlot<T>::value = builder.Get();
    s_ManualSlots.push_back(&ClassSlot<T>::value);
    return builder.Get();
}

// Links each virtual method to what it overrides: the nearest matching base method first, then an
// interface method. A match means the same name and parameter count; parameter types play no part.
// Methods that already have a link keep it, and interfaces are passed over.
void ResolveOverrides(Class* klass)
{
    for (Method* method : klass->methods)
    {
        if ((method->flags & kMethodVirtual) == 0 || method->overridden != nullptr || klass->IsInterface())
            continue;
        for (const Class* base = klass->parent; base != nullptr && method->overridden == nullptr; base = base->parent)
            for (const Method* candidate : base->methods)
                if ((candidate->flags & kMethodVirtual) != 0 && candidate->name == method->name &&
                    candidate->ParameterCount() == method->ParameterCount())
                {
                    // The break leaves only the inner loop; the walk up the parents ends because
                    // its condition sees that overridden is set.
                    method->overridden = candidate;
                    break;
                }
        if (method->overridden != nullptr)
            continue;
        // Collects the interfaces of the class and of all its parents, since a method may
        // implement an interface that only a base class lists. The interfaces those extend are
        // added as the walk goes on.
        std::vector<const Class*> pending;
        for (const Class* c = klass; c != nullptr; c = c->parent)
            pending.insert(pending.end(), c->interfaces.begin(), c->interfaces.end());
        while (!pending.empty() && method->overridden == nullptr)
        {
            const Class* interfaceClass = pending.back();
            pending.pop_back();
            for (const Method* candidate : interfaceClass->methods)
                if (candidate->name == method->name && candidate->ParameterCount() == method->ParameterCount())
                {
                    method->overridden = candidate;
                    break;
                }
            pending.insert(pending.end(), interfaceClass->interfaces.begin(), interfaceClass->interfaces.end());
        }
    }
}

// Signature types are copied while classes are still being defined; their codes
// are settled once every class has its own.
void SettleTypeCode(Type& type)
{
    // A type without a class keeps the code it has.
    if (type.klass != nullptr)
        type.code = type.klass->byValue.code;
}

void SettleTypeCodes(Image& image)
{
    for (const std::unique_ptr<Field>& field : image.fields)
        SettleTypeCode(field->type);
    for (const std::unique_ptr<Method>& method : image.methods)
    {
        SettleTypeCode(method->returnType);
        for (Type& parameter : method->parameters)
            SettleTypeCode(parameter);
    }
}

// Passes the engine wrapper bit, and no other kind bit, down from the ancestors. The recursion
// updates the parents first and stores the result in each, so the order in which classes are
// visited does not matter.
uint32_t InheritedKind(Class* klass)
{
    if (klass->parent != nullptr)
        klass->kind |= InheritedKind(klass->parent) & kKindEngineObjectWrapper;
    return klass->kind;
}
}

// For callers that can cope with a stopped runtime: it returns null where State() ends the
// process.
RuntimeState* GetState()
{
    return s_State;
}

RuntimeState& State()
{
    if (s_State == nullptr)
    {
        const char* message = "The script runtime was used before it was initialised.";
        RuntimeLog(message);
        // The host's hook may return, so the abort below still follows.
        if (GetHooks().fatal != nullptr)
            GetHooks().fatal(message);
        std::abort();
    }
    return *s_State;
}

void AddRegistrationNode(RegistrationNode* node)
{
    node->next = s_Registrations;
    s_Registrations = node;
}

void AddImageRegistrationNode(ImageRegistrationNode* node)
{
    node->next = s_ImageRegistrations;
    s_ImageRegistrations = node;
}

// Builds in phases: the base corlib classes, then every registered class as a bare entry, then
// their members, and last the type codes and overrides. Each phase relies on the one before being
// complete for all classes, so the loops cannot be merged.
void BuildRegisteredClasses()
{
    RuntimeState& state = State();
    state.corlib = GetOrCreateImage("corlib.dll");
    // Each parent is made before its children, as its pointer is passed on: Object, then
    // ValueType, then Enum.
    Class* object = MakeCorlibClass<Object>("Object", nullptr);
    object->byValue.code = kTypeObject;
    object->byReference.code = kTypeObject;
    object->construct = [](void* memory) -> Object* { return new (memory) Object(); };
    Class* valueType = MakeCorlibClass<struct ValueTypeTag>("ValueType", object);
    valueType->flags |= kClassAbstract;
    Class* enumClass = MakeCorlibClass<System::Enum>("Enum", valueType);
    enumClass->flags |= kClassAbstract;
    // Every boxed enum value is built as System::Enum, whose ToString gives its name.
    enumClass->construct = [](void* memory) -> Object* { return new (memory) System::Enum(); };
    Class* voidClass = MakeCorlibClass<void>("Void", valueType);
    ClassBuilder(voidClass).ValueType(0, 1);
    voidClass->byValue.code = kTypeVoid;
    Class* arrayClass = MakeCorlibClass<ArrayObject>("Array", object);
    arrayClass->flags |= kClassAbstract;
    arrayClass->instanceSize = sizeof(ArrayObject);
    for (ImageRegistrationNode* node = s_ImageRegistrations; node != nullptr; node = node->next)
        GetOrCreateImage(node->fileName)->declared = true;

    // Build in registration order (the list is kept newest first).
    DefinePass pass;
    std::vector<RegistrationNode*>& nodes = pass.nodes;
    // Inserting at the front turns the list around: C, B, A in the list becomes A, B, C in nodes.
    for (RegistrationNode* node = s_Registrations; node != nullptr; node = node->next)
        nodes.insert(nodes.begin(), node);
    std::vector<std::string>& outerPaths = pass.outerPaths;
    outerPaths.resize(nodes.size());
    pass.states.assign(nodes.size(), DefinePass::kWaiting);
    // Fills every slot before anything is defined, so a define step can name a class registered
    // later. A nested name is split at its last slash: "A/B/C" gives the class name "C" and the
    // outer path "A/B".
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        RegistrationNode* node = nodes[i];
        const char* slash = std::strrchr(node->name, '/');
        if (slash != nullptr)
            outerPaths[i].assign(node->name, slash);
        ClassBuilder builder(node->imageFileName, node->nameSpace, slash != nullptr ? slash + 1 : node->name);
        node->create(builder);
        *node->slot = builder.Get();
    }
    BuildCorlibExtras();
    // Opens the on-demand path for DefineRegisteredClassEarly; it is closed again right after the
    // loop, before pass goes out of scope.
    s_DefinePass = &pass;
    for (size_t i = 0; i < nodes.size(); ++i)
        DefineRegisteredNode(pass, i);
    s_DefinePass = nullptr;
    // All define steps have run, so byValue.code has its final value and can be copied here and
    // into the signatures below.
    for (const std::unique_ptr<Image>& image : state.images)
        for (const std::unique_ptr<Class>& klass : image->classes)
            klass->byReference.code = klass->byValue.code;
    for (const std::unique_ptr<Image>& image : state.images)
        SettleTypeCodes(*image);
    // Needs the parents, interfaces and methods of all classes, which are complete only now.
    for (const std::unique_ptr<Image>& image : state.images)
        for (const std::unique_ptr<Class>& klass : image->classes)
        {
            InheritedKind(klass.get());
            ResolveOverrides(klass.get());
        }
}

// Finds the registration whose slot holds this class and defines it at once. It does nothing
// outside the define pass, for null, or for a class that has no registration node.
void DefineRegisteredClassEarly(Class* klass)
{
    if (s_DefinePass == nullptr || klass == nullptr)
        return;
    for (size_t i = 0; i < s_DefinePass->nodes.size(); ++i)
        if (*s_DefinePass->nodes[i]->slot == klass)
        {
            DefineRegisteredNode(*s_DefinePass, i);
            return;
        }
}

void RememberClassSlot(Class** slot)
{
    s_ManualSlots.push_back(slot);
}

// Nulls the slots so that none keeps pointing at a class of the ended run. The manual list is
// emptied because the next build records its slots again.
void ClearRegisteredClassSlots()
{
    for (RegistrationNode* node = s_Registrations; node != nullptr; node = node->next)
        *node->slot = nullptr;
    for (Class** slot : s_ManualSlots)
        *slot = nullptr;
    s_ManualSlots.clear();
}

void SetUnhandledExceptionPolicy(int policy)
{
    s_Options.unhandledExceptionPolicy = policy;
}

// Replaces the earlier list. A null entry becomes an empty string, so later arguments keep their
// positions; a null array or a count of zero or less leaves the list empty.
void SetCommandLineArguments(int count, const char* const* arguments)
{
    s_Options.arguments.clear();
    for (int i = 0; i < count && arguments != nullptr; ++i)
        s_Options.arguments.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
}

void SetConfigurationFolders(const char* configurationFolder, const char* dataFolder)
{
    s_Options.configurationFolder = configurationFolder != nullptr ? configurationFolder : "";
    s_Options.dataFolder = dataFolder != nullptr ? dataFolder : "";
}

void SetDebuggerAgentOptions(const char* options)
{
    s_Options.debuggerAgentOptions = options != nullptr ? options : "";
}

void SetConfigurationName(const char* name)
{
    s_Options.configurationName = name != nullptr ? name : "";
}

void InstallSecureConnectionTable(const void* table)
{
    // Release here pairs with acquire in the getter: a thread that sees the pointer also sees the
    // table contents written before it was installed.
    s_SecureConnectionTable.store(table, std::memory_order_release);
}

const void* GetSecureConnectionTable()
{
    return s_SecureConnectionTable.load(std::memory_order_acquire);
}

const char* GetConfigurationFolder()
{
    // The pointer belongs to the stored string and holds only until the option is set again or
    // Shutdown resets it.
    return s_Options.configurationFolder.c_str();
}

const char* GetDataFolder()
{
    return s_Options.dataFolder.c_str();
}

const char* GetConfigurationName()
{
    return s_Options.configurationName.c_str();
}

// A second call while the runtime is running returns the existing domain and ignores the name.
Domain* InitializeDomain(const char* rootDomainName)
{
    if (s_State != nullptr)
        return &s_State->domain;
    // Set before the build, which reaches the state through State() and would abort on null.
    s_State = new RuntimeState();
    s_State->domain.name = rootDomainName != nullptr ? rootDomainName : "";
    // The list is circular, and a head that points at itself is the empty list.
    s_State->heapList.next = s_State->heapList.previous = &s_State->heapList;
    s_State->mainThread = std::this_thread::get_id();
    // Must come before AttachCurrentThread below, so that a record cached in an earlier run does
    // not pass for a current one.
    g_RuntimeGeneration.fetch_add(1, std::memory_order_acq_rel);
    g_ObjectsLive.store(true, std::memory_order_release);
    ClearInternalCallSlots();
    BuildRegisteredClasses();
    AttachCurrentThread();
    return &s_State->domain;
}

Domain* GetDomain()
{
    return s_State != nullptr ? &s_State->domain : nullptr;
}

bool IsInitialized()
{
    return s_State != nullptr;
}

// The order matters: the host's hook sees live objects, the objects go while their classes still
// exist, and the state that owns the images goes last. Calling it on a stopped runtime does
// nothing.
void Shutdown()
{
    if (s_State == nullptr)
        return;
    ClearUnhandledExceptionHandlers();
    if (GetHooks().beforeShutdown != nullptr)
        GetHooks().beforeShutdown();
    FreeAllObjects();
    g_ObjectsLive.store(false, std::memory_order_release);
    ClearRegisteredClassSlots();
    ClearInternalCalls();
    delete s_State;
    s_State = nullptr;
    // Options do not carry over, so the host sets them again before each start.
    s_Options = Options();
    // Makes the records cached by other threads stale, as only this thread's pointer can be
    // cleared here.
    g_RuntimeGeneration.fetch_add(1, std::memory_order_acq_rel);
    t_Thread = nullptr;
}

Image* OpenImage(Domain* domain, const char* fileName)
{
    if (domain == nullptr || fileName == nullptr)
        return nullptr;
    // An image that merely exists is not enough: it must be declared or have at least one class.
    Image* image = FindImage(fileName);
    return image != nullptr && (image->declared || !image->classes.empty()) ? image : nullptr;
}

ThreadRecord* AttachCurrentThread()
{
    RuntimeState& state = State();
    uint64_t generation = RuntimeGeneration();
    // A thread attached in this run gets its record back without taking the lock.
    if (t_Thread != nullptr && t_ThreadGeneration == generation)
        return t_Thread;
    std::lock_guard<std::mutex> lock(state.threadMutex);
    // Records are allocated one by one, so the cached pointers stay valid when the vector grows.
    state.threads.push_back(std::make_unique<ThreadRecord>());
    ThreadRecord* record = state.threads.back().get();
    record->id = std::this_thread::get_id();
    record->generation = generation;
    t_Thread = record;
    t_ThreadGeneration = generation;
    return record;
}

bool IsCurrentThreadAttached()
{
    return s_State != nullptr && t_Thread != nullptr && t_ThreadGeneration == RuntimeGeneration();
}

bool IsMainThread()
{
    // The host's answer wins, even while the runtime is stopped.
    if (GetHooks().isMainThread != nullptr)
        return GetHooks().isMainThread();
    return s_State != nullptr && std::this_thread::get_id() == s_State->mainThread;
}
}
