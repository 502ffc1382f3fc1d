#pragma once
// The native side's hold on one script object, embedded in every engine Object and
// in other native records that own a script object.
//
// Fields in order: the runtime handle in a 64-bit slot (zero-extended, -1 for
// none), the kind (0 empty, 1 weak, 2 strong), and the object itself, cached for
// strong handles only. A strong handle pins its object; a weak one reads null once
// the object is gone. Reading a record: kind 2 gives the cached object, handle -1
// gives null, anything else the handle's current target.
//
// The operations reach the runtime through a small table that the scripting layer
// installs when the runtime starts; without a runtime a record just remembers its
// object, so engine code runs the same in processes that never start scripts.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct ScriptHandleBackend
{
    ScriptingGCHandle (*newStrong)(ScriptingObjectPtr object) = nullptr;
    ScriptingGCHandle (*newWeak)(ScriptingObjectPtr object) = nullptr;
    ScriptingObjectPtr (*target)(ScriptingGCHandle handle) = nullptr;
    void (*free)(ScriptingGCHandle handle) = nullptr;
};
inline ScriptHandleBackend g_ScriptHandleBackend;

struct ScriptObjectHandle
{
    enum Kind : int32_t
    {
        kNone = 0,
        kWeak = 1,
        kStrong = 2,
    };
    static constexpr uint64_t kNoHandle = ~uint64_t(0);

    uint64_t handle = kNoHandle;
    int32_t kind = kNone;
    ScriptingObjectPtr object = nullptr;

    bool HasTarget() const { return handle != kNoHandle; }
    ScriptingObjectPtr Resolve() const
    {
        if (kind == kStrong)
            return object;
        if (handle == kNoHandle)
            return nullptr;
        if (g_ScriptHandleBackend.target == nullptr)
            return object;
        return g_ScriptHandleBackend.target(static_cast<ScriptingGCHandle>(handle));
    }

    // Kind 1 takes a weak handle (object field null); any other kind a strong,
    // pinned one with the object cached. The kind is stored as given.
    static void Acquire(ScriptObjectHandle& record, ScriptingObjectPtr target, int32_t kind)
    {
        record.kind = kind;
        if (target == nullptr)
        {
            record.handle = kNoHandle;
            record.object = nullptr;
            return;
        }
        bool weak = kind == kWeak;
        if (g_ScriptHandleBackend.newStrong == nullptr)
        {
            record.handle = 0;
            record.object = target;
            return;
        }
        record.handle = weak ? g_ScriptHandleBackend.newWeak(target) : g_ScriptHandleBackend.newStrong(target);
        record.object = weak ? nullptr : target;
    }
    static void AcquireWeak(ScriptObjectHandle& record, ScriptingObjectPtr target) { Acquire(record, target, kWeak); }
    static void AcquireStrong(ScriptObjectHandle& record, ScriptingObjectPtr target) { Acquire(record, target, kStrong); }
    static void Release(ScriptObjectHandle& record)
    {
        if (record.handle != kNoHandle && g_ScriptHandleBackend.free != nullptr)
            g_ScriptHandleBackend.free(static_cast<ScriptingGCHandle>(record.handle));
        record.handle = kNoHandle;
        record.kind = kNone;
        record.object = nullptr;
    }
};

static_assert(sizeof(ScriptObjectHandle) == 24, "handle slot, kind, object");

namespace Scripting
{
// Writes the native pointer into a wrapper's m_CachedPtr, the first field after the
// 16-byte object header.
inline void SetCachedPtr(ScriptingObjectPtr wrapper, void* native)
{
    if (wrapper != nullptr)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) = native;
}
inline void* GetCachedPtr(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16) : nullptr;
}
} // namespace Scripting
