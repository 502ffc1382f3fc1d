/*
 * Builds the options of a choice step, copies single options, and registers both record types with
 * the script runtime so that their fields and methods can be reached by name. A set fills itself
 * with blank options when it is constructed.
 */
#include "Game/LocalMultiplayer/ConversationChoice.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::LocalMultiplayer
{
void ConversationChoice::ctor()
{
    text = System::String::New("");
}

ScriptRuntime::Ref<ConversationChoice> ConversationChoice::Clone() const
{
    // Copies field by field, so assigning a field of the copy later leaves the original alone. A
    // field added to the class has to be added here too, or a clone will silently lack its value.
    ScriptRuntime::Ref<ConversationChoice> copy = ScriptRuntime::New<ConversationChoice>();
    copy->reference = reference;
    copy->text = text;
    copy->referenceA = referenceA;
    copy->referenceB = referenceB;
    copy->referenceC = referenceC;
    copy->referenceD = referenceD;
    copy->valueA = valueA;
    copy->valueB = valueB;
    copy->valueC = valueC;
    return copy;
}

void ConversationChoiceSet::ctor()
{
    choices = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<ConversationChoice>>>();
    // Each slot gets an option of its own, so editing one choice does not change the other two.
    for (int32_t i = 0; i < kChoiceCount; ++i)
        choices->Add(ScriptRuntime::New<ConversationChoice>());
}
} // namespace Game::LocalMultiplayer

using Game::LocalMultiplayer::ConversationChoice;
using Game::LocalMultiplayer::ConversationChoiceSet;

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::ConversationChoice, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "ConversationChoice")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // All nine data members are registered under their own names; a new member needs a line here
    // as well as in Clone.
    c.Field("reference", &ConversationChoice::reference);
    c.Field("text", &ConversationChoice::text);
    c.Field("referenceA", &ConversationChoice::referenceA);
    c.Field("referenceB", &ConversationChoice::referenceB);
    c.Field("referenceC", &ConversationChoice::referenceC);
    c.Field("referenceD", &ConversationChoice::referenceD);
    c.Field("valueA", &ConversationChoice::valueA);
    c.Field("valueB", &ConversationChoice::valueB);
    c.Field("valueC", &ConversationChoice::valueC);
    c.Method("ctor", &ConversationChoice::ctor);
    c.Method("Clone", &ConversationChoice::Clone);
}

NUVRO_SCRIPT_CLASS(Game::LocalMultiplayer::ConversationChoiceSet, ScriptRuntime::Object, "Game.LocalMultiplayer.dll", "Game.LocalMultiplayer", "ConversationChoiceSet")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("choices", &ConversationChoiceSet::choices);
    c.Method("ctor", &ConversationChoiceSet::ctor);
}
