// The plug-in's entry points as the game's scripts reach them: every declared entry is
// registered with its declared signature at the runtime's start, and a script call lands
// in the plug-in (the clipboard through the general pasteboard, texts copied both ways).

#include <gtest/gtest.h>

#include <string>

#include "Game/Platform/PluginEntryCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
class PluginEntryRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Plug-in entry tests");
        RunInternalCallRegistrars();
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(PluginEntryRegistrationTest, EveryDeclaredEntryIsRegisteredWithItsSignature)
{
    const ScriptRuntime::ScriptCallList& list = PluginEntryCalls::kList;
    ASSERT_EQ(18u, list.count);
    for (size_t i = 0; i < list.count; ++i)
    {
        SCOPED_TRACE(list.calls[i].scriptName);
        EXPECT_NE(nullptr, ScriptRuntime::FindInternalCall(list.calls[i].scriptName, list.calls[i].signature()));
    }
}

TEST_F(PluginEntryRegistrationTest, TheScriptSidesClipboardCallsReachThePasteboard)
{
    ScriptRuntime::ScriptCall<PluginEntryCalls::ClipboardSetText> setText;
    ScriptRuntime::ScriptCall<PluginEntryCalls::ClipboardGetText> getText;
    {
        const Game::Platform::PluginText text(System::String::New("héllo").Get());
        setText(text.Get());
    }
    EXPECT_EQ("héllo", UIPasteboard::generalPasteboard().string()->UTF8String());
    const ScriptRuntime::Ref<System::String> back = Game::Platform::TakePluginText(getText());
    ASSERT_NE(nullptr, back.Get());
    EXPECT_EQ("héllo", back->ToUtf8());
}
} // namespace
