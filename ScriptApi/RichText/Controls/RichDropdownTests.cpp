// The rich-text drop-down on the fake UI host: its value and caption, the list cloned from
// the template with an item per option, the choice of an item, the fade, the blocker, the
// delayed teardown, disabling, and templates it cannot use.

#include "ScriptApi/RichText/Controls/RichDropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
// Remembers the values the drop-down reports.
class RichDropdownValueListener : public NuvroEngine::NovaBehaviour
{
public:
    // Calls are kept in order, so a test can tell a repeated event from a single one.
    void OnChanged(int32_t value) { values.push_back(value); }
    std::vector<int32_t> values;
};
} // namespace RichText

// Registered like the control's own classes, so that the host can add the listener as a component.
NUVRO_SCRIPT_CLASS(RichText::RichDropdownValueListener, NuvroEngine::NovaBehaviour, "Nuvro.RichText.Tests.dll", "RichText.Tests", "RichDropdownValueListener") {}

namespace RichText
{
namespace
{
using NuvroEngine::GameObject;
using NuvroEngine::Rect;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The cast is unchecked and holds for objects made with NewRectGameObject, whose transform is a
// RectTransform.
NuvroEngine::RectTransform* RectOfObject(GameObject* gameObject)
{
    return static_cast<NuvroEngine::RectTransform*>(gameObject->transform().Get());
}

// A root canvas 1000 square around the origin; under it the drop-down with a rich caption
// and caption image, and a template of a content row holding one item (a toggle with a
// rich label) 20 high. Options A, B, C with B chosen; frames of 0.05 s real time.
class RichDropdownTest : public NuvroEngine::UI::UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        // Reporting play mode turns on ApplyValue's early return, which the checks on equal values
        // and empty options depend on.
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        host->unscaledDeltaTime = 0.05f;
        Ref<GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<NuvroEngine::UI::EventSystem>(systemObject.Get());
        // Enabled by hand, so that it can act as the event system through which the list selects
        // its item.
        system->OnEnable();

        canvasObject = host->NewRectGameObject(Rect{-500, -500, 1000, 1000}, Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
        Ref<GameObject> root = host->NewRectGameObject(Rect{-80, -15, 160, 30}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, canvasObject.Get());
        dropdown = host->AddComponent<RichDropdown>(root.Get());
        caption = host->AddComponent<TestRichTextComponent>(host->NewRectGameObject(Rect{}, Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get()).Get());
        captionImage = host->AddComponent<NuvroEngine::UI::Image>(host->NewRectGameObject(Rect{}, Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get()).Get());
        templateObject = host->NewRectGameObject(Rect{-80, -150, 160, 150}, Vector3{0, -15, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
        // With the pivot at the top centre the rect hangs down from its position, spanning 0 to
        // -150. The test on opening upwards reads this pivot's y.
        host->SetPivot(RectOfObject(templateObject.Get()), NuvroEngine::Vector2{0.5f, 1});
        // The content is 28 high around an item of 20, which leaves a margin of 8 that belongs to
        // no item.
        Ref<GameObject> content = host->NewRectGameObject(Rect{-80, -28, 160, 28}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, templateObject.Get());
        Ref<GameObject> item = host->NewRectGameObject(Rect{-80, -10, 160, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, content.Get());
        host->AddComponent<NuvroEngine::UI::Toggle>(item.Get());
        // The label is a child of the object with the toggle, so cloning the item gives each
        // option a label of its own.
        Ref<GameObject> itemLabel = host->NewRectGameObject(Rect{-70, -10, 140, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, item.Get());
        Ref<TestRichTextComponent> label = host->AddComponent<TestRichTextComponent>(itemLabel.Get());

        dropdown->set_captionText(caption);
        dropdown->set_captionImage(captionImage);
        dropdown->set_template(Ref<NuvroEngine::RectTransform>(RectOfObject(templateObject.Get())));
        dropdown->set_itemText(label);
        // Called after the references are set, because Awake hides the template it finds and
        // readies the tween runner that opening needs.
        dropdown->Awake();
        auto texts = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        for (const char* text : {"A", "B", "C"})
            texts->Add(System::String::New(text));
        dropdown->AppendOptions(texts);
        // Set before the listener is attached, so each test begins with index 1 and an empty
        // record.
        dropdown->set_value(1);
        listener = host->AddComponent<RichDropdownValueListener>(host->NewGameObject().Get());
        dropdown->onValueChanged()->AddListener(RichDropdownEvent::Action(listener.Get(), &RichDropdownValueListener::OnChanged));
    }
    // The fixture's references go first, then the static registries, then the host, and the
    // collection runs last. A reference still held at that point could keep its object alive into
    // the next test.
    void TearDown() override
    {
        dropdown = nullptr;
        caption = nullptr;
        captionImage = nullptr;
        templateObject = nullptr;
        canvasObject = nullptr;
        listener = nullptr;
        system = nullptr;
        NuvroEngine::UI::Selectable::ResetForTests();
        NuvroEngine::UI::CanvasUpdateRegistry::ResetForTests();
        NuvroEngine::UI::Graphic::ResetForTests();
        NuvroEngine::UI::EventSystem::ResetForTests();
        RichTextParsingUtilities::ResetStatics();
        host.reset();
        ScriptRuntime::CollectGarbage();
        UIEventTestFixture::TearDown();
    }
    std::string Caption() { return caption->text()->ToUtf8(); }
    // Frames of 0.05 s on the real-time clock.
    void Frames(int count)
    {
        // The clock moves before the coroutines are stepped, so each step sees the time of its own
        // frame. Six frames make 0.3 s.
        for (int frame = 0; frame < count; ++frame)
        {
            host->unscaledTime += host->unscaledDeltaTime;
            host->StepCoroutines();
        }
    }

    Ref<NuvroEngine::UI::EventSystem> system;
    Ref<GameObject> canvasObject;
    Ref<RichDropdown> dropdown;
    Ref<TestRichTextComponent> caption;
    Ref<NuvroEngine::UI::Image> captionImage;
    Ref<GameObject> templateObject;
    Ref<RichDropdownValueListener> listener;
};

TEST_F(RichDropdownTest, TheValueStaysWithinTheOptionsAndTheSilentFormRaisesNothing)
{
    EXPECT_EQ("B", Caption());
    // Three options give a top index of 2, so 7 is cut to 2, and the listener receives the clamped
    // value rather than the 7.
    dropdown->set_value(7);
    EXPECT_EQ(2, dropdown->value());
    EXPECT_EQ("C", Caption());
    EXPECT_EQ((std::vector<int32_t>{2}), listener->values);
    dropdown->SetValueSilently(0);
    EXPECT_EQ("A", Caption());
    // The record still holds just the earlier 2, so the silent change to 0 raised nothing.
    EXPECT_EQ((std::vector<int32_t>{2}), listener->values);
    // This marker comes from set_value(7); the silent path returns before it would add one.
    EXPECT_EQ("marker RichDropdown.value", host->profilerSamples.back());

    dropdown->RemoveAllOptions();
    EXPECT_EQ(0, dropdown->value());
    // The fallback's wording is left open: it must show something, and it must not be the old
    // option.
    EXPECT_FALSE(Caption().empty()) << "the fallback caption";
    EXPECT_NE("A", Caption());
    EXPECT_FALSE(captionImage->enabled());
    // The option count is 0, so ApplyValue returns before clamping and the value stays at the 0
    // set by RemoveAllOptions.
    dropdown->set_value(1);
    EXPECT_EQ(0, dropdown->value()) << "no options: ignored while playing";
}

TEST_F(RichDropdownTest, OpeningListsEveryOptionWithTheChosenOneOnAndSelected)
{
    listener->values.clear();
    dropdown->Open();
    ASSERT_TRUE(dropdown->isOpen());
    EXPECT_FALSE(templateObject->activeSelf()) << "the template stays hidden";
    // SetUp gives the template no canvas, so the one found here was added in the course of
    // opening.
    Ref<NuvroEngine::Canvas> templateCanvas = templateObject->GetComponent<NuvroEngine::Canvas>();
    ASSERT_NE(nullptr, templateCanvas.Get());
    EXPECT_TRUE(templateCanvas->overrideSorting());
    EXPECT_EQ(30000, templateCanvas->sortingOrder());

    Ref<RichDropdown::ItemList> items = dropdown->items();
    ASSERT_EQ(3, items->Count());
    const char* texts[] = {"A", "B", "C"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(texts[i], (*items)[i]->text()->text()->ToUtf8());
        // Only index 1, the value chosen in SetUp, may be on.
        EXPECT_EQ(i == 1, (*items)[i]->toggle()->isOn()) << i;
    }
    EXPECT_EQ((*items)[1]->gameObject().Get(), system->currentSelectedGameObject().Get());
    // Neighbours are linked both ways: down from the first item leads to the second, and up from
    // the second leads back.
    EXPECT_EQ((*items)[1]->toggle().Get(), (*items)[0]->toggle()->navigation().selectOnDown().Get());
    EXPECT_EQ((*items)[0]->toggle().Get(), (*items)[1]->toggle()->navigation().selectOnUp().Get());
    EXPECT_GT((*items)[0]->rectTransform()->anchoredPosition().y, (*items)[1]->rectTransform()->anchoredPosition().y) << "the first option on top";
    // One below the list's 30000, so the items lie in front of the blocker and clicks on them do
    // not close the list unchosen.
    EXPECT_EQ(29999, dropdown->blocker()->GetComponent<NuvroEngine::Canvas>()->sortingOrder());
    // Switching the chosen toggle on while the list is built must not count as a choice.
    EXPECT_TRUE(listener->values.empty());
}

TEST_F(RichDropdownTest, ChoosingAnItemSetsTheValueOnlyWhenItChangesAndAlwaysCloses)
{
    const struct
    {
        int32_t chosen;
        // Each case starts from value 1: choosing 2 raises one event, choosing 1 again raises
        // none, and both must close the list.
        std::vector<int32_t> raised;
    } cases[] = {{2, {2}}, {1, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        dropdown->SetValueSilently(1);
        listener->values.clear();
        dropdown->Open();
        ASSERT_TRUE(dropdown->isOpen());
        Ref<NuvroEngine::UI::Toggle> toggle = (*dropdown->items())[c.chosen]->toggle();
        // The toggle of index 1 is already on, and switching it on again would be no change, so
        // the handler is called directly. The toggle of index 2 is off and reaches the handler
        // through its own event.
        if (toggle->isOn())
            dropdown->HandleItemToggled(toggle);
        else
            toggle->set_isOn(true);
        EXPECT_EQ(c.chosen, dropdown->value());
        EXPECT_EQ(c.raised, listener->values);
        EXPECT_EQ(nullptr, dropdown->blocker().Get()) << "closing takes the blocker down at once";
        // Six frames are 0.3 s, twice the 0.15 s that the fade takes, so the next case starts from
        // a closed list.
        Frames(6);
        EXPECT_FALSE(dropdown->isOpen());
    }
}

TEST_F(RichDropdownTest, TheListFadesInAndReopensOnlyOnceTheClosingListIsGone)
{
    dropdown->Open();
    Ref<NuvroEngine::CanvasGroup> group = dropdown->list()->GetComponent<NuvroEngine::CanvasGroup>();
    // The first sample is taken before a frame has passed, so it shows what opening alone has done
    // to the alpha.
    std::vector<float> alphas{group->alpha()};
    Frames(2);
    alphas.push_back(group->alpha());
    // One step of 0.05 s in a fade of 0.15 s gives a third; the two frames after it bring the sum
    // to 0.15 s and the alpha to 1.
    EXPECT_NEAR(1.0f / 3, alphas[0], 1e-5f) << "the first step runs as the fade starts";
    EXPECT_NEAR(1.0f, alphas[1], 1e-5f) << "0.15 s after opening";

    // Kept for comparison after the second Open: finding the same object again proves that no new
    // list was built.
    Ref<GameObject> closing = dropdown->list();
    Ref<GameObject> blocker = dropdown->blocker();
    blocker->GetComponent<NuvroEngine::UI::Button>()->OnPointerClick(ScriptRuntime::New<NuvroEngine::UI::PointerEventData>(system));
    // The local reference still points at the blocker, so this null comparison tells that the
    // object itself was destroyed.
    EXPECT_FALSE(blocker != nullptr) << "a click on the blocker closes";
    dropdown->Open();
    EXPECT_EQ(closing.Get(), dropdown->list().Get()) << "reopening while the old list fades does nothing";
    // The host's stepper resumes the teardown after its real-time wait in one step.
    Frames(1);
    EXPECT_FALSE(dropdown->isOpen()) << "the delayed teardown ran";
    // Closing through the blocker chooses nothing, so the value from SetUp remains.
    EXPECT_EQ(1, dropdown->value());
    dropdown->Open();
    EXPECT_TRUE(dropdown->isOpen());
}

TEST_F(RichDropdownTest, AListThatWouldLeaveTheCanvasBottomOpensUpwards)
{
    dropdown->Open();
    EXPECT_EQ(1.0f, dropdown->list()->GetComponent<NuvroEngine::RectTransform>()->pivot().y) << "room below: opens down";
    dropdown->Close();
    Frames(6);
    // The template's rect reaches 150 below its position. At the original y of -15 it ends at
    // -165, well inside the canvas; at -400 it would end at -550, past the canvas bottom at -500.
    host->SetPosition(RectOfObject(templateObject.Get()), Vector3{0, -400, 0});
    dropdown->Open();
    EXPECT_EQ(0.0f, dropdown->list()->GetComponent<NuvroEngine::RectTransform>()->pivot().y) << "flipped upwards";
}

TEST_F(RichDropdownTest, DisablingTheControlTakesListAndBlockerDownAtOnce)
{
    dropdown->Open();
    // Both objects are held here so that the last checks can see that they were destroyed, not
    // merely that the control let go of them.
    Ref<GameObject> list = dropdown->list();
    Ref<GameObject> blocker = dropdown->blocker();
    dropdown->OnDisable();
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(nullptr, dropdown->blocker().Get());
    EXPECT_FALSE(list != nullptr);
    EXPECT_FALSE(blocker != nullptr);
}

TEST_F(RichDropdownTest, AMissingOrUnusableTemplateLogsAndNeverOpens)
{
    // A bare rect under the control: it can be set as the template but has no toggle to serve as
    // an item.
    Ref<GameObject> bare = host->NewRectGameObject(Rect{0, 0, 160, 150}, Vector3{}, NuvroEngine::Quaternion{0, 0, 0, 1}, dropdown->gameObject().Get());
    const struct
    {
        const char* name;
        NuvroEngine::RectTransform* templateRect;
        const char* logged;
    } cases[] = {{"none", nullptr, "no template"}, {"no toggle", RectOfObject(bare.Get()), "no toggle"}};
    // The fixture has not opened the list, so m_ValidTemplate is still false and each case goes
    // through the check in Open.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        host->log.clear();
        dropdown->set_template(Ref<NuvroEngine::RectTransform>(c.templateRect));
        dropdown->Open();
        // Exactly one message for each attempt; the text searched for below tells which check
        // refused the template.
        ASSERT_EQ(1u, host->log.size());
        EXPECT_NE(std::string::npos, host->log[0].find(c.logged)) << host->log[0];
        EXPECT_FALSE(dropdown->isOpen());
        EXPECT_FALSE(dropdown->m_ValidTemplate);
    }
    // Open returns before it switches the template on when the check fails, so nothing here may
    // leave it showing.
    EXPECT_FALSE(bare->activeSelf()) << "the unusable template is left inactive";
}
} // namespace
} // namespace RichText
