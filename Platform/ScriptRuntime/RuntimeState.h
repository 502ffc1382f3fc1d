#pragma once
// Private state of the script runtime, shared by its source files only.

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptBlockPool.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace ScriptRuntime
{
// Kept in front of every object: its class, the heap's list links, the collector's
// scratch words and the size class of the pooled block it lives in.
struct ObjectPrefix
{
    Class* klass;
    ObjectPrefix* previous;
    ObjectPrefix* next;
    int32_t collectorCount;
    uint16_t collectorMark;
    uint16_t sizeClass;  // SmallBlockPool::kNotPooled for a block of its own
};
static_assert(sizeof(ObjectPrefix) == 32, "objects stay 16-byte aligned");

inline ObjectPrefix* PrefixOf(const Object* object)
{
    return reinterpret_cast<ObjectPrefix*>(const_cast<char*>(reinterpret_cast<const char*>(object)) - sizeof(ObjectPrefix));
}
inline Object* ObjectOf(ObjectPrefix* prefix)
{
    return reinterpret_cast<Object*>(reinterpret_cast<char*>(prefix) + sizeof(ObjectPrefix));
}

// The heap list is touched for a few instructions per allocation and release; a
// spin lock costs less than a mutex there.
class HeapLock
{
public:
    void lock()
    {
        while (m_Flag.exchange(true, std::memory_order_acquire))
            while (m_Flag.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { m_Flag.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Flag{false};
};

struct HeapAccess
{
    static std::atomic<uint64_t>& Word(const Object* object) { return object->m_RefCountAndFlags; }
};

struct HandleEntry
{
    Object* object = nullptr;
    uint8_t kind = 0;  // 0 free, 1 weak, 2 strong
    uint32_t nextFree = 0;
};

struct ThreadRecord
{
    std::thread::id id;
    uint64_t generation = 0;
};

struct Domain
{
    std::string name;
};

// Blocks of the host's allocator (the C library's by default), not zeroed.
void* AllocateHeapBlock(size_t size);
void FreeHeapBlock(void* block);

struct RuntimeState
{
    Domain domain;
    std::vector<std::unique_ptr<Image>> images;
    Image* corlib = nullptr;

    HeapLock heapMutex;
    ObjectPrefix heapList{};  // circular list head
    size_t liveObjects = 0;
    SmallBlockPool blockPool{AllocateHeapBlock, FreeHeapBlock};  // under heapMutex

    std::mutex handleMutex;
    std::vector<HandleEntry> handles;  // handle value = index + 1
    uint32_t firstFreeHandle = 0;      // index + 1, 0 for none
    std::unordered_multimap<const Object*, uint32_t> weakHandlesByObject;

    std::mutex threadMutex;
    std::vector<std::unique_ptr<ThreadRecord>> threads;
    std::thread::id mainThread;

    // Classes made on demand (arrays, constructed generics, type objects) may be
    // asked for from any attached thread.
    std::recursive_mutex metadataMutex;
};

RuntimeState* GetState();
RuntimeState& State();  // asserts the runtime is up

// Reference slots of an object: registered fields, array elements, extra slots.
void VisitReferences(Object* object, ReferenceVisitor& visitor);
// Builds the classes of the core library and of every registered C++ class.
void BuildRegisteredClasses();
void ClearRegisteredClassSlots();
// While registered classes are being defined: defines this one now unless it has been
// defined or is being defined (a class met before its registration's turn).
void DefineRegisteredClassEarly(Class* klass);
// The core-library classes that have no C++ type of their own.
void BuildCorlibExtras();
void RuntimeLog(const char* message);
// Drops the unhandled-exception handlers of the domain that is shutting down, while the
// objects they may hold are still alive.
void ClearUnhandledExceptionHandlers();
}
