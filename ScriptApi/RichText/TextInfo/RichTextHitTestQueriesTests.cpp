// Hit tests over a hand-filled layout on the UI host: a text at the origin seen without a
// camera, so a screen position is the same point on the text's plane. Characters are
// 8 wide on a 10 pitch, from descender -2 to ascender 8 on line 0 and 10 lower on line 1.

#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace RichText
{
namespace
{
using NuvroEngine::Vector3;

// Every test gets a fresh runtime, host, text and layout. The tests fill the layout through the
// Add helpers instead of running a real one, so each expected index can be worked out from the
// quads.
class RichTextHitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich text hit tests");
        m_Host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        Place(Vector3{0, 0, 0});
    }
    void TearDown() override
    {
        // Both references go before the host and the runtime, so neither outlives what it points
        // into.
        text = nullptr;
        info = nullptr;
        m_Host.reset();
        ScriptRuntime::Shutdown();
    }

    // Replaces both the text and its info. Characters, lines, words and links added earlier stay
    // with the old info, so a test that moves the text has to add them again.
    void Place(Vector3 position)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = m_Host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 100}, position);
        text = m_Host->AddComponent<TestRichTextComponent>(object.Get());
        info = ScriptRuntime::New<RichTextInfo>();
        // This constructor only allocates: room for 8 characters, 16 words, 2 lines and no links.
        info->ctor();
        text->m_textInfo = info;
    }
    // A character at column `column` of line `line`.
    void AddCharacter(int32_t column, int32_t line, bool visible = true, int32_t page = 0)
    {
        const int32_t i = info->characterCount++;
        if (info->characterInfo.Get() == nullptr || i >= info->characterInfo->Length())
            RichTextInfo::Resize(info->characterInfo, i + 1, true);
        // Bind the reference only after the resize, which may put another array in the field.
        RichCharacterInfo& c = (*info->characterInfo)[i];
        c = RichCharacterInfo{};
        const float x = 10.0f * static_cast<float>(column);
        const float y = -10.0f * static_cast<float>(line);
        c.bottomLeft = Vector3{x, y - 2.0f, 0.0f};
        c.topRight = Vector3{x + 8.0f, y + 8.0f, 0.0f};
        c.origin = x;
        c.ascender = y + 8.0f;
        c.descender = y - 2.0f;
        c.lineNumber = line;
        c.pageNumber = page;
        c.isVisible = visible;
    }
    // Both indices are inclusive. The line's position in the array sets its height, so lines must
    // be added in the order of the numbers given to AddCharacter. Nothing grows the array here:
    // two lines are the limit.
    void AddLine(int32_t first, int32_t last)
    {
        const int32_t i = info->lineCount++;
        RichLineInfo& line = (*info->lineInfo)[i];
        line.firstCharacterIndex = first;
        line.lastCharacterIndex = last;
        line.characterCount = last - first + 1;
        line.ascender = -10.0f * static_cast<float>(i) + 8.0f;
        line.descender = -10.0f * static_cast<float>(i) - 2.0f;
    }
    // Takes a count and stores an inclusive end: first 1 and count 3 cover characters 1 to 3. The
    // word gets no text component, so GetText can't be used on it.
    void AddWord(int32_t first, int32_t count)
    {
        const int32_t i = info->wordCount++;
        if (info->wordInfo.Get() == nullptr || i >= info->wordInfo->Length())
            RichTextInfo::Resize(info->wordInfo, i + 1, true);
        (*info->wordInfo)[i] = RichWordInfo{nullptr, first, first + count - 1, count};
    }
    void AddLink(int32_t first, int32_t length)
    {
        const int32_t i = info->linkCount++;
        // The array starts with length 0, so the first link already needs the resize.
        if (info->linkInfo.Get() == nullptr || i >= info->linkInfo->Length())
            RichTextInfo::Resize(info->linkInfo, i + 1, true);
        RichLinkInfo& link = (*info->linkInfo)[i];
        link = RichLinkInfo{};
        link.linkTextFirstCharacterIndex = first;
        link.linkTextLength = length;
    }

    std::unique_ptr<NuvroEngine::UI::FakeUIHost> m_Host;
    ScriptRuntime::Ref<TestRichTextComponent> text;
    // The same object as text->m_textInfo, so edits made here are what the queries see.
    ScriptRuntime::Ref<RichTextInfo> info;
};

TEST_F(RichTextHitTest, CharactersAtAndClosestToAPoint)
{
    AddCharacter(0, 0);
    AddCharacter(1, 0);
    AddCharacter(2, 0, false);
    // The quads span x 0 to 8, 10 to 18 and 20 to 28, the last one invisible. At x = 9.5 the
    // distances are 1.5 and 0.5, so character 1 is closest. At x = 24 the answer depends on the
    // flag: character 2 contains the point, but with visible characters only, character 1 is the
    // nearest left.
    const struct
    {
        Vector3 point;
        bool visibleOnly;
        int32_t at;
        int32_t closest;
    } cases[] = {
        {{4, 3, 0}, true, 0, 0},
        // The edges belong to the quad.
        {{8, 8, 0}, true, 0, 0},
        {{10, -2, 0}, true, 1, 1},
        // In the gap, equally near both: the earlier one.
        {{9, 3, 0}, true, -1, 0},
        {{9.5f, 3, 0}, true, -1, 1},
        {{24, 3, 0}, true, -1, 1},
        {{24, 3, 0}, false, 2, 2},
        {{4, 30, 0}, true, -1, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.at, RichTextUtilities::FindCharacterAtPoint(text.Get(), c.point, nullptr, c.visibleOnly)) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(c.closest, RichTextUtilities::FindClosestCharacter(text.Get(), c.point, nullptr, c.visibleOnly)) << c.point.x << ", " << c.point.y;
    }
    // Nothing visible: the closest is 0.
    (*info->characterInfo)[0].isVisible = false;
    (*info->characterInfo)[1].isVisible = false;
    // The point lies inside character 2, which is invisible too. A result of 0 therefore doesn't
    // prove that character 0 qualified.
    EXPECT_EQ(0, RichTextUtilities::FindClosestCharacter(text.Get(), Vector3{24, 3, 0}, nullptr, true));
}

TEST_F(RichTextHitTest, ClosestOnALineAndTheCaret)
{
    for (int32_t column = 0; column < 3; ++column)
        AddCharacter(column, 0);
    AddCharacter(0, 1);
    AddLine(0, 2);
    AddLine(3, 3);
    // The line's last character is the answer only when nothing earlier qualifies.
    EXPECT_EQ(1, RichTextUtilities::FindClosestCharacterOnLine(text.Get(), Vector3{24, 3, 0}, 0, nullptr, false));
    EXPECT_EQ(3, RichTextUtilities::FindClosestCharacterOnLine(text.Get(), Vector3{24, 3, 0}, 1, nullptr, false));
    (*info->characterInfo)[0].isVisible = false;
    (*info->characterInfo)[1].isVisible = false;
    // The point is on character 0, now hidden like character 1, which leaves the last one.
    EXPECT_EQ(2, RichTextUtilities::FindClosestCharacterOnLine(text.Get(), Vector3{4, 3, 0}, 0, nullptr, true));

    // Character 1 spans 10 to 18 with its middle at 14: x = 12 puts the caret before it, x = 17
    // after it. The caret lookup takes no visibility flag and still counts the two characters
    // hidden above.
    EXPECT_EQ(1, RichTextUtilities::FindCaretIndexAtPoint(text.Get(), Vector3{12, 3, 0}, nullptr));
    EXPECT_EQ(2, RichTextUtilities::FindCaretIndexAtPoint(text.Get(), Vector3{17, 3, 0}, nullptr));
    int32_t side = 0;
    // With a side requested, the result is the character itself and the side tells the half: 1 for
    // left, 2 for right. The same point gave 2 without it.
    EXPECT_EQ(1, RichTextUtilities::FindCaretIndexAtPoint(text.Get(), Vector3{17, 3, 0}, nullptr, &side));
    EXPECT_EQ(2, side);
    EXPECT_EQ(0, RichTextUtilities::FindCaretIndexAtPoint(text.Get(), Vector3{1, 3, 0}, nullptr, &side));
    EXPECT_EQ(1, side);
    // A line of one character: before it, whichever half.
    EXPECT_EQ(3, RichTextUtilities::FindCaretIndexAtPoint(text.Get(), Vector3{7, -7, 0}, nullptr, &side));
    // x = 7 is in the right half of a quad from 0 to 8, yet the side is still left.
    EXPECT_EQ(1, side);
}

TEST_F(RichTextHitTest, LinesByTheirBands)
{
    AddCharacter(0, 0);
    AddCharacter(0, 1);
    AddLine(0, 0);
    AddLine(1, 1);
    const struct
    {
        float y;
        int32_t at;
        int32_t closest;
    } cases[] = {{3, 0, 0}, {-7, 1, 1}, {8, -1, 0}, {-2, -1, 0}, {-20, -1, 1}, {40, -1, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.at, RichTextUtilities::FindLineAtPoint(text.Get(), Vector3{4, c.y, 0}, nullptr)) << c.y;
        EXPECT_EQ(c.closest, RichTextUtilities::FindClosestLine(text.Get(), Vector3{4, c.y, 0}, nullptr)) << c.y;
    }
}

TEST_F(RichTextHitTest, AWordAcrossTwoLinesIsHitInEitherBox)
{
    AddCharacter(0, 0);
    AddCharacter(2, 0);
    AddCharacter(3, 0);
    AddCharacter(0, 1);
    AddWord(0, 1);
    AddWord(1, 3);
    EXPECT_EQ(1, RichTextUtilities::FindWordAtPoint(text.Get(), Vector3{34, 3, 0}, nullptr));
    EXPECT_EQ(1, RichTextUtilities::FindWordAtPoint(text.Get(), Vector3{4, -7, 0}, nullptr));
    EXPECT_EQ(0, RichTextUtilities::FindWordAtPoint(text.Get(), Vector3{4, 3, 0}, nullptr));
    // Between the word's two boxes, on line 0.
    EXPECT_EQ(-1, RichTextUtilities::FindWordAtPoint(text.Get(), Vector3{14, 3, 0}, nullptr));
    // x = 19 is 1 from word 1 and 11 from word 0, while x = 10 is 2 from word 0 and 10 from word
    // 1's box on that line.
    EXPECT_EQ(1, RichTextUtilities::FindClosestWord(text.Get(), Vector3{19, 3, 0}, nullptr));
    EXPECT_EQ(0, RichTextUtilities::FindClosestWord(text.Get(), Vector3{10, 3, 0}, nullptr));
}

TEST_F(RichTextHitTest, LinksOnOtherPagesAreIgnoredInPageMode)
{
    AddCharacter(0, 0, true, 1);
    AddCharacter(1, 0, true, 1);
    AddCharacter(2, 0, true, 0);
    AddLink(0, 2);
    AddLink(2, 1);
    EXPECT_EQ(0, RichTextUtilities::FindLinkAtPoint(text.Get(), Vector3{4, 3, 0}, nullptr));
    EXPECT_EQ(1, RichTextUtilities::FindLinkAtPoint(text.Get(), Vector3{24, 3, 0}, nullptr));
    // With overflow mode 5 the link queries skip characters of other pages; before this, page
    // numbers had no effect.
    text->m_overflowMode = 5;
    // The displayed page counts from 1 and a character's page from 0, so 1 selects page 0, which
    // holds only link 1.
    text->m_pageToDisplay = 1;
    EXPECT_EQ(-1, RichTextUtilities::FindLinkAtPoint(text.Get(), Vector3{4, 3, 0}, nullptr));
    EXPECT_EQ(1, RichTextUtilities::FindLinkAtPoint(text.Get(), Vector3{24, 3, 0}, nullptr));
    // The point is right on link 0, but a link of another page isn't a candidate for the closest
    // either.
    EXPECT_EQ(1, RichTextUtilities::FindClosestLink(text.Get(), Vector3{4, 3, 0}, nullptr));
    text->m_pageToDisplay = 2;
    EXPECT_EQ(0, RichTextUtilities::FindLinkAtPoint(text.Get(), Vector3{4, 3, 0}, nullptr));
}

TEST_F(RichTextHitTest, APointWhoseRayMissesThePlaneFindsNothing)
{
    TearDown();
    SetUp();
    // Behind where the screen's rays start, the text's plane is never met.
    text = nullptr;
    Place(Vector3{0, 0, -200});
    AddCharacter(0, 0);
    AddLine(0, 0);
    AddWord(0, 1);
    EXPECT_EQ(-1, RichTextUtilities::FindCharacterAtPoint(text.Get(), Vector3{0, 0, 0}, nullptr, false));
    EXPECT_EQ(-1, RichTextUtilities::FindLineAtPoint(text.Get(), Vector3{0, 0, 0}, nullptr));
    EXPECT_EQ(-1, RichTextUtilities::FindWordAtPoint(text.Get(), Vector3{0, 0, 0}, nullptr));
    // Starts at 9 to show that a failed call still overwrites the output with zero.
    NuvroEngine::Vector3 world{9, 9, 9};
    EXPECT_FALSE(RichTextUtilities::ScreenPointToRectPlane(text->transform().Get(), NuvroEngine::Vector2{0, 0}, nullptr, &world));
    EXPECT_EQ(0.0f, world.x);
}

TEST_F(RichTextHitTest, GeometryHelpers)
{
    Vector3 hit{9, 9, 9};
    // A segment in the plane meets it, the point left at zero.
    EXPECT_TRUE(RichTextUtilities::IntersectLinePlane({{0, 0, 0}, {1, 1, 0}}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, &hit));
    EXPECT_EQ(0.0f, hit.x);
    // The segment runs from z = -1 to 3 and crosses the plane a quarter of the way along, at (1,
    // 2, 0).
    EXPECT_TRUE(RichTextUtilities::IntersectLinePlane({{1, 2, -1}, {1, 2, 3}}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, &hit));
    EXPECT_FLOAT_EQ(1.0f, hit.x);
    EXPECT_FLOAT_EQ(0.0f, hit.z);
    // The first segment runs parallel to the plane; the second points away from it, and only its
    // extension backwards would cross.
    EXPECT_FALSE(RichTextUtilities::IntersectLinePlane({{0, 0, 1}, {1, 0, 1}}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, &hit));
    EXPECT_FALSE(RichTextUtilities::IntersectLinePlane({{0, 0, 1}, {0, 0, 2}}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, &hit));

    // The results are squared distances: 2 * 2 = 4 beside the segment, 3 * 3 = 9 past its end, and
    // 1 + 1 = 2 before its start.
    EXPECT_EQ(4.0f, RichTextUtilities::DistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{5, 2, 0}));
    EXPECT_EQ(9.0f, RichTextUtilities::DistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{13, 0, 0}));
    EXPECT_EQ(2.0f, RichTextUtilities::DistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{-1, 1, 0}));
}
} // namespace
} // namespace RichText
