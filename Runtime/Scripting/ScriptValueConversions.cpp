/*
 * Copies native values in and out of script objects through the pointer stored behind the object
 * header. The single-value copies make a missing object first and then assign through that
 * pointer; the array versions repeat this per element. The templates are defined here and
 * instantiated for the listed types only, so using another type needs a further entry at the end.
 */
#include "Runtime/Scripting/ScriptValueConversions.h"

#include <cstring>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// The first instance field follows the runtime's 16-byte object header.
constexpr size_t kWrappedValueOffset = 16;

// Stays null when there is no class to create from; the callers then copy nothing and answer null.
ScriptingObjectPtr ObjectOrNew(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    if (object == nullptr && klass != nullptr)
        object = Scripting::NewObjectWithConstructorLogged(klass);
    return object;
}
} // namespace

namespace ScriptValueConversions
{
// memcpy reads the pointer out of raw object memory without treating that memory as a C++ object
// of another type.
template<typename T>
T* GetWrappedValue(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    T* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + kWrappedValueOffset, sizeof(value));
    return value;
}

template<typename T>
void SetWrappedValue(ScriptingObjectPtr object, T* value)
{
    if (object != nullptr)
        std::memcpy(reinterpret_cast<char*>(object) + kWrappedValueOffset, &value, sizeof(value));
}

// For a null object the value comes from the newly constructed one, so it receives that object's
// initial state and does not keep its old content.
template<typename T>
ScriptingObjectPtr CopyFromScript(ScriptingObjectPtr object, ScriptingClassPtr klass, T& value)
{
    object = ObjectOrNew(object, klass);
    if (const T* wrapped = GetWrappedValue<T>(object))
        value = *wrapped;
    return object;
}

// Assigns into the existing native value, so the address held by the object stays the same.
template<typename T>
ScriptingObjectPtr CopyToScript(ScriptingObjectPtr object, ScriptingClassPtr klass, const T& value)
{
    object = ObjectOrNew(object, klass);
    if (T* wrapped = GetWrappedValue<T>(object))
        *wrapped = value;
    return object;
}

template<typename T>
void ArrayFromScript(ScriptingArrayPtr array, std::vector<T>& values)
{
    const int length = Scripting::GetArrayLength(array);
    // Drops earlier contents, so skipped elements hold defaults and a null array, of length 0,
    // gives an empty list.
    values.assign(static_cast<size_t>(length), T());
    for (int i = 0; i < length; ++i)
        if (const T* wrapped = GetWrappedValue<T>(Scripting::GetArrayElementPointer(array, i)))
            values[static_cast<size_t>(i)] = *wrapped;
}

template<typename T>
ScriptingArrayPtr ArrayToScript(ScriptingArrayPtr array, ScriptingClassPtr elementClass, const std::vector<T>& values)
{
    const int count = static_cast<int>(values.size());
    // Three values for an array of two give a new array of three; the old array is not changed.
    if (array == nullptr || Scripting::GetArrayLength(array) != count)
        array = Scripting::NewArray(elementClass, Scripting::GetClassArrayElementSize(elementClass), count);
    for (int i = 0; array != nullptr && i < count; ++i)
    {
        ScriptingObjectPtr element = Scripting::GetArrayElementPointer(array, i);
        ScriptingObjectPtr written = CopyToScript(element, elementClass, values[static_cast<size_t>(i)]);
        // Differs only when a null element was replaced by a new object, which must be stored to
        // be part of the array.
        if (written != element)
            Scripting::SetArrayElementPointer(array, i, written);
    }
    return array;
}

#define NUVRO_SCRIPT_VALUE_CONVERSIONS(T)                                                      \
    template T* GetWrappedValue<T>(ScriptingObjectPtr);                                        \
    template void SetWrappedValue<T>(ScriptingObjectPtr, T*);                                  \
    template ScriptingObjectPtr CopyFromScript<T>(ScriptingObjectPtr, ScriptingClassPtr, T&);  \
    template ScriptingObjectPtr CopyToScript<T>(ScriptingObjectPtr, ScriptingClassPtr, const T&); \
    template void ArrayFromScript<T>(ScriptingArrayPtr, std::vector<T>&);                      \
    template ScriptingArrayPtr ArrayToScript<T>(ScriptingArrayPtr, ScriptingClassPtr, const std::vector<T>&);

NUVRO_SCRIPT_VALUE_CONVERSIONS(AnimationCurve)
NUVRO_SCRIPT_VALUE_CONVERSIONS(Gradient)
NUVRO_SCRIPT_VALUE_CONVERSIONS(RectOffset)
NUVRO_SCRIPT_VALUE_CONVERSIONS(GUIStyle)
#undef NUVRO_SCRIPT_VALUE_CONVERSIONS
} // namespace ScriptValueConversions
