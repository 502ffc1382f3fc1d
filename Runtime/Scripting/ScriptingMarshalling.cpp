/*
 * Converts script references, strings and arrays to native values and back, and raises script
 * exceptions for receivers that cannot be used. A raise does not return, so the code after a check
 * runs only with a value that passed it. StringArrayToScripting allocates its result; the other
 * array functions fill a container the caller supplies.
 */
#include "Runtime/Scripting/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace Scripting
{
namespace
{
constexpr const char* kNoElementClass = "Cannot unmarshal. No scripting class type for element!";
}

::Object* RequireNativeObject(ScriptingObjectPtr object)
{
    ::Object* native = object != nullptr ? static_cast<::Object*>(GetCachedPtr(object)) : nullptr;
    // A null reference and a wrapper without a native object meet in this branch and raise the
    // same exception.
    if (native == nullptr)
        RaiseException(CreateNullReferenceException());
    return native;
}

void* RequireSelfPointer(void* self)
{
    if (self == nullptr)
        RaiseException(CreateArgumentNullException("_nuvro_self"));
    return self;
}

ScriptingObjectPtr CheckNullPointer(ScriptingObjectPtr reference)
{
    return NullCheck(reference);
}

void ScriptingObjectArrayToNative(ScriptingArrayPtr array, dynamic_array<::Object*>& out)
{
    const int length = GetArrayLength(array);
    if (length <= 0)
        return;
    // Elements are appended behind whatever out already holds; the reserve only spares repeated
    // growth.
    if (out.capacity() < static_cast<size_t>(length))
        out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        ScriptingObjectPtr element = GetArrayElementPointer(array, i);
        out.push_back(element != nullptr ? static_cast<::Object*>(GetCachedPtr(element)) : nullptr);
    }
}

void FillScriptingObjectArray(const dynamic_array<::Object*>& objects, ScriptingArrayPtr array)
{
    const int length = GetArrayLength(array);
    // Stops at the shorter side: five objects for an array of three write three.
    for (size_t i = 0; i < objects.size() && static_cast<int>(i) < length; ++i)
        SetArrayElementPointer(array, static_cast<int>(i), objects[i] != nullptr ? GetScriptingWrapper(objects[i]) : nullptr);
}

ScriptingArrayPtr StringArrayToScripting(const dynamic_array<core::string>& strings)
{
    ScriptingClassPtr stringClass = FindRequiredClass("corlib.dll", "System", "String");
    if (stringClass == nullptr)
        RaiseArgumentException("%s", kNoElementClass);
    ScriptingArrayPtr array = NewArray(stringClass, sizeof(void*), static_cast<int>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        SetArrayElementString(array, static_cast<int>(i), NewStringWithLength(strings[i].c_str(), static_cast<int>(strings[i].size())));
    return array;
}

void StructArrayToScripting(const void* values, size_t count, size_t valueSize, ScriptingArrayPtr array, const char* assembly, const char* nameSpace,
                            const char* className)
{
    // Comes before the test for an empty source, so a missing class raises even with a count of 0.
    // The class is only looked up, not compared with the array's element class.
    if (FindRequiredClass(assembly, nameSpace, className) == nullptr)
        RaiseArgumentException("%s", kNoElementClass);
    if (count == 0 || array == nullptr)
        return;
    const size_t length = static_cast<size_t>(GetArrayLength(array));
    // The limit counts elements and not bytes, so it presumes array elements of valueSize bytes.
    const size_t copied = count < length ? count : length;
    if (copied > 0)
        std::memcpy(GetArrayElementAddress(array, 0, static_cast<int>(valueSize)), values, copied * valueSize);
}
} // namespace Scripting
