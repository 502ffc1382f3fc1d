// Opening and closing the drop-down's list on the fake UI host: the list cloned from the
// template with an item per option, its blocker, its fade and the choice of an item.

#include "ScriptApi/UI/Controls/Dropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/GraphicRaycaster.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Rect;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Remembers the values the drop-down reports.
class DropdownChoiceListener : public NuvroEngine::NovaBehaviour
{
public:
    // Appends on each report, so a test can check how often the event fired as well as with which
    // values.
    void OnChanged(int32_t value) { values.push_back(value); }
    std::vector<int32_t> values;
};
} // namespace

NUVRO_SCRIPT_CLASS(DropdownChoiceListener, NuvroEngine::NovaBehaviour, "NuvroEngine.UI.Tests.dll", "NuvroEngine.UI.Tests", "DropdownChoiceListener") {}

namespace
{
// The cast is unchecked, so the object must come from NewRectGameObject.
NuvroEngine::RectTransform* RectOf(GameObject* gameObject)
{
    return static_cast<NuvroEngine::RectTransform*>(gameObject->transform().Get());
}

// A root canvas 1000 square around the origin; under it the drop-down with a template of a
// content row holding one item (a toggle with a label) 20 high.
class DropdownListTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        // A third of the list's 0.15 s fade, which fixes the alphas the fade test expects and
        // means six frames comfortably outlast any fade.
        host->unscaledDeltaTime = 0.05f;
        Ref<GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<EventSystem>(systemObject.Get());
        system->OnEnable();

        Ref<GameObject> canvasObject = host->NewRectGameObject(Rect{-500, -500, 1000, 1000}, Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
        Ref<GameObject> root = host->NewRectGameObject(Rect{-80, -15, 160, 30}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, canvasObject.Get());
        dropdown = host->AddComponent<Dropdown>(root.Get());
        // The template's rect runs from 0 down to -150 and its position is -15, the lower edge of
        // the 30 high control, so the list hangs directly below it.
        templateObject = host->NewRectGameObject(Rect{-80, -150, 160, 150}, Vector3{0, -15, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
        // A pivot on the top edge makes the opening direction visible later: it stays 1 for a list
        // opening down and becomes 0 once flipped.
        host->SetPivot(RectOf(templateObject.Get()), NuvroEngine::Vector2{0.5f, 1});
        // The content is 28 high around an item of 20, so the list's height has to account for
        // margins as well as for the items.
        Ref<GameObject> content = host->NewRectGameObject(Rect{-80, -28, 160, 28}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, templateObject.Get());
        Ref<GameObject> item = host->NewRectGameObject(Rect{-80, -10, 160, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, content.Get());
        host->AddComponent<Toggle>(item.Get());
        Ref<GameObject> itemLabel = host->NewRectGameObject(Rect{-70, -10, 140, 20}, Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, item.Get());
        Ref<Text> label = host->AddComponent<Text>(itemLabel.Get());

        dropdown->set_template(Ref<NuvroEngine::RectTransform>(RectOf(templateObject.Get())));
        dropdown->set_itemText(label);
        // Called by hand once the template and item text are in place.
        dropdown->Awake();
        auto texts = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        for (const char* text : {"one", "two", "three"})
            texts->Add(System::String::New(text));
        dropdown->AddOptions(texts);
        // Comes after the options, since a value written while there are none is ignored in play,
        // and before the listener is attached, so the setup itself is not recorded.
        dropdown->set_value(1);
        listener = host->AddComponent<DropdownChoiceListener>(host->NewGameObject().Get());
        dropdown->onValueChanged()->AddListener(Dropdown::DropdownEvent::Action(listener.Get(), &DropdownChoiceListener::OnChanged));
    }
    void TearDown() override
    {
        // The fixture's references go first, then the static registries, then the host, so that
        // the collection finds nothing still held from here. The text calls outlive the
        // collection, and the base fixture is taken down last, mirroring SetUp.
        dropdown = nullptr;
        templateObject = nullptr;
        listener = nullptr;
        system = nullptr;
        Selectable::ResetForTests();
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        EventSystem::ResetForTests();
        host.reset();
        ScriptRuntime::CollectGarbage();
        textCalls.reset();
        UIEventTestFixture::TearDown();
    }
    // Returns the class names in component order, so comparing against a list checks the order and
    // the absence of duplicates too.
    std::vector<std::string> ComponentClassesOf(GameObject* gameObject)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Component>>>();
        gameObject->GetComponents<NuvroEngine::Component>(list);
        std::vector<std::string> classes;
        for (int32_t i = 0; i < list->Count(); ++i)
            classes.push_back(ScriptRuntime::GetObjectClass((*list)[i].Get())->name);
        return classes;
    }

    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    Ref<EventSystem> system;
    Ref<Dropdown> dropdown;
    Ref<GameObject> templateObject;
    Ref<DropdownChoiceListener> listener;
};

TEST_F(DropdownListTest, OpeningListsEveryOptionWithTheChosenOneOnAndSelected)
{
    listener->values.clear();
    dropdown->Show();
    ASSERT_NE(nullptr, dropdown->dropdownList().Get());
    EXPECT_FALSE(templateObject->activeSelf()) << "the template stays hidden";
    // Inspects the template, not the clone: validation adds the last three in this order and
    // leaves them on it for later openings.
    EXPECT_EQ((std::vector<std::string>{"RectTransform", "Canvas", "GraphicRaycaster", "CanvasGroup"}), ComponentClassesOf(templateObject.Get()));
    Ref<NuvroEngine::Canvas> listCanvas = dropdown->dropdownList()->GetComponent<NuvroEngine::Canvas>();
    EXPECT_TRUE(listCanvas->overrideSorting());
    EXPECT_EQ(30000, listCanvas->sortingOrder());

    Ref<Dropdown::ItemList> items = dropdown->items();
    ASSERT_EQ(3, items->Count());
    const char* texts[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(texts[i], (*items)[i]->text()->text()->ToUtf8());
        EXPECT_EQ(i == 1, (*items)[i]->toggle()->isOn()) << i;
    }
    // Opening moves the selection to the entry of the current value, so keyboard navigation starts
    // there.
    EXPECT_EQ((*items)[1]->gameObject().Get(), system->currentSelectedGameObject().Get());
    EXPECT_EQ((*items)[1]->toggle().Get(), (*items)[0]->toggle()->navigation().selectOnDown().Get());
    EXPECT_EQ((*items)[0]->toggle().Get(), (*items)[1]->toggle()->navigation().selectOnUp().Get());
    // The first item at the top, each 20 high.
    EXPECT_GT((*items)[0]->rectTransform()->anchoredPosition().y, (*items)[1]->rectTransform()->anchoredPosition().y);
    EXPECT_EQ(20.0f, (*items)[2]->rectTransform()->sizeDelta().y);

    Ref<NuvroEngine::Canvas> blockerCanvas = dropdown->blocker()->GetComponent<NuvroEngine::Canvas>();
    EXPECT_EQ(29999, blockerCanvas->sortingOrder()) << "the blocker sorts just below the list";
    // Switching on the entry for value 1 while the list is built must not be reported as a choice.
    EXPECT_TRUE(listener->values.empty());
}

// Each step adds 0.05 / 0.15, a third of the way. Show already runs the first one, so the sample
// taken before any frame is 1/3, two frames bring it to 1, and the last frame shows that it stays
// there.
TEST_F(DropdownListTest, TheListFadesInOverAFewFramesOfRealTime)
{
    dropdown->Show();
    Ref<NuvroEngine::CanvasGroup> group = dropdown->dropdownList()->GetComponent<NuvroEngine::CanvasGroup>();
    std::vector<float> alphas{group->alpha()};
    for (int frame = 0; frame < 3; ++frame)
    {
        host->StepCoroutines();
        alphas.push_back(group->alpha());
    }
    ASSERT_EQ(4u, alphas.size());
    EXPECT_NEAR(1.0f / 3, alphas[0], 1e-5f) << "the first step runs as the fade starts";
    EXPECT_NEAR(2.0f / 3, alphas[1], 1e-5f);
    EXPECT_NEAR(1.0f, alphas[2], 1e-5f);
    EXPECT_NEAR(1.0f, alphas[3], 1e-5f);
}

TEST_F(DropdownListTest, AClickOnTheBlockerClosesTheListAndKeepsTheValue)
{
    listener->values.clear();
    dropdown->Show();
    Ref<GameObject> blocker = dropdown->blocker();
    Ref<PointerEventData> click = ScriptRuntime::New<PointerEventData>(system);
    // Calls the button's handler directly, so this covers the closing itself and not the raycast
    // that would lead to it.
    blocker->GetComponent<Button>()->OnPointerClick(click);
    EXPECT_EQ(nullptr, dropdown->blocker().Get());
    // The reference is still held here but compares equal to null once its object is destroyed,
    // hence the comparison instead of a look at the raw pointer.
    EXPECT_FALSE(blocker != nullptr) << "the blocker is destroyed at once";
    ASSERT_NE(nullptr, dropdown->dropdownList().Get()) << "the list fades out first";
    // Six frames are 0.3 s, twice the fade, after which the list must be gone.
    for (int frame = 0; frame < 6; ++frame)
        host->StepCoroutines();
    EXPECT_EQ(nullptr, dropdown->dropdownList().Get());
    EXPECT_EQ(1, dropdown->value());
    EXPECT_TRUE(listener->values.empty());
    // The selection returns from the removed entry to the control itself.
    EXPECT_EQ(dropdown->gameObject().Get(), system->currentSelectedGameObject().Get());
}

// Switching the toggle on is all it takes; no pointer event is involved. The third entry is child
// 3 of the content because the hidden template comes first, and it must still give value 2,
// reported exactly once.
TEST_F(DropdownListTest, ChoosingAnItemSetsTheValueAndCloses)
{
    listener->values.clear();
    dropdown->Show();
    (*dropdown->items())[2]->toggle()->set_isOn(true);
    EXPECT_EQ(2, dropdown->value());
    EXPECT_EQ((std::vector<int32_t>{2}), listener->values);
    EXPECT_EQ(nullptr, dropdown->blocker().Get());
}

TEST_F(DropdownListTest, AListNearTheCanvasBottomOpensAbove)
{
    dropdown->Show();
    EXPECT_EQ(1.0f, dropdown->dropdownList()->GetComponent<NuvroEngine::RectTransform>()->pivot().y) << "room below: opens down";
    // The first list has to finish fading and disappear before the second opening, or that would
    // not build a new one from the moved template.
    dropdown->Hide();
    for (int frame = 0; frame < 6; ++frame)
        host->StepCoroutines();
    // The template is moved rather than the control, because the clone takes its place from the
    // template.
    host->SetPosition(RectOf(templateObject.Get()), Vector3{0, -400, 0});
    dropdown->Show();
    EXPECT_EQ(0.0f, dropdown->dropdownList()->GetComponent<NuvroEngine::RectTransform>()->pivot().y) << "flipped upward";
}

// Closing normally waits for a fade run by a coroutine, which an inactive object cannot run. The
// reopening at the end shows that no stale list reference was left behind to block it.
TEST_F(DropdownListTest, HidingAnInactiveDropdownLetsALaterOpenWork)
{
    dropdown->Show();
    host->SetActive(dropdown->gameObject().Get(), false);
    dropdown->Hide();
    EXPECT_EQ(nullptr, dropdown->dropdownList().Get()) << "no coroutine can run: the list goes at once";
    host->SetActive(dropdown->gameObject().Get(), true);
    dropdown->Show();
    EXPECT_NE(nullptr, dropdown->dropdownList().Get());
}
} // namespace
