#pragma once
// Copies between script objects that wrap a native engine value (curves, gradients,
// rectangle offsets, GUI styles) and that value. Such a script object keeps the address of its
// native value in its first instance field, right after the object header; its
// parameterless constructor creates the value.
//
// Both directions first replace a null script object by a new one made with its
// parameterless constructor and answer the object used: a caller that wants the new
// object kept stores it. An object that wraps no native value copies nothing.

#include <vector>

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace ScriptValueConversions
{
// The native value the object wraps, or null for a null object or one without value.
template<typename T>
T* GetWrappedValue(ScriptingObjectPtr object);
// Makes the object wrap value (a null object is left alone); the object owns it from then on.
template<typename T>
void SetWrappedValue(ScriptingObjectPtr object, T* value);

// Copies the wrapped value into value (left as it is when there is none).
template<typename T>
ScriptingObjectPtr CopyFromScript(ScriptingObjectPtr object, ScriptingClassPtr klass, T& value);
// Copies value into the object's wrapped value.
template<typename T>
ScriptingObjectPtr CopyToScript(ScriptingObjectPtr object, ScriptingClassPtr klass, const T& value);

// A script array of such objects as native values: one per element, null elements
// (and elements without value) left at the default value.
template<typename T>
void ArrayFromScript(ScriptingArrayPtr array, std::vector<T>& values);
// The values into a script array of elementClass objects: the array itself when its
// length equals the count, else a new one; every element receives its value, null
// elements a new object first. Answers the array written.
template<typename T>
ScriptingArrayPtr ArrayToScript(ScriptingArrayPtr array, ScriptingClassPtr elementClass, const std::vector<T>& values);
} // namespace ScriptValueConversions
