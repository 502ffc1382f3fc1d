/*
 * Turns lists of method indices into assembly, namespace, class and method names and hands each
 * set to one installed invoker. Control normally enters through the scene loader's callback, which
 * looks up the manager, prepares transforms if needed and picks the lists for the phase; each list
 * is then copied and walked. The invoker is shared by the whole process, so it has to be installed
 * before the first scene loads for any method to be called. The class's registration, its stream
 * layout and its subscription to the callback also live here.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

// One record for the class: GetTypeStatic and the registration below use the same address, so type
// checks and registration agree.
TypeRecord RuntimeInitializeOnLoadManager::s_Type;

namespace
{
// While this is null the lists are still walked and bad indices still reported, but no method is
// called.
RunOnLoadMethodInvoker s_Invoker = nullptr;

// Bounds-checked lookup: with four entries, index 3 gives the last one, while 4 and -1 give null.
// The result points into the table itself, so it holds only as long as the table is not resized.
template<typename T>
const T* At(const dynamic_array<T>& table, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < table.size() ? &table[static_cast<size_t>(index)] : nullptr;
}

// Only the index list is copied; the names are looked up in the manager's own tables again for
// each index.
void InvokeCopyOf(const RuntimeInitializeOnLoadManager& manager, const dynamic_array<int32_t>& list)
{
    const dynamic_array<int32_t> copy(list);
    InvokeRuntimeInitializeOnLoadMethodList(manager, copy);
}

// Transforms read before their objects wake have no hierarchy storage yet.
void PrepareLoadedTransforms(const int32_t* instanceIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // An ID that resolves to no object, or to something other than a transform, is passed
        // over.
        Object* object = Object::IDToPointer(instanceIDs[i]);
        if (object != nullptr && object->Is<Transform>())
        {
            Transform* transform = static_cast<Transform*>(object);
            // A transform that already has its hierarchy is left as it is, so preparing the same
            // objects twice rebuilds nothing.
            if (transform->GetHierarchyUnsynced() == nullptr)
                transform->RebuildHierarchy();
        }
    }
}
} // namespace

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_AssemblyNames(kMemManager), m_NamespaceNames(kMemManager), m_ClassInfos(kMemManager),
      m_ClassMethodInfos(kMemManager), m_BeforeNuvroMethodExecutionOrders(kMemManager), m_AfterNuvroMethodExecutionOrders(kMemManager),
      m_BeforeMethodExecutionOrders(kMemManager), m_AfterMethodExecutionOrders(kMemManager)
{
}

// The order of these calls is the order of the bytes, and the quoted names are what the type tree
// shows. Moving, renaming or adding a call therefore changes the stored form and not just this
// function.
template<typename Fields>
void RuntimeInitializeOnLoadManager::TransferFields(Fields& fields)
{
    fields.Version(1);
    TransferStringArray(fields, "m_AssemblyNames", m_AssemblyNames);
    TransferStringArray(fields, "m_NamespaceNames", m_NamespaceNames);
    fields.Align();
    fields.Array("m_ClassInfos", m_ClassInfos, [&](RuntimeInitializeClassInfo& info) {
        // "ClassInfo" is the type name that appears in the type tree; it differs from the C++
        // struct's name on purpose of the format, so renaming the struct must not change it.
        fields.Record("data", "ClassInfo", &info, [&] {
            fields.Basic("m_AssemblyNameIndex", info.m_AssemblyNameIndex);
            fields.Basic("m_NamespaceIndex", info.m_NamespaceIndex);
            fields.Align();
            fields.String("m_ClassName", info.m_ClassName);
            fields.Align();
            fields.Basic("m_NumOfMethods", info.m_NumOfMethods);
            fields.Basic("m_MethodIndex", info.m_MethodIndex);
            fields.Align();
            fields.Basic("m_IsNuvroClass", info.m_IsNuvroClass);
            fields.Align();
        });
    });
    fields.Align();
    fields.Array("m_ClassMethodInfos", m_ClassMethodInfos, [&](RuntimeInitializeClassMethodInfo& info) {
        fields.Record("data", "ClassMethodInfo", &info, [&] {
            fields.Basic("m_ClassIndex", info.m_ClassIndex);
            fields.String("m_MethodName", info.m_MethodName);
            fields.Align();
            fields.Basic("m_OrderNumber", info.m_OrderNumber);
            fields.Align();
        });
    });
    fields.Align();
    // The stream groups the lists by engine and game, not by phase: engine before, engine after,
    // game before, game after. The call order is set separately in
    // RunRuntimeInitializeOnLoadMethods.
    TransferBasicArray(fields, "m_BeforeNuvroMethodExecutionOrders", m_BeforeNuvroMethodExecutionOrders);
    TransferBasicArray(fields, "m_AfterNuvroMethodExecutionOrders", m_AfterNuvroMethodExecutionOrders);
    TransferBasicArray(fields, "m_BeforeMethodExecutionOrders", m_BeforeMethodExecutionOrders);
    TransferBasicArray(fields, "m_AfterMethodExecutionOrders", m_AfterMethodExecutionOrders);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(RuntimeInitializeOnLoadManager)

void SetRunOnLoadMethodInvoker(RunOnLoadMethodInvoker invoker)
{
    s_Invoker = invoker;
}

void InvokeRuntimeInitializeOnLoadMethodList(const RuntimeInitializeOnLoadManager& manager, const dynamic_array<int32_t>& indices)
{
    for (int32_t index : indices)
    {
        // The tables are written consistent with each other; data that is not must
        // never be followed out of its table.
        const RuntimeInitializeClassMethodInfo* method = At(manager.m_ClassMethodInfos, index);
        // Each lookup needs the one before it, and a null carries down the chain. A method with
        // class index 7 in a table of two classes gives no class, hence no assembly and no
        // namespace, so the single test below covers every failed lookup.
        const RuntimeInitializeClassInfo* klass = method != nullptr ? At(manager.m_ClassInfos, method->m_ClassIndex) : nullptr;
        const core::string* assembly = klass != nullptr ? At(manager.m_AssemblyNames, klass->m_AssemblyNameIndex) : nullptr;
        const core::string* nameSpace = klass != nullptr ? At(manager.m_NamespaceNames, klass->m_NamespaceIndex) : nullptr;
        if (assembly == nullptr || nameSpace == nullptr)
        {
            ErrorStringObject(FormatString("The run-on-load method at index %d refers outside its tables and is skipped.", index).c_str(),
                              manager.GetInstanceID());
            // One bad entry does not end the walk; the indices after it still run.
            continue;
        }
        // Tested after the lookups, so inconsistent data is logged even when no invoker is
        // installed.
        if (s_Invoker != nullptr)
            s_Invoker(assembly->c_str(), nameSpace->c_str(), klass->m_ClassName.c_str(), method->m_MethodName.c_str());
    }
}

// Any phase value other than kRunOnLoadBeforeSceneLoad selects the after-lists.
void RunRuntimeInitializeOnLoadMethods(const RuntimeInitializeOnLoadManager& manager, int phase)
{
    if (phase == kRunOnLoadBeforeSceneLoad)
    {
        InvokeCopyOf(manager, manager.m_BeforeNuvroMethodExecutionOrders);
        InvokeCopyOf(manager, manager.m_BeforeMethodExecutionOrders);
    }
    else
    {
        InvokeCopyOf(manager, manager.m_AfterNuvroMethodExecutionOrders);
        InvokeCopyOf(manager, manager.m_AfterMethodExecutionOrders);
    }
}

void RunBeforeSceneLoadMethods(int scene, const int32_t* instanceIDs, size_t count, int loadMode)
{
    (void)scene;
    if (loadMode != 2 && loadMode != 4)
        return;
    const RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    if (manager == nullptr)
        return;
    // Only the game's list is tested: with engine methods alone the transforms stay unprepared.
    // The preparation has to come before the methods run, since they may reach the loaded
    // transforms.
    if (!manager->m_BeforeMethodExecutionOrders.empty())
        PrepareLoadedTransforms(instanceIDs, count);
    RunRuntimeInitializeOnLoadMethods(*manager, kRunOnLoadBeforeSceneLoad);
}

// The type is checked before the cast, so a slot that is empty or holds another kind of object
// gives null.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    Object* manager = GetManagerFromContext(kRuntimeInitializeOnLoadManager);
    return manager != nullptr && manager->Is<RuntimeInitializeOnLoadManager>() ? static_cast<RuntimeInitializeOnLoadManager*>(manager) : nullptr;
}

void InitializeRuntimeInitializeOnLoadManagerClass()
{
    GetGlobalCallbacks().didLoadSceneObjects.Register(&RunBeforeSceneLoadMethods);
}

// Must name the same function that was registered above, or the callback would stay subscribed.
void CleanupRuntimeInitializeOnLoadManagerClass()
{
    GetGlobalCallbacks().didLoadSceneObjects.Unregister(&RunBeforeSceneLoadMethods);
}

void RegisterRuntimeInitializeOnLoadManagerClass()
{
    RegisterObjectClass({&RuntimeInitializeOnLoadManager::s_Type, GlobalGameManager::GetTypeStatic(), "RuntimeInitializeOnLoadManager", "", "Core", 300,
                         sizeof(RuntimeInitializeOnLoadManager), &ProduceObjectOfType<RuntimeInitializeOnLoadManager>,
                         &InitializeRuntimeInitializeOnLoadManagerClass, nullptr, &CleanupRuntimeInitializeOnLoadManagerClass});
}
