/*
 * Builds the scene in which the input field tests run and gives them short helpers to drive it.
 * SetUp registers engine calls as fakes that read the fixture's own members, then creates the
 * event system, the nested canvas, field, viewport and label, and finally the listeners. A test
 * changes those members to simulate input, calls Focus or Start, and then uses Place, Pointer,
 * Frame or Drawn to act and observe. TearDown releases the references, the shared static state and
 * the host, in that order.
 */
#pragma once
// Test support: a rich-text input field under a canvas and the current event system, its
// label laid out on the monospace grid (10 wide, lines 20 high) inside a 100 x 20 viewport
// at the origin, so that a screen point (x, y) is the label's local point. The key queue,
// clipboard and keyboard are a fake text entry's on a platform without an on-screen
// keyboard unless changed; the keyboard's selection, the keys held or pressed this frame
// and the playing flag are the fixture's. Listeners remember the field's text events.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/Controls/TestMonospaceRichText.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/UI/Controls/FakeTextEntry.h"
#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
// Remembers what the keyboard status event and the submit event report.
class RichInputFieldReportListener : public NuvroEngine::NovaBehaviour
{
public:
    // Statuses are appended in the order they arrive, so a test can check both their number and
    // their sequence. A test that wants only later ones clears the list itself.
    void OnKeyboardStatus(int32_t status) { statuses.push_back(status); }
    // The text is converted to a UTF-8 std::string at once, so the record does not depend on the
    // script string living on.
    void OnText(ScriptRuntime::Ref<System::String> text) { texts.push_back(text->ToUtf8()); }
    std::vector<int32_t> statuses;
    std::vector<std::string> texts;
};

class RichInputFieldFixture : public NuvroEngine::UI::UIEventTestFixture
{
protected:
    using Strings = std::vector<std::string>;
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    static constexpr int32_t kNoKeyboardPlatform = 2;
    // Assigned to entry->platform by a test before it calls Focus, since the keyboard is opened
    // during focusing.
    static constexpr int32_t kPhonePlatform = 8;

    void SetUp() override
    {
        // The base fixture goes first because the host used in all the following steps is
        // inherited from it.
        UIEventTestFixture::SetUp();
        entry = std::make_unique<NuvroEngine::UI::FakeTextEntry>();
        entry->platform = kNoKeyboardPlatform;
        // The fake reads the member at each call, so a test can switch playing in the middle and
        // the next query sees it.
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [this] { return playing; });
        host->fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetKeyInt(NuvroEngine.KeyCode)", [this](int32_t key) { return keysHeld.count(key) != 0; }).Static();
        // Nothing here empties the set when a frame passes. A key put into keysDown counts as
        // newly pressed at every query until the test removes it.
        host->fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetKeyDownInt(NuvroEngine.KeyCode)", [this](int32_t key) { return keysDown.count(key) != 0; })
            .Static();
        // Reading and setting the selection share one pair of start and length, so what the field
        // sets is what it reads back, and a test can preset or inspect it.
        host->fakes.Add<void(int32_t*, int32_t*)>("NuvroEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)", [this](int32_t* start, int32_t* length) {
            *start = keyboardSelection.first;
            *length = keyboardSelection.second;
        });
        host->fakes.Add<void(int32_t, int32_t)>("NuvroEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)",
                                                [this](int32_t start, int32_t length) { keyboardSelection = {start, length}; });
        host->fakes.Add<void(ScriptRuntime::Object*)>("NuvroEngine.Transform::SetAsFirstSibling()",
                                                      [this](ScriptRuntime::Object* transform) { firstSiblings.push_back(transform); });
        host->fakes.Add<float(ScriptRuntime::Object*)>("NuvroEngine.Canvas::get_scaleFactor()",
                                                       [this](ScriptRuntime::Object* canvas) { return host->canvasStates[canvas].scaleFactor; });
        // Every transform keeps the identity rotation and unit scale.
        host->fakes.Add<void(ScriptRuntime::Object*, float*)>("NuvroEngine.Transform::get_localRotation_Injected(NuvroEngine.Quaternion&)",
                                                              [](ScriptRuntime::Object*, float* out) {
                                                                  // The identity quaternion: x, y and z are 0 and w is
                                                                  // 1.
                                                                  out[0] = out[1] = out[2] = 0.0f;
                                                                  out[3] = 1.0f;
                                                              });
        // Whatever is set, the getter above goes on answering the identity, so label, viewport and
        // screen coordinates differ by offsets alone.
        host->fakes.Add<void(ScriptRuntime::Object*, const float*)>("NuvroEngine.Transform::set_localRotation_Injected(NuvroEngine.Quaternion&)");
        host->fakes.Add<void(ScriptRuntime::Object*, float*)>("NuvroEngine.Transform::get_localScale_Injected(NuvroEngine.Vector3&)",
                                                              [](ScriptRuntime::Object*, float* out) { out[0] = out[1] = out[2] = 1.0f; });
        host->fakes.Add<void(ScriptRuntime::Object*, const float*)>("NuvroEngine.Transform::set_localScale_Injected(NuvroEngine.Vector3&)");

        Ref<NuvroEngine::GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<NuvroEngine::UI::EventSystem>(systemObject.Get());
        // The tests call the engine's life cycle methods by hand. The event system is enabled
        // before the input module is added, and its first update comes after the module is
        // enabled.
        system->OnEnable();
        source = host->AddComponent<NuvroEngine::UI::TestScriptedInput>(systemObject.Get());
        module = host->AddComponent<NuvroEngine::UI::StandaloneInputModule>(systemObject.Get());
        // The module reads its input from the scripted source, which tests control through members
        // such as hasTouch.
        module->set_inputOverride(source);
        module->OnEnable();
        system->Update();

        canvasObject = host->NewRectGameObject(NuvroEngine::Rect{-500, -500, 1000, 1000}, NuvroEngine::Vector3{0, 0, 0});
        canvas = host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
        // The rectangle starts at y = -20 and is 20 high, so it reaches from -20 up to 0 with its
        // top left corner at the origin. Viewport and label use the same rectangle, each a child
        // of the one before, which is why a y of -10 hits the middle of the first line.
        fieldObject = host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, canvasObject.Get());
        Ref<NuvroEngine::GameObject> viewportObject =
            host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, fieldObject.Get());
        Ref<NuvroEngine::GameObject> labelObject =
            host->NewRectGameObject(NuvroEngine::Rect{0, -20, 100, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, viewportObject.Get());
        viewport = viewportObject->GetComponent<NuvroEngine::RectTransform>();
        label = host->AddComponent<TestMonospaceRichText>(labelObject.Get());
        // The label gets its font asset before it is handed to the field.
        label->m_fontAsset = NuvroEngine::NewFakeEngineObject<RichFontAsset>();
        field = host->AddComponent<RichInputField>(fieldObject.Get());
        // Label and viewport are assigned before OnEnable, so the field already has both when it
        // is enabled.
        field->set_textComponent(label);
        field->set_textViewport(viewport);
        field->OnEnable();

        listener = host->AddComponent<NuvroEngine::UI::InputFieldEditListener>(host->NewGameObject().Get());
        // The listeners are attached last, after the field is set up and enabled, so their lists
        // start without anything that happened during setup.
        field->onValueChanged()->AddListener(RichInputField::TextEvent::Action(listener.Get(), &NuvroEngine::UI::InputFieldEditListener::OnChanged));
        field->onEndEdit()->AddListener(RichInputField::TextEvent::Action(listener.Get(), &NuvroEngine::UI::InputFieldEditListener::OnEndEdit));
        reports = host->AddComponent<RichInputFieldReportListener>(host->NewGameObject().Get());
        field->onKeyboardStatusChanged()->AddListener(
            RichInputField::KeyboardStatusEvent::Action(reports.Get(), &RichInputFieldReportListener::OnKeyboardStatus));
        field->onSubmit()->AddListener(RichInputField::TextEvent::Action(reports.Get(), &RichInputFieldReportListener::OnText));
    }

    void TearDown() override
    {
        // The script references are dropped before the garbage collection below; an object still
        // held here would count as in use and survive it.
        field = nullptr;
        label = nullptr;
        viewport = nullptr;
        listener = nullptr;
        reports = nullptr;
        system = nullptr;
        module = nullptr;
        source = nullptr;
        canvas = nullptr;
        canvasObject = nullptr;
        fieldObject = nullptr;
        // These classes and pools keep static state that outlives a fixture. Without the resets,
        // entries from one test would still be there in the next.
        NuvroEngine::UI::Selectable::ResetForTests();
        NuvroEngine::UI::CanvasUpdateRegistry::ResetForTests();
        NuvroEngine::UI::Graphic::ResetForTests();
        RichTextEvents::ResetForTests();
        RichTextParsingUtilities::ResetStatics();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector3>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector4>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Vector2>::ResetForTests();
        NuvroEngine::UI::ListPool<NuvroEngine::Color32>::ResetForTests();
        NuvroEngine::UI::ListPool<int32_t>::ResetForTests();
        // The host goes once nothing in the fixture refers to its objects, and then the collection
        // runs. The text entry is freed after both, so it is still in place while they work.
        host.reset();
        ScriptRuntime::CollectGarbage();
        entry.reset();
        UIEventTestFixture::TearDown();
    }

    // Focus asked for and taken in the next late update.
    void Focus()
    {
        // BeginEditing only records the request; the late update carries it out and, where
        // allowed, opens the keyboard. A failed assertion here returns from this helper alone, and
        // the calling test goes on.
        field->BeginEditing();
        field->LateUpdate();
        ASSERT_TRUE(field->isFocused());
    }
    // The text set, focused, the string selection from the anchor to the focus with the
    // caret records found from it, the reports cleared.
    void Start(const std::u16string& text, int32_t anchor, int32_t focus)
    {
        field->set_text(System::String::NewUtf16(text));
        Focus();
        // The selection is placed after focusing, because taking the focus can itself change the
        // selection, for instance by selecting all.
        Place(anchor, focus);
        // Only the changes and end edits are cleared. The statuses and submitted texts in the
        // other listener stay as they are.
        listener->changes.clear();
        listener->endEdits.clear();
    }
    void Place(int32_t anchor, int32_t focus)
    {
        // Writes the positions straight into the field, with no events or redraw requested here.
        // String positions count every character including tags, caret positions count the label's
        // records, so both pairs must be set together. In "a<b>b</b>c" string position 4 gives
        // caret position 1. The text has to be set before, as the lookup works on it.
        field->m_stringAnchorPosition = anchor;
        field->m_stringFocusPosition = focus;
        field->m_caretAnchorPosition = field->CaretFromStringIndex(anchor);
        field->m_caretFocusPosition = field->CaretFromStringIndex(focus);
    }
    // One frame of the selected field: the queued events processed.
    void Frame() { field->OnUpdateSelected(ScriptRuntime::New<NuvroEngine::UI::BaseEventData>(system)); }
    Ref<NuvroEngine::UI::PointerEventData> Pointer(float x, float y)
    {
        // Makes a new event at each call, so a second press is told apart by the host's time and
        // not by a reused object. Coordinates inside the field run from 0 to 100 in x and from 0
        // down to -20 in y.
        Ref<NuvroEngine::UI::PointerEventData> pointer = ScriptRuntime::New<NuvroEngine::UI::PointerEventData>(system);
        pointer->set_button(NuvroEngine::UI::PointerButton::Left);
        pointer->set_position(NuvroEngine::Vector2{x, y});
        return pointer;
    }
    // The quads of a helper as (left, bottom, right, top).
    static std::vector<std::vector<float>> QuadsOf(NuvroEngine::UI::VertexHelper& helper)
    {
        std::vector<std::vector<float>> quads;
        // Four vertices form a quad, and the first and third are opposite corners. Taking the
        // minimum and maximum of the two makes the result independent of the corner the quad
        // starts from: (12, 0) and (10, -20) give 10, -20, 12, 0. Fewer than four vertices left at
        // the end are ignored.
        for (int32_t i = 0; i + 3 < helper.currentVertCount(); i += 4)
        {
            NuvroEngine::UIVertex first{}, third{};
            helper.PopulateUIVertex(&first, i);
            helper.PopulateUIVertex(&third, i + 2);
            quads.push_back({std::min(first.position.x, third.position.x), std::min(first.position.y, third.position.y),
                             std::max(first.position.x, third.position.x), std::max(first.position.y, third.position.y)});
        }
        return quads;
    }
    // The quads the caret pass draws now, after the render stage's pass has run.
    std::vector<std::vector<float>> Drawn()
    {
        field->Rebuild(NuvroEngine::UI::CanvasUpdate::LatePreRender);
        Ref<NuvroEngine::UI::VertexHelper> helper = ScriptRuntime::New<NuvroEngine::UI::VertexHelper>();
        // A selection is drawn as a highlight, and an empty one as a caret. A read-only field
        // takes the highlight path even when nothing is selected, so the caret is not generated
        // for it.
        if (field->selectionStringAnchorPosition() != field->selectionStringFocusPosition() || field->readOnly())
            field->GenerateHighlight(helper.Get());
        else
            field->GenerateCaret(helper.Get());
        // The quads are copied out before the helper is disposed, so the returned list does not
        // depend on it.
        std::vector<std::vector<float>> quads = QuadsOf(*helper);
        helper->Dispose();
        return quads;
    }
    // The label's offset within the viewport, its parent, which lets a test see whether the label
    // has been shifted.
    NuvroEngine::Vector2 LabelPosition() { return label->rectTransform()->anchoredPosition(); }
    std::string TextOf() { return field->text()->ToUtf8(); }

    // Created anew in SetUp for each test, so queue, openings and keyboard state never carry over
    // from one test to another.
    std::unique_ptr<NuvroEngine::UI::FakeTextEntry> entry;
    // This and the following plain members need no reset in TearDown, as the test framework
    // constructs a new fixture object for each test.
    bool playing = true;
    std::set<int32_t> keysHeld;
    std::set<int32_t> keysDown;
    std::pair<int32_t, int32_t> keyboardSelection{0, 0};
    // The transforms moved to the front of their siblings.
    std::vector<const ScriptRuntime::Object*> firstSiblings;
    // These references keep the scene's objects alive while a test runs. Each one is set to null
    // in TearDown, and a reference added here needs the same.
    Ref<NuvroEngine::UI::EventSystem> system;
    Ref<NuvroEngine::UI::TestScriptedInput> source;
    Ref<NuvroEngine::UI::StandaloneInputModule> module;
    Ref<NuvroEngine::GameObject> canvasObject;
    Ref<NuvroEngine::Canvas> canvas;
    Ref<NuvroEngine::GameObject> fieldObject;
    Ref<NuvroEngine::RectTransform> viewport;
    Ref<TestMonospaceRichText> label;
    Ref<RichInputField> field;
    Ref<NuvroEngine::UI::InputFieldEditListener> listener;
    Ref<RichInputFieldReportListener> reports;
};
} // namespace RichText
