#pragma once
// Engine messages: named notifications sent to the components of a game object.
// Each is a static definition of the module that sends it; at start-up every
// definition gets a dense index, the messages that take part in the supported-messages
// mask first (so their indices fit a 32-bit mask), each group by name.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

struct TypeRecord;

class EngineMessage
{
public:
    enum Options : int32_t
    {
        kSendToScripts = 1,
        kEnabledBehavioursOnly = 4,
        kInSupportedMessagesMask = 8,
    };

    EngineMessage(const char* name, int32_t options, const TypeRecord* parameterType = nullptr, const char* parameterTypeName = nullptr);
    ~EngineMessage();
    EngineMessage(const EngineMessage&) = delete;
    EngineMessage& operator=(const EngineMessage&) = delete;

    // Checks duplicate definitions for conflicts, sorts the list and numbers it.
    static void AssignIndices();

    const char* name;
    const char* parameterTypeName;
    const TypeRecord* parameterType;
    int32_t options;
    int32_t messageIndex;
};

dynamic_array<EngineMessage*>& GetEngineMessageList();
int32_t GetMaskedMessageCount();
