#pragma once
// A global singleton that is created on first use or by the static-initialisation run,
// whichever comes first, in its own memory label, and destroyed by the cleanup run.
//
//   static LazyStaticObject<LogOnceSet> s_LogOnce(kMemLog, "Log System", "LogMessages");
//   s_LogOnce->insert(...);
//
// Creation may race between threads: a spin lock lets exactly one thread construct the
// object, and the pointer is published only after construction, so readers that see it
// use it without the lock.

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/StaticInit.h"

struct LazyStatic
{
    static constexpr size_t kNameCapacity = 32;

    // Builds the object in the given memory and returns it.
    typedef void* (*Constructor)(void* memory, MemLabelId label);
    typedef void (*Destructor)(void* object);

    std::atomic<void*> instance{nullptr};
    MemLabelId label;
    size_t alignment;
    char areaName[kNameCapacity] = {};
    char objectName[kNameCapacity] = {};
    StaticInitNode node;
    SpinLock lock;

    LazyStatic(MemLabelId objectLabel, size_t objectAlignment) : label(objectLabel), alignment(objectAlignment) {}
    LazyStatic(const LazyStatic&) = delete;
    LazyStatic& operator=(const LazyStatic&) = delete;

    // Returns with the instance set; only the first caller allocates and constructs.
    static void* CreateInstance(LazyStatic* record, size_t size, Constructor constructor);
    // Runs the destructor, frees the object under the record's label and clears the instance.
    static void DestroyInstance(LazyStatic* record, Destructor destructor);
    // Both names are cut to 31 characters; a null name becomes empty.
    static void SetNames(LazyStatic* record, const char* area, const char* object);
};

template<typename T>
class LazyStaticObject : private LazyStatic
{
public:
    LazyStaticObject(MemLabelId label, const char* area, const char* object, StaticInitList& list = GetStaticInitList())
        : LazyStatic(label, alignof(T))
    {
        SetNames(this, area, object);
        list.Register(&node, &Create, &Destroy, 0, static_cast<LazyStatic*>(this));
    }

    T* Get()
    {
        void* object = instance.load(std::memory_order_acquire);
        if (object == nullptr)
            object = CreateInstance(this, sizeof(T), &Construct);
        return static_cast<T*>(object);
    }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    bool IsCreated() const { return instance.load(std::memory_order_acquire) != nullptr; }
    MemLabelId Label() const { return label; }
    const char* AreaName() const { return areaName; }
    const char* ObjectName() const { return objectName; }
    const StaticInitNode& Node() const { return node; }

private:
    static void* Construct(void* memory, MemLabelId objectLabel)
    {
        if constexpr (std::is_constructible_v<T, MemLabelId>)
            return ::new (memory) T(objectLabel);
        else
            return ::new (memory) T();
    }
    static void DestroyObject(void* object) { static_cast<T*>(object)->~T(); }
    static void Create(void* record) { static_cast<LazyStaticObject*>(static_cast<LazyStatic*>(record))->Get(); }
    static void Destroy(void* record) { DestroyInstance(static_cast<LazyStatic*>(record), &DestroyObject); }
};
