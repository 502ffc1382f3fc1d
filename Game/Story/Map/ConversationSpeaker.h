#pragma once
// A map character's speaker record as the sound player and the dialogue player read it:
// the speaker's conversation data, which holds the conversation it speaks (or none).

#include <utility>

#include "Game/Story/Dialogue/Conversation.h"

namespace Game::Story
{
class ConversationData : public ScriptRuntime::Object
{
public:
    const ScriptRuntime::Ref<Conversation>& get_Conversation() const { return conversation; }

    ScriptRuntime::Ref<Conversation> conversation;
};

class ConversationSpeaker : public ScriptRuntime::Object
{
public:
    const ScriptRuntime::Ref<ConversationData>& get_Data() const { return data; }
    void set_Data(ScriptRuntime::Ref<ConversationData> value) { data = std::move(value); }

    ScriptRuntime::Ref<ConversationData> data;
};
} // namespace Game::Story
