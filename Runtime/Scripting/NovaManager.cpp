/*
 * Brings the script domain up from the assembly list in the manager's serialized data and answers
 * lookups between script classes and native types. The runtime is started first, then a manager is
 * created and its lists are read, and OnLoaded opens the images, builds the class caches and fills
 * the type tables, each step using what the earlier ones left. Names, flags and images share one
 * index per assembly, so a failed entry keeps its place as null. The callback lists and function
 * pointers belong to the file, not to a manager, so libraries can hook in before one exists and
 * stay hooked after it is gone.
 */
#include "Runtime/Scripting/NovaManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingProxyRegistry.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/XXHash.h"

TypeRecord NovaManager::s_Type;

namespace
{
// Used for the in-memory name map alone; no hash goes into the stream.
constexpr uint32_t kAssemblyNameHashSeed = 0x8f37154bu;
// BuildTypeTree and ReadWithTypeTree both declare this version, so it changes together with the
// field layout in both.
constexpr int kNovaManagerVersion = 3;

// The class caches' build and release steps (at most kMaxCallback of each).
CallbackList<> s_ClassCacheInitCallbacks;
CallbackList<> s_ClassCacheCleanupCallbacks;
// Raised before the builders run, so the first pass is number 1 and 0 stays free to mean that no
// pass is running.
uint32_t s_ClassCacheBuildPassCount = 0;
ScriptCacheMapReleaseFunction s_ScriptCacheMapRelease = nullptr;
ScriptTransferHandlersRegistrar s_ScriptTransferHandlersRegistrar = nullptr;
CallbackList<> s_ScriptTransferHandlersRegistered;

// Created once by the runtime's start, freed by its stop. Nothing reads it yet.
struct ScriptProfilerState
{
    bool deepProfiling = false;
};
ScriptProfilerState* s_ProfilerState = nullptr;

// The order matters: BuildNativeTypeClassTables takes the first namespace that holds a class of
// the type's name and looks no further.
const char* const kNativeTypeNamespaces[] = {
    "NuvroEngine",         "NuvroEngine.Audio",  "NuvroEngine.Playables",        "NuvroEngine.Playables.Audio", "NuvroEngine.U2D",
    "NuvroEngine.AI",      "NuvroEngine.Profiling", "NuvroEngine.XR",           "NuvroEngine.Rendering",       "NuvroEngine.Animations",
    "NuvroEngine.Tilemaps", "NuvroEngine.Experimental.U2D", "NuvroEngine.Video", "NuvroEngine.Experimental.VFX",
};

// "Folder/NuvroEngine.UI.dll" -> "NuvroEngine.UI"; the extension is only cut when its
// point follows the last '/'.
core::string BareAssemblyName(const core::string& name)
{
    std::string_view text(name.c_str(), name.size());
    size_t slash = text.rfind('/');
    std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
    // Searched in the file part, so a point in a folder name does not count. Names are expected
    // with their extension: whatever follows the last point goes, and "A.B" would give "A". A name
    // without a point stays whole.
    size_t point = file.rfind('.');
    if (point != std::string_view::npos)
        file = file.substr(0, point);
    return core::string(file, kMemString);
}

// A null method is skipped, so callers can pass the result of a lookup straight in. A null
// argument means that the method takes none; an empty string is still passed as an argument. The
// result of the call is dropped.
void CallStaticLogged(ScriptingMethodPtr method, const char* argument)
{
    if (method == nullptr)
        return;
    ScriptMethodCall call(method);
    if (argument != nullptr)
        call.AddString(argument);
    call.Invoke();
}

// The record of a type the serialized data names without this build having it.
const TypeRecord* NovaScriptType()
{
    if (const TypeRecord* type = FindTypeByName("NovaScript"))
        return type;
    // Static because the address is handed out. The lookup above runs at each call, so a type
    // registered later takes the placeholder's place.
    static TypeRecord s_Placeholder;
    s_Placeholder.className = "NovaScript";
    return &s_Placeholder;
}

// A class of the image by namespace and simple name. With the empty namespace a class
// nested anywhere in the image is found by its own name too (the first of that name in
// the image's order), as proxies of nested classes look them up.
ScriptingClassPtr ClassInImage(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    if (image == nullptr)
        return nullptr;
    if (ScriptingClassPtr klass = Scripting::ClassFromName(image, nameSpace, name))
        return klass;
    // A given namespace asks for an exact match, so the scan of nested classes is left to a null
    // or empty one.
    if (nameSpace != nullptr && nameSpace[0] != 0)
        return nullptr;
    for (const std::unique_ptr<ScriptRuntime::Class>& klass : image->classes)
        if (klass->declaringType != nullptr && klass->name == name)
            return klass.get();
    return nullptr;
}

// Returns whether the field was there, not whether it could be read: the target list is replaced
// only when the array was read within bounds, and otherwise keeps its old entries.
bool ReadStringList(CheckedReadTransfer& transfer, const char* name, dynamic_array<core::string>& names)
{
    if (transfer.BeginField(name, "vector", nullptr, true) == kFieldAbsent)
        return false;
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", count))
    {
        dynamic_array<core::string> read(kMemScriptManager);
        // The bounds test in each round stops a damaged, huge count as soon as the data runs out.
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            core::string entry(kMemString);
            transfer.TransferString(entry, "data");
            read.push_back(entry);
        }
        transfer.EndArray();
        if (!transfer.GetCachedReader().IsOutOfBounds())
            names = read;
    }
    // A field that was found is closed even when its array was not, so that the transfer goes on
    // behind it.
    transfer.EndField();
    return true;
}
}

ScriptingManager::ScriptingManager(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode),
      m_Scripts(kMemScriptManager),
      m_ClassPerNativeType(kMemScriptManager),
      m_NativeTypePerClass(kMemScriptManager),
      m_AssemblyNames(kMemScriptManager),
      m_AssemblyTypes(kMemScriptManager),
      m_Images(kMemScriptManager)
{
}

ScriptingManager::~ScriptingManager()
{
    // Holders released after this see no manager and free the cache at their own
    // last reference.
    std::map<uint64_t, NovaScriptCache*> caches;
    // The map is emptied before any cache is released, so a ReleaseScriptCache call made from
    // inside the loop finds nothing and cannot change the map being walked.
    caches.swap(m_ScriptCaches);
    if (s_ScriptCacheMapRelease != nullptr)
        for (auto& entry : caches)
            s_ScriptCacheMapRelease(entry.second);
}

void SetScriptCacheMapReleaseFunction(ScriptCacheMapReleaseFunction function)
{
    s_ScriptCacheMapRelease = function;
}

void SetScriptTransferHandlersRegistrar(ScriptTransferHandlersRegistrar registrar)
{
    s_ScriptTransferHandlersRegistrar = registrar;
}

ScriptTransferHandlersRegistrar GetScriptTransferHandlersRegistrar()
{
    return s_ScriptTransferHandlersRegistrar;
}

CallbackList<>& GetScriptTransferHandlersRegisteredCallbacks()
{
    return s_ScriptTransferHandlersRegistered;
}

// Replaces the lists only. The images and the name map still belong to the previous lists until
// OpenAssemblies runs.
void ScriptingManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types)
{
    m_AssemblyNames = names;
    m_AssemblyTypes = types;
}

core::string ScriptingManager::GetAssemblyName(int index) const
{
    if (index < 0 || index >= GetAssemblyCount() || GetAssemblyImage(index) == nullptr)
        return core::string(kMemString);
    return m_AssemblyNames[static_cast<size_t>(index)];
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int index) const
{
    // Checked against the images, not GetAssemblyCount, which counts names: after the names are
    // loaded or set, and before they are opened, the two sizes can differ.
    if (index < 0 || static_cast<size_t>(index) >= m_Images.size())
        return nullptr;
    return m_Images[static_cast<size_t>(index)];
}

int ScriptingManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    // Unopened assemblies have null images, so without the null test a null argument would match
    // the first of them. An image listed twice gives its lower index.
    for (size_t i = 0; i < m_Images.size(); ++i)
        if (image != nullptr && m_Images[i] == image)
            return static_cast<int>(i);
    return -1;
}

ScriptingClassPtr ScriptingManager::GetClassForNativeType(const TypeRecord* type) const
{
    // The size test also covers the time before the table is built and types whose index lies
    // beyond the count it was built with.
    if (type == nullptr || type->runtimeTypeIndex >= m_ClassPerNativeType.size())
        return nullptr;
    return m_ClassPerNativeType[type->runtimeTypeIndex];
}

const TypeRecord* ScriptingManager::GetNativeTypeFromClass(ScriptingClassPtr klass) const
{
    // Must use the same order as the sort in BuildNativeTypeClassTables. std::less is used because
    // a plain < between pointers to unrelated objects has no guaranteed order.
    auto found = std::lower_bound(m_NativeTypePerClass.begin(), m_NativeTypePerClass.end(), klass,
                                  [](const ClassNativeType& entry, ScriptingClassPtr key) { return std::less<ScriptingClassPtr>()(entry.klass, key); });
    // The search gives the first entry not below the class, which may belong to another class,
    // hence the comparison. An entry can also hold a null type, which callers see as no entry.
    return found != m_NativeTypePerClass.end() && found->klass == klass ? found->type : nullptr;
}

ScriptingObjectPtr ScriptingManager::NewObjectOfClass(ScriptingClassPtr klass) const
{
    return klass != nullptr ? Scripting::NewObject(klass) : nullptr;
}

NovaScriptCache* ScriptingManager::FindScriptCache(uint64_t key) const
{
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(uint64_t key, NovaScriptCache* cache)
{
    // Indexing creates a null slot for a new key, and only a null slot is filled, so the first
    // cache registered wins. A caller whose cache was not taken gets the stored one from
    // FindScriptCache.
    NovaScriptCache*& stored = m_ScriptCaches[key];
    if (stored == nullptr)
        stored = cache;
}

void ScriptingManager::AddScript(int32_t instanceID)
{
    // The binary search needs the list in ascending ID order. With 10 and 30 listed, 20 finds the
    // position of 30 and goes in before it; a second 20 finds itself and returns.
    auto position = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), instanceID,
                                     [](const PPtr<Object>& entry, int32_t id) { return entry.GetInstanceID() < id; });
    if (position != m_Scripts.end() && position->GetInstanceID() == instanceID)
        return;
    m_Scripts.insert(position, PPtr<Object>(instanceID));
}

bool ScriptingManager::ReleaseScriptCache(uint64_t key, NovaScriptCache* cache)
{
    // The pointer is compared as well as the key, so a cache that lost the race in
    // RegisterScriptCache cannot remove the entry of the one that was kept.
    auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end() || found->second != cache)
        return false;
    m_ScriptCaches.erase(found);
    return true;
}

uint32_t NovaManager::AssemblyNameHash::operator()(const char* name) const
{
    // Hashes the characters, not the pointer, so that a caller's own string reaches an entry whose
    // key points into m_MapNames.
    return ComputeXXHash32(name, std::strlen(name), kAssemblyNameHashSeed);
}

NovaManager::NovaManager(MemLabelId label, int creationMode) : ScriptingManager(label, creationMode)
{
    // The slot is taken at construction, so the manager can be reached before its data is read and
    // before OnLoaded runs.
    SetManagerInContext(kNovaManager, this);
}

NovaManager::~NovaManager()
{
    // Only the manager in the slot takes the log's hook away; destroying any other one must leave
    // the current one's stack traces working.
    if (GetNovaManagerPtr() == this)
        SetStackTraceProvider(nullptr);
    // The proxies and caches hold runtime handles: they go while the runtime is up.
    ScriptingProxyRegistry::CleanupAll(GetScriptingProxyRegistry());
    // The base destructor runs after this body, so the class caches are released before the script
    // caches of the map.
    s_ClassCacheCleanupCallbacks.Invoke();
    ClearCoreScriptingClasses(m_CoreScriptingClasses);
}

// The order is fixed: class lookups need the name map that OpenAssemblies fills, and
// BuildNativeTypeClassTables reads the bool, int and float classes that InitializeScriptClasses
// provides.
void NovaManager::OnLoaded(int loadMode)
{
    (void)loadMode;
    OpenAssemblies();
    InitializeScriptClasses();
    BuildNativeTypeClassTables();
    SetStackTraceProvider(&ScriptLogStackTraceHook);
    if (s_ScriptTransferHandlersRegistrar != nullptr)
        s_ScriptTransferHandlersRegistrar();
    s_ScriptTransferHandlersRegistered.Invoke();
    // Last, so that listeners find the classes, the type tables and the transfer handlers in
    // place.
    GetGlobalCallbacks().didLoadScripts.Invoke();
}

// The first assembly to claim a name keeps it. "NuvroEngine.dll" at index 0 is entered as
// "NuvroEngine.dll" and as "NuvroEngine"; a later assembly with the same bare name is then found
// by its full name only.
void NovaManager::AddAssemblyName(const core::string& name, int index)
{
    if (m_AssemblyNameMap.find(name.c_str()) != m_AssemblyNameMap.end())
        return;
    // The map's keys are raw pointers to these texts. Growing the array could move them and leave
    // the keys dangling.
    AssertMsg(m_MapNames.size() < m_MapNames.capacity(), "The assembly-name texts were reserved too small.");
    m_MapNames.push_back(name);
    m_AssemblyNameMap.insert(m_MapNames.back().c_str(), index);
}

void NovaManager::OpenAssemblies()
{
    m_Images.resize_initialized(m_AssemblyNames.size(), nullptr);
    // The map goes first, because its keys point into the texts freed on the next line.
    m_AssemblyNameMap.clear();
    m_MapNames.clear_dealloc();
    // Room for a full and a bare name per assembly: 3 assemblies reserve 6 texts, the most that
    // the loop below can add.
    m_MapNames.reserve(m_AssemblyNames.size() * 2);
    ScriptingDomainPtr domain = Scripting::GetDomain();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const core::string& name = m_AssemblyNames[i];
        m_Images[i] = nullptr;
        // An empty name is passed over but not removed, so the later assemblies keep the index
        // that the flags and images use.
        if (name.empty())
            continue;
        ScriptingImagePtr image = ScriptRuntime::OpenImage(domain, name.c_str());
        m_Images[i] = image;
        // Without a name entry, lookups by this assembly's name find nothing. For the first
        // assembly this means that its module assemblies are not searched either.
        if (image == nullptr)
            continue;
        AddAssemblyName(name, static_cast<int>(i));
        AddAssemblyName(BareAssemblyName(name), static_cast<int>(i));
    }

    CallStaticLogged(GetCoreModuleHostEntries().initializeSynchronizationContext, nullptr);
    // Goes through the name map, so it has to follow the loop above.
    ScriptingClassPtr handler = FindClassInAssembly("NuvroEngine.dll", "NuvroEngine", "UnhandledExceptionHandler");
    CallStaticLogged(Scripting::GetMethodByNameAnyParams(handler, "RegisterUECatcher"), nullptr);
}

void NovaManager::InitializeScriptClasses()
{
    // Raised before the steps are invoked, so that a builder asking
    // GetScriptingClassCacheBuildPass already gets the new number.
    ++s_ClassCacheBuildPassCount;
    s_ClassCacheInitCallbacks.Invoke();
    ClearCoreScriptingClasses(m_CoreScriptingClasses);
    CoreModuleHostEntries entries = GetCoreModuleHostEntries();
    // Set after the clear, and taken from the Object class itself, not from the assembly list.
    // Without that class it is null.
    m_CoreScriptingClasses.engineCoreModuleImage = entries.objectClass != nullptr ? Scripting::GetClassImage(entries.objectClass) : nullptr;
    FillCoreScriptingClasses(m_CoreScriptingClasses);
    ScriptingProxyRegistry::InitializeAll(GetScriptingProxyRegistry());

    if (entries.setProjectFolder != nullptr)
    {
        // The script side gets the folder with a closing slash: "/work/game" becomes
        // "/work/game/". An unknown folder is passed as an empty string, without a slash, so that
        // the method still receives its one argument.
        core::string folder = GetCurrentDirectory();
        if (!folder.empty())
            folder += "/";
        CallStaticLogged(entries.setProjectFolder, folder.c_str());
    }
}

// Works in two passes. The first finds the class that each native type has of its own; the second
// lets types without one inherit from their bases. They cannot be merged, since a base may have a
// higher index than a type derived from it.
void NovaManager::BuildNativeTypeClassTables()
{
    m_NativeTypePerClass.clear();
    // Without a type registry the count is 0: both loops do nothing and only the extra pairs are
    // entered.
    const uint32_t typeCount = GetTypeRegistry() != nullptr ? GetTypeRegistry()->GetTypeCount() : 0;
    m_ClassPerNativeType.clear();
    m_ClassPerNativeType.resize_initialized(typeCount, nullptr);

    ScriptingClassPtr scriptObject = FindClassInAssembly("NuvroEngine.dll", "NuvroEngine", "Object");
    const TypeRecord* nativeObject = Object::GetTypeStatic();
    // Kept apart from m_ClassPerNativeType, which also holds inherited classes. A reverse entry
    // may come only from a type's own class, or several native types would claim the same one.
    dynamic_array<ScriptingClassPtr> ownClasses(typeCount, nullptr, kMemTempAlloc);
    for (uint32_t index = 0; index < typeCount; ++index)
    {
        const TypeRecord* type = GetTypeByRuntimeIndex(index);
        if (type == nullptr || !type->IsDerivedFrom(nativeObject))
            continue;
        // A type of module "Physics" is looked for in "NuvroEngine.PhysicsModule.dll".
        core::string assembly = FormatString("NuvroEngine.%sModule.dll", type->module);
        for (const char* nameSpace : kNativeTypeNamespaces)
        {
            ScriptingClassPtr klass = FindClassInAssembly(assembly.c_str(), nameSpace, type->className);
            if (klass != nullptr)
            {
                // The first class of that name ends the search even when it does not derive from
                // the script Object class. The type then has no class of its own and falls back to
                // its base in the second pass.
                if (scriptObject != nullptr && Scripting::ClassHasParent(klass, scriptObject))
                    ownClasses[index] = klass;
                break;
            }
        }
    }

    for (uint32_t index = 0; index < typeCount; ++index)
    {
        const TypeRecord* type = GetTypeByRuntimeIndex(index);
        if (type == nullptr || !type->IsDerivedFrom(nativeObject))
            continue;
        // The nearest type up the chain with a class of its own; the walk ends at Object.
        for (const TypeRecord* current = type; current != nullptr; current = current->base)
        {
            // If C derives from B and B from A, and only A has a class, the walk passes C and B
            // and stores A's class for C. Object is tested before the walk stops, so its class is
            // the last fallback.
            if (current->runtimeTypeIndex < typeCount && ownClasses[current->runtimeTypeIndex] != nullptr)
            {
                m_ClassPerNativeType[index] = ownClasses[current->runtimeTypeIndex];
                break;
            }
            if (current == nativeObject)
                break;
        }
        if (ownClasses[index] != nullptr)
            m_NativeTypePerClass.push_back(ClassNativeType{ownClasses[index], type});
    }

    struct ExtraPair
    {
        ScriptingClassPtr klass;
        const char* typeName;
    };
    // Pairs entered by name in addition to the loop's. The basic types need this, as the loop
    // takes only types derived from the native Object.
    const ExtraPair extras[] = {
        {FindClassInAssembly("NuvroEngine.PhysicsModule.dll", "NuvroEngine", "Collision"), "Collision"},
        {FindClassInAssembly("NuvroEngine.Physics2DModule.dll", "NuvroEngine", "Collision2D"), "Collision2D"},
        {m_CoreScriptingClasses.boolean, "bool"},
        {m_CoreScriptingClasses.int32, "int"},
        {m_CoreScriptingClasses.single, "float"},
    };
    for (const ExtraPair& extra : extras)
        if (extra.klass != nullptr)
            m_NativeTypePerClass.push_back(ClassNativeType{extra.klass, FindTypeByName(extra.typeName)});

    // Stable, so entries of one class stay in the order they were added. The removal of duplicates
    // below keeps the first, which lets a pair found by the loop win over an extra one.
    std::stable_sort(m_NativeTypePerClass.begin(), m_NativeTypePerClass.end(),
                     [](const ClassNativeType& a, const ClassNativeType& b) { return std::less<ScriptingClassPtr>()(a.klass, b.klass); });
    auto last = std::unique(m_NativeTypePerClass.begin(), m_NativeTypePerClass.end(),
                            [](const ClassNativeType& a, const ClassNativeType& b) { return a.klass == b.klass; });
    // Cuts off the leftover entries that std::unique leaves behind the kept ones.
    m_NativeTypePerClass.resize_uninitialized(static_cast<size_t>(last - m_NativeTypePerClass.begin()));
}

ScriptingClassPtr NovaManager::FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name) const
{
    if (assembly == nullptr || name == nullptr)
        return nullptr;
    // The core library is looked up in the runtime directly and needs no entry in the assembly
    // list, only a runtime that is up.
    if (std::strcmp(assembly, "corlib.dll") == 0)
        return ScriptRuntime::IsInitialized() ? ScriptRuntime::FindCorlibClass(nameSpace, name) : nullptr;
    // The text must match one of the two entered forms. An assembly listed as
    // "Folder/NuvroEngine.UI.dll" is found by that text or by "NuvroEngine.UI", but
    // "NuvroEngine.UI.dll" has no entry of its own.
    auto found = m_AssemblyNameMap.find(assembly);
    if (found == m_AssemblyNameMap.end())
        return nullptr;
    const int index = found->second;
    if (ScriptingClassPtr klass = ClassInImage(GetAssemblyImage(index), nameSpace, name))
        return klass;
    // Only a miss in the first listed assembly goes on to the others; for the rest a miss is
    // final.
    if (index != 0)
        return nullptr;
    for (int i = 1; i < GetAssemblyCount(); ++i)
    {
        ScriptingImagePtr image = GetAssemblyImage(i);
        // The flag list may be shorter than the name list; an assembly without flags counts as 0
        // and is left out. Flags of 2 or 4 pass the mask 6, while 1 or 8 give 0 and do not. The
        // first hit in list order is returned.
        const uint32_t types = static_cast<size_t>(i) < m_AssemblyTypes.size() ? static_cast<uint32_t>(m_AssemblyTypes[static_cast<size_t>(i)]) : 0;
        if (image == nullptr || (types & kFacadeSearchedAssemblyMask) == 0)
            continue;
        if (ScriptingClassPtr klass = ClassInImage(image, nameSpace, name))
            return klass;
    }
    return nullptr;
}

// ReadFromStream takes the same fields in the same order with the same padding, and BuildTypeTree
// describes them, so a change here has to be made in all three.
void NovaManager::WriteToStream(StreamWriteTransfer& transfer)
{
    GlobalGameManager::WriteToStream(transfer);
    transfer.WriteCount(static_cast<int32_t>(m_Scripts.size()));
    for (const PPtr<Object>& script : m_Scripts)
        script.TransferStreamWrite(transfer);
    transfer.WriteCount(static_cast<int32_t>(m_AssemblyNames.size()));
    for (const core::string& name : m_AssemblyNames)
    {
        transfer.WriteString(name.c_str(), name.size());
        // Each name is padded by itself: 5 bytes of text take 4 for the length, 5 for the text and
        // 3 of padding, 12 in all.
        transfer.Align();
    }
    transfer.Align();
    transfer.WriteCount(static_cast<int32_t>(m_AssemblyTypes.size()));
    for (int32_t types : m_AssemblyTypes)
        transfer.Write<int32_t>(types);
    transfer.Align();
}

void NovaManager::ReadFromStream(StreamReadTransfer& transfer)
{
    GlobalGameManager::ReadFromStream(transfer);
    // The lists are collected in locals, so that a failure in the last one leaves all three
    // members untouched.
    dynamic_array<PPtr<Object>> scripts(kMemScriptManager);
    dynamic_array<core::string> names(kMemScriptManager);
    dynamic_array<int32_t> types(kMemScriptManager);
    int32_t count = 0;
    // 12 is the stream size of one reference, a 4-byte file ID and an 8-byte path ID. The 4 given
    // for the other two lists is the size of a flag word and of an empty name's length.
    if (transfer.ReadCount(count, 12))
        for (int32_t i = 0; i < count && !transfer.HasFailed(); ++i)
        {
            PPtr<Object> script;
            script.TransferStreamRead(transfer);
            scripts.push_back(script);
        }
    if (!transfer.HasFailed() && transfer.ReadCount(count, 4))
    {
        std::string name;
        for (int32_t i = 0; i < count && transfer.ReadString(name); ++i)
        {
            transfer.Align();
            names.push_back(core::string(name, kMemString));
        }
        transfer.Align();
    }
    if (!transfer.HasFailed() && transfer.ReadCount(count, 4))
    {
        for (int32_t i = 0; i < count && !transfer.HasFailed(); ++i)
            types.push_back(transfer.Read<int32_t>());
        transfer.Align();
    }
    // One test covers all three lists: either all are replaced below or none. The base class's
    // fields have been read by then.
    if (transfer.HasFailed())
    {
        ErrorStringObject("The script manager's data is truncated or corrupted; its lists are left as they were.", GetInstanceID());
        return;
    }
    m_Scripts = scripts;
    m_AssemblyNames = names;
    m_AssemblyTypes = types;
}

void NovaManager::RemapReferences(RemapTransfer& transfer)
{
    GlobalGameManager::RemapReferences(transfer);
    for (PPtr<Object>& script : m_Scripts)
    {
        // The ID goes through a local and is stored only when the transfer writes back; other
        // passes just visit the reference.
        int32_t instanceID = script.GetInstanceID();
        pptr_detail::TransferRemap(instanceID, "data", 0, transfer);
        if (transfer.IsWriteBack())
            script.SetInstanceID(instanceID);
    }
}

// Mirrors the bytes of WriteToStream. The Align calls after the arrays belong to the layout, as
// they record the padding between the lists.
void NovaManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    GlobalGameManager::BuildTypeTree(transfer);
    transfer.SetVersion(kNovaManagerVersion);
    transfer.BeginField("m_Scripts", "set", nullptr, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    pptr_detail::TransferTypeTree(NovaScriptType(), "data", nullptr, 0, transfer);
    transfer.EndArray();
    transfer.EndField();
    transfer.BeginField("m_AssemblyNames", "vector", nullptr, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.TransferString("data", nullptr);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
    transfer.BeginField("m_AssemblyTypes", "vector", nullptr, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.TransferBasic("data", "int", nullptr, 4);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
}

// Unlike ReadFromStream, each list is replaced on its own: a field that is absent or runs out of
// bounds keeps its old value, while lists read before it stay replaced.
void NovaManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    GlobalGameManager::ReadWithTypeTree(transfer);
    transfer.SetVersion(kNovaManagerVersion);
    if (transfer.BeginField("m_Scripts", "set", nullptr, true) != kFieldAbsent)
    {
        int32_t count = 0;
        if (transfer.BeginArray("Array", "Array", count))
        {
            dynamic_array<PPtr<Object>> scripts(kMemScriptManager);
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                scripts.push_back(PPtr<Object>(pptr_detail::TransferCheckedRead(0, NovaScriptType(), "data", transfer)));
            transfer.EndArray();
            if (!transfer.GetCachedReader().IsOutOfBounds())
                m_Scripts = scripts;
        }
        transfer.EndField();
    }
    ReadStringList(transfer, "m_AssemblyNames", m_AssemblyNames);
    if (transfer.BeginField("m_AssemblyTypes", "vector", nullptr, true) != kFieldAbsent)
    {
        int32_t count = 0;
        if (transfer.BeginArray("Array", "Array", count))
        {
            dynamic_array<int32_t> types(kMemScriptManager);
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                int32_t value = 0;
                transfer.TransferBasic(value, "data", "int");
                types.push_back(value);
            }
            transfer.EndArray();
            if (!transfer.GetCachedReader().IsOutOfBounds())
                m_AssemblyTypes = types;
        }
        transfer.EndField();
    }
}

NovaManager* GetNovaManagerPtr()
{
    Object* manager = GetManagerFromContext(kNovaManager);
    // The type is checked before the cast, so an empty slot and one that holds some other object
    // both give null.
    return manager != nullptr && manager->Is<NovaManager>() ? static_cast<NovaManager*>(manager) : nullptr;
}

NovaManager& GetNovaManager()
{
    NovaManager* manager = GetNovaManagerPtr();
    AssertMsg(manager != nullptr, "The script manager does not exist.");
    return *manager;
}

ScriptingManager* GetScriptingManager()
{
    return GetNovaManagerPtr();
}

void RegisterNovaManagerClass()
{
    RegisterObjectClass({&NovaManager::s_Type, GlobalGameManager::GetTypeStatic(), "NovaManager", "", "Core", 116, sizeof(NovaManager),
                         &ProduceObjectOfType<NovaManager>});
}

bool InitializeScriptingRuntime(const char* configurationFolder, const char* dataFolder, int argumentCount, const char* const* arguments)
{
    RegisterTextAssetInternalCalls();
    RunInternalCallRegistrars();
    // The policy, arguments, folders and debugger options are set before InitializeDomain, so they
    // are in place when the root domain starts.
    ScriptRuntime::SetUnhandledExceptionPolicy(0);
    ScriptRuntime::SetCommandLineArguments(argumentCount, arguments);
    ScriptRuntime::SetConfigurationFolders(configurationFolder, dataFolder);
    ScriptRuntime::SetDebuggerAgentOptions("");
    ScriptRuntime::InitializeDomain("Nuvro Root Domain");
    ScriptRuntime::SetConfigurationName("unused_application_configuration");
    // A second start without a clean-up in between keeps the existing state, including its
    // profiling flag.
    if (s_ProfilerState == nullptr)
    {
        s_ProfilerState = new ScriptProfilerState();
        bool found = false;
        // The flag must match as a whole argument. Null entries are skipped, and a null array
        // counts as no arguments.
        for (int i = 0; i < argumentCount && arguments != nullptr; ++i)
            found = found || (arguments[i] != nullptr && std::strcmp(arguments[i], "-deepprofiling") == 0);
        s_ProfilerState->deepProfiling = found;
    }
    return true;
}

void CleanupScriptingRuntime()
{
    SetStackTraceProvider(nullptr);
    // Threads still waiting for the main thread to run their work are released first.
    if (ScriptRuntime::IsInitialized())
    {
        // The lookup and the call need a live runtime, so they come before Shutdown.
        ScriptingClassPtr context = Scripting::FindClassInAssembly("NuvroEngine.dll", "NuvroEngine", "NuvroSynchronizationContext");
        CallStaticLogged(Scripting::GetMethodByNameAnyParams(context, "ShutDownSynchronizationContext"), nullptr);
    }
    ScriptRuntime::Shutdown();
    delete s_ProfilerState;
    // Reset so that a later start creates the state anew from its own arguments.
    s_ProfilerState = nullptr;
}

// Each step is tested on its own, so a cache can pass null for one it lacks. Registering does not
// run anything: a builder added after a domain start is first called by the next one.
void RegisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback build, ScriptingClassCacheCallback release)
{
    if (build != nullptr && !s_ClassCacheInitCallbacks.Contains(build))
        s_ClassCacheInitCallbacks.Register(build);
    if (release != nullptr && !s_ClassCacheCleanupCallbacks.Contains(release))
        s_ClassCacheCleanupCallbacks.Register(release);
}

void UnregisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback build, ScriptingClassCacheCallback release)
{
    s_ClassCacheInitCallbacks.Unregister(build);
    s_ClassCacheCleanupCallbacks.Unregister(release);
}

uint32_t GetScriptingClassCacheBuildPass()
{
    // Outside the builders' run the counter still holds the last pass, so the IsInvoking test is
    // what turns it into 0.
    return s_ClassCacheInitCallbacks.IsInvoking() ? s_ClassCacheBuildPassCount : 0;
}

int GetScriptingClassCacheCallbackCount()
{
    // Counts build steps only; a cache registered with just a release step does not show here.
    return static_cast<int>(s_ClassCacheInitCallbacks.Count());
}
