// The scene messages on the message hub: a message reaches the handlers of its exact class
// only, and one without handlers does nothing.

#include "Game/Abilities/Shared/SceneMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

// At file scope because the handler is a plain function and has no fixture to write to; SetUp
// empties it for each test.
std::vector<std::string> s_Texts;
void NoteText(Ref<Game::Missions::TextMessage> message)
{
    // The text is copied out during the call, so changing the message later leaves earlier entries
    // as they were.
    s_Texts.push_back(System::String::Utf8Of(message->Payload()));
}

class SceneMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Scene messages tests");
        s_Texts.clear();
    }
    void TearDown() override
    {
        // The hub's statics are reset while the script runtime is still up, before Shutdown.
        Game::Core::TypeKeyedRegistry::ResetStatics();
        ScriptRuntime::Shutdown();
    }
};

TEST_F(SceneMessagesTest, AMessageReachesTheHandlersOfItsExactClassOnly)
{
    Ref<Game::Core::TypeKeyedRegistry> hub = Game::Core::TypeKeyedRegistry::Instance();
    // Both are sent before a handler is added; "unheard" must be neither delivered now nor kept
    // for the handler that follows.
    hub->TryInvoke(ScriptRuntime::New<Game::Missions::TitleSignal>());
    hub->TryInvoke(ScriptRuntime::New<Game::Missions::TextMessage>(System::String::New("unheard")));
    const Game::Core::GameAction<Game::Missions::TextMessage> handler(&NoteText);
    // This call adds the handler, as the deliveries below show.
    hub->TryGet<Game::Missions::TextMessage>(handler);
    Ref<Game::Missions::TextMessage> message = ScriptRuntime::New<Game::Missions::TextMessage>(System::String::New("first"));
    hub->TryInvoke(message);
    message->set_Payload(System::String::New("second"));
    hub->TryInvoke(message);
    // The payload is a TextMessage but the message itself is not, so NoteText must stay silent.
    hub->TryInvoke(ScriptRuntime::New<Game::Missions::RevealObjectMessage>(message));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), s_Texts);
    hub->TryRemove<Game::Missions::TextMessage>(handler);
}
} // namespace
