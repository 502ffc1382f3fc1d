/*
 * Keeps a fixed table that maps a message's parameter type to the function that makes its script
 * object. Registering replaces, adds or removes an entry, and lookup scans the same table.
 */
#include "Runtime/Scripting/ScriptingMessageArguments.h"

#include <cstddef>

namespace
{
struct MessageArgumentConverterEntry
{
    // Null marks the slot as vacant.
    const TypeRecord* type;
    ScriptingMessageArgumentConverter converter;
};
// A handful of message types at most; a fixed table keeps it free of start-up order.
constexpr size_t kMaxMessageArgumentConverters = 8;
MessageArgumentConverterEntry s_MessageArgumentConverters[kMaxMessageArgumentConverters];
} // namespace

void SetScriptingMessageArgumentConverter(const TypeRecord* type, ScriptingMessageArgumentConverter converter)
{
    MessageArgumentConverterEntry* vacant = nullptr;
    for (MessageArgumentConverterEntry& entry : s_MessageArgumentConverters)
    {
        if (entry.type == type)
        {
            entry.converter = converter;
            if (converter == nullptr)
                entry.type = nullptr;
            return;
        }
        if (entry.type == nullptr && vacant == nullptr)
            vacant = &entry;
    }
    // The type had no entry: removing it does nothing, and with all eight slots taken nothing is
    // stored.
    if (converter != nullptr && vacant != nullptr)
        *vacant = {type, converter};
}

ScriptingMessageArgumentConverter GetScriptingMessageArgumentConverter(const TypeRecord* type)
{
    // Vacant slots hold a null type, so a null query would otherwise match one.
    if (type == nullptr)
        return nullptr;
    for (const MessageArgumentConverterEntry& entry : s_MessageArgumentConverters)
        if (entry.type == type)
            return entry.converter;
    return nullptr;
}
