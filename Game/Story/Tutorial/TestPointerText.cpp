/*
 * Passes each text on to the recording base, then appends it, with the pointer component found on
 * the same game object, to one list shared by all instances.
 */
#include "Game/Story/Tutorial/TestPointerText.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
std::vector<TestPointerText::Shown>& TestPointerText::Log()
{
    // Outlives single tests, so entries and their pointer references stay until the list is
    // cleared.
    static std::vector<Shown> log;
    return log;
}

void TestPointerText::set_text(ScriptRuntime::Ref<System::String> value)
{
    RecordingRichText::set_text(value);
    Log().push_back({gameObject()->GetComponent<TutorialPointer>(), System::String::Utf8Of(value)});
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TestPointerText, RichText::RecordingRichText, "ScriptLoop.Tests.dll", "Game.Story.Tests", "TestPointerText")
{
    c.Method("set_text", &Game::Story::TestPointerText::set_text).Virtual();
}
