#pragma once
// The stack the rich-text parser and layout keep for every nested property (colours,
// sizes, weights, alignment, materials). It is a value held inside its owner, so a pass
// over a text allocates nothing per tag; the owner resets it at the start of each pass.
//
// Two sets of operations share the array. Reset/Add/Remove/Current/Previous keep a base
// item in slot 0 and never grow the array: an Add past the end is dropped, so its Remove
// removes the item below. Push/Pop/Peek/Clear grow the array and use `defaultItem`.
//
// An owner that is a script object shows `items` to the collector from its traverse
// function through VisitReferences.

#include <algorithm>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace RichText
{
template<typename T>
struct RichTagStack
{
    ScriptRuntime::Ref<ScriptRuntime::Array<T>> items;
    int32_t index = 0;
    int32_t capacity = 0;
    T defaultItem{};

    static RichTagStack FromArray(ScriptRuntime::Ref<ScriptRuntime::Array<T>> array)
    {
        RichTagStack stack;
        stack.capacity = array->Length();
        stack.items = std::move(array);
        return stack;
    }
    static RichTagStack WithCapacity(int32_t count)
    {
        RichTagStack stack;
        stack.items = ScriptRuntime::NewArray<T>(count);
        stack.capacity = count;
        return stack;
    }

    // Slot 0 becomes the base item; an empty array raises the runtime's index error.
    void Reset(T item)
    {
        Items()[0] = std::move(item);
        index = 1;
    }
    void Add(T item)
    {
        if (index < Items().Length())
            Items()[index++] = std::move(item);
    }
    // The new top, never below the base item.
    T Remove()
    {
        --index;
        if (index < 1)
        {
            index = 1;
            return Items()[0];
        }
        return Items()[index - 1];
    }
    T Current() { return index > 0 ? Items()[index - 1] : Items()[0]; }
    T Previous() { return index > 1 ? Items()[index - 2] : Items()[0]; }

    void Push(T item)
    {
        if (index == capacity)
        {
            capacity = capacity == 0 ? 4 : capacity * 2;
            ScriptRuntime::Ref<ScriptRuntime::Array<T>> grown = ScriptRuntime::NewArray<T>(capacity);
            const int32_t kept = items.Get() != nullptr ? std::min(items->Length(), capacity) : 0;
            for (int32_t i = 0; i < kept; ++i)
                (*grown)[i] = (*items)[i];
            items = std::move(grown);
        }
        Items()[index++] = std::move(item);
    }
    // The zero value on an empty stack; else the top, whose slot gets `defaultItem`.
    T Pop()
    {
        if (index == 0)
            return T{};
        --index;
        T item = Items()[index];
        Items()[index] = defaultItem;
        return item;
    }
    T Peek() { return index == 0 ? defaultItem : Items()[index - 1]; }
    void Clear() { index = 0; }

    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&items));
        if constexpr (requires(T& item) { item.VisitReferences(visitor); })
            defaultItem.VisitReferences(visitor);
        else if constexpr (requires(T& item) { item.Get(); })
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&defaultItem));
    }

private:
    ScriptRuntime::Array<T>& Items() { return *items; }
};
} // namespace RichText
