// The default controls' hierarchies on the fake UI host: objects, parents, anchors and
// size deltas per control, the input field's hint and the drop-down's hidden template that
// opens with its three options.

#include "ScriptApi/UI/Controls/DefaultControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/Controls/Dropdown.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Vector2;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

// Anchors a control sets itself (a handle or fill it moves with its value) are not compared.
constexpr Vector2 kPlacedByControl{-1, -1};

struct Placement
{
    std::string name;
    std::string parent;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 sizeDelta;
    bool operator==(const Placement& other) const
    {
        const bool anchorsCompared = anchorMin.x != kPlacedByControl.x && other.anchorMin.x != kPlacedByControl.x;
        const bool anchorsEqual = anchorMin.x == other.anchorMin.x && anchorMin.y == other.anchorMin.y && anchorMax.x == other.anchorMax.x && anchorMax.y == other.anchorMax.y;
        return name == other.name && parent == other.parent && (!anchorsCompared || anchorsEqual) && sizeDelta.x == other.sizeDelta.x &&
               sizeDelta.y == other.sizeDelta.y;
    }
};
void PrintTo(const Placement& p, std::ostream* out)
{
    *out << p.name << " in " << p.parent << " (" << p.anchorMin.x << "," << p.anchorMin.y << ")-(" << p.anchorMax.x << "," << p.anchorMax.y << ") size ("
         << p.sizeDelta.x << "," << p.sizeDelta.y << ")";
}

class DefaultControlsTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        builtinFont = textCalls->NewFont("Builtin", true);
        host->fakes.Add<Object*(Object*, Object*)>("NuvroEngine.Resources::GetBuiltinResource", [this](Object*, Object*) { return static_cast<Object*>(builtinFont.Get()); })
            .Static();
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        host->fakes.Add<Ref<System::String>()>("NuvroEngine.Input::get_compositionString()", [] { return System::String::Empty(); });
    }
    void TearDown() override
    {
        builtinFont = nullptr;
        Selectable::ResetForTests();
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        EventSystem::ResetForTests();
        LayoutRebuilder::ResetForTests();
        host.reset();
        ScriptRuntime::CollectGarbage();
        textCalls.reset();
        UIEventTestFixture::TearDown();
    }
    std::string NameOf(GameObject* gameObject) { return host->names[gameObject]; }
    // Every object below the root, depth first in child order.
    void Walk(NuvroEngine::Transform* transform, std::vector<Placement>& out)
    {
        for (int32_t i = 0; i < transform->childCount(); ++i)
        {
            Ref<NuvroEngine::Transform> child = transform->GetChild(i);
            auto* rect = static_cast<NuvroEngine::RectTransform*>(child.Get());
            out.push_back(Placement{NameOf(child->gameObject().Get()), NameOf(transform->gameObject().Get()), host->AnchorMin(rect), host->AnchorMax(rect),
                                    host->SizeDelta(rect)});
            Walk(child.Get(), out);
        }
    }
    std::vector<Placement> PlacementsOf(const Ref<GameObject>& root)
    {
        std::vector<Placement> placements;
        Walk(root->transform().Get(), placements);
        return placements;
    }

    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    Ref<NuvroEngine::Font> builtinFont;
    DefaultControls::Resources resources{};
};

TEST_F(DefaultControlsTest, EachControlBuildsItsFixedHierarchy)
{
    Ref<GameObject> slider = DefaultControls::CreateSlider(resources);
    EXPECT_EQ("Slider", NameOf(slider.Get()));
    EXPECT_EQ((Vector2{160, 20}).y, host->SizeDelta(slider->transform().Get()).y);
    EXPECT_EQ((std::vector<Placement>{
                  {"Background", "Slider", {0, 0.25f}, {1, 0.75f}, {0, 0}},
                  {"Fill Area", "Slider", {0, 0.25f}, {1, 0.75f}, {-20, 0}},
                  {"Fill", "Fill Area", kPlacedByControl, kPlacedByControl, {10, 0}},
                  {"Handle Slide Area", "Slider", {0, 0}, {1, 1}, {-20, 0}},
                  {"Handle", "Handle Slide Area", kPlacedByControl, kPlacedByControl, {20, 0}},
              }),
              PlacementsOf(slider));

    Ref<GameObject> toggle = DefaultControls::CreateToggle(resources);
    EXPECT_EQ((std::vector<Placement>{
                  {"Background", "Toggle", {0, 1}, {0, 1}, {20, 20}},
                  {"Checkmark", "Background", {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 20}},
                  {"Label", "Toggle", {0, 0}, {1, 1}, {-28, -3}},
              }),
              PlacementsOf(toggle));
    EXPECT_TRUE(toggle->GetComponent<Toggle>()->isOn());

    Ref<GameObject> scrollView = DefaultControls::CreateScrollView(resources);
    EXPECT_EQ((std::vector<Placement>{
                  {"Viewport", "Scroll View", {0, 0}, {1, 1}, {0, 0}},
                  {"Content", "Viewport", {0, 1}, {1, 1}, {0, 300}},
                  {"Scrollbar Horizontal", "Scroll View", {0, 0}, {1, 0}, {0, 20}},
                  {"Sliding Area", "Scrollbar Horizontal", {0, 0}, {1, 1}, {-20, -20}},
                  {"Handle", "Sliding Area", kPlacedByControl, kPlacedByControl, {20, 20}},
                  {"Scrollbar Vertical", "Scroll View", {1, 0}, {1, 1}, {20, 0}},
                  {"Sliding Area", "Scrollbar Vertical", {0, 0}, {1, 1}, {-20, -20}},
                  {"Handle", "Sliding Area", kPlacedByControl, kPlacedByControl, {20, 20}},
              }),
              PlacementsOf(scrollView));
    EXPECT_EQ((Vector2{200, 200}).x, host->SizeDelta(scrollView->transform().Get()).x);
}

TEST_F(DefaultControlsTest, TheInputFieldsHintIsItalicAtHalfTheTextsAlpha)
{
    Ref<GameObject> root = DefaultControls::CreateInputField(resources);
    Ref<InputField> field = root->GetComponent<InputField>();
    ASSERT_NE(nullptr, field.Get());
    Ref<Text> text = field->textComponent();
    auto* hint = static_cast<Text*>(field->placeholder().Get());
    EXPECT_EQ(NuvroEngine::FontStyle::Italic, hint->fontStyle());
    EXPECT_FLOAT_EQ(0.5f, hint->color().a);
    EXPECT_FLOAT_EQ(50.0f / 255.0f, text->color().r);
    EXPECT_FALSE(text->richText());
    EXPECT_EQ(builtinFont.Get(), text->font().Get());
    EXPECT_EQ(nullptr, hint->font().Get()) << "the hint keeps its own font settings";
    EXPECT_EQ((std::vector<Placement>{
                  {"Placeholder", "InputField", {0, 0}, {1, 1}, {-20, -13}},
                  {"Text", "InputField", {0, 0}, {1, 1}, {-20, -13}},
              }),
              PlacementsOf(root));
}

TEST_F(DefaultControlsTest, TheDropdownsTemplateIsHiddenAndOpensWithThreeOptions)
{
    Ref<GameObject> root = DefaultControls::CreateDropdown(resources);
    EXPECT_EQ((std::vector<Placement>{
                  {"Label", "Dropdown", {0, 0}, {1, 1}, {-35, -13}},
                  {"Arrow", "Dropdown", {1, 0.5f}, {1, 0.5f}, {20, 20}},
                  {"Template", "Dropdown", {0, 0}, {1, 0}, {0, 150}},
                  {"Viewport", "Template", {0, 0}, {1, 1}, {-18, 0}},
                  {"Content", "Viewport", {0, 1}, {1, 1}, {0, 28}},
                  {"Item", "Content", {0, 0.5f}, {1, 0.5f}, {0, 20}},
                  {"Item Background", "Item", {0, 0}, {1, 1}, {0, 0}},
                  {"Item Checkmark", "Item", {0, 0.5f}, {0, 0.5f}, {20, 20}},
                  {"Item Label", "Item", {0, 0}, {1, 1}, {-30, -3}},
                  {"Scrollbar", "Template", {1, 0}, {1, 1}, {20, 0}},
                  {"Sliding Area", "Scrollbar", {0, 0}, {1, 1}, {-20, -20}},
                  {"Handle", "Sliding Area", kPlacedByControl, kPlacedByControl, {20, 20}},
              }),
              PlacementsOf(root));
    Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
    ASSERT_NE(nullptr, dropdown.Get());
    EXPECT_FALSE(dropdown->templateRect()->gameObject()->activeSelf());
    EXPECT_EQ("First", dropdown->captionText()->text()->ToUtf8());
    EXPECT_EQ(3, dropdown->options()->Count());

    // Opened under a canvas, it lists its three options.
    Ref<GameObject> systemObject = host->NewGameObject();
    Ref<EventSystem> system = host->AddComponent<EventSystem>(systemObject.Get());
    system->OnEnable();
    Ref<GameObject> canvasObject = host->NewRectGameObject(NuvroEngine::Rect{-500, -500, 1000, 1000}, NuvroEngine::Vector3{0, 0, 0});
    host->AddComponent<NuvroEngine::Canvas>(canvasObject.Get());
    host->SetParent(root.Get(), canvasObject.Get());
    dropdown->Awake();
    dropdown->Show();
    ASSERT_NE(nullptr, dropdown->dropdownList().Get());
    EXPECT_EQ(3, dropdown->items()->Count());
    EXPECT_FALSE(dropdown->templateRect()->gameObject()->activeSelf());
}

} // namespace
