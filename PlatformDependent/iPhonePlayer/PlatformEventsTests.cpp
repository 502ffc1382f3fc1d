/*
 * Checks that marked events reach the handlers once and in a fixed order, and that a keyboard
 * opened from script is shown only at the next repaint. The first test swaps in handlers that
 * append words to one string, so a single comparison covers both order and count. The second keeps
 * the default handlers and puts a counting controller behind them. Handlers, flags and controller
 * are process-wide, so both tests put them back.
 */
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/IosTouchScreenKeyboard.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
std::string s_Delivered;

// The lambdas capture nothing, which lets them convert to the table's plain function pointers;
// that is why they write to a global string.
const PlatformEventHandlers kRecording = {
    [] { s_Delivered += "displays "; },
    [](bool paused) { s_Delivered += paused ? "pause " : "resume "; },
    [] { s_Delivered += "keyboard "; },
};

class PlatformEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Other tests of the program (the display list's) may leave a change marked.
        ResetPlatformEvents();
        s_Delivered.clear();
        SetPlatformEventHandlers(&kRecording);
    }
    void TearDown() override
    {
        SetPlatformEventHandlers(nullptr);
        ResetPlatformEvents();
    }
};

TEST_F(PlatformEventsTest, DeferredEventsAreDeliveredOnceInTheirOrder)
{
    struct Case
    {
        bool displays, pause, resume;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, false, ""},
        {true, true, true, "displays pause resume "},
        {false, false, true, "resume "},
        {true, true, false, "displays pause "},
    };
    for (const Case& c : cases)
    {
        s_Delivered.clear();
        // Marked in the opposite order: the delivery order is fixed.
        if (c.resume)
            MarkApplicationResumePending();
        if (c.pause)
            MarkApplicationPausePending();
        if (c.displays)
            MarkDisplayListChanged();
        // The pending queries only look: asking here must not use up the flags that the delivery
        // below needs.
        EXPECT_EQ(IsApplicationPausePending(), c.pause);
        EXPECT_EQ(IsApplicationResumePending(), c.resume);
        DeliverIosPlatformEvents();
        EXPECT_EQ(s_Delivered, c.expected);
        DeliverIosPlatformEvents();
        EXPECT_EQ(s_Delivered, c.expected);   // each flag was cleared
        EXPECT_FALSE(IsApplicationPausePending());
    }
}

class CountingKeyboard : public IKeyboardController
{
public:
    void SetParameters(const KeyboardParameters& parameters) override
    {
        text = parameters.text;
        placeholder = parameters.placeholder;
        limit = parameters.characterLimit;
        secure = parameters.secure;
    }
    void Show() override { ++shows, active = true; }
    void Hide() override { ++hides, active = false; }
    core::string GetText() override { return core::string(text.c_str()); }
    void SetText(const core::string& value) override { text = value.c_str(); }
    void SetHideInput(bool) override {}
    bool IsActive() override { return active; }
    int32_t GetStatus() override { return status; }
    void SetCharacterLimit(int32_t value) override { limit = value; }
    // Fixed values, so a caller that reads 2 must have got it from the controller.
    void GetSelection(int32_t& start, int32_t& length) override { start = 2, length = 3; }
    void SetSelection(int32_t, int32_t) override {}

    std::string text, placeholder;
    int32_t limit = 0;
    bool secure = false;
    bool active = false;
    int shows = 0, hides = 0;
    int32_t status = 0;
};

TEST(PlatformEventsKeyboardTest, AScriptKeyboardOpensAtTheNextRepaint)
{
    SetPlatformEventHandlers(nullptr);
    IosTouchScreenKeyboard absent(core::string("x"), 0, false, false, false, false, core::string(""), 0);
    EXPECT_FALSE(absent.IsActive());
    EXPECT_FALSE(absent.IsVisible());
    absent.SetActive(true);   // no controller: nothing happens
    EXPECT_EQ(absent.GetText(), "");
    EXPECT_EQ(absent.GetStatus(), kKeyboardStatusCanceled);
    EXPECT_TRUE(absent.IsDone());
    // Uses up any request left so far while there is no controller to receive it, so the counts
    // below come from the script keyboard alone.
    ProcessShellRequests();

    CountingKeyboard controller;
    SetKeyboardController(&controller);
    IosTouchScreenKeyboard keyboard(core::string("name"), 1, true, false, true, false, core::string("Your name"), 12);
    EXPECT_EQ(controller.text, "name");
    EXPECT_EQ(controller.placeholder, "Your name");
    EXPECT_EQ(controller.limit, 12);
    EXPECT_TRUE(controller.secure);
    EXPECT_EQ(controller.shows, 0);   // not inside the script call
    ProcessShellRequests();
    EXPECT_EQ(controller.shows, 1);
    // The first repaint cleared the request, so a second one shows nothing and the count stays 1.
    ProcessShellRequests();
    EXPECT_EQ(controller.shows, 1);
    EXPECT_TRUE(keyboard.IsVisible());

    keyboard.SetCharacterLimit(4);
    EXPECT_EQ(controller.limit, 4);
    int32_t start = 0, length = 0;
    keyboard.GetSelection(start, length);
    EXPECT_EQ(start, 2);
    EXPECT_FALSE(keyboard.IsDone());
    // With status 0 the keyboard was not done; changing the status to 1 is enough, although the
    // controller still counts as active.
    controller.status = 1;
    EXPECT_TRUE(keyboard.IsDone());
    keyboard.SetActive(false);
    EXPECT_EQ(controller.hides, 1);
    // Hides again although the keyboard is already hidden, so the count goes from 1 to 2.
    CloseKeyboardBeforeSceneLoad();
    EXPECT_EQ(controller.hides, 2);
    // The controller is a local: unregister it before it goes out of scope, or the global pointer
    // would dangle for later tests.
    SetKeyboardController(nullptr);
    ResetPlatformEvents();
}
}
