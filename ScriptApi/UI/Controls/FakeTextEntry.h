#pragma once
// Test support: the engine calls a text entry control makes beyond the fake UI host, on a
// fake call table. Key and command events wait in the GUI event queue until popped into
// a script event; the system clipboard is a string; the on-screen keyboard is one
// keyboard whose text, status, activity and selection the test sets and reads, with the
// arguments of every opening; the runtime platform answers what the test sets (8, the
// phone, unless changed). A listener behaviour remembers the texts a field reports.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine::UI
{
// Remembers what an input field reports, through its two events.
class InputFieldEditListener : public NuvroEngine::NovaBehaviour
{
public:
    void OnChanged(Ref<System::String> text) { changes.push_back(text->ToUtf8()); }
    void OnEndEdit(Ref<System::String> text) { endEdits.push_back(text->ToUtf8()); }
    std::vector<std::string> changes;
    std::vector<std::string> endEdits;
};

class FakeTextEntry
{
public:
    struct KeyEvent
    {
        int32_t type = 4;
        int32_t keyCode = 0;
        char16_t character = 0;
        int32_t modifiers = 0;
        std::u16string commandName;
    };
    struct KeyboardOpening
    {
        std::u16string text;
        uint32_t keyboardType = 0;
        bool autocorrection = false;
        bool multiline = false;
        bool secure = false;
        int32_t characterLimit = 0;
    };

    // Call after the script domain started; destroy before it stops.
    FakeTextEntry();
    ~FakeTextEntry();

    // A key press typing the character (0 for none) with the modifiers.
    void Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0) { queue.push_back(KeyEvent{4, keyCode, character, modifiers, {}}); }
    // Each character of the text typed as its own key press.
    void Type(const std::u16string& text);
    void Command(int32_t type, const std::u16string& name) { queue.push_back(KeyEvent{type, 0, 0, 0, name}); }

    std::deque<KeyEvent> queue;
    std::u16string clipboard;
    int32_t platform = 8;

    std::u16string keyboardText;
    int32_t keyboardStatus = 0;
    bool keyboardActive = true;
    int32_t keyboardCharacterLimit = 0;
    bool hideInput = false;
    std::vector<KeyboardOpening> openings;
    // Every text the field wrote into the keyboard, in order.
    std::vector<std::u16string> keyboardWrites;

private:
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<intptr_t, KeyEvent> m_Records;
    intptr_t m_NextRecord = 1;
};
} // namespace NuvroEngine::UI
