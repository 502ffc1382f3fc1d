// The add-friend page over the shell's recording keyboard: what typing leaves of the text,
// the cursor after the typed characters, done with an invalid, the own or a friend's code,
// the cancel on every update, and the friend added and the page finished two seconds later.

#include "Game/Online/AddFriendEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Online/OnlineSession.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/RecordingKeyboardController.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::AddFriendEntry;
using Game::Online::MatchSession;

// The counters live at file scope because the handlers are plain functions with no access to the
// fixture; SetUp resets them for each test.
int s_EntryCancelled = 0;
int s_EntryFinished = 0;

void OnEntryCancelled()
{
    ++s_EntryCancelled;
}
void OnEntryFinished()
{
    ++s_EntryFinished;
}

// Wires a page to a recording keyboard, a session and lambdas that store what the page shows, then
// opens it, so each test starts in the editing state.
class AddFriendEntryTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterTouchScreenKeyboardInternalCalls();
        // The recording controller is in place before Open asks for a keyboard.
        SetKeyboardController(&m_Keyboard);
        s_EntryCancelled = s_EntryFinished = 0;
        m_Session = std::make_unique<MatchSession>(System::String::New("MYCDEAAAAAAA"), System::String::New("Me"));
        m_Page.Session = m_Session.get();
        m_Page.ShowCode = [this](const ScriptRuntime::Ref<System::String>& code) { m_Shown = code->ToUtf8(); };
        m_Page.ShowPanels = [this](bool entry, bool confirmation) { m_Panels = std::string(entry ? "entry" : "") + (confirmation ? "confirmation" : ""); };
        // Positions ten units apart, with a half width of 2 below, make the index readable from
        // the cursor: index 4 gives 4 * 10 + 2 = 42.
        m_Page.CharacterWorldX = [](int32_t index) { return 10.0f * float(index); };
        m_Page.CursorHalfWidth = 2.0f;
        m_Page.ReportFriendAdded = [this] { ++m_Reports; };
        // Set before Awake, which takes this position as the cursor's home; tests that expect x to
        // return to -5 rely on that order.
        m_Page.CursorPosition = {-5.0f, 1.0f, 3.0f};
        m_Page.Awake();
        m_Page.Finished.Add(&OnEntryFinished);
        m_Page.Cancelled.Add(&OnEntryCancelled);
        m_Page.Open();
        ProcessShellRequests();
    }
    void TearDown() override
    {
        // The page lets go of its keyboard while the recording controller is still set, and before
        // the session it points to is destroyed.
        m_Page.OnDisable();
        m_Session.reset();
        SetKeyboardController(nullptr);
        ScriptLoopTest::TearDown();
    }
    // Puts text and status straight into the recording keyboard and runs one update. The zero time
    // step means that typing alone doesn't shorten a finishing wait.
    void Type(const std::string& text, int32_t status = 0)
    {
        m_Keyboard.text = text;
        m_Keyboard.status = status;
        m_Page.Update(0.0f);
    }

    RecordingKeyboardController m_Keyboard;
    std::unique_ptr<MatchSession> m_Session;
    AddFriendEntry m_Page;
    std::string m_Shown;
    std::string m_Panels;
    int m_Reports = 0;
};

TEST_F(AddFriendEntryTest, OpeningShowsTheEmptyCodeOnTheEntryPanelWithAnEmptyKeyboard)
{
    // Twelve blanks in three groups with two separators, 14 characters in all, so the last index
    // is 13.
    EXPECT_EQ("    -    -    ", m_Shown);
    EXPECT_EQ("entry", m_Panels);
    EXPECT_TRUE(m_Keyboard.active);
    EXPECT_EQ("", m_Keyboard.text);
    EXPECT_FALSE(m_Keyboard.secure);
    EXPECT_FALSE(m_Keyboard.multiline);
    EXPECT_TRUE(m_Page.IsEditing());
}

TEST_F(AddFriendEntryTest, TypingKeepsTheAlphabetAndUpperCaseLettersAndMovesTheCursor)
{
    // The digit and the hyphen are dropped and the four letters become capitals, which is also
    // what gets written back to the keyboard.
    Type("ab1c-d");
    EXPECT_EQ(u"ABCD", m_Page.TypedCode());
    EXPECT_EQ("ABCD", m_Keyboard.text);
    EXPECT_EQ("ABCD-    -    ", m_Shown);
    // Four characters: the cursor after the first separator (index 4).
    EXPECT_EQ(42.0f, m_Page.CursorPosition.x);
    // Typing changes x alone; y and z keep the values of the home position.
    EXPECT_EQ(1.0f, m_Page.CursorPosition.y);
    EXPECT_EQ(3.0f, m_Page.CursorPosition.z);

    // Thirteen characters would give index 12 + 3 = 15, which is held at 13, so x is 13 * 10 + 2 =
    // 132.
    Type("ABCDEFGHJKLMN");
    EXPECT_EQ(132.0f, m_Page.CursorPosition.x);
    Type("");
    EXPECT_EQ(-5.0f, m_Page.CursorPosition.x);
    // A lower-case letter outside the alphabet becomes its capital all the same.
    Type("i");
    EXPECT_EQ(u"I", m_Page.TypedCode());
}

TEST_F(AddFriendEntryTest, DoneWithAnInvalidCodeKeepsEditing)
{
    // Eleven characters, one short of the twelve in the codes that other tests submit with
    // success.
    Type("ABCDEFGHJKL", AddFriendEntry::kKeyboardDone);
    EXPECT_TRUE(m_Page.IsEditing());
    EXPECT_TRUE(m_Session->Friends.empty());
}

TEST_F(AddFriendEntryTest, TheOwnCodeOrAFriendsCodeStartsThePageOver)
{
    // Added through the session rather than the page, so the count of reports stays at zero.
    m_Session->AddFriendById(System::String::New("FRENDBBBBBBB"));
    // The second code is the friend's in lower case: it matches because the page turns letters
    // into capitals before Submit compares them.
    for (const char* code : {"MYCDEAAAAAAA", "frendbbbbbbb"})
    {
        Type(code, AddFriendEntry::kKeyboardDone);
        EXPECT_TRUE(m_Page.IsEditing()) << code;
        EXPECT_EQ(u"", m_Page.TypedCode());
        EXPECT_EQ("entry", m_Panels);
        // Open put the cursor home, and the rest of that same update leaves it there because the
        // typed and last codes are both empty.
        EXPECT_EQ(-5.0f, m_Page.CursorPosition.x);
    }
    EXPECT_EQ(1u, m_Session->Friends.size());
    EXPECT_EQ(0, m_Reports);
}

TEST_F(AddFriendEntryTest, ACancelledKeyboardRaisesCancelledOnEveryUpdate)
{
    // Type runs the first update itself, so the two calls that follow bring the count to three.
    Type("AB", AddFriendEntry::kKeyboardCancelled);
    m_Page.Update(0.0f);
    m_Page.Update(0.0f);
    EXPECT_EQ(3, s_EntryCancelled);
}

TEST_F(AddFriendEntryTest, ANewCodeBecomesAFriendAndThePageFinishesTwoSecondsLater)
{
    Type("NEWFRENDCCCC", AddFriendEntry::kKeyboardDone);
    EXPECT_FALSE(m_Page.IsEditing());
    EXPECT_EQ("confirmation", m_Panels);
    ASSERT_EQ(1u, m_Session->Friends.size());
    EXPECT_FALSE(m_Session->Friends[0]->Confirmed);
    EXPECT_EQ(1, m_Reports);
    // Of the two seconds 0.5 remain, and the next step brings the wait to exactly zero, which
    // already counts as finished.
    m_Page.Update(1.5f);
    EXPECT_EQ(0, s_EntryFinished);
    m_Page.Update(0.5f);
    EXPECT_EQ(1, s_EntryFinished);
    // Finishing cleared m_Submitting, so more time raises no second event.
    m_Page.Update(5.0f);
    EXPECT_EQ(1, s_EntryFinished);
    m_Page.OnDisable();
    ProcessShellRequests();
    EXPECT_FALSE(m_Keyboard.active);
}
} // namespace
