#pragma once
// The copy of an array or a list that a saved record holds, for the records that copy
// themselves: a new array or list of the same elements (references shared, not copied),
// or null for a null one.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
template<typename T>
ScriptRuntime::Ref<ScriptRuntime::Array<T>> CopyOfSaved(const ScriptRuntime::Ref<ScriptRuntime::Array<T>>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    ScriptRuntime::Ref<ScriptRuntime::Array<T>> copy = ScriptRuntime::NewArray<T>(source->Length());
    for (int32_t i = 0; i < source->Length(); ++i)
        (*copy.Get())[i] = (*source.Get())[i];
    return copy;
}

template<typename T>
ScriptRuntime::Ref<System::Collections::Generic::List<T>> CopyOfSaved(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& source)
{
    if (source.Get() == nullptr)
        return nullptr;
    ScriptRuntime::Ref<System::Collections::Generic::List<T>> copy = ScriptRuntime::New<System::Collections::Generic::List<T>>();
    for (const T& element : *source.Get())
        copy->Add(element);
    return copy;
}
} // namespace Game::Core
