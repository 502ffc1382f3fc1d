// A seeded timeline of touches and keys, entries as the player's input timeline has them
// (time, touch phase and point, or a key's input), played through the standalone module
// into a rich-text input field: a tap focuses it, typing fills it, a drag selects two
// characters that typing replaces, a double tap selects the word, and the return submits.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScriptApi/RichText/Controls/RichInputFieldTestSupport.h"

namespace RichText
{
namespace
{
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector2;

struct RichTimelineEntry
{
    double time;
    enum Kind
    {
        Touch,
        Key,
    } kind;
    TouchPhase phase;
    float x;
    float y;
    std::u16string input;
};

class RichInputFieldTimelineTest : public RichInputFieldFixture
{
protected:
    void SetUp() override
    {
        RichInputFieldFixture::SetUp();
        raycaster = host->AddComponent<NuvroEngine::UI::TestRaycaster>(host->NewGameObject().Get());
        raycaster->OnEnable();
        system->Update();
    }
    void TearDown() override
    {
        raycaster = nullptr;
        RichInputFieldFixture::TearDown();
    }
    // One frame: the entry's touch over the field (its label lies at the origin, 20 high)
    // or its keys, the event system, then the late update and the coroutines.
    void Frame(const RichTimelineEntry& e)
    {
        host->unscaledTime = static_cast<float>(e.time);
        source->touches.clear();
        if (e.kind == RichTimelineEntry::Touch)
        {
            raycaster->hits.clear();
            if (e.y > -20 && e.y < 0 && e.x >= 0 && e.x < 100)
            {
                NuvroEngine::UI::RaycastResult hit{};
                hit.m_GameObject = fieldObject;
                raycaster->hits.push_back(hit);
            }
            source->touches.push_back(NuvroEngine::UI::TestScriptedInput::MakeTouch(0, Vector2{e.x, e.y}, e.phase));
        }
        else
        {
            // Return and backspace are key codes of their own; other keys type their character.
            for (char16_t c : e.input)
            {
                if (c == u'\b')
                    entry->Key(8);
                else
                    entry->Key(c == u'\r' ? 13 : 0, c);
            }
        }
        system->Update();
        field->LateUpdate();
        source->ClearFrame();
        host->StepCoroutines();
    }

    Ref<NuvroEngine::UI::TestRaycaster> raycaster;
};

TEST_F(RichInputFieldTimelineTest, ASeededTimelineTypesSelectsReplacesAndSubmits)
{
    std::mt19937 random(218);
    std::uniform_real_distribution<float> jitter(0.0f, 0.04f);
    double time = 1;
    const auto next = [&] { return time += 0.1 + jitter(random); };
    const auto pause = [&] { return time += 1.0; };
    std::vector<RichTimelineEntry> timeline = {
        // A tap on the field focuses it.
        {next(), RichTimelineEntry::Touch, TouchPhase::Began, 5, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Ended, 5, -10, {}},
        // Typing, a mistake taken back.
        {next(), RichTimelineEntry::Key, TouchPhase::Began, 0, 0, u"hxxlp"},
        {next(), RichTimelineEntry::Key, TouchPhase::Began, 0, 0, u"\bo"},
        // A drag from before the first x to after the second selects both.
        {pause(), RichTimelineEntry::Touch, TouchPhase::Began, 11, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Moved, 20, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Moved, 29, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Ended, 29, -10, {}},
        {next(), RichTimelineEntry::Key, TouchPhase::Began, 0, 0, u"el"},
        // A double tap on the word selects it; typing replaces it and the return submits.
        {pause(), RichTimelineEntry::Touch, TouchPhase::Began, 22, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Ended, 22, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Began, 22, -10, {}},
        {next(), RichTimelineEntry::Touch, TouchPhase::Ended, 22, -10, {}},
        {next(), RichTimelineEntry::Key, TouchPhase::Began, 0, 0, u"hi\r"},
    };
    for (size_t i = 0; i < timeline.size(); ++i)
    {
        SCOPED_TRACE(i);
        Frame(timeline[i]);
        if (i == 1)
        {
            EXPECT_TRUE(field->isFocused()) << "focus is taken in the late update of the tap's frame";
        }
        if (i == 7)
        {
            EXPECT_EQ(1, field->selectionStringAnchorPosition());
            EXPECT_EQ(3, field->selectionStringFocusPosition());
        }
        if (i == 12)
        {
            EXPECT_EQ(0, field->selectionStringAnchorPosition()) << "the double tap selected the word";
            EXPECT_EQ(5, field->selectionStringFocusPosition());
        }
    }
    EXPECT_EQ("hi", TextOf());
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ((Strings{"h", "hx", "hxx", "hxxl", "hxxlp", "hxxl", "hxxlo", "helo", "hello", "h", "hi"}), listener->changes);
    EXPECT_EQ(Strings{"hi"}, reports->texts);
    EXPECT_EQ(Strings{"hi"}, listener->endEdits);
}
} // namespace
} // namespace RichText
