// The standalone and touch modules over the pointer module: touches, the mouse, navigation
// with its repeat, clicks and drags, driven by a scripted input source and canned hits.

#include "ScriptApi/UI/EventSystem/StandaloneInputModule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

using Strings = std::vector<std::string>;

// Sets up one event system with a single module, a scripted input source, a raycaster and two
// handlers. It is a template so that both modules run against the same scene and differ only in
// the component type added.
template<typename Module>
class InputModuleFixture : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        UIEventTestFixture::SetUp();
        Ref<GameObject> systemObject = host->NewGameObject();
        system = host->AddComponent<EventSystem>(systemObject.Get());
        system->OnEnable();
        source = host->AddComponent<TestScriptedInput>(systemObject.Get());
        module = host->AddComponent<Module>(systemObject.Get());
        // The scripted source is in place before the module is enabled and first updated, so the
        // module never polls another source.
        module->set_inputOverride(source);
        module->OnEnable();
        raycaster = host->AddComponent<TestRaycaster>(host->NewGameObject().Get());
        raycaster->OnEnable();
        a = NewPointerHandler("A");
        b = NewPointerHandler("B");
        // The frame that makes the module current processes nothing.
        system->Update();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // module that is not current.
        ASSERT_EQ(module.Get(), system->currentInputModule().Get());
    }
    void TearDown() override
    {
        // The fixture's references go first and the base teardown last, the reverse of SetUp, so
        // none of them outlives what the base class tears down.
        system = nullptr;
        module = nullptr;
        source = nullptr;
        raycaster = nullptr;
        a = b = nullptr;
        UIEventTestFixture::TearDown();
    }
    Ref<TestPointerHandler> NewPointerHandler(const std::string& label)
    {
        Ref<TestPointerHandler> handler = host->AddComponent<TestPointerHandler>(host->NewGameObject().Get());
        handler->label = label;
        return handler;
    }
    // The raycaster answers this object (or nothing) for every pointer until changed.
    void Over(const Ref<TestPointerHandler>& handler)
    {
        // Cleared first, so the raycaster holds at most one hit; a null handler leaves the list
        // empty and the pointer over nothing.
        raycaster->hits.clear();
        if (handler != nullptr)
        {
            // The hit's module stays empty here, because the raycaster fills it in on its own copy
            // at each raycast.
            RaycastResult hit{};
            hit.m_GameObject = handler->gameObject();
            raycaster->hits.push_back(hit);
        }
    }
    // One frame of the event system at the time given; the frame's presses are cleared after.
    void Frame(float time)
    {
        // The time is set before the update, since repeat and double click are measured against it
        // in that same update.
        host->unscaledTime = time;
        system->Update();
        // Only button presses, releases and scroll are forgotten. Touches, axes and held buttons
        // stay, so a test that leaves a Began touch in the list delivers it again in the next
        // frame.
        source->ClearFrame();
    }
    // Appends without looking for the same finger. To move a finger, the tests replace the whole
    // list or edit its entry.
    void Touch(int32_t finger, Vector2 position, TouchPhase phase) { source->touches.push_back(TestScriptedInput::MakeTouch(finger, position, phase)); }

    Ref<EventSystem> system;
    Ref<TestScriptedInput> source;
    Ref<Module> module;
    Ref<TestRaycaster> raycaster;
    Ref<TestPointerHandler> a;
    Ref<TestPointerHandler> b;
};

using StandaloneModuleTest = InputModuleFixture<StandaloneInputModule>;
using TouchModuleTest = InputModuleFixture<TouchInputModule>;

TEST_F(StandaloneModuleTest, DefaultsAndFormerNames)
{
    EXPECT_EQ(10.0f, module->inputActionsPerSecond());
    EXPECT_EQ(0.5f, module->repeatDelay());
    EXPECT_FALSE(module->forceModuleActive());
    EXPECT_EQ("Horizontal", module->horizontalAxis()->ToUtf8());
    EXPECT_EQ("Vertical", module->verticalAxis()->ToUtf8());
    EXPECT_EQ("Submit", module->submitButton()->ToUtf8());
    EXPECT_EQ("Cancel", module->cancelButton()->ToUtf8());
    EXPECT_EQ(StandaloneInputModule::InputMode::Mouse, module->inputMode());
    // The deprecated setter must reach the shared flag, which is read back through the current
    // name.
    module->set_allowActivationOnMobileDevice(true);
    EXPECT_TRUE(module->forceModuleActive());

    // Each module's flag was once serialized under a different name, and the attribute must carry
    // exactly that name for data saved under it to load into m_ForceModuleActive.
    const struct
    {
        ScriptRuntime::Class* klass;
        const char* formerName;
    } cases[] = {
        {ScriptRuntime::ClassOf<StandaloneInputModule>(), "m_AllowActivationOnMobileDevice"},
        {ScriptRuntime::ClassOf<TouchInputModule>(), "m_AllowActivationOnStandalone"},
    };
    for (const auto& c : cases)
    {
        const ScriptRuntime::Field* field = ScriptRuntime::FindField(c.klass, "m_ForceModuleActive");
        // Fatal, because the attribute lookup needs the field; the size check below likewise
        // guards the index 0.
        ASSERT_NE(nullptr, field);
        auto formerNames = ScriptRuntime::GetFieldCustomAttributes(field, ScriptRuntime::ClassOf<NuvroEngine::Serialization::FormerlySerializedAsAttribute>());
        ASSERT_EQ(1u, formerNames.size());
        EXPECT_EQ(c.formerName, static_cast<NuvroEngine::Serialization::FormerlySerializedAsAttribute*>(formerNames[0].Get())->oldName()->ToUtf8());
    }
}

TEST_F(StandaloneModuleTest, ATouchThatBeginsAndEndsInOneFrameClicksAndLeaves)
{
    Over(a);
    Touch(3, {10, 10}, TouchPhase::Began);
    Frame(1);
    TakeLog();
    source->touches.clear();
    // Finger 5 is first seen when it has already ended. A finger without a record counts as
    // pressed and the Ended phase as released, so one frame carries the whole tap.
    Touch(5, {10, 10}, TouchPhase::Ended);
    Frame(2);
    EXPECT_EQ((Strings{"A: PointerEnter", "A: PointerDown", "A: PotentialDrag", "A: PointerUp", "A: PointerClick", "A: PointerExit"}), TakeLog());
    // A release removes the finger's record. Finger 3 vanished from the list without Ended or
    // Canceled, so nothing released it and its record is still there.
    EXPECT_EQ(nullptr, module->GetLastPointerEventData(5).Get());
    EXPECT_NE(nullptr, module->GetLastPointerEventData(3).Get());
}

TEST_F(StandaloneModuleTest, ANewFingerStartsWithoutMovementAndCancelHasNoHit)
{
    Over(a);
    bool pressed = false;
    bool released = false;
    // Calls the lookup directly, without a frame. The phase is Moved, yet the finger counts as
    // pressed because it has no record, and its delta is 0 rather than a jump to (40, 50).
    Ref<PointerEventData> data = module->GetTouchPointerEventData(TestScriptedInput::MakeTouch(1, {40, 50}, TouchPhase::Moved), &pressed, &released);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(released);
    EXPECT_EQ(0.0f, data->delta().x);
    EXPECT_EQ(0.0f, data->delta().y);
    EXPECT_EQ(a->gameObject().Get(), data->pointerCurrentRaycast().gameObject().Get());

    // The record now exists, so this is no press, and the delta is the step from the last
    // position: 45 - 40 = 5 and 53 - 50 = 3.
    data = module->GetTouchPointerEventData(TestScriptedInput::MakeTouch(1, {45, 53}, TouchPhase::Moved), &pressed, &released);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(5.0f, data->delta().x);
    EXPECT_EQ(3.0f, data->delta().y);

    // Cancelling counts as a release, but the hit is left empty even though the raycaster would
    // still answer A.
    data = module->GetTouchPointerEventData(TestScriptedInput::MakeTouch(1, {45, 53}, TouchPhase::Canceled), &pressed, &released);
    EXPECT_TRUE(released);
    EXPECT_EQ(nullptr, data->pointerCurrentRaycast().gameObject().Get());
}

TEST_F(StandaloneModuleTest, ACancelledTouchEndsItsDragWithoutClickOrDrop)
{
    Over(a);
    Touch(1, {0, 0}, TouchPhase::Began);
    Frame(1);
    // Assigning the list replaces the Began entry, so the frame sees finger 1 once, 30 pixels from
    // its press.
    source->touches = {TestScriptedInput::MakeTouch(1, {30, 0}, TouchPhase::Moved)};
    Frame(1.1f);
    TakeLog();
    source->touches = {TestScriptedInput::MakeTouch(1, {30, 0}, TouchPhase::Canceled)};
    Frame(1.2f);
    // Pointer up and end drag go to the objects remembered from the press and still arrive. Click
    // and drop depend on what lies under the finger, and a cancelled touch has no hit.
    EXPECT_EQ((Strings{"A: PointerUp", "A: EndDrag", "A: PointerExit"}), TakeLog());
    EXPECT_EQ(nullptr, module->GetLastPointerEventData(1).Get());
}

TEST_F(StandaloneModuleTest, ClickCountsFollowTheDoubleClickWindow)
{
    const struct
    {
        const char* what;
        float time;
        float gap;
        bool sameObject;
        int32_t expected;
    } cases[] = {
        {"0.29 s on the same object", 1, 0.29f, true, 2},
        {"0.3 s on the same object", 8, 0.3f, true, 1},
        {"0.1 s on another object", 15, 0.1f, false, 1},
    };
    source->hasMouse = true;
    source->hasTouch = false;
    for (const auto& c : cases)
    {
        const float time = c.time;
        // Press and release are both set for one frame, so each call is a complete click at the
        // given time.
        const auto click = [&](float at) {
            source->mouseDown[0] = true;
            source->mouseUp[0] = true;
            Frame(at);
        };
        Over(a);
        click(time);
        Over(c.sameObject ? a : b);
        click(time + c.gap);
        // Reads the handler that got the second click; in the last case that is B, whose count
        // must not continue from A's.
        const Ref<TestPointerHandler>& clicked = c.sameObject ? a : b;
        EXPECT_EQ(c.expected, clicked->lastClickCount) << c.what;
    }
}

TEST_F(StandaloneModuleTest, AHeldAxisMovesThenRepeatsAfterTheDelayThenAtTheRate)
{
    // Move events go to the selected object, so A is selected first, and the Select line this logs
    // is thrown away.
    system->SetSelectedGameObject(a->gameObject());
    TakeLog();
    int moves = 0;
    // Runs a frame and counts its Move lines alone, since the selected object also logs
    // UpdateSelected every frame. The sum over all frames is checked at the end.
    const auto frameMoves = [&](float time) {
        Frame(time);
        int count = 0;
        for (const std::string& line : TakeLog())
            count += line == "A: Move";
        moves += count;
        return count;
    };
    // The axis gives the direction and the button entry marks the press. Frame clears the entry
    // but keeps the axis, so the later frames see a held axis without a new press.
    source->axes["Horizontal"] = 1;
    source->buttonsDown.insert("Horizontal");
    EXPECT_EQ(1, frameMoves(1.0f));
    // Both limits are exclusive. After the move at 1.0 the delay of 0.5 must be exceeded: 1.5 is
    // too early and 1.51 moves. Then the rate of 10 a second asks for more than 0.1: 1.6 is too
    // early, 1.62 and 1.73 move.
    EXPECT_EQ(0, frameMoves(1.4f));
    EXPECT_EQ(0, frameMoves(1.5f));
    EXPECT_EQ(1, frameMoves(1.51f));
    EXPECT_EQ(0, frameMoves(1.6f));
    EXPECT_EQ(1, frameMoves(1.62f));
    EXPECT_EQ(1, frameMoves(1.73f));
    // Released to 0, the next press moves at once.
    source->axes["Horizontal"] = 0;
    EXPECT_EQ(0, frameMoves(1.74f));
    // The resting axis must clear the count. The press at 1.75 comes only 0.02 s after the move at
    // 1.73 and has to get through regardless.
    EXPECT_EQ(0, module->m_ConsecutiveMoveCount);
    source->axes["Horizontal"] = 1;
    source->buttonsDown.insert("Horizontal");
    EXPECT_EQ(1, frameMoves(1.75f));
    // The five moves are those at 1.0, 1.51, 1.62, 1.73 and 1.75.
    EXPECT_EQ(5, moves);
}

TEST_F(StandaloneModuleTest, ASmallRawAxisWithoutAPressNeverMoves)
{
    system->SetSelectedGameObject(a->gameObject());
    TakeLog();
    source->axes["Horizontal"] = 0.3f;
    // Eight frames from 1 to 2.75, well past the repeat delay of 0.5 and many repeat steps, so a
    // move that came late would show as well.
    for (float time = 1; time < 3; time += 0.25f)
        Frame(time);
    for (const std::string& line : TakeLog())
        EXPECT_NE("A: Move", line);
    EXPECT_EQ(0, module->m_ConsecutiveMoveCount);
}

TEST_F(StandaloneModuleTest, SubmitAndCancelInOneFrameSubmitFirstAndAnswerUsed)
{
    system->SetSelectedGameObject(a->gameObject());
    TakeLog();
    // Only the cancel event is marked used, so the true answer below shows that a use by the
    // second event is enough.
    a->useKinds = {"Cancel"};
    source->buttonsDown = {"Submit", "Cancel"};
    EXPECT_TRUE(module->SendSubmitEventToSelectedObject());
    EXPECT_EQ((Strings{"A: Submit", "A: Cancel"}), TakeLog());
    // A used update-selected event stops the navigation of that frame.
    a->useKinds = {"UpdateSelected"};
    // The direct call above ran no frame and cleared no presses; the assignment replaces them,
    // leaving submit as the only one.
    source->buttonsDown = {"Submit"};
    Frame(1);
    EXPECT_EQ((Strings{"A: UpdateSelected"}), TakeLog());
    // Nothing selected: nothing sent.
    system->SetSelectedGameObject(nullptr);
    // Dropping the selection logs a Deselect, which must be gone before the log is expected to be
    // empty.
    TakeLog();
    source->buttonsDown = {"Submit"};
    EXPECT_FALSE(module->SendSubmitEventToSelectedObject());
    EXPECT_FALSE(module->SendUpdateEventToSelectedObject());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(StandaloneModuleTest, IndirectTouchesAreSkippedAndTouchesHoldTheMouseBack)
{
    source->hasMouse = true;
    Over(a);
    // Mouse and touch are both available here, and the mouse button goes down in the same frame as
    // the indirect touch.
    source->touches = {TestScriptedInput::MakeTouch(7, {0, 0}, TouchPhase::Began, NuvroEngine::TouchType::Indirect)};
    source->mouseDown[0] = true;
    Frame(1);
    // The indirect touch was not handled, and with a touch on the frame the mouse was not either.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(nullptr, module->GetLastPointerEventData(7).Get());
    // No record for the left button either: the mouse was not even polled in that frame.
    EXPECT_EQ(nullptr, module->GetLastPointerEventData(PointerInputModule::kMouseLeftId).Get());

    source->touches.clear();
    source->mouseDown[0] = true;
    Frame(2);
    // With the mouse the press is handled before the movement, so the enter follows the down; with
    // a touch the enter comes first.
    EXPECT_EQ((Strings{"A: PointerDown", "A: PotentialDrag", "A: PointerEnter"}), TakeLog());
    EXPECT_EQ(a->gameObject().Get(), module->GetCurrentFocusedGameObject().Get());
}

TEST_F(StandaloneModuleTest, TheFocusRuleHoldsOnlyForDesktopFamilies)
{
    Over(a);
    system->OnApplicationFocus(false);
    const struct
    {
        int32_t family;
        // Families 1 to 3 ignore events without focus; 0 and 4 handle them as usual.
        bool ignored;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
    for (const auto& c : cases)
    {
        host->operatingSystemFamily = c.family;
        source->touches = {TestScriptedInput::MakeTouch(1, {0, 0}, TouchPhase::Began)};
        // Process is called directly, so the result depends on the module's own focus check and
        // not on the event system's update.
        module->Process();
        source->touches = {TestScriptedInput::MakeTouch(1, {0, 0}, TouchPhase::Ended)};
        // The release removes the finger's record where events are handled, so the next case again
        // starts with a new finger.
        module->Process();
        source->touches.clear();
        const Strings log = TakeLog();
        EXPECT_EQ(c.ignored, log.empty()) << c.family;
    }
}

TEST_F(StandaloneModuleTest, FocusLossMidDragEndsTheDragOnce)
{
    // The family must be one that ignores unfocused events; with 0 or 4 the module would go on
    // handling the touch.
    host->operatingSystemFamily = 1;
    Over(a);
    source->touches = {TestScriptedInput::MakeTouch(1, {0, 0}, TouchPhase::Began)};
    Frame(1);
    source->touches = {TestScriptedInput::MakeTouch(1, {40, 0}, TouchPhase::Moved)};
    Frame(1.1f);
    TakeLog();
    system->OnApplicationFocus(false);
    Frame(1.2f);
    // The second unfocused frame finds no drag left to end. The touch is still listed as Moved,
    // but it must not start the drag again.
    Frame(1.3f);
    EXPECT_EQ((Strings{"A: EndDrag"}), TakeLog());
}

TEST_F(StandaloneModuleTest, TheMouseDragsAtTheThresholdAndCancelsTheClickOfAnotherPressTarget)
{
    source->hasMouse = true;
    source->hasTouch = false;
    // A presses, its parent drags.
    Ref<TestPointerHandler> parent = NewPointerHandler("P");
    // The child handles clicks but neither presses nor drags, so down and drag climb to P while a
    // click would belong to C. As the two differ, the release below delivers no click.
    Ref<GameObject> child = host->NewGameObject(parent->gameObject().Get());
    Ref<TestEventHandler> clickOnly = host->AddComponent<TestEventHandler>(child.Get());
    clickOnly->label = "C";
    raycaster->hits.clear();
    RaycastResult hit{};
    hit.m_GameObject = child;
    raycaster->hits.push_back(hit);
    system->set_pixelDragThreshold(10);

    source->mouse = {0, 0};
    Frame(0.5f);
    EXPECT_EQ((Strings{"C: PointerEnter", "P: PointerEnter"}), TakeLog());
    // The down entry lasts one frame, while the held entry keeps the button pressed until the test
    // releases it.
    source->mouseDown[0] = true;
    source->mouseHeld[0] = true;
    Frame(1);
    EXPECT_EQ((Strings{"P: PointerDown", "P: PotentialDrag"}), TakeLog());
    // 6² + 7.9² = 98.41, just under the squared threshold of 100, so nothing is sent yet.
    source->mouse = {6, 7.9f};
    Frame(1.1f);
    EXPECT_TRUE(TakeLog().empty());
    // 6² + 8² = 10²: equality starts the drag.
    source->mouse = {6, 8};
    Frame(1.2f);
    EXPECT_EQ((Strings{"P: BeginDrag", "P: Drag"}), TakeLog());
    source->mouse = {6, 9};
    Frame(1.3f);
    EXPECT_EQ((Strings{"P: Drag"}), TakeLog());
    source->mouseHeld[0] = false;
    source->mouseUp[0] = true;
    Frame(1.4f);
    // P is the dragged object and also gets the drop, since the drop climbs from the child under
    // the pointer to its parent. The drop arrives before the end of the drag.
    EXPECT_EQ((Strings{"P: PointerUp", "P: Drop", "P: EndDrag"}), TakeLog());
}

TEST_F(StandaloneModuleTest, WithoutTheThresholdTheFirstMovementDrags)
{
    source->hasMouse = true;
    source->hasTouch = false;
    Over(a);
    source->mouseDown[0] = true;
    source->mouseHeld[0] = true;
    Frame(1);
    // Set after the press frame, because that frame creates the left button's record. The one
    // pixel moved next is then enough to drag.
    module->GetLastPointerEventData(PointerInputModule::kMouseLeftId)->set_useDragThreshold(false);
    TakeLog();
    source->mouse = {0, 1};
    Frame(1.1f);
    // The press went to the drag object itself, so no pointer up precedes the drag.
    EXPECT_EQ((Strings{"A: BeginDrag", "A: Drag"}), TakeLog());
}

TEST_F(StandaloneModuleTest, ALockedCursorFreezesTheMouse)
{
    source->hasMouse = true;
    Over(a);
    // While the cursor is locked the position is reported as (-1, -1) and the delta as 0, whatever
    // the mouse says. ProcessMove then sends no enter, although the raycaster would answer A.
    host->cursorLockState = 1;
    source->mouse = {50, 60};
    Ref<MouseState> state = module->GetMousePointerEventData();
    Ref<PointerEventData> left = state->GetButtonState(PointerButton::Left)->eventData()->buttonData;
    EXPECT_EQ(-1.0f, left->position().x);
    EXPECT_EQ(-1.0f, left->position().y);
    EXPECT_EQ(0.0f, left->delta().x);
    module->ProcessMove(left);
    EXPECT_TRUE(TakeLog().empty());

    // The other buttons copy the left one's record; only the left one is raycast.
    host->cursorLockState = 0;
    source->scroll = {0, 2};
    // The second poll updates the left button's existing record in place, so the reference taken
    // from the first poll shows the new position in the comparisons below.
    state = module->GetMousePointerEventData();
    Ref<PointerEventData> right = state->GetButtonState(PointerButton::Right)->eventData()->buttonData;
    Ref<PointerEventData> middle = state->GetButtonState(PointerButton::Middle)->eventData()->buttonData;
    for (const Ref<PointerEventData>& other : {right, middle})
    {
        EXPECT_EQ(left->position().x, other->position().x);
        EXPECT_EQ(left->delta().x, other->delta().x);
        EXPECT_EQ(2.0f, other->scrollDelta().y);
        EXPECT_EQ(a->gameObject().Get(), other->pointerCurrentRaycast().gameObject().Get());
    }
    // The copy leaves out what identifies a pointer: each record keeps its own id and button.
    EXPECT_EQ(PointerInputModule::kMouseRightId, right->pointerId());
    EXPECT_EQ(PointerInputModule::kMouseMiddleId, middle->pointerId());
    EXPECT_EQ(PointerButton::Middle, middle->button());
}

TEST_F(StandaloneModuleTest, PointerTableMouseStateAndClearSelection)
{
    EXPECT_FALSE(module->IsPointerOverGameObject(-1));
    Ref<MouseState> state = ScriptRuntime::New<MouseState>();
    // The first request for a button adds its entry and later ones return the same object, so the
    // count of tracked buttons stays at 1.
    Ref<MouseButtonState> first = state->GetButtonState(PointerButton::Middle);
    EXPECT_EQ(first.Get(), state->GetButtonState(PointerButton::Middle).Get());
    EXPECT_EQ(1, state->m_TrackedButtons->Count());
    // PressedAndReleased counts as a press and as a release in the same frame.
    state->SetButtonState(PointerButton::Middle, PressState::PressedAndReleased, nullptr);
    EXPECT_TRUE(state->AnyPressesThisFrame());
    EXPECT_TRUE(state->AnyReleasesThisFrame());

    Over(a);
    source->touches = {TestScriptedInput::MakeTouch(1, {0, 0}, TouchPhase::Began)};
    Frame(1);
    Over(b);
    source->touches.push_back(TestScriptedInput::MakeTouch(2, {0, 0}, TouchPhase::Began));
    // Finger 1 stays down without a second press. The raycaster now answers B for both fingers, so
    // finger 1 leaves A and enters B as well.
    source->touches[0].m_Phase = TouchPhase::Stationary;
    Frame(1.1f);
    EXPECT_TRUE(module->IsPointerOverGameObject(2));
    system->SetSelectedGameObject(a->gameObject());
    TakeLog();
    module->ClearSelection();
    Strings log = TakeLog();
    // One exit from B for each finger, then the deselect. ClearSelection has to send the exits
    // before it empties the pointer table, because the records hold what each pointer is over.
    EXPECT_EQ((Strings{"B: PointerExit", "B: PointerExit", "A: Deselect"}), log);
    EXPECT_EQ(0, module->m_PointerData->Count());
    EXPECT_EQ(nullptr, system->currentSelectedGameObject().Get());
}

TEST_F(TouchModuleTest, WithoutTouchSupportTheLeftButtonIsOneFinger)
{
    source->hasTouch = false;
    source->hasMouse = true;
    EXPECT_FALSE(module->IsModuleSupported());
    module->set_allowActivationOnStandalone(true);
    EXPECT_TRUE(module->IsModuleSupported());
    // The flag is taken back, so the activation below rests on the mouse press alone.
    module->set_forceModuleActive(false);

    Over(a);
    source->mouseDown[0] = true;
    source->mouseHeld[0] = true;
    EXPECT_TRUE(module->ShouldActivateModule());
    Frame(1);
    TakeLog();
    source->mouseHeld[0] = false;
    source->mouseUp[0] = true;
    Frame(1.1f);
    // The exit at release is the touch behaviour: a lifted finger is over nothing, whereas a mouse
    // would stay over A.
    EXPECT_EQ((Strings{"A: PointerUp", "A: PointerClick", "A: PointerExit"}), TakeLog());
    // The faked finger keeps its record after the release, unlike a real finger.
    EXPECT_NE(nullptr, module->GetLastPointerEventData(PointerInputModule::kMouseLeftId).Get());
    // A position of 0 means that the text begins with these words.
    EXPECT_EQ(0u, module->ToString()->ToUtf8().find("Input: Faked"));
}

TEST_F(TouchModuleTest, FocusLossMidDragEndsTheDragOnce)
{
    Over(a);
    source->touches = {TestScriptedInput::MakeTouch(1, {0, 0}, TouchPhase::Began)};
    Frame(1);
    source->touches = {TestScriptedInput::MakeTouch(1, {40, 0}, TouchPhase::Moved)};
    Frame(1.1f);
    TakeLog();
    system->OnApplicationFocus(false);
    // Updates the module directly, twice: the first call ends the drag and the second has nothing
    // left to end.
    module->UpdateModule();
    module->UpdateModule();
    EXPECT_EQ((Strings{"A: EndDrag"}), TakeLog());
}

// A seeded timeline of touches, axes and buttons through two buttons: presses, a drag, a
// double click and navigation; the delivered events are checked whole.
TEST_F(StandaloneModuleTest, ASeededTimelineDeliversTheWholeEventList)
{
    // The seed fixes the generator, but the values of the distribution may differ between standard
    // libraries. The checks therefore rely only on its range and on no exact time.
    std::mt19937 random(212);
    std::uniform_real_distribution<float> jitter(0.0f, 0.05f);
    system->set_pixelDragThreshold(10);
    float time = 1;
    const auto step = [&] {
        // Steps last 0.1 to 0.15 s, so two clicks in consecutive steps stay within the double
        // click window of 0.3 s.
        time += 0.1f + jitter(random);
        Frame(time);
    };
    // A tap on A.
    Over(a);
    source->touches = {TestScriptedInput::MakeTouch(1, {5, 5}, TouchPhase::Began)};
    step();
    source->touches = {TestScriptedInput::MakeTouch(1, {5, 5}, TouchPhase::Ended)};
    step();
    // A drag from B.
    Over(b);
    source->touches = {TestScriptedInput::MakeTouch(2, {50, 50}, TouchPhase::Began)};
    step();
    source->touches = {TestScriptedInput::MakeTouch(2, {70, 50}, TouchPhase::Moved)};
    step();
    // The target changes before the lift, so the drop goes to A while pointer up and end drag
    // still go to B.
    Over(a);
    source->touches = {TestScriptedInput::MakeTouch(2, {90, 50}, TouchPhase::Ended)};
    step();
    // A double click of the mouse on B, the second within the window.
    source->touches.clear();
    source->hasMouse = true;
    Over(b);
    for (int click = 0; click < 2; ++click)
    {
        source->mouseDown[0] = true;
        source->mouseUp[0] = true;
        step();
    }
    EXPECT_EQ(2, b->lastClickCount);
    // Navigation: select A, move right, then submit.
    system->SetSelectedGameObject(a->gameObject());
    source->axes["Horizontal"] = 1;
    source->buttonsDown = {"Horizontal"};
    step();
    // With the axis at rest the submit frame adds no Move to the list.
    source->axes["Horizontal"] = 0;
    source->buttonsDown = {"Submit"};
    step();
    // The list is compared whole and in order, so an extra, missing or displaced event fails the
    // test.
    EXPECT_EQ((Strings{
                  // The tap on A.
                  "A: PointerEnter", "A: PointerDown", "A: PotentialDrag", "A: PointerUp", "A: PointerClick", "A: PointerExit",
                  // The drag from B, lifted over A: the finger never entered A, it leaves B.
                  "B: PointerEnter", "B: PointerDown", "B: PotentialDrag", "B: BeginDrag", "B: Drag",
                  "B: PointerUp", "A: Drop", "B: EndDrag", "B: PointerExit",
                  // The double click: the mouse enters at its first release.
                  "B: PointerDown", "B: PotentialDrag", "B: PointerUp", "B: PointerClick", "B: PointerEnter",
                  "B: PointerDown", "B: PotentialDrag", "B: PointerUp", "B: PointerClick",
                  // Navigation.
                  "A: Select", "A: UpdateSelected", "A: Move", "A: UpdateSelected", "A: Submit",
              }),
              TakeLog());
}
} // namespace

#pragma GCC diagnostic pop
