// A seeded timeline of touches and keys, entries as the player's input timeline has them
// (time, touch phase and point, or a key's input), played through the standalone module
// into a drop-down and an input field made by the default controls: the list opens, an item
// is chosen, the field takes focus, is typed into and submitted.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/Controls/DefaultControls.h"
#include "ScriptApi/UI/Controls/Dropdown.h"
#include "ScriptApi/UI/Controls/FakeTextEntry.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector2;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Remembers the drop-down's values.
class TimelineValueListener : public NuvroEngine::NovaBehaviour
{
public:
    void OnChanged(int32_t value) { values.push_back(value); }
    std::vector<int32_t> values;
};
} // namespace

NUVRO_SCRIPT_CLASS(TimelineValueListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "TimelineValueListener") {}

namespace
{
// One step of the timeline. A touch uses phase and point, a key entry just the input string; the
// remaining members are fillers.
struct TimelineEntry
{
    double time;
    enum Kind
    {
        Touch,
        Key,
    } kind;
    TouchPhase phase;
    float x;
    float y;
    std::u16string input;
};

// Wires an event system, an input module fed by scripted touches, and a raycaster whose hits the
// test sets itself to a drop-down and an input field. Hit testing is therefore done by Under and
// not by the controls' real rects.
class ControlsTimelineTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        entry = std::make_unique<FakeTextEntry>();
        entry->platform = 2;
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        textCalls->m_EndOfTextRecord = true;
        builtinFont = textCalls->NewFont("Builtin", true);
        // Any request for a built-in resource gets the test font, whatever name or type is asked
        // for.
        host->fakes.Add<Object*(Object*, Object*)>("NuvroEngine.Resources::GetBuiltinResource", [this](Object*, Object*) { return static_cast<Object*>(builtinFont.Get()); })
            .Static();
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });

        Ref<GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<EventSystem>(systemObject.Get());
        system->OnEnable();
        source = host->AddComponent<TestScriptedInput>(systemObject.Get());
        module = host->AddComponent<StandaloneInputModule>(systemObject.Get());
        // The override makes the module read the scripted touches that Frame queues.
        module->set_inputOverride(source);
        module->OnEnable();
        raycaster = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
        raycaster->OnEnable();
        system->Update();

        canvasObject = host->NewRectGameObject(NuvroEngine::Rect{-500, -500, 1000, 1000}, NuvroEngine::Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
        DefaultControls::Resources resources{};
        Ref<GameObject> dropdownObject = DefaultControls::CreateDropdown(resources);
        host->SetParent(dropdownObject.Get(), canvasObject.Get());
        dropdown = dropdownObject->GetComponent<Dropdown>();
        dropdown->Awake();
        Ref<GameObject> fieldObject = DefaultControls::CreateInputField(resources);
        host->SetParent(fieldObject.Get(), canvasObject.Get());
        field = fieldObject->GetComponent<InputField>();
        field->set_caretBlinkRate(0);
        // The text gets a fixed area 140 wide and 20 high, since no layout pass in this test sizes
        // it.
        host->SetRect(field->textComponent()->rectTransform(), NuvroEngine::Rect{0, -20, 140, 20});

        values = host->AddComponent<TimelineValueListener>(host->NewGameObject().Get());
        dropdown->onValueChanged()->AddListener(Dropdown::DropdownEvent::Action(values.Get(), &TimelineValueListener::OnChanged));
        edits = host->AddComponent<InputFieldEditListener>(host->NewGameObject().Get());
        field->onValueChanged()->AddListener(InputField::OnChangeEvent::Action(edits.Get(), &InputFieldEditListener::OnChanged));
        field->onEndEdit()->AddListener(InputField::SubmitEvent::Action(edits.Get(), &InputFieldEditListener::OnEndEdit));
    }
    void TearDown() override
    {
        // The order matters. The references go first, then the static state and pools that could
        // still hold objects, then the host. The collection runs once these have let go, and the
        // text fakes are destroyed after it so that they outlive the objects that use them.
        dropdown = nullptr;
        field = nullptr;
        values = nullptr;
        edits = nullptr;
        system = nullptr;
        module = nullptr;
        source = nullptr;
        raycaster = nullptr;
        canvasObject = nullptr;
        builtinFont = nullptr;
        Selectable::ResetForTests();
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        EventSystem::ResetForTests();
        LayoutRebuilder::ResetForTests();
        ListPool<NuvroEngine::Vector3>::ResetForTests();
        ListPool<NuvroEngine::Vector4>::ResetForTests();
        ListPool<NuvroEngine::Vector2>::ResetForTests();
        ListPool<NuvroEngine::Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        host.reset();
        ScriptRuntime::CollectGarbage();
        textCalls.reset();
        entry.reset();
        UIEventTestFixture::TearDown();
    }
    // What the screen shows at a point: the open list's items (a row of 20 each from the
    // top at y 100), its blocker everywhere else while it is open, the drop-down's caption
    // at y 0, the input field at y -100.
    Ref<GameObject> Under(float, float y)
    {
        // An open list hides everything else. Were it still open when the field is tapped at y
        // -100, the tap would land on the blocker and the field would get no focus.
        if (dropdown->dropdownList() != nullptr)
        {
            // For y 50 this is 50 / 20 = 2.5, cut to row 2, the third item. Cutting goes towards
            // zero, so y 110 would also give row 0; the separate test of y against 100 keeps
            // points above the list out.
            const int32_t row = static_cast<int32_t>((100 - y) / 20);
            // With three items the rows cover y from 100 down to just above 40; at 40 the row is 3
            // and the blocker is hit.
            if (y <= 100 && row >= 0 && row < dropdown->items()->Count())
                return (*dropdown->items())[row]->gameObject();
            return dropdown->blocker();
        }
        if (y > -15 && y < 15)
            return dropdown->gameObject();
        if (y > -115 && y < -85)
            return field->gameObject();
        return nullptr;
    }
    // One frame: the entry's touch or keys, the event system, then the late update.
    void Frame(const TimelineEntry& e)
    {
        // The clock is set before anything is updated, so the input module and the controls see
        // the entry's own time.
        host->unscaledTime = static_cast<float>(e.time);
        source->touches.clear();
        if (e.kind == TimelineEntry::Touch)
        {
            // The hits are replaced for touches alone. A touch over nothing leaves the list empty.
            raycaster->hits.clear();
            if (Ref<GameObject> target = Under(e.x, e.y); target != nullptr)
            {
                RaycastResult hit{};
                hit.m_GameObject = target;
                raycaster->hits.push_back(hit);
            }
            source->touches.push_back(TestScriptedInput::MakeTouch(0, Vector2{e.x, e.y}, e.phase));
        }
        else
        {
            // Return and backspace are key codes of their own; other keys type their character.
            for (char16_t c : e.input)
            {
                // Backspace is sent as a key without a character, return as key 13 with its
                // character, and the rest as character alone. All keys of the string arrive in the
                // same frame.
                if (c == u'\b')
                    entry->Key(8);
                else
                    entry->Key(c == u'\r' ? 13 : 0, c);
            }
        }
        // The event system acts on the touch first, then the field takes focus and reads typed
        // keys in its late update. The scripted input is cleared after both have seen it, and
        // coroutines move on at the end of the frame.
        system->Update();
        field->LateUpdate();
        source->ClearFrame();
        host->StepCoroutines();
    }

    std::unique_ptr<FakeTextEntry> entry;
    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    Ref<NuvroEngine::Font> builtinFont;
    Ref<EventSystem> system;
    Ref<TestScriptedInput> source;
    Ref<StandaloneInputModule> module;
    Ref<TestRaycaster> raycaster;
    Ref<GameObject> canvasObject;
    Ref<Dropdown> dropdown;
    Ref<InputField> field;
    Ref<TimelineValueListener> values;
    Ref<InputFieldEditListener> edits;
};

TEST_F(ControlsTimelineTest, ASeededTimelineChoosesAnOptionAndTypesIntoTheField)
{
    // The seed makes runs repeatable. The checks do not depend on the exact jitter, only on steps
    // of about 0.1 to 0.14 s between entries.
    std::mt19937 random(217);
    std::uniform_real_distribution<float> jitter(0.0f, 0.04f);
    double time = 1;
    // Moves the clock on and returns the new time. Braced lists are evaluated from left to right,
    // so the entries get rising times in the order they are written.
    const auto next = [&] { return time += 0.1 + jitter(random); };
    std::vector<TimelineEntry> timeline = {
        // A tap on the caption opens the list.
        {next(), TimelineEntry::Touch, TouchPhase::Began, 0, 0, {}},
        {next(), TimelineEntry::Touch, TouchPhase::Ended, 0, 0, {}},
        // A tap on the third row chooses it.
        {next(), TimelineEntry::Touch, TouchPhase::Began, 0, 50, {}},
        {next(), TimelineEntry::Touch, TouchPhase::Ended, 0, 50, {}},
        // A tap on the field, typing, a mistake taken back and the return that submits.
        {next(), TimelineEntry::Touch, TouchPhase::Began, 0, -100, {}},
        {next(), TimelineEntry::Touch, TouchPhase::Ended, 0, -100, {}},
        {next(), TimelineEntry::Key, TouchPhase::Began, 0, 0, u"hex"},
        {next(), TimelineEntry::Key, TouchPhase::Began, 0, 0, u"\b"},
        {next(), TimelineEntry::Key, TouchPhase::Began, 0, 0, u"llo\r"},
    };
    for (size_t i = 0; i < timeline.size(); ++i)
    {
        SCOPED_TRACE(i);
        Frame(timeline[i]);
        // Entry 1 is the release of the first tap; the list opens on the release and not on the
        // press. The assertion is fatal because the items are read next.
        if (i == 1)
        {
            ASSERT_NE(nullptr, dropdown->dropdownList().Get()) << "the tap opened the list";
            EXPECT_EQ(3, dropdown->items()->Count());
        }
        // Entry 5 is the release over the field, so the focus is there before the first key entry
        // arrives.
        if (i == 5)
        {
            EXPECT_TRUE(field->isFocused()) << "focus is taken in the late update of the tap's frame";
        }
    }
    // One change, to index 2: the tap at y 50 fell on the third row. Opening the list reported
    // nothing.
    EXPECT_EQ((std::vector<int32_t>{2}), values->values);
    EXPECT_EQ("Third", dropdown->captionText()->text()->ToUtf8());
    EXPECT_EQ(nullptr, dropdown->blocker().Get());
    EXPECT_EQ("hello", field->text()->ToUtf8());
    EXPECT_FALSE(field->isFocused());
    // Keys that share a frame still report one change each: three for the first string, one for
    // the backspace and three for the last. The return adds no change and ends the edit, once,
    // with the finished text.
    EXPECT_EQ((std::vector<std::string>{"h", "he", "hex", "he", "hel", "hell", "hello"}), edits->changes);
    EXPECT_EQ((std::vector<std::string>{"hello"}), edits->endEdits);
}
} // namespace
