/*
 * Answers the engine calls behind the text editor from plain string arithmetic, so a test can work
 * out each pixel position and index by hand. SetUp clears the static answer fields and registers
 * the fakes before it gives the skin a text field style and a font. The fakes capture nothing and
 * read the static fields when called, so a test changes an answer by assigning a field, even after
 * SetUp. PixelOf, IndexAt and SizeOf share one grid of character and line sizes and must stay
 * consistent with each other, since cursor movement goes from index to pixel and back.
 */
#pragma once
// The text editor tests' fixture: the GUI script fixture with a monospaced stand-in for
// the style's text measuring and sizing (characters 10 points wide, lines 20 points
// tall, broken only at line feeds), a font that shows every character from the space on, and fakes
// of the platform calls the text field asks (platform, system family, composition text,
// on-screen keyboard), each answering what the test sets.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIScriptTestFixture.h"
#include "ScriptApi/IMGUIModule/GUISkin.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/TextEditor.h"
#include "ScriptApi/TextRenderingModule/Font.h"

class TextEditorFixture : public GUIScriptFixture
{
protected:
    static constexpr float kCharacterWidth = 10.0f;
    static constexpr float kLineHeight = 20.0f;
    static constexpr int32_t kDesktopPlatform = 2;
    static constexpr int32_t kMobilePlatform = 8;

    void SetUp() override
    {
        GUIScriptFixture::SetUp();
        // GoogleTest builds a new fixture object for each test, but static fields outlive it.
        // Without these resets, a family of 1 set by one test would still select the key bindings
        // of the next.
        s_Platform = kDesktopPlatform;
        s_Family = 0;
        s_Composition.clear();
        s_KeyboardText.clear();
        s_KeyboardStatus = 0;
        s_KeyboardsOpened = 0;
        s_KeyboardOpenedWith.clear();
        using ScriptRuntime::Object;
        using Text = ScriptRuntime::Ref<System::String>;
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The result goes out through the last pointer instead of being returned. The rectangle is
        // ignored, so positions count from the text's own origin, whatever the field's place on
        // screen.
        m_Fakes->Add<void(Object*, const Rectf*, Object*, int32_t, Vector2f*)>(
            "NuvroEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected",
            [](Object*, const Rectf*, Object* content, int32_t index, Vector2f* out) { *out = PixelOf(TextOf(content), index); });
        m_Fakes->Add<int32_t(Object*, const Rectf*, Object*, const Vector2f*)>(
            "NuvroEngine.GUIStyle::Internal_GetCursorStringIndex_Injected",
            [](Object*, const Rectf*, Object* content, const Vector2f* point) { return IndexAt(TextOf(content), *point); });
        m_Fakes->Add<float(System::IntPtr)>("NuvroEngine.GUIStyle::Internal_GetLineHeight", [](System::IntPtr) { return kLineHeight; });
        m_Fakes->Add<void(Object*, Object*, Vector2f*)>("NuvroEngine.GUIStyle::Internal_CalcSize_Injected",
                                                        [](Object*, Object* content, Vector2f* out) { *out = SizeOf(TextOf(content)); });
        // The width argument is dropped, so a narrow field never wraps its text: "ab\ncd" is 40
        // points tall at any width.
        m_Fakes->Add<float(Object*, Object*, float)>("NuvroEngine.GUIStyle::Internal_CalcHeight",
                                                     [](Object*, Object* content, float) { return SizeOf(TextOf(content)).y; });
        m_Fakes->Add<void(Object*, Object*)>("NuvroEngine.Font::Internal_CreateFont(NuvroEngine.Font,System.String)").Static();
        m_Fakes->Add<bool(Object*, int32_t)>("NuvroEngine.Font::HasCharacter(System.Int32)", [](Object*, int32_t code) { return code >= 32; }).Static();
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return s_Platform; });
        m_Fakes->Add<int32_t()>("NuvroEngine.SystemInfo::GetOperatingSystemFamily()", [] { return s_Family; });
        // The clock stands still at zero, so no time passes between two reads within a test.
        m_Fakes->Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [] { return 0.0f; });
        m_Fakes->Add<Text()>("NuvroEngine.Input::get_compositionString()", [] { return System::String::NewUtf16(s_Composition); });
        m_Fakes->Add<void(const Vector2f*)>("NuvroEngine.Input::set_compositionCursorPos_Injected(NuvroEngine.Vector2&)");
        m_Fakes->Add<System::IntPtr(TouchScreenKeyboard_InternalConstructorHelperArguments*, Text, Text)>(
            "NuvroEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(NuvroEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,"
            "System.String,System.String)",
            [](TouchScreenKeyboard_InternalConstructorHelperArguments*, Text text, Text) {
                s_KeyboardOpenedWith = text.Get() != nullptr ? std::u16string(text->View()) : std::u16string();
                // The running count doubles as the native handle. Incrementing before the cast
                // makes the first handle 1, so an opened keyboard never looks like a null pointer
                // and each one gets a different handle.
                return System::IntPtr{reinterpret_cast<void*>(intptr_t(++s_KeyboardsOpened))};
            });
        // The handle is ignored here and in the status fake, so all keyboards opened in a test
        // share one text and one status.
        m_Fakes->Add<Text(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::get_text()", [](System::IntPtr) { return System::String::NewUtf16(s_KeyboardText); });
        m_Fakes->Add<int32_t(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::get_status()", [](System::IntPtr) { return s_KeyboardStatus; });
        m_Fakes->Add<void(System::IntPtr)>("NuvroEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)");

        // Created after the fakes are registered, so that engine calls made while constructing the
        // style and the font find an answer.
        NuvroEngine::GUISkin& skin = *static_cast<NuvroEngine::GUISkin*>(m_Skin->GetInstance());
        skin.m_textField = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        skin.m_Font = ScriptRuntime::New<NuvroEngine::Font>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the fakes go first, then what the base fixture built.
        m_Fakes.reset();
        GUIScriptFixture::TearDown();
    }

    // An editor for a field that does not hold the keyboard focus.
    static ScriptRuntime::Ref<NuvroEngine::TextEditor> MakeEditor(const std::u16string& text, int32_t cursor, int32_t anchor, bool multiline = false)
    {
        auto editor = ScriptRuntime::New<NuvroEngine::TextEditor>();
        editor->m_Style = ScriptRuntime::New<NuvroEngine::GUIStyle>();
        // The focus test hands this same number to the GUI state to give the editor the keyboard,
        // so the two must stay equal.
        editor->m_ControlID = 987654;
        editor->m_Multiline = multiline;
        // The text has to come before the indices, because the index setters clamp to the current
        // text: on a still empty text a cursor of 5 would become 0.
        editor->set_text(System::String::NewUtf16(text));
        editor->set_cursorIndex(cursor);
        editor->set_anchorIndex(anchor);
        return editor;
    }
    // A null text reads as an empty one, so a comparison with u"" can't tell the two apart.
    static std::u16string TextOf(const NuvroEngine::TextEditor& editor)
    {
        const System::String* text = editor.m_Content->m_Text.Get();
        return text != nullptr ? std::u16string(text->View()) : std::u16string();
    }

    static inline int32_t s_Platform = kDesktopPlatform;
    static inline int32_t s_Family = 0;
    static inline std::u16string s_Composition;
    static inline std::u16string s_KeyboardText;
    static inline int32_t s_KeyboardStatus = 0;
    static inline int32_t s_KeyboardsOpened = 0;
    // The text the last keyboard was opened with.
    static inline std::u16string s_KeyboardOpenedWith;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;

private:
    // Serves the fakes, which receive the content as a plain object. The cast is unchecked, so
    // whatever is passed must be a GUIContent or null.
    static std::u16string TextOf(ScriptRuntime::Object* content)
    {
        const System::String* text = content != nullptr ? static_cast<NuvroEngine::GUIContent*>(content)->m_Text.Get() : nullptr;
        return text != nullptr ? std::u16string(text->View()) : std::u16string();
    }
    // The longest line's width by the number of lines.
    static Vector2f SizeOf(const std::u16string& text)
    {
        size_t longest = 0, lineStart = 0, lines = 1;
        // Runs one step past the last character so that the final line is measured too. For
        // "ab\ncd" the feed at 2 closes a line of 2 and the end at 5 closes another of 2, giving
        // 20 by 40 points. An empty text is still one line tall, and a trailing feed adds an empty
        // line.
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == u'\n')
            {
                longest = std::max(longest, i - lineStart);
                lineStart = i + 1;
                lines += i < text.size() ? 1 : 0;
            }
        return Vector2f(float(longest) * kCharacterWidth, float(lines) * kLineHeight);
    }
    // Counts UTF-16 units, so a surrogate pair is 20 points wide. Index 4 of "ab\ncd" gives (10,
    // 20), while index 2, the feed itself, still belongs to the first line at (20, 0).
    static Vector2f PixelOf(const std::u16string& text, int32_t index)
    {
        int32_t line = 0, lineStart = 0;
        for (int32_t i = 0; i < index && i < int32_t(text.size()); ++i)
            if (text[size_t(i)] == u'\n')
            {
                ++line;
                lineStart = i + 1;
            }
        return Vector2f(float(index - lineStart) * kCharacterWidth, float(line) * kLineHeight);
    }
    static int32_t IndexAt(const std::u16string& text, const Vector2f& point)
    {
        const int32_t wanted = int32_t(std::floor(point.y / kLineHeight));
        int32_t line = 0, lineStart = 0;
        size_t i = 0;
        // Stops at the start of the wanted line or at the end of the text, so a point below the
        // text falls on the last line and one above it on the first.
        for (; i < text.size() && line < wanted; ++i)
            if (text[i] == u'\n')
            {
                ++line;
                lineStart = int32_t(i) + 1;
            }
        const size_t lineEnd = text.find(u'\n', size_t(lineStart));
        const int32_t length = int32_t(lineEnd == std::u16string::npos ? text.size() : lineEnd) - lineStart;
        // Rounds to the nearest gap between characters, so x = 14 gives column 1 and x = 15 column
        // 2. The clamp keeps a point right of the text before the line's feed instead of running
        // into the next line.
        const int32_t column = std::clamp(int32_t(std::lround(point.x / kCharacterWidth)), 0, length);
        return lineStart + column;
    }
};
