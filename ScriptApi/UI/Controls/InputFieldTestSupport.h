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
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UI/StencilMaterialCache.h"

namespace NuvroEngine::UI
{
class InputFieldTestFixture : public UIEventTestFixture
{
protected:
    using Strings = std::vector<std::string>;
    static constexpr int32_t kNoKeyboardPlatform = 2;
    static constexpr int32_t kShift = 1;
    static constexpr int32_t kControl = 2;

    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        entry = std::make_unique<FakeTextEntry>();
        entry->platform = kNoKeyboardPlatform;
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        textCalls->m_EndOfTextRecord = true;

        Ref<NuvroEngine::GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<EventSystem>(systemObject.Get());
        system->OnEnable();
        source = host->AddComponent<TestScriptedInput>(systemObject.Get());
        module = host->AddComponent<StandaloneInputModule>(systemObject.Get());
        module->set_inputOverride(source);
        module->OnEnable();
        system->Update();

        Ref<NuvroEngine::GameObject> fieldObject = host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{0, 0, 0});
        Ref<NuvroEngine::GameObject> textObject =
            host->NewRectGameObject(NuvroEngine::Rect{0, -20, 50, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(textObject.Get());
        label = host->AddComponent<Text>(textObject.Get());
        label->set_font(textCalls->NewFont("Grid", true));
        field = host->AddComponent<InputField>(fieldObject.Get());
        field->set_textComponent(label);
        listener = host->AddComponent<InputFieldEditListener>(host->NewGameObject().Get());
        field->onValueChanged()->AddListener(InputField::OnChangeEvent::Action(listener.Get(), &InputFieldEditListener::OnChanged));
        field->onEndEdit()->AddListener(InputField::SubmitEvent::Action(listener.Get(), &InputFieldEditListener::OnEndEdit));
    }

    void TearDown() override
    {
        field = nullptr;
        label = nullptr;
        listener = nullptr;
        system = nullptr;
        module = nullptr;
        source = nullptr;
        Selectable::ResetForTests();
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        StencilMaterialCache::ResetForTests();
        EventSystem::ResetForTests();
        // The mesh builders' pooled lists die with the runtime.
        ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
        ListPool<Ref<Mask>>::ResetForTests();
        ListPool<Ref<MaskableGraphic>>::ResetForTests();
        ListPool<Ref<RectMask2D>>::ResetForTests();
        ListPool<NuvroEngine::Vector3>::ResetForTests();
        ListPool<NuvroEngine::Vector4>::ResetForTests();
        ListPool<NuvroEngine::Vector2>::ResetForTests();
        ListPool<NuvroEngine::Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        // The host holds the field and its label, which hold each other through the label's
        // callbacks; their generators go before the text calls do.
        host.reset();
        ScriptRuntime::CollectGarbage();
        textCalls.reset();
        entry.reset();
        UIEventTestFixture::TearDown();
    }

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
