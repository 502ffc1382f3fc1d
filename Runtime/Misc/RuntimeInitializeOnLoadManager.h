#pragma once
// The static script methods run when the player starts: engine and game methods
// before the first scene's objects wake and after that scene is integrated, listed in
// call order by the player data. Global manager slot 16 (ID 300, module "Core").
//
// Stream form (version 1): "m_AssemblyNames", "m_NamespaceNames" (vectors of strings,
// then padding), "m_ClassInfos" (vector of ClassInfo), "m_ClassMethodInfos" (vector of
// ClassMethodInfo), then the four order vectors of int. Every integer and string length
// starts on a 4-byte boundary; each ClassInfo's bool is followed by 3 bytes of padding.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsNuvroClass = false;
};

struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    RuntimeInitializeOnLoadManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos;
    dynamic_array<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    // Indices into m_ClassMethodInfos, in call order: engine classes first, then the
    // game's, each before the first scene's objects wake and after the scene loaded.
    dynamic_array<int32_t> m_BeforeNuvroMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterNuvroMethodExecutionOrders;
    dynamic_array<int32_t> m_BeforeMethodExecutionOrders;
    dynamic_array<int32_t> m_AfterMethodExecutionOrders;
};

enum RunOnLoadPhase : int
{
    kRunOnLoadAfterSceneLoad = 0,
    kRunOnLoadBeforeSceneLoad = 1,
};

// Finds the script class by assembly, namespace and name and calls its parameterless
// static method of that name; a missing class or method does nothing and a thrown
// exception is logged. The script host installs it; without one nothing is called.
typedef void (*RunOnLoadMethodInvoker)(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName);
void SetRunOnLoadMethodInvoker(RunOnLoadMethodInvoker invoker);

// Calls the listed methods in order. An index that leads outside its table is skipped
// with one error.
void InvokeRuntimeInitializeOnLoadMethodList(const RuntimeInitializeOnLoadManager& manager, const dynamic_array<int32_t>& indices);
// Phase 1: the engine's then the game's before-lists; phase 0 the after-lists. Each
// list is copied before its methods run, so a method that changes the record does not
// change the walk.
void RunRuntimeInitializeOnLoadMethods(const RuntimeInitializeOnLoadManager& manager, int phase);
// The scene loader's callback after a scene's objects are loaded: for load modes 2
// and 4, prepares the loaded transforms' hierarchies when the game has before-methods,
// then runs the before phase with the manager of slot 16 (nothing without one).
void RunBeforeSceneLoadMethods(int scene, const int32_t* instanceIDs, size_t count, int loadMode);

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
// Registers the class; its initialise callback subscribes RunBeforeSceneLoadMethods to
// the scene loader's loaded-objects list and its clean-up callback removes it.
void RegisterRuntimeInitializeOnLoadManagerClass();
void InitializeRuntimeInitializeOnLoadManagerClass();
void CleanupRuntimeInitializeOnLoadManagerClass();
