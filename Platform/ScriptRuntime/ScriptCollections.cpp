/*
 * Implements the object stack over a growable array and registers its fields and methods with the
 * script runtime. Slots below _size are the stack's contents; those above are kept null so that
 * popped objects are not held. Push, Pop and Clear change the contents and advance _version, while
 * Peek and Contains only read.
 */
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace System::Collections
{
namespace
{
[[noreturn]] void RaiseStackEmpty()
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Stack empty.");
}
} // namespace

void Stack::Push(ScriptRuntime::Ref<ScriptRuntime::Object> value)
{
    // A stack never pushed to has no array and counts as capacity 0, so the first Push makes 10
    // slots, the eleventh 20 and the twenty-first 40.
    const int32_t capacity = _array.Get() != nullptr ? _array->Length() : 0;
    if (_size == capacity)
    {
        // Doubling from ten, as the class library's stack grows.
        auto grown = ScriptRuntime::NewArray<ScriptRuntime::Ref<ScriptRuntime::Object>>(capacity < 10 ? 10 : capacity * 2);
        for (int32_t i = 0; i < _size; ++i)
            (*grown)[i] = std::move((*_array)[i]);
        _array = std::move(grown);
    }
    (*_array)[_size++] = std::move(value);
    ++_version;
}

ScriptRuntime::Ref<ScriptRuntime::Object> Stack::Pop()
{
    if (_size == 0)
        RaiseStackEmpty();
    ++_version;
    // With _size 3, this takes slot 2 and leaves _size at 2, which is then the index of the slot
    // to null.
    ScriptRuntime::Ref<ScriptRuntime::Object> top = std::move((*_array)[--_size]);
    (*_array)[_size] = nullptr;
    return top;
}

ScriptRuntime::Ref<ScriptRuntime::Object> Stack::Peek()
{
    if (_size == 0)
        RaiseStackEmpty();
    return (*_array)[_size - 1];
}

bool Stack::Contains(ScriptRuntime::Ref<ScriptRuntime::Object> value)
{
    // Compares identity, not text: another string with the same characters is not found. Null
    // finds a pushed null.
    for (int32_t i = 0; i < _size; ++i)
        if ((*_array)[i].Get() == value.Get())
            return true;
    return false;
}

void Stack::Clear()
{
    // Releases the objects but keeps the array, so later pushes reuse its capacity.
    for (int32_t i = 0; i < _size; ++i)
        (*_array)[i] = nullptr;
    _size = 0;
    ++_version;
}
} // namespace System::Collections

NUVRO_SCRIPT_CLASS(System::Collections::Stack, ScriptRuntime::Object, "corlib.dll", "System.Collections", "Stack")
{
    c.Field("_array", &System::Collections::Stack::_array);
    c.Field("_size", &System::Collections::Stack::_size);
    c.Field("_version", &System::Collections::Stack::_version);
    c.Method("ctor", &System::Collections::Stack::ctor);
    c.Method("get_Count", &System::Collections::Stack::Count);
    c.Method("Push", &System::Collections::Stack::Push);
    c.Method("Pop", &System::Collections::Stack::Pop);
    c.Method("Peek", &System::Collections::Stack::Peek);
    c.Method("Contains", &System::Collections::Stack::Contains);
    c.Method("Clear", &System::Collections::Stack::Clear);
}
