#pragma once
// The records a conversation step of the choice kind holds: one option, and the set of the
// three options the conversation player creates with such a step. A clone of an option
// shares its references with the original.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::LocalMultiplayer
{
class ConversationChoice : public ScriptRuntime::Object
{
public:
    void ctor();
    ScriptRuntime::Ref<ConversationChoice> Clone() const;

    ScriptRuntime::Ref<ScriptRuntime::Object> reference;
    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<ScriptRuntime::Object> referenceA;
    ScriptRuntime::Ref<ScriptRuntime::Object> referenceB;
    ScriptRuntime::Ref<ScriptRuntime::Object> referenceC;
    ScriptRuntime::Ref<ScriptRuntime::Object> referenceD;
    int32_t valueA;
    int32_t valueB;
    int32_t valueC;
};

class ConversationChoiceSet : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kChoiceCount = 3;

    void ctor();

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ConversationChoice>>> choices;
};
} // namespace Game::LocalMultiplayer
