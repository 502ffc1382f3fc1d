/*
 * Registers the two speaker records with the script runtime, so that a speaker's data, and the
 * conversation in that data, can be reached by name. The speaker's data also has a setter; the
 * conversation has a getter only.
 */
#include "Game/Story/Map/ConversationSpeaker.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Story::ConversationData, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationData")
{
    using Game::Story::ConversationData;
    c.Field("conversation", &ConversationData::conversation);
    c.Method("get_Conversation", &ConversationData::get_Conversation);
}

NUVRO_SCRIPT_CLASS(Game::Story::ConversationSpeaker, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "ConversationSpeaker")
{
    using Game::Story::ConversationSpeaker;
    c.Field("data", &ConversationSpeaker::data);
    c.Method("get_Data", &ConversationSpeaker::get_Data);
    c.Method("set_Data", &ConversationSpeaker::set_Data);
}
