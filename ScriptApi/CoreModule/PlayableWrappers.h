#pragma once
// Typed value wrappers around a playable handle, one per kind of playable node a module
// offers. A wrapper made from a valid handle of another kind raises InvalidCastException;
// an invalid handle (the null handle among them) is taken as it is. Two wrappers are equal
// when their handles have the same node pointer and version.

#include "ScriptApi/CoreModule/Playables.h"

namespace NuvroEngine::Playables
{
// The handle, after the check that a valid one names a node of the wrapper's class.
PlayableHandle CheckedPlayableHandle(PlayableHandle handle, ScriptRuntime::Class* wrapperClass);
// Raises InvalidCastException: the handle names a node of another kind than the wrapper's.
[[noreturn]] void RaisePlayableKindMismatch(PlayableHandle handle, ScriptRuntime::Class* wrapperClass);
} // namespace NuvroEngine::Playables

// A wrapper with its checked constructor (New), its handle, its equality and, when
// withNull, the shared null instance made from the null handle.
#define NUVRO_PLAYABLE_WRAPPER_MEMBERS(Name)                                                                                        \
    NuvroEngine::Playables::PlayableHandle m_Handle;                                                                                \
    static Name New(NuvroEngine::Playables::PlayableHandle handle)                                                                  \
    {                                                                                                                               \
        Name wrapper;                                                                                                               \
        wrapper.m_Handle = NuvroEngine::Playables::CheckedPlayableHandle(handle, ScriptRuntime::ClassOf<Name>());                   \
        return wrapper;                                                                                                             \
    }                                                                                                                               \
    NuvroEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }                                                   \
    bool Equals(Name other) const { return m_Handle == other.m_Handle; }

#define NUVRO_PLAYABLE_WRAPPER_NULL(Name)                                                                                           \
    static Name Null()                                                                                                              \
    {                                                                                                                               \
        static const Name instance = New(NuvroEngine::Playables::PlayableHandle::Null());                                           \
        return instance;                                                                                                            \
    }
