#pragma once
// Composite format strings: placeholders {index[,alignment][:format]} or {name...}
// replaced by arguments that carry their own formatting functions, so the formatter
// knows no types. "{{" and "}}" write single braces; an unknown argument leaves its
// placeholder as written.
//
//   static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatCString, kFormatInt32};
//   static const FormatArgumentTable kTable = {3, 0, kEntries};
//   const uintptr_t slots[] = {FormatSlot("Job"), FormatSlot("Worker"), FormatSlot(3)};
//   FormatComposite("{0}.{1} {2}", FormatArgumentList{&kTable, slots});   // "Job.Worker 3"

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class StringBuilder;

// Appends the argument's text for the format spec (the text after the colon, maybe empty).
// valueSlot points at the argument's slot.
typedef void (*FormatFunction)(core::string& output, core::string_ref formatSpec, const uintptr_t* valueSlot);

struct FormatArgumentEntry
{
    FormatFunction formatFunction;
    uint32_t typeTag;
};

struct FormatArgumentTable
{
    uint32_t count;
    // Bit i set: argument i is named, and its slot points at a NamedFormatArgument.
    uint32_t namedMask;
    const FormatArgumentEntry* entries;
};

struct NamedFormatArgument
{
    const char* name;
    uintptr_t value;
};

struct FormatArgumentList
{
    const FormatArgumentTable* table;
    const uintptr_t* slots;  // table->count slots
};

inline uintptr_t FormatSlot(const char* text)
{
    return reinterpret_cast<uintptr_t>(text);
}

inline uintptr_t FormatSlot(int32_t value)
{
    return static_cast<uintptr_t>(static_cast<intptr_t>(value));
}

inline uintptr_t FormatSlot(const NamedFormatArgument& named)
{
    return reinterpret_cast<uintptr_t>(&named);
}

// A const char* argument: its text.
void FormatCStringArgument(core::string& output, core::string_ref formatSpec, const uintptr_t* valueSlot);
// A signed 32-bit argument, with the specs D, X, F, E and G (see CompositeFormat.cpp).
void FormatInt32Argument(core::string& output, core::string_ref formatSpec, const uintptr_t* valueSlot);

enum FormatArgumentTypeTag : uint32_t
{
    kFormatTypeCString = 1,
    kFormatTypeInt32 = 2,
};

inline constexpr FormatArgumentEntry kFormatCString = {FormatCStringArgument, kFormatTypeCString};
inline constexpr FormatArgumentEntry kFormatInt32 = {FormatInt32Argument, kFormatTypeInt32};

// The formatted text, with label TempAlloc.
core::string FormatComposite(const char* format, const FormatArgumentList& arguments);

// Append the value as "%i" or "%u" text.
void AppendInt(StringBuilder& builder, int32_t value);
void AppendUInt(StringBuilder& builder, uint32_t value);
