#pragma once
// Test support: script handles of engine objects that stand without an engine. Each is
// bound to a stand-in native object, so it compares unequal to null until the test
// destroys it; then every instance call that reaches a fake internal call raises the
// engine's null-reference error, as it would for an object the engine destroyed.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
// The address fake engine objects take as their native object; nothing reads it.
inline void* FakeNativeObject()
{
    static char native;
    return &native;
}

template<typename T>
Ref<T> NewFakeEngineObject()
{
    Ref<T> object(static_cast<T*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<T>())));
    object->m_CachedPtr = FakeNativeObject();
    return object;
}

inline void DestroyFakeEngineObject(Object* object)
{
    object->m_CachedPtr = nullptr;
}

// Whether the script object is an engine object made by NewFakeEngineObject and not yet
// destroyed.
inline bool IsFakeEngineObject(const ScriptRuntime::Object* object)
{
    return object != nullptr && static_cast<const Object*>(object)->m_CachedPtr == FakeNativeObject();
}
} // namespace NuvroEngine
