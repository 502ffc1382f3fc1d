// The timed displays stepped by hand on test frame times: texts cycle at their interval
// without drifting and wrap around, and a sprite flips at its interval.

#include "Game/Core/Helpers/TimedDisplays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

// Makes the abstract cycler concrete by keeping each text in the order shown, so a test can
// compare the whole sequence at once.
class RecordingTextCycler : public Game::Core::TextCycler
{
public:
    void ShowText(Ref<System::String> text) override { m_Shown.push_back(text->ToUtf8()); }
    std::vector<std::string> m_Shown;
};

// Stands in for the engine's frame time; a test sets it before it calls Update by hand.
float s_DisplayTestDelta = 0;
float ReadDisplayTestDelta()
{
    return s_DisplayTestDelta;
}

class TimedDisplaysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Timed display tests");
        // Update reads its delta through this internal call, so it has to be bound after the
        // domain exists and before a test steps a frame.
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadDisplayTestDelta);
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
    // Builds the script array a cycler reads; an empty initializer list gives an array of length 0
    // and not a null one.
    static Ref<ScriptRuntime::Array<Ref<System::String>>> Texts(std::initializer_list<const char*> texts)
    {
        auto array = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(texts.size()));
        int32_t i = 0;
        for (const char* text : texts)
            (*array)[i++] = System::String::New(text);
        return array;
    }
};

TEST_F(TimedDisplaysTest, TextsCycleAtTheirIntervalAndWrapAround)
{
    struct Case
    {
        std::initializer_list<const char*> texts;
        std::vector<std::string> shown;
    };
    // Frames of 0.2 s on the default interval of 0.5 s: changes at 0.6, 1.0 and 1.6 s.
    const Case cases[] = {
        {{"a", "b"}, {"a", "b", "a", "b"}},
        {{"only"}, {"only", "only", "only", "only"}},
    };
    // A new cycler for each case keeps the recorded texts, index and timer of one case out of the
    // next.
    for (const Case& c : cases)
    {
        Ref<RecordingTextCycler> cycler = ScriptRuntime::New<RecordingTextCycler>();
        cycler->texts = Texts(c.texts);
        cycler->Start();
        s_DisplayTestDelta = 0.2f;
        // Eight frames make 1.6 s, so the three changes plus the text from Start give four
        // entries. With a single text the index wraps to 0 at each change, and the same text is
        // shown again.
        for (int frame = 0; frame < 8; ++frame)
            cycler->Update();
        EXPECT_EQ(c.shown, cycler->m_Shown);
    }
    // Start reads element 0 without asking for the length, so the array's own bounds check raises
    // the error.
    Ref<RecordingTextCycler> empty = ScriptRuntime::New<RecordingTextCycler>();
    empty->texts = Texts({});
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { empty->Start(); }));
}

TEST_F(TimedDisplaysTest, ASpriteFlipsEveryTenthOfASecondAndTwoFlipsRestoreIt)
{
    Sprite2D::Sprite sprite;
    Ref<Game::Core::SpriteFlipTimer> timer = ScriptRuntime::New<Game::Core::SpriteFlipTimer>();
    timer->SetSprite(&sprite);
    timer->Awake();
    // Half the interval per frame: the timer goes 0.1, 0.05, 0, and zero already counts as due, so
    // the flips fall on the second and fourth frames.
    s_DisplayTestDelta = 0.05f;
    std::vector<float> ys;
    for (int frame = 0; frame < 4; ++frame)
    {
        timer->Update();
        ys.push_back(sprite.Scale().y);
    }
    EXPECT_EQ((std::vector<float>{1, -1, -1, 1}), ys);
    Ref<Game::Core::SpriteFlipTimer> without = ScriptRuntime::New<Game::Core::SpriteFlipTimer>();
    without->Awake();
    // Longer than the whole interval, so the very first Update reaches the check for a sprite.
    s_DisplayTestDelta = 0.2f;
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { without->Update(); }));
}
TEST_F(TimedDisplaysTest, TheRichTextCyclerPutsEachTextIntoItsLabelAndNeedsOne)
{
    Ref<Game::Core::RichTextCycler> cycler = ScriptRuntime::New<Game::Core::RichTextCycler>();
    cycler->label = ScriptRuntime::New<RichText::RichTextBase>();
    cycler->texts = Texts({"first", "second"});
    cycler->Start();
    EXPECT_EQ("first", cycler->label->text()->ToUtf8());
    EXPECT_TRUE(cycler->label->havePropertiesChanged());
    // A frame as long as the default interval makes every Update below a change: to "second", then
    // around the end to "first".
    s_DisplayTestDelta = 0.5f;
    cycler->Update();
    EXPECT_EQ("second", cycler->label->text()->ToUtf8());
    cycler->Update();
    EXPECT_EQ("first", cycler->label->text()->ToUtf8());

    // The label takes an unchanged text without marking itself again.
    cycler->label->m_havePropertiesChanged = false;
    cycler->label->set_text(System::String::New("first"));
    EXPECT_FALSE(cycler->label->havePropertiesChanged());

    Ref<Game::Core::RichTextCycler> unlabelled = ScriptRuntime::New<Game::Core::RichTextCycler>();
    unlabelled->texts = Texts({"a", "b"});
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { unlabelled->Start(); }));
    // Start sets the timer before it shows a text, so although it raised, this Update still counts
    // down from 0.5 to 0 and reaches the missing label as well.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { unlabelled->Update(); }));
}
} // namespace

// The body is empty because the class adds no script members; the recorded texts are a plain C++
// vector that only the tests read.
NUVRO_SCRIPT_CLASS(RecordingTextCycler, Game::Core::TextCycler, "Game.Core.Tests.dll", "Game.Core.Tests", "RecordingTextCycler")
{
}
