#pragma once
// The script runtime's process-level interface: start and stop, hooks the host
// installs, threads, handles, collection and invocation.

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
// Hooks of the host (the engine installs its allocator, its log and its notion of
// the main thread; without them the runtime uses the C library and stderr).
struct Hooks
{
    void* (*allocate)(size_t size) = nullptr;  // 16-byte aligned block, or null
    void (*free)(void* block) = nullptr;
    void (*log)(const char* message) = nullptr;
    bool (*isMainThread)() = nullptr;
    // Called on a fatal misuse (the runtime used before it started, a failed debug
    // check); the default aborts.
    void (*fatal)(const char* message) = nullptr;
    // Called by Shutdown while every object still lives, before any is freed: the
    // host lets go of the objects it holds, so nothing it keeps points at freed memory.
    void (*beforeShutdown)() = nullptr;
};
void SetHooks(const Hooks& hooks);
const Hooks& GetHooks();

// Start: the host sets the options, then initialises the domain. Every registered
// class is built during InitializeDomain. Shutdown frees every object and class, so
// the runtime can start again in the same process.
void SetUnhandledExceptionPolicy(int policy);
void SetCommandLineArguments(int count, const char* const* arguments);
void SetConfigurationFolders(const char* configurationFolder, const char* dataFolder);
void SetDebuggerAgentOptions(const char* options);
void SetConfigurationName(const char* name);
// The options as set; empty until set, and again after Shutdown.
const char* GetConfigurationFolder();
const char* GetDataFolder();
const char* GetConfigurationName();
// The engine's secure-connection function table, which the runtime's class library calls
// for TLS; the engine installs it when its TLS module starts. The runtime keeps only the
// pointer: null until installed, and kept across Shutdown, since the table outlives runs.
void InstallSecureConnectionTable(const void* table);
const void* GetSecureConnectionTable();
struct Domain;
Domain* InitializeDomain(const char* rootDomainName);
Domain* GetDomain();
bool IsInitialized();
void Shutdown();
// Opens an image by file name; null when nothing registered that image.
Image* OpenImage(Domain* domain, const char* fileName);

// Threads. The thread that initialised the domain is attached and is the main
// thread unless the host's hook says otherwise.
struct ThreadRecord;
ThreadRecord* AttachCurrentThread();
bool IsCurrentThreadAttached();
bool IsMainThread();

// Handles on objects: strong handles hold a reference, weak ones read null once
// their object's last reference is gone. Handles are never zero.
uint32_t NewStrongHandle(Object* object);
uint32_t NewWeakHandle(Object* object);
// The target as a plain pointer: sound for a strong handle that stays allocated,
// and for a weak one only where no other thread can drop the object's last
// reference while the pointer is in use.
Object* GetHandleTarget(uint32_t handle);
// The target with a reference taken atomically, so that no other thread's last
// release can free it while the result is held; null once the object is released.
// Like any Ref, it takes a floating object: dropping the result frees it.
Ref<Object> GetHandleTargetRef(uint32_t handle);
void FreeHandle(uint32_t handle);

// Collection. Reclaims unreachable cycles and floating objects by trial deletion
// over the registered reference slots. Other threads must not change script
// references while it runs.
void CollectGarbage();
size_t GetLiveObjectCount();
// Stores a reference into a slot of an object or array with counting.
void StoreReference(Object** slot, Object* value);

// Liveness walk (reachability of objects of one class from roots or statics).
typedef void (*LivenessReport)(Object** objects, int count, void* userData);
struct LivenessState;
LivenessState* BeginLiveness(Class* filter, int capacity, LivenessReport report, void* userData, void (*stopWorld)(), void (*startWorld)());
void LivenessFromRoot(Object* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state);
void EndLiveness(LivenessState* state);

// Invocation. A thrown script exception lands in *exception (floating) and the
// result is null. With boxed arguments the value arguments are boxed objects.
Object* Invoke(const Method* method, void* target, void** arguments, Object** exception);
Object* InvokeBoxed(const Method* method, void* target, Object** arguments, int count, Object** exception);
// Invoke for a caller whose array holds `count` arguments: fewer than the method's
// parameters are refused with System.Reflection.TargetParameterCountException in the
// slot (nothing logged without a slot), as the runtime would otherwise read past them.
Object* InvokeCounted(const Method* method, void* target, void** arguments, int count, Object** exception);
// Runs the parameterless script constructor ".ctor" when the class has one.
bool RunConstructor(Object* object, Object** exception);
}
