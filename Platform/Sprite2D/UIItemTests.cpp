/*
 * Checks the touch-driven items and the controls built on them by sending touches and simulated
 * clicks through a real manager. Most tests share a fixture whose handlers append one string per
 * event to a list, so a single comparison shows which item heard what and in which order. Tests
 * about lifetime hold their managers, items and areas by unique_ptr, to end them at a chosen
 * moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sprite2D/UIControls.h"

namespace
{
using namespace Sprite2D;

// A manager with a panel holding a button, and the events in the order they came.
struct UIFixture : ::testing::Test
{
    // Declared before the items that take a reference to it, so it is built first and destroyed
    // after them.
    UIManager manager;
    UIItem panel{manager};
    UIItem button{manager};
    std::vector<std::string> events;

    void SetUp() override
    {
        panel.SetHitRect({0, 0, 400, 400});
        // The button covers 100 to 150 both ways, inside the panel, and the higher order gives it
        // the touches there. The two are not linked as parent and child here; a test that needs
        // the link makes it.
        button.SetHitRect({100, 100, 50, 50});
        button.SetOrder(1);
        Record(button, "button");
        Record(panel, "panel");
    }
    void Record(UIItem& item, const std::string& name)
    {
        // The handlers copy the name, since the string passed in is a temporary that ends with the
        // call.
        item.OnPress.Add([this, name] { events.push_back(name + " press"); });
        item.OnRelease.Add([this, name] { events.push_back(name + " release"); });
        item.OnClick.Add([this, name] { events.push_back(name + " click"); });
        item.OnPressExit.Add([this, name] { events.push_back(name + " exit"); });
    }
    void Touch(TouchPhase phase, float x, float y, int finger = 1) { manager.ProcessTouch({finger, {x, y}, phase}); }
};

using Events = std::vector<std::string>;

// Each row is one gesture by one finger. In "slide off" both moves lie outside the button but give
// one exit. They lie over the panel, which still hears nothing, because the touch stays with the
// item it began on. In "back on before the end" the earlier exit does not prevent the click: the
// place where the touch ends decides.
TEST_F(UIFixture, ATapInsideClicksAndASlideOffExitsWithoutAClick)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<TouchPhase, Vector2>> touches;
        Events expected;
    } cases[] = {
        {"tap", {{TouchPhase::kBegan, {120, 120}}, {TouchPhase::kEnded, {125, 125}}},
         {"button press", "button release", "button click"}},
        {"slide off",
         {{TouchPhase::kBegan, {120, 120}}, {TouchPhase::kMoved, {300, 300}}, {TouchPhase::kMoved, {310, 300}},
          {TouchPhase::kEnded, {310, 300}}},
         {"button press", "button exit", "button release"}},
        {"back on before the end",
         {{TouchPhase::kBegan, {120, 120}}, {TouchPhase::kMoved, {300, 300}}, {TouchPhase::kEnded, {120, 120}}},
         {"button press", "button exit", "button release", "button click"}},
        {"cancelled", {{TouchPhase::kBegan, {120, 120}}, {TouchPhase::kCancelled, {120, 120}}},
         {"button press", "button release"}},
        {"outside every item", {{TouchPhase::kBegan, {500, 500}}, {TouchPhase::kEnded, {120, 120}}}, {}},
        {"moved without a press", {{TouchPhase::kMoved, {120, 120}}, {TouchPhase::kEnded, {120, 120}}}, {}},
    };
    button.SetParentItem(nullptr);
    for (const auto& c : cases)
    {
        events.clear();
        for (const auto& [phase, at] : c.touches)
            Touch(phase, at.x, at.y);
        EXPECT_EQ(events, c.expected) << c.name;
        // The rows share the button, so a press left over from one would spoil the next.
        EXPECT_FALSE(button.IsPressed()) << c.name;
    }
}

TEST_F(UIFixture, AParentHearsItsChildsPressReleaseAndClick)
{
    // With the link, each stage reaches the child and then the panel before the next stage begins.
    ASSERT_TRUE(button.SetParentItem(&panel));
    Touch(TouchPhase::kBegan, 120, 120);
    EXPECT_EQ(button.CurrentTouch().position.x, 120);
    Touch(TouchPhase::kEnded, 120, 120);
    EXPECT_EQ(events, (Events{"button press", "panel press", "button release", "panel release", "button click",
                              "panel click"}));

    // A release not passed on stays with the child.
    events.clear();
    Touch(TouchPhase::kBegan, 120, 120);
    // The panel has heard the press but gets no release. The press is over by then, so the touch's
    // end brings neither a second release nor a click.
    button.Release(false);
    Touch(TouchPhase::kEnded, 120, 120);
    EXPECT_EQ(events, (Events{"button press", "panel press", "button release"}));

    // No loops of parents.
    EXPECT_FALSE(panel.SetParentItem(&button));
    EXPECT_FALSE(panel.SetParentItem(&panel));
}

TEST_F(UIFixture, SimulatedClicksAndTheEnabledAndInputSwitches)
{
    button.SimulateClick();
    EXPECT_EQ(events, (Events{"button press", "button release", "button click"}));

    events.clear();
    button.SetEnabled(false);
    button.SimulateClick();
    Touch(TouchPhase::kBegan, 120, 120); // goes to the panel below
    Touch(TouchPhase::kEnded, 120, 120);
    EXPECT_EQ(events, (Events{"panel press", "panel release", "panel click"}));

    events.clear();
    button.SetEnabled(true);
    Touch(TouchPhase::kBegan, 120, 120);
    // Switching input off releases the held button at once; the touch end after it is ignored, so
    // no click follows.
    manager.SetInputEnabled(false);
    Touch(TouchPhase::kEnded, 120, 120);
    EXPECT_EQ(events, (Events{"button press", "button release"}));
    manager.SetInputEnabled(true);
}

TEST_F(UIFixture, MessagesGoToTheTargetByMethodNameWithTheItem)
{
    int target = 0;
    std::vector<std::string> sent;
    // The release method stays empty, so a whole tap sends two messages, not three.
    manager.SetMessageSender([&](const void* to, const std::string& method, UIItem& item) {
        EXPECT_EQ(to, &target);
        EXPECT_EQ(&item, &button);
        sent.push_back(method);
    });
    button.SetMessageTarget(&target);
    button.clickMethod = "OnPlayPressed";
    button.pressMethod = "OnDown";
    UIItem* withItem = nullptr;
    button.OnClickWithItem.Add([&](UIItem& item) { withItem = &item; });
    Touch(TouchPhase::kBegan, 120, 120);
    Touch(TouchPhase::kEnded, 120, 120);
    EXPECT_EQ(sent, (std::vector<std::string>{"OnDown", "OnPlayPressed"}));
    EXPECT_EQ(withItem, &button);
}

TEST_F(UIFixture, AHandlerThatDestroysItsItemEndsTheRaise)
{
    auto doomed = std::make_unique<UIItem>(manager);
    doomed->SetHitRect({200, 200, 10, 10});
    doomed->SetOrder(2);
    doomed->SetParentItem(&panel);
    // The item dies inside its own press event, before its parent is told. Had the raise gone on,
    // "panel press" would be in the list; had the touch still been held, its end would add more.
    doomed->OnPress.Add([&] { doomed.reset(); });
    Touch(TouchPhase::kBegan, 205, 205);
    Touch(TouchPhase::kEnded, 205, 205);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(events, Events{});
}

TEST(UIManagerEnd, ItemsThatOutliveTheirManagerAreDetachedAndEndSafely)
{
    // A toolkit reset at shutdown ends the manager before the last items go.
    auto manager = std::make_unique<UIManager>();
    int target = 0;
    int sent = 0;
    manager->SetMessageSender([&](const void*, const std::string&, UIItem&) { ++sent; });
    auto held = std::make_unique<UIItem>(*manager);
    // Never pressed, so the manager's end is tried with both a held and an idle item.
    auto idle = std::make_unique<UIItem>(*manager);
    held->SetHitRect({0, 0, 10, 10});
    held->SetMessageTarget(&target);
    held->clickMethod = "OnClick";
    held->releaseMethod = "OnRelease";
    int releases = 0;
    held->OnRelease.Add([&] { ++releases; });
    manager->ProcessTouch({1, {5, 5}, TouchPhase::kBegan});
    ASSERT_TRUE(held->IsPressed());
    manager.reset();
    held->Release();
    EXPECT_EQ(releases, 1) << "its own handlers still hear the release";
    held->SimulateClick();
    EXPECT_EQ(sent, 0) << "no message goes through a manager that is gone";
    held.reset();
    idle.reset();
}

TEST_F(UIFixture, AToggleGroupRaisesItsChangeOncePerChange)
{
    UIItem first{manager}, second{manager}, third{manager};
    first.SetHitRect({0, 500, 10, 10});
    second.SetHitRect({20, 500, 10, 10});
    // Starts with the first button selected. The touch at (25, 505) falls on the second, which
    // covers 20 to 30 across, and gives the one change to 1.
    ToggleGroup group({&first, &second}, 0);
    std::vector<int> changes;
    group.OnChange.Add([&](ToggleGroup& g) { changes.push_back(g.SelectedIndex()); });

    Touch(TouchPhase::kBegan, 25, 505);
    Touch(TouchPhase::kEnded, 25, 505);
    second.SimulateClick(); // already selected
    group.SetSelectedIndex(1);
    EXPECT_EQ(changes, (std::vector<int>{1}));
    EXPECT_TRUE(group.IsSelected(&second));

    // The selection stays at index 1, which is now the first item, and no change is raised. The
    // third item then selects index 0, and 7, beyond the two buttons, becomes -1. Emptying a group
    // already at -1 raises nothing.
    group.ReplaceButtons({&third, &first});
    EXPECT_EQ(group.SelectedIndex(), 1);
    second.SimulateClick(); // no longer in the group
    third.SimulateClick();
    group.SetSelectedIndex(7);
    EXPECT_EQ(changes, (std::vector<int>{1, 0, -1}));
    group.ReplaceButtons({});
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(UIFixture, AnIndexSelectorStepsClampedOrWrapped)
{
    UIItem previous{manager}, next{manager};
    IndexSelector clamped(3), wrapped(3, true, &previous, &next);
    std::vector<int> changes;
    wrapped.OnChange.Add([&](int index) { changes.push_back(index); });
    // These are indices to set, not distances to move. With three entries, -1 clamps to 0 but
    // wraps to 2, and 5 clamps to 2 and wraps to 5 - 3 = 2.
    const int steps[] = {-1, 5, 2};
    const int clampedIndex[] = {0, 2, 2};
    const int wrappedIndex[] = {2, 2, 2};
    for (size_t i = 0; i < 3; ++i)
    {
        clamped.SetIndex(steps[i]);
        wrapped.SetIndex(steps[i]);
        EXPECT_EQ(clamped.Index(), clampedIndex[i]) << steps[i];
        EXPECT_EQ(wrapped.Index(), wrappedIndex[i]) << steps[i];
    }
    next.SimulateClick();
    previous.SimulateClick();
    previous.SimulateClick();
    // The three calls above gave one change, to 2, as the later two left the index there. Next
    // wraps from 2 to 0, then previous goes back to 2 and on to 1.
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 2, 1}));
    wrapped.SetCount(1);
    EXPECT_EQ(wrapped.Index(), 0);
}

TEST(ScrollArea, TheScrollbarAndTheAreaFollowEachOther)
{
    ScrollArea area(100, 400);
    SpriteCollection collection("Bars", {"bars.png"});
    collection.Add({"thumb", 0, {0, 0, 1, 1}, {10, 10}});
    SlicedSprite thumb(&collection, 0);
    Scrollbar bar(200, &thumb, 10);
    bar.Attach(&area);
    // A view of 100 over a content of 400 shows a quarter, so the thumb takes 200 * 100 / 400 = 50
    // of the bar.
    EXPECT_NEAR(bar.ThumbLength(), 50, 1e-5f);
    EXPECT_NEAR(thumb.Dimensions().x, 50, 1e-5f);
    int barChanges = 0, areaChanges = 0;
    bar.OnChange.Add([&](Scrollbar&) { ++barChanges; });
    area.OnScroll.Add([&](ScrollArea&) { ++areaChanges; });

    area.Scroll(150);
    // The content can scroll 400 - 100 = 300, so 150 is half way, and the thumb stands at half of
    // its free 200 - 50 = 150.
    EXPECT_NEAR(bar.Value(), 0.5f, 1e-6f);
    EXPECT_NEAR(bar.ThumbPosition(), 75, 1e-4f);
    bar.SetValue(2);
    EXPECT_EQ(area.Value(), 1);
    EXPECT_NEAR(area.ContentOffset(), 300, 1e-4f);
    // One change for each of the two moves, whichever side began it: the update passed to the
    // other side does not come back as another change.
    EXPECT_EQ(barChanges, 2);
    EXPECT_EQ(areaChanges, 2);

    area.SetContentLength(50); // shorter than the view: nothing to scroll
    EXPECT_EQ(area.Value(), 0);
    area.Scroll(10);
    EXPECT_EQ(area.Value(), 0);
    EXPECT_EQ(bar.ThumbLength(), 200);
}
}

namespace
{
TEST(UIControls, ControlsOutliveTheItemsAndAreasTheyHook)
{
    UIManager manager;
    auto first = std::make_unique<UIItem>(manager);
    auto second = std::make_unique<UIItem>(manager);
    auto previous = std::make_unique<UIItem>(manager);
    auto area = std::make_unique<ScrollArea>(100, 400);
    {
        ToggleGroup group({first.get(), second.get()}, 0);
        IndexSelector selector(3, false, previous.get(), nullptr);
        Scrollbar bar(200);
        bar.Attach(area.get());
        first.reset();
        previous.reset();
        area.reset();
        second->SimulateClick();
        // The second button keeps index 1 although the first is gone.
        EXPECT_EQ(group.SelectedIndex(), 1);
        bar.SetValue(0.5f);
        // With the area gone the thumb fills the bar again, instead of the 50 it would have for
        // 100 of 400.
        EXPECT_EQ(bar.ThumbLength(), 200);
        group.ReplaceButtons({second.get()});
    } // the group, the selector and the bar unhook only from what is still there
    // A handler left behind by the group would run here on a destroyed object.
    second->SimulateClick();
}
}
