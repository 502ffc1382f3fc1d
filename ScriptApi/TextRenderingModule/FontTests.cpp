// The font's script side against the engine stand-in: creation and the getters, the
// rebuild notification's order and its faulty listeners, and the legacy text setters.

#include "ScriptApi/TextRenderingModule/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/TextRenderingModule/TestTextCalls.h"

namespace
{
using namespace NuvroEngine;
using ScriptRuntime::Ref;

// Handlers' names in the order they ran. It sits at file level because the listeners are plain
// functions with no access to the fixture.
std::vector<std::string> s_Heard;

void FirstListener(Ref<Font> font)
{
    // Notes whether a font was passed, which lets a test see that a null font still reached the
    // listener.
    s_Heard.push_back("first " + std::string(font.Get() != nullptr ? "font" : "null"));
}
void SecondListener(Ref<Font>)
{
    s_Heard.push_back("second");
}
void FaultyListener(Ref<Font>)
{
    // Recorded before raising, so the list shows that the listener ran at all.
    s_Heard.push_back("faulty");
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "listener failed");
}
void OwnHandler()
{
    s_Heard.push_back("own");
}

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before script objects are made, and TearDown undoes these steps
        // in reverse, stopping it last.
        ScriptRuntime::InitializeDomain("Font tests");
        m_Calls = std::make_unique<TestTextCalls>();
        AddFakeLogCall(m_Calls->Fakes(), &m_Log);
        // Logged exceptions are reduced to their class name, so a test can compare one short
        // string such as "exception: System.InvalidOperationException".
        m_Calls->Fakes().Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.DebugLogHandler::Internal_LogException",
                                                                                   [this](ScriptRuntime::Object* exception, ScriptRuntime::Object*) {
                                                                                       m_Log.push_back("exception: " +
                                                                                                       ScriptRuntime::GetObjectClass(exception)->FullName());
                                                                                   });
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The event outlives each test, so listeners left in it would also hear the rebuilds of
        // the next one.
        Font::TextureRebuilt().Clear();
        m_Calls.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<TestTextCalls> m_Calls;
    // The fake calls write here through a pointer or this, so TearDown drops them while the vector
    // still exists.
    std::vector<std::string> m_Log;
};
} // namespace

TEST_F(FontTest, ANewFontIsMadeByTheEngineWithoutAName)
{
    Ref<Font> font = ScriptRuntime::New<Font>();
    // The recorded text ends with the call's arguments: the font itself, then null for the name.
    EXPECT_EQ((std::vector<std::string>{"NuvroEngine.Font::Internal_CreateFont(NuvroEngine.Font,System.String) NuvroEngine.Font null"}),
              m_Calls->Fakes().CallTexts());
    EXPECT_TRUE(Object::op_Implicit(font.Get()));
    // Font only forwards these getters, so the values checked are the fake engine's answers.
    EXPECT_TRUE(font->dynamic());
    EXPECT_EQ(16, font->fontSize());
    EXPECT_EQ(nullptr, font->material().Get());
}

TEST_F(FontTest, CharactersReachTheEngineWidened)
{
    Ref<Font> font = m_Calls->NewFont("Sans", true);
    struct Case
    {
        char16_t character;
        bool has;
    };
    // The cases sit on both sides of the fake's lower limit: 31 is refused and the space, 32, is
    // accepted. 0xFFFF is the largest char16_t.
    for (const Case& c : {Case{u'\t', false}, Case{char16_t(31), false}, Case{u' ', true}, Case{u'A', true}, Case{char16_t(0xFFFF), true}})
        EXPECT_EQ(c.has, font->HasCharacter(c.character)) << int(c.character);
    // Sign extension would show up here as -1 instead of 65535.
    EXPECT_EQ("NuvroEngine.Font::HasCharacter(System.Int32) 65535", m_Calls->Fakes().CallTexts().back());
    DestroyFakeEngineObject(font.Get());
    // With its engine object destroyed, the script handle still exists, but a call through it
    // raises instead of answering false.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { font->HasCharacter(u'A'); }));
}

TEST_F(FontTest, ARebuildTellsEveryListenerInOrderAndThenTheFontsOwnHandler)
{
    Ref<Font> plain = m_Calls->NewFont("Plain", true);
    Ref<Font> handled = m_Calls->NewFont("Handled", true);
    // Only one of the two fonts gets a handler, so "own" must be missing when the plain one is
    // rebuilt.
    handled->m_TextureRebuildHandler = &OwnHandler;
    Font::add_TextureRebuilt(&FirstListener);
    Font::add_TextureRebuilt(&SecondListener);
    // Adding the same listener twice is deliberate: duplicates are kept, and it is called once for
    // each time it was added.
    Font::add_TextureRebuilt(&FirstListener);

    Font::InvokeTextureRebuilt_Internal(plain);
    EXPECT_EQ((std::vector<std::string>{"first font", "second", "first font"}), s_Heard);
    s_Heard.clear();
    Font::InvokeTextureRebuilt_Internal(handled);
    EXPECT_EQ((std::vector<std::string>{"first font", "second", "first font", "own"}), s_Heard);

    s_Heard.clear();
    // Removal takes out one entry, the last match: first, second, first becomes first, second.
    // Taking the earliest match would leave second, first.
    Font::remove_TextureRebuilt(&FirstListener);
    Font::InvokeTextureRebuilt_Internal(handled);
    EXPECT_EQ((std::vector<std::string>{"first font", "second", "own"}), s_Heard);
}

TEST_F(FontTest, AFaultyListenerIsLoggedAndTheOthersStillRun)
{
    Ref<Font> font = m_Calls->NewFont("Sans", true);
    font->m_TextureRebuildHandler = &OwnHandler;
    Font::add_TextureRebuilt(&FaultyListener);
    Font::add_TextureRebuilt(&SecondListener);
    // An empty string means that no script exception left the call.
    EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { Font::InvokeTextureRebuilt_Internal(font); }));
    EXPECT_EQ((std::vector<std::string>{"faulty", "second", "own"}), s_Heard);
    // Exactly one entry: the faulty listener's exception is logged once, and the two handlers
    // after it add nothing.
    EXPECT_EQ((std::vector<std::string>{"exception: System.InvalidOperationException"}), m_Log);
}

TEST_F(FontTest, ARebuildOfNoFontTellsTheListenersThenRaises)
{
    Font::add_TextureRebuilt(&FirstListener);
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { Font::InvokeTextureRebuilt_Internal(nullptr); }));
    // The listener ran with null before the raise, which fixes the order of the loop and the null
    // check.
    EXPECT_EQ((std::vector<std::string>{"first null"}), s_Heard);
}

TEST_F(FontTest, LegacyTextComponentsSetTheirTextThroughTheEngine)
{
    Ref<TextMesh> mesh = NewFakeEngineObject<TextMesh>();
    Ref<GUIText> label = NewFakeEngineObject<GUIText>();
    mesh->set_text(System::String::New("Score"));
    // Null text is passed on as null and not replaced by an empty string.
    label->set_text(nullptr);
    EXPECT_EQ((std::vector<std::string>{"NuvroEngine.TextMesh::set_text(System.String) \"Score\"", "NuvroEngine.GUIText::set_text(System.String) null"}),
              m_Calls->Fakes().CallTexts());
    DestroyFakeEngineObject(mesh.Get());
    // Setters follow the same rule as getters: once the engine object is gone, the call raises.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->set_text(System::String::New("x")); }));
}
