/*
 * Keeps the list of all live EngineMessage definitions and gives each its index. Constructors
 * append to the list and destructors take themselves out, so AssignIndices has to run once the
 * definitions exist; until then an index is -1. Duplicate names are reported when they conflict
 * but not merged, so each definition keeps an index of its own.
 */
#include "Runtime/BaseClasses/EngineMessage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Masked messages sort first, so their indices run from 0 to this count minus 1.
int32_t s_MaskedMessageCount = 0;

bool SortsBefore(const EngineMessage* a, const EngineMessage* b)
{
    const bool aMasked = (a->options & EngineMessage::kInSupportedMessagesMask) != 0;
    const bool bMasked = (b->options & EngineMessage::kInSupportedMessagesMask) != 0;
    // The mask flag outranks the name: a masked "Zoom" sorts before an unmasked "Add".
    if (aMasked != bMasked)
        return aMasked;
    return std::strcmp(a->name, b->name) < 0;
}

bool SameText(const char* a, const char* b)
{
    // strcmp cannot take null, so two nulls count as equal and a null differs from any text.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

dynamic_array<EngineMessage*>& GetEngineMessageList()
{
    // Created on first use, before the first definition appends itself.
    static dynamic_array<EngineMessage*> s_List(kMemPermanent);
    return s_List;
}

int32_t GetMaskedMessageCount()
{
    return s_MaskedMessageCount;
}

EngineMessage::EngineMessage(const char* messageName, int32_t messageOptions, const TypeRecord* type, const char* typeName)
    : name(messageName), parameterTypeName(typeName), parameterType(type), options(messageOptions), messageIndex(-1)
{
    GetEngineMessageList().push_back(this);
}

EngineMessage::~EngineMessage()
{
    dynamic_array<EngineMessage*>& list = GetEngineMessageList();
    // The remaining messages keep their old indices until AssignIndices runs again.
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

void EngineMessage::AssignIndices()
{
    dynamic_array<EngineMessage*>& list = GetEngineMessageList();

    // The first definition of every name, sorted by name.
    dynamic_array<EngineMessage*> firstByName(kMemTempAlloc);
    for (EngineMessage* message : list)
    {
        auto position = std::lower_bound(firstByName.begin(), firstByName.end(), message,
                                         [](const EngineMessage* a, const EngineMessage* b) { return std::strcmp(a->name, b->name) < 0; });
        // lower_bound gives the first entry not less than this name. If that is the end or another
        // name, the name is new, and inserting it right there keeps the array sorted for the next
        // search.
        if (position == firstByName.end() || std::strcmp((*position)->name, message->name) != 0)
        {
            firstByName.insert(position, message);
            continue;
        }
        const EngineMessage* first = *position;
        const std::string conflictingParameter = std::string("There are conflicting definitions of the message: ") + message->name +
                                                 ". The parameter of one message has to be the same across all definitions of that message.";
        // Type and type name are compared separately, so a definition that differs in both is
        // reported twice.
        if (first->parameterType != message->parameterType)
            ErrorString(conflictingParameter.c_str());
        if (!SameText(first->parameterTypeName, message->parameterTypeName))
            ErrorString(conflictingParameter.c_str());
        if (first->options != message->options)
            ErrorString((std::string("There are conflicting options of the message: ") + message->name).c_str());
    }

    // A stable sort keeps duplicates with the same mask flag in list order.
    std::stable_sort(list.begin(), list.end(), SortsBefore);
    // Counting starts afresh, so a repeated call does not add to the old count.
    s_MaskedMessageCount = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->messageIndex = int32_t(i);
        if (list[i]->options & kInSupportedMessagesMask)
            ++s_MaskedMessageCount;
    }
}
