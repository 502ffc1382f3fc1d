#pragma once
// Test support: an input field on a 50 x 20 rect under the current event system, its label
// laid out on the text calls' grid (each character 10 wide, lines 20 high, the text's end
// one more record), the key queue, clipboard and keyboard of a fake text entry on a
// platform without an on-screen keyboard, and a listener of its two events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/Controls/FakeTextEntry.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace NuvroEngine::UI
{
// Remembers what the field reports.
class InputFieldEditListener : public NuvroEngine::NovaBehaviour
{
public:
    void OnChanged(Ref<System::String> text) { changes.push_back(text->ToUtf8()); }
    void OnEndEdit(Ref<System::String> text) { endEdits.push_back(text->ToUtf8()); }
    std::vector<std::string> changes;
    std::vector<std::string> endEdits;
};

class InputFieldTestFixture : public UIEventTestFixture
{
protected:
    using Strings = std::vector<std::string>;
    static constexpr int32_t kNoKeyboardPlatform = 2;
    static constexpr int32_t kShift = 1;
    static constexpr int32_t kControl = 2;

    void SetUp() override;
    void TearDown() override;

    // Focus asked for and taken in the next late update.
    void Focus()
    {
        field->ActivateInputField();
        field->LateUpdate();
        ASSERT_TRUE(field->isFocused());
    }
    // The text set, focused, the selection from the anchor to the focus, the reports cleared.
    void Start(const std::u16string& text, int32_t anchor, int32_t focus)
    {
        field->set_text(System::String::NewUtf16(text));
        Focus();
        field->m_CaretPosition = anchor;
        field->m_CaretSelectPosition = focus;
        listener->changes.clear();
        listener->endEdits.clear();
    }
    // One frame of the selected field: the queued events processed.
    void Frame() { field->OnUpdateSelected(ScriptRuntime::New<BaseEventData>(system)); }
    std::string TextOf() { return field->text()->ToUtf8(); }
    std::string Label() { return label->text()->ToUtf8(); }
    static std::string Utf8(const std::u16string& text) { return System::String::NewUtf16(text)->ToUtf8(); }

    std::unique_ptr<FakeTextEntry> entry;
    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    Ref<EventSystem> system;
    Ref<TestScriptedInput> source;
    Ref<StandaloneInputModule> module;
    Ref<Text> label;
    Ref<InputField> field;
    Ref<InputFieldEditListener> listener;
};
} // namespace NuvroEngine::UI
