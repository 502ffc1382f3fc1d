// The speaker record hands the sound player its conversation data, and the data the
// conversation it holds, through their script-visible accessors.

#include "Game/Story/Map/ConversationSpeaker.h"

#include <gtest/gtest.h>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Story/Map/MapStoryTestSupport.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Story::ConversationData;
using Game::Story::ConversationSpeaker;
using ScriptRuntime::Ref;

class ConversationSpeakerTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
        MapStoryObjectFixture::SetUp();
        // The test creates its conversation with CreateInstance, which relies on these calls being
        // registered.
        RegisterScriptableObjectInternalCalls();
    }
};

// Calls a getter by its registered name, so a missing or misspelt registration fails the test even
// if the C++ accessor works. A getter that is not found also gives null, as an unset value does;
// the added failure tells the two apart.
ScriptRuntime::Object* CallGetter(ScriptRuntime::Class* klass, ScriptRuntime::Object* target, const char* name)
{
    const ScriptRuntime::Method* getter = ScriptRuntime::FindMethod(klass, name, 0);
    if (getter == nullptr)
    {
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    // A script exception comes back through this pointer, so it has to be checked apart from the
    // result.
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Object* result = ScriptRuntime::Invoke(getter, target, nullptr, &exception);
    EXPECT_EQ(nullptr, exception) << name;
    return result;
}

TEST_F(ConversationSpeakerTest, TheSpeakersDataAndItsConversationAreReachedThroughTheirAccessors)
{
    Ref<ConversationSpeaker> speaker = ScriptRuntime::New<ConversationSpeaker>();
    EXPECT_EQ(nullptr, CallGetter(ScriptRuntime::ClassOf<ConversationSpeaker>(), speaker.Get(), "get_Data")) << "none yet";
    Ref<ConversationData> data = ScriptRuntime::New<ConversationData>();
    speaker->set_Data(data);
    EXPECT_EQ(data.Get(), CallGetter(ScriptRuntime::ClassOf<ConversationSpeaker>(), speaker.Get(), "get_Data"));
    EXPECT_EQ(nullptr, CallGetter(ScriptRuntime::ClassOf<ConversationData>(), data.Get(), "get_Conversation")) << "data without a conversation";
    Ref<Game::Story::Conversation> conversation = NuvroEngine::ScriptableObject::CreateInstance<Game::Story::Conversation>();
    data->conversation = conversation;
    EXPECT_EQ(conversation.Get(), CallGetter(ScriptRuntime::ClassOf<ConversationData>(), data.Get(), "get_Conversation"));
    // The conversation is an engine object and is destroyed by hand so that it does not outlive
    // the test; the flag allows this for asset objects too.
    NuvroEngine::Object::DestroyImmediate(conversation.Get(), true);
}
} // namespace
