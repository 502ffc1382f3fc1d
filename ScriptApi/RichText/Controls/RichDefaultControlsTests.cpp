// The rich-text default controls on the fake UI host: attaching keeps layers, the built
// drop-down shows its first option with its template hidden, and every built control's
// transition colours.

#include "ScriptApi/RichText/Controls/RichDefaultControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/RichText/Controls/RichDropdown.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/DefaultControlBlocks.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/LayoutRebuilder.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace RichText
{
namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Adds to the shared UI event fixture what the rich-text controls need: an application that
// reports it is playing, and the clearing of static state between tests.
class RichDefaultControlsTest : public NuvroEngine::UI::UIEventTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next line already uses its host.
        UIEventTestFixture::SetUp();
        host->fakes.Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
    }
    void TearDown() override
    {
        // Static registries and caches outlive a single test, so they are emptied before the host
        // goes. The collection then runs after the host is released and before the base tear-down,
        // which comes last.
        NuvroEngine::UI::Selectable::ResetForTests();
        NuvroEngine::UI::CanvasUpdateRegistry::ResetForTests();
        NuvroEngine::UI::Graphic::ResetForTests();
        NuvroEngine::UI::LayoutRebuilder::ResetForTests();
        RichTextEvents::ResetForTests();
        RichTextParsingUtilities::ResetStatics();
        host.reset();
        ScriptRuntime::CollectGarbage();
        UIEventTestFixture::TearDown();
    }
};

// Covers both forms of the call: a null parent changes neither place nor layer, while a real
// parent passes its layer on to the child and everything under it.
TEST_F(RichDefaultControlsTest, AttachingToNoParentLeavesTheChildAtTheTopWithItsOwnLayer)
{
    Ref<GameObject> parent = NuvroEngine::UI::DefaultControlBlocks::NewRoot("Parent", RichDefaultControls::controlSize);
    parent->set_layer(5);
    Ref<GameObject> child = NuvroEngine::UI::DefaultControlBlocks::NewRoot("Child", RichDefaultControls::controlSize);
    child->set_layer(3);
    NuvroEngine::UI::DefaultControlBlocks::AttachToParent(child, nullptr);
    EXPECT_EQ(nullptr, child->transform()->parent().Get());
    EXPECT_EQ(3, child->layer());
    // Created while the child is still on layer 3, so the 5 it has at the end can only come from
    // the second attach.
    Ref<GameObject> grandchild = NuvroEngine::UI::DefaultControlBlocks::NewChild("Grandchild", child);
    NuvroEngine::UI::DefaultControlBlocks::AttachToParent(child, parent);
    EXPECT_EQ(parent->transform().Get(), child->transform()->parent().Get());
    EXPECT_EQ(5, child->layer());
    EXPECT_EQ(5, grandchild->layer()) << "the layer goes all the way down";
}

TEST_F(RichDefaultControlsTest, TheBuiltDropdownShowsItsFirstOptionWithItsTemplateHidden)
{
    // An empty Resources is enough: the hierarchy and its links do not depend on the sprites.
    Ref<GameObject> root = RichDefaultControls::BuildDropdown(RichDefaultControls::Resources{});
    Ref<RichDropdown> dropdown = root->GetComponent<RichDropdown>();
    ASSERT_NE(nullptr, dropdown.Get());
    ASSERT_EQ(3, dropdown->options()->Count());
    // Compares the caption with the option's own text rather than a literal, so renaming the
    // options does not break the test.
    EXPECT_EQ((*dropdown->options())[0]->text()->ToUtf8(), dropdown->captionText()->text()->ToUtf8());
    EXPECT_EQ(0, dropdown->value());
    ASSERT_NE(nullptr, dropdown->templateRect().Get());
    EXPECT_FALSE(dropdown->templateRect()->gameObject()->activeSelf());
    EXPECT_NE(nullptr, dropdown->itemText().Get());
}

// Runs the same colour check over the four builders whose root carries a selectable; BuildText is
// absent because its root has only a text.
TEST_F(RichDefaultControlsTest, EveryBuiltSelectableTakesTheTransitionColours)
{
    using Build = std::function<NuvroEngine::UI::Selectable*(GameObject*)>;
    const struct
    {
        const char* name;
        Ref<GameObject> (*build)(RichDefaultControls::Resources);
        // Each case looks its component up by its concrete type and hands it back as the common
        // base, so the loop can treat them alike.
        Build selectable;
    } cases[] = {
        {"button", &RichDefaultControls::BuildButton, [](GameObject* o) { return o->GetComponent<NuvroEngine::UI::Button>().Get(); }},
        {"input field", &RichDefaultControls::BuildInputField, [](GameObject* o) { return o->GetComponent<RichInputField>().Get(); }},
        {"scrollbar", &RichDefaultControls::BuildScrollbar, [](GameObject* o) { return o->GetComponent<NuvroEngine::UI::Scrollbar>().Get(); }},
        {"drop-down", &RichDefaultControls::BuildDropdown, [](GameObject* o) { return o->GetComponent<RichDropdown>().Get(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds the built hierarchy for the whole pass, as the selectable below is only a raw
        // pointer into it.
        Ref<GameObject> root = c.build(RichDefaultControls::Resources{});
        NuvroEngine::UI::Selectable* selectable = c.selectable(root.Get());
        // Stops the test here when the component is missing, before the pointer is used.
        ASSERT_NE(nullptr, selectable);
        const NuvroEngine::UI::TransitionColors colors = selectable->colors();
        const struct
        {
            const char* which;
            NuvroEngine::Color actual;
            NuvroEngine::Color expected;
        } shown[] = {
            {"highlighted", colors.highlightedColor(), {0.882f, 0.882f, 0.882f, 1}},
            {"pressed", colors.pressedColor(), {0.698f, 0.698f, 0.698f, 1}},
            {"disabled", colors.disabledColor(), {0.521f, 0.521f, 0.521f, 1}},
        };
        for (const auto& colour : shown)
        {
            // Nested inside the control's own trace, so a failure names both the control and the
            // colour.
            SCOPED_TRACE(colour.which);
            // Exact float comparison works because the same literals are stored and read back with
            // no arithmetic between.
            EXPECT_EQ(colour.expected.r, colour.actual.r);
            EXPECT_EQ(colour.expected.g, colour.actual.g);
            EXPECT_EQ(colour.expected.b, colour.actual.b);
            EXPECT_EQ(colour.expected.a, colour.actual.a);
        }
    }
}
// Gives a bare button unusual values first, so a helper that rebuilt the block from defaults
// instead of editing the current one would be caught.
TEST_F(RichDefaultControlsTest, TheTransitionDefaultsKeepTheOtherColours)
{
    Ref<NuvroEngine::UI::Button> button = host->AddComponent<NuvroEngine::UI::Button>(host->NewRectGameObject(NuvroEngine::Rect{}, NuvroEngine::Vector3{}).Get());
    NuvroEngine::UI::TransitionColors colors = button->colors();
    // Four different channel values, so a swapped or reset channel shows up in the checks on blue
    // and alpha.
    colors.m_NormalColor = NuvroEngine::Color{0.1f, 0.2f, 0.3f, 0.4f};
    colors.m_ColorMultiplier = 2;
    colors.m_FadeDuration = 0.3f;
    button->set_colors(colors);
    RichDefaultControls::ApplyTransitionDefaults(button.Get());
    EXPECT_EQ(0.3f, button->colors().normalColor().b);
    EXPECT_EQ(0.4f, button->colors().normalColor().a);
    EXPECT_EQ(2.0f, button->colors().m_ColorMultiplier);
    EXPECT_EQ(0.3f, button->colors().m_FadeDuration);
    // Shows that the helper really ran; without this the checks above would also pass if it did
    // nothing.
    EXPECT_EQ(0.882f, button->colors().highlightedColor().r);
}
} // namespace
} // namespace RichText
