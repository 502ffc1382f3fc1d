#pragma once
// What every internal call does with its receiver and its arguments: the receiver
// checks (an engine object without a native object raises an empty
// NullReferenceException, a class with its own native pointer raises
// ArgumentNullException for "_nuvro_self"), script strings as engine strings, views
// over script arrays, and the conversions of object and string arrays both ways.
//
// The raisers throw into the calling script and never return: an internal call keeps
// its temporaries in objects whose destructors release them (ScriptStringArgument,
// ScriptingArrayView), so nothing leaks past a raise.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"



namespace Scripting
{
// The native object of an engine-object argument; a null reference or a null
// m_CachedPtr raises NullReferenceException with an empty message.
::Object* RequireNativeObject(ScriptingObjectPtr object);
// The same for a receiving class: also raises when the native object is not a T.
template<typename T>
T& RequireNativeObject(ScriptingObjectPtr object)
{
    ::Object* native = RequireNativeObject(object);
    if (!native->template Is<T>())
        RaiseException(CreateNullReferenceException());
    return *static_cast<T*>(native);
}
// The native peer of a class that keeps its own pointer; null raises
// ArgumentNullException for "_nuvro_self".
void* RequireSelfPointer(void* self);
template<typename T>
T& RequireSelf(T* self)
{
    return *static_cast<T*>(RequireSelfPointer(self));
}
// The reference when not null; otherwise raises NullReferenceException "(null)".
ScriptingObjectPtr CheckNullPointer(ScriptingObjectPtr reference);

// Engine-object script array -> native pointers in index order (null for a null
// element or an unbound one); a null or empty array adds nothing.
void ScriptingObjectArrayToNative(ScriptingArrayPtr array, dynamic_array<::Object*>& out);
// Puts the wrapper of each object of the list (null where there is none) into the
// pre-sized array from index 0; elements beyond the list's count are not written.
void FillScriptingObjectArray(const dynamic_array<::Object*>& objects, ScriptingArrayPtr array);
// A new array of script strings, one for each engine string; the core library's
// string class missing raises ArgumentException "Cannot unmarshal. No scripting class
// type for element!" after the lookup logged it.
ScriptingArrayPtr StringArrayToScripting(const dynamic_array<core::string>& strings);
// Copies count values to the start of an array of the named script value type (the
// type must exist: its lookup logs "Unable to find type [%s]%s.%s" and the copy raises
// the ArgumentException above when it does not). An empty source copies nothing.
void StructArrayToScripting(const void* values, size_t count, size_t valueSize, ScriptingArrayPtr array, const char* assembly, const char* nameSpace,
                            const char* className);
} // namespace Scripting

// One string argument of an internal call. The engine string is made on first use
// only (UTF-16 to UTF-8 through a stack buffer up to 499 units, temporary memory from
// 500); a null script string gives a null text and an empty engine string.
class ScriptStringArgument
{
public:
    explicit ScriptStringArgument(ScriptingStringPtr text) : m_Text(text) {}
    ScriptStringArgument(const ScriptStringArgument&) = delete;
    ScriptStringArgument& operator=(const ScriptStringArgument&) = delete;

    bool IsNull() const { return m_Text == nullptr; }
    ScriptingStringPtr GetScriptString() const { return m_Text; }
    // For calls that pass the text: null for a null script string.
    const char* GetText()
    {
        return m_Text == nullptr ? nullptr : GetString().c_str();
    }
    // For calls that pass the engine string: "" for a null script string.
    const core::string& GetString()
    {
        if (!m_Converted)
        {
            m_String = ScriptStrings::ToCoreString(m_Text);
            m_Converted = true;
        }
        return m_String;
    }

private:
    ScriptingStringPtr m_Text;
    bool m_Converted = false;
    core::string m_String{kMemString};
};

// An engine array over a script array's elements without a copy: the storage is
// marked as not owned, so destroying the view frees nothing. A null or empty script
// array gives an empty view with a null data pointer.
template<typename T>
class ScriptingArrayView
{
public:
    explicit ScriptingArrayView(ScriptingArrayPtr array) : m_Elements(kMemDynamicArray)
    {
        const int length = Scripting::GetArrayLength(array);
        if (length > 0)
            m_Elements.assign_external(static_cast<T*>(Scripting::GetArrayElementAddress(array, 0, sizeof(T))),
                                       static_cast<T*>(Scripting::GetArrayElementAddress(array, 0, sizeof(T))) + length);
    }
    ScriptingArrayView(const ScriptingArrayView&) = delete;
    ScriptingArrayView& operator=(const ScriptingArrayView&) = delete;

    const dynamic_array<T>& Get() const { return m_Elements; }
    dynamic_array<T>& Get() { return m_Elements; }
    size_t size() const { return m_Elements.size(); }
    T* data() { return m_Elements.data(); }

private:
    dynamic_array<T> m_Elements;
};
