// The selectable control base: its states and their transitions, canvas groups, the
// selection, and the neighbour search.

#include "ScriptApi/UI/Controls/Selectable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptApi/UI/Controls/RecordingGraphic.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::Color;
using NuvroEngine::GameObject;
using NuvroEngine::Quaternion;
using NuvroEngine::Rect;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// NewControl builds a control with a graphic whose fades can be read back. NewPlacedControl builds
// one with a rect and a position for the neighbour search. Both enable the control by hand, so the
// order in which a test builds its controls is also the order in which they are enabled.
class UISelectableTest : public UIEventTestFixture
{
protected:
    void TearDown() override
    {
        Selectable::ResetForTests();
        UIEventTestFixture::TearDown();
    }

    // An enabled control with a recording graphic on its own object.
    Ref<Selectable> NewControl(GameObject* parent = nullptr)
    {
        Ref<GameObject> object = host->NewGameObject(parent);
        // Added before Awake, which picks the target graphic from the control's own object. No
        // test assigns it.
        Ref<RecordingGraphic> graphic = host->AddComponent<RecordingGraphic>(object.Get());
        Ref<Selectable> control = host->AddComponent<Selectable>(object.Get());
        control->Awake();
        control->OnEnable();
        return control;
    }
    Ref<Selectable> NewPlacedControl(Vector3 position, Quaternion rotation = Quaternion{0, 0, 0, 1})
    {
        // The rect is centred on the position, so each edge lies 5 units from it. There is no
        // graphic and no Awake here, so Graphic and LastTint must not be used on these controls.
        Ref<GameObject> object = host->NewRectGameObject(Rect{-5, -5, 10, 10}, position, rotation);
        Ref<Selectable> control = host->AddComponent<Selectable>(object.Get());
        control->OnEnable();
        return control;
    }
    // The cast is unchecked and holds only for controls from NewControl, whose target graphic is a
    // RecordingGraphic.
    static RecordingGraphic& Graphic(Selectable& control) { return *static_cast<RecordingGraphic*>(control.targetGraphic().Get()); }
    // Needs at least one recorded fade, since back() on an empty vector is undefined. NewControl's
    // OnEnable has already recorded one.
    static Color LastTint(Selectable& control) { return Graphic(control).fades.back().color; }
    Ref<PointerEventData> Pointer(GameObject* pressed)
    {
        // A null pressed object stands for an event with no press under way. The button keeps its
        // default, which the tests rely on as the primary one.
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(EventSystem::current());
        data->m_PointerPress = Ref<GameObject>(pressed);
        return data;
    }
    Ref<EventSystem> NewEventSystem()
    {
        Ref<EventSystem> system = host->AddComponent<EventSystem>(host->NewGameObject().Get());
        // Once enabled, the system takes part without being handed to the controls: a press or
        // Select reaches it by itself.
        system->OnEnable();
        return system;
    }
};

// Compares within a few units of float rounding, because tints are products with the multiplier.
// The label tells which step failed, as the reported line is in this helper.
void ExpectColor(Color expected, Color actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r) << what;
    EXPECT_FLOAT_EQ(expected.g, actual.g) << what;
    EXPECT_FLOAT_EQ(expected.b, actual.b) << what;
    EXPECT_FLOAT_EQ(expected.a, actual.a) << what;
}

TEST_F(UISelectableTest, EnablingShowsTheStateAtOnceAndEventsFadeTheTint)
{
    Ref<Selectable> control = NewControl();
    const ColorBlock colors = ColorBlock::defaultColorBlock();
    // Asserted rather than expected, so that the test stops before it reads fades[0] from an empty
    // list.
    ASSERT_EQ(1u, Graphic(*control.Get()).fades.size());
    EXPECT_EQ(0.0f, Graphic(*control.Get()).fades[0].duration);
    EXPECT_TRUE(Graphic(*control.Get()).fades[0].ignoreTimeScale);
    EXPECT_TRUE(Graphic(*control.Get()).fades[0].useAlpha);
    ExpectColor(colors.m_NormalColor, LastTint(*control.Get()), "normal");

    control->HandlePointerEnter(Pointer(nullptr));
    EXPECT_EQ(InteractionState::Highlighted, control->currentState());
    // An event fades over the default duration of 0.1, while enabling used 0.
    EXPECT_EQ(0.1f, Graphic(*control.Get()).fades.back().duration);
    ExpectColor(colors.m_HighlightedColor, LastTint(*control.Get()), "highlighted");
    // Pressed needs the pointer both down and inside. The enter above set the inside flag, and
    // without it this press would only highlight.
    control->HandlePointerDown(Pointer(control->gameObject().Get()));
    EXPECT_EQ(InteractionState::Pressed, control->currentState());
    ExpectColor(colors.m_PressedColor, LastTint(*control.Get()), "pressed");

    // The multiplier scales every channel, alpha included.
    ColorBlock doubled = colors;
    doubled.m_ColorMultiplier = 2;
    control->set_colors(doubled);
    // The alpha is written out as 2, which is a default alpha of 1 times the multiplier. The
    // product is not clamped to 1.
    ExpectColor(Color{colors.m_PressedColor.r * 2, colors.m_PressedColor.g * 2, colors.m_PressedColor.b * 2, 2}, LastTint(*control.Get()), "multiplied");
    const size_t fades = Graphic(*control.Get()).fades.size();
    // Assigning equal colors is no change, so it must not record another fade.
    control->set_colors(doubled);
    EXPECT_EQ(fades, Graphic(*control.Get()).fades.size());

    // Disabling a pressed control leaves it plain white and unpressed at once.
    control->OnDisable();
    ExpectColor(Color{1, 1, 1, 1}, LastTint(*control.Get()), "reset");
    EXPECT_EQ(0.0f, Graphic(*control.Get()).fades.back().duration);
    EXPECT_FALSE(control->pointerDown());
    EXPECT_FALSE(control->pointerInside());
    // The pointer neither left nor was released, yet the control comes back as Normal because
    // disabling cleared both flags.
    control->OnEnable();
    EXPECT_EQ(InteractionState::Normal, control->currentState());
}

// Each row sets the flags directly and runs one re-evaluation. Down and inside together give
// Pressed. One flag alone highlights if the press began on this control, and inside also does so
// when nothing is pressed. A press that began elsewhere blocks the highlight unless the control is
// selected.
TEST_F(UISelectableTest, HighlightFollowsWhereThePressBegan)
{
    const struct
    {
        const char* what;
        bool pointerDown;
        bool pointerInside;
        int pressed;  // 0 none, 1 this control, 2 another object
        bool selected;
        InteractionState expected;
    } cases[] = {
        {"pressed here, dragged off (i)", true, false, 1, false, InteractionState::Highlighted},
        {"released over it (ii)", false, true, 1, false, InteractionState::Highlighted},
        {"nothing pressed, pointer over it (iii)", false, true, 0, false, InteractionState::Highlighted},
        {"pressed elsewhere, pointer over it", false, true, 2, false, InteractionState::Normal},
        {"pressed elsewhere but selected", false, true, 2, true, InteractionState::Highlighted},
        {"pressed and inside", true, true, 1, false, InteractionState::Pressed},
        {"down elsewhere, off", true, false, 2, false, InteractionState::Normal},
    };
    Ref<GameObject> other = host->NewGameObject();
    for (const auto& c : cases)
    {
        // A new control for each row, so that no flag or state carries over from the row before.
        Ref<Selectable> control = NewControl();
        control->m_PointerDown = c.pointerDown;
        control->m_PointerInside = c.pointerInside;
        control->m_Selected = c.selected;
        GameObject* pressed = c.pressed == 1 ? control->gameObject().Get() : (c.pressed == 2 ? other.Get() : nullptr);
        // Handed over as the base event type, so the control itself has to find the pressed object
        // in the pointer data.
        control->ReevaluateFromEvent(Ref<BaseEventData>(Pointer(pressed).Get()));
        EXPECT_EQ(c.expected, control->currentState()) << c.what;
    }
}

TEST_F(UISelectableTest, CanvasGroupsDisableUntilOneIgnoresItsParents)
{
    // The chain is top, middle, control, with a group on each of the two ancestors and none on the
    // control.
    Ref<GameObject> top = host->NewGameObject();
    Ref<GameObject> middle = host->NewGameObject(top.Get());
    Ref<Selectable> control = NewControl(middle.Get());
    Ref<NuvroEngine::CanvasGroup> topGroup = host->AddComponent<NuvroEngine::CanvasGroup>(top.Get());
    Ref<NuvroEngine::CanvasGroup> middleGroup = host->AddComponent<NuvroEngine::CanvasGroup>(middle.Get());
    const ColorBlock colors = ColorBlock::defaultColorBlock();

    // The first flag is whether the group allows interaction, the second whether it ignores its
    // parents.
    host->canvasGroupFlags[topGroup.Get()] = {false, false};
    // Changing the host's flags notifies nobody. The control works out its permission in this
    // callback, so each change below is followed by a call to it.
    control->OnCanvasGroupChanged();
    EXPECT_FALSE(control->IsInteractionAllowed());
    ExpectColor(colors.m_DisabledColor, LastTint(*control.Get()), "disabled by the top group");
    // Being disabled is a matter of look and permission, not an interaction state. The state stays
    // Normal, which is what the tint returns to once the groups allow it.
    EXPECT_EQ(InteractionState::Normal, control->currentState());

    // A group that ignores its parents ends the walk below the forbidding one.
    host->canvasGroupFlags[middleGroup.Get()] = {true, true};
    control->OnCanvasGroupChanged();
    EXPECT_TRUE(control->IsInteractionAllowed());
    ExpectColor(colors.m_NormalColor, LastTint(*control.Get()), "back to its state");

    // A forbidding group on the same transform as the ignoring one still disables.
    host->canvasGroupFlags[middleGroup.Get()] = {false, true};
    control->OnCanvasGroupChanged();
    EXPECT_FALSE(control->IsInteractionAllowed());

    // Events do not change the look of a disabled control.
    const size_t fades = Graphic(*control.Get()).fades.size();
    control->HandlePointerEnter(Pointer(nullptr));
    EXPECT_EQ(fades, Graphic(*control.Get()).fades.size());

    // Its own flag disables it as well.
    host->canvasGroupFlags.clear();
    control->OnCanvasGroupChanged();
    control->set_interactable(false);
    ExpectColor(colors.m_DisabledColor, LastTint(*control.Get()), "own flag");
}

TEST_F(UISelectableTest, SelectionAndInteractable)
{
    Ref<EventSystem> system = NewEventSystem();
    Ref<Selectable> control = NewControl();
    control->HandlePointerDown(Pointer(control->gameObject().Get()));
    EXPECT_EQ(control->gameObject().Get(), system->currentSelectedGameObject().Get());
    EXPECT_TRUE(control->selected());

    // A secondary button changes nothing.
    control->HandlePointerUp(Pointer(nullptr));
    Ref<PointerEventData> right = Pointer(nullptr);
    right->set_button(PointerButton::Right);
    control->HandlePointerDown(right);
    EXPECT_FALSE(control->pointerDown());

    control->set_interactable(false);
    // Turning off the selected control also empties the event system's selection, and the
    // control's own selected flag follows.
    EXPECT_EQ(nullptr, system->currentSelectedGameObject().Get());
    EXPECT_FALSE(control->selected());

    // A control without navigation is not selected by a press.
    control->set_interactable(true);
    // The selection is empty at this point, so a null after the press shows that the press
    // selected nothing.
    Navigation none = Navigation::defaultNavigation();
    none.m_Mode = NavigationMode::None;
    control->set_navigation(none);
    control->HandlePointerDown(Pointer(control->gameObject().Get()));
    EXPECT_EQ(nullptr, system->currentSelectedGameObject().Get());

    // An explicit Select works even with navigation set to None. Only selection by a press depends
    // on the mode.
    control->Select();
    EXPECT_EQ(control->gameObject().Get(), system->currentSelectedGameObject().Get());
}

TEST_F(UISelectableTest, SpriteSwapAndAnimationTransitions)
{
    // Built by hand because sprite swapping needs an Image. The image and the animator are both on
    // the object before Awake runs.
    Ref<GameObject> object = host->NewGameObject();
    Ref<Image> image = host->AddComponent<Image>(object.Get());
    Ref<NuvroEngine::Animator> animator = host->AddComponent<NuvroEngine::Animator>(object.Get());
    Ref<Selectable> control = host->AddComponent<Selectable>(object.Get());
    control->Awake();
    EXPECT_EQ(static_cast<NuvroEngine::UI::Graphic*>(image.Get()), control->targetGraphic().Get());
    EXPECT_EQ(image.Get(), control->targetImage().Get());

    SpriteState sprites{};
    // Only the highlighted sprite is set, so the normal state gives a null override.
    sprites.m_HighlightedSprite = NuvroEngine::NewFakeEngineObject<NuvroEngine::Sprite>();
    control->set_spriteState(sprites);
    control->set_transition(TransitionKind::SpriteSwap);
    control->OnEnable();
    EXPECT_EQ(nullptr, image->m_OverrideSprite.Get());
    control->HandlePointerEnter(Pointer(nullptr));
    EXPECT_EQ(sprites.m_HighlightedSprite.Get(), image->m_OverrideSprite.Get());
    control->OnDisable();
    EXPECT_EQ(nullptr, image->m_OverrideSprite.Get());

    control->set_transition(TransitionKind::Animation);
    // Cleared after the switch of transition, so that the list holds only what enabling and
    // entering cause.
    host->animatorCalls.clear();
    control->OnEnable();
    control->HandlePointerEnter(Pointer(nullptr));
    // Each transition resets all four triggers and then sets one, so that an earlier trigger still
    // pending cannot fire later. Two transitions, to Normal and to Highlighted, make ten calls.
    EXPECT_EQ((std::vector<std::string>{"reset Normal", "reset Pressed", "reset Highlighted", "reset Disabled", "set Normal", "reset Normal", "reset Pressed",
                                        "reset Highlighted", "reset Disabled", "set Highlighted"}),
              host->animatorCalls);
    // An animator without bound playables fires nothing.
    host->animatorCalls.clear();
    host->animatorHasPlayables[animator.Get()] = false;
    // Leaving would return the control to Normal, which would add calls if the animator had
    // playables.
    control->HandlePointerLeave(Pointer(nullptr));
    EXPECT_TRUE(host->animatorCalls.empty());
}

TEST_F(UISelectableTest, TheNeighbourSearchPicksTheNearestBestAlignedControlAhead)
{
    Ref<Selectable> origin = NewPlacedControl(Vector3{0, 0, 0});
    Ref<Selectable> right = NewPlacedControl(Vector3{20, 0, 0});
    // In line with the nearer control: from the origin's right edge at x = 5 they are 15 and 35
    // units away, so distance alone decides.
    Ref<Selectable> farRight = NewPlacedControl(Vector3{40, 0, 0});
    Ref<Selectable> up = NewPlacedControl(Vector3{0, 20, 0});
    // Two units off the axis, which shows that a candidate need not be exactly aligned.
    Ref<Selectable> left = NewPlacedControl(Vector3{-30, 2, 0});
    EXPECT_EQ(right.Get(), origin->FindRightNeighbour().Get());
    EXPECT_EQ(up.Get(), origin->FindUpNeighbour().Get());
    EXPECT_EQ(left.Get(), origin->FindLeftNeighbour().Get());
    // The bottom edge is at y = -5 and the other controls lie at y = 0, 0, 20 and 2, so none is
    // below it.
    EXPECT_EQ(nullptr, origin->FindDownNeighbour().Get());

    // Never a control that is not interactable or has no navigation.
    right->set_interactable(false);
    EXPECT_EQ(farRight.Get(), origin->FindRightNeighbour().Get());
    Navigation none = Navigation::defaultNavigation();
    none.m_Mode = NavigationMode::None;
    farRight->set_navigation(none);
    EXPECT_EQ(nullptr, origin->FindRightNeighbour().Get());

    // Horizontal navigation does not search up or down.
    Navigation horizontal = Navigation::defaultNavigation();
    horizontal.m_Mode = NavigationMode::Horizontal;
    origin->set_navigation(horizontal);
    EXPECT_EQ(nullptr, origin->FindUpNeighbour().Get());
    EXPECT_EQ(left.Get(), origin->FindLeftNeighbour().Get());

    // Explicit links are returned as stored, even a control that is not interactable.
    Navigation links = Navigation::defaultNavigation();
    links.m_Mode = NavigationMode::Explicit;
    links.m_SelectOnRight = right;
    origin->set_navigation(links);
    // The right control was made not interactable above and the search skipped it, but the
    // explicit link still returns it. Up has no link and gives null, although a control lies
    // there.
    EXPECT_EQ(right.Get(), origin->FindRightNeighbour().Get());
    EXPECT_EQ(nullptr, origin->FindUpNeighbour().Get());
}

TEST_F(UISelectableTest, TheSearchSkipsItselfLevelCandidatesAndKeepsTheEarlierOfATie)
{
    // A candidate exactly level with the edge point (at 90 degrees) is never chosen.
    Ref<Selectable> origin = NewPlacedControl(Vector3{0, 0, 0});
    // The right edge point is (5, 0), so the offset is (0, 30) and its dot product with the right
    // direction is 0.
    Ref<Selectable> level = NewPlacedControl(Vector3{5, 30, 0});
    EXPECT_EQ(nullptr, origin->FindRightNeighbour().Get());
    // Seen from the right edge the offset is (-25, 0), which points backwards. From the left edge
    // at x = -5 it is (-15, 0), straight ahead.
    Ref<Selectable> behind = NewPlacedControl(Vector3{-20, 0, 0});
    EXPECT_EQ(nullptr, origin->FindRightNeighbour().Get());
    EXPECT_EQ(behind.Get(), origin->FindLeftNeighbour().Get());

    // Two candidates mirrored across the axis score the same: the earlier enabled wins.
    Ref<Selectable> first = NewPlacedControl(Vector3{20, 5, 0});
    Ref<Selectable> second = NewPlacedControl(Vector3{20, -5, 0});
    EXPECT_EQ(first.Get(), origin->FindRightNeighbour().Get());
    // Enabling again puts it behind the second control, so the tie now goes the other way. The
    // order of enabling counts, not that of creation.
    first->OnDisable();
    first->OnEnable();
    EXPECT_EQ(second.Get(), origin->FindRightNeighbour().Get());
}

TEST_F(UISelectableTest, ARotatedControlSearchesItsOwnLeft)
{
    // Turned a quarter about z: its left is the world's down.
    const float half = std::sqrt(0.5f);
    Ref<Selectable> origin = NewPlacedControl(Vector3{0, 0, 0}, Quaternion{0, 0, half, half});
    Ref<Selectable> below = NewPlacedControl(Vector3{0, -20, 0});
    Ref<Selectable> worldLeft = NewPlacedControl(Vector3{-20, 0, 0});
    EXPECT_EQ(below.Get(), origin->FindLeftNeighbour().Get());
    // The same turn takes the control's up to the world's left.
    EXPECT_EQ(worldLeft.Get(), origin->FindUpNeighbour().Get());

    // A move navigates to the neighbour through the event system.
    Ref<EventSystem> system = host->AddComponent<EventSystem>(host->NewGameObject().Get());
    system->OnEnable();
    Ref<AxisEventData> move = ScriptRuntime::New<AxisEventData>(system);
    // The move direction is read in the control's own frame, so Left leads to the control below
    // it.
    move->set_moveDir(MoveDirection::Left);
    origin->HandleMove(move);
    EXPECT_EQ(below->gameObject().Get(), system->currentSelectedGameObject().Get());
    // An inactive target is ignored.
    host->SetActive(worldLeft->gameObject().Get(), false);
    // Up leads to worldLeft, as checked above. The selection staying on the control below shows
    // that the inactive target was refused.
    move->set_moveDir(MoveDirection::Up);
    origin->HandleMove(move);
    EXPECT_EQ(below->gameObject().Get(), system->currentSelectedGameObject().Get());
}
} // namespace
