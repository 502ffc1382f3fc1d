#pragma once
// The engine's side of the UI benchmarks' script objects: objects made without their
// engine constructors, and each object's native pointer pointing at its node's index,
// so the benchmarks' engine calls find the node with one load, as the engine finds its
// object.

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace UIBenchmarkObjects
{
inline int NodeOf(const ScriptRuntime::Object* object)
{
    return *static_cast<const int*>(static_cast<const NuvroEngine::Object*>(object)->m_CachedPtr);
}

// An engine object's script side without its engine constructor.
template<typename T>
ScriptRuntime::Ref<ScriptRuntime::Object> Allocate()
{
    return ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<T>()));
}

// A native pointer for objects that need one and are found by no node.
inline void* Native()
{
    static char native;
    return &native;
}
} // namespace UIBenchmarkObjects
