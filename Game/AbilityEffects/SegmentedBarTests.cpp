// The segmented bar on toolkit sprites: lengths rounded to whole segments (ties to even),
// the cap and markers placed by the length, and one alpha for every part.

#include "Game/AbilityEffects/SegmentedBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::AbilityEffects::SegmentedBar;
using ScriptRuntime::Ref;

// Builds a bar with all its parts and calls Start directly, so each test begins with one segment
// of 10 units shown.
class SegmentedBarTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // 1000 pixels at 100 per unit: a segment 10 units wide.
        m_Collection.Add({"Segment", 0, {}, {1000, 20}});
        Ref<NuvroEngine::GameObject> root = Made("bar");
        m_Bar = root->AddComponent<SegmentedBar>();
        m_Bar->Backdrop = Part<Sprite2DToolkit::SpriteComponent>("backdrop", 0.0f);
        m_Bar->Body = Part<Sprite2DToolkit::SlicedSpriteComponent>("body", 0.0f);
        m_Bar->Body->Sprite().SetSprite(&m_Collection, "Segment");
        // 77 is no multiple of 10, so Start has to replace the width, while the height of 12 has
        // to survive.
        m_Bar->Body->Sprite().SetDimensions({77, 12});
        // The cap begins at 5, a place no whole number of segments gives, so a cap that was never
        // moved is noticed.
        m_Bar->Cap = Part<Sprite2DToolkit::SpriteComponent>("cap", 5.0f);
        for (float x : {0.0f, 15.0f, 20.0f, 30.0f, 40.0f})
            m_Bar->Markers.push_back(Part<Sprite2DToolkit::SpriteComponent>("marker", x));
        m_Bar->Start();
    }
    void TearDown() override
    {
        // The fixture's references to the bar and its objects are dropped before the base fixture
        // shuts down.
        m_Bar = nullptr;
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name)
    {
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)));
        return m_Made.back();
    }
    // Every part gets y 3 and z 2, values other than 0, so a test can see that placing the cap
    // changes x alone.
    template<typename Component>
    Ref<Component> Part(const char* name, float x)
    {
        Ref<NuvroEngine::GameObject> object = Made(name);
        object->transform()->set_localPosition(NuvroEngine::Vector3{x, 3.0f, 2.0f});
        return object->AddComponent<Component>();
    }
    // Reads each marker's own active flag, in the order the markers were added.
    std::vector<bool> MarkersShown() const
    {
        std::vector<bool> shown;
        for (const Ref<Sprite2DToolkit::SpriteComponent>& marker : m_Bar->Markers)
            shown.push_back(marker->gameObject()->activeSelf());
        return shown;
    }

    // The body's sprite is given a pointer to this collection. As a fixture member it outlives the
    // objects, which TearDown destroys first.
    Sprite2D::SpriteCollection m_Collection{"bars", {"bars.png"}};
    Ref<SegmentedBar> m_Bar;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(SegmentedBarTest, StartShowsOneSegmentOfTheBodysSpriteWidth)
{
    EXPECT_EQ(10.0f, m_Bar->SegmentWidth);
    EXPECT_EQ(10.0f, m_Bar->Length());
    EXPECT_EQ(10.0f, m_Bar->Body->Sprite().Dimensions().x);
    EXPECT_EQ(12.0f, m_Bar->Body->Sprite().Dimensions().y) << "the height is kept";
    EXPECT_EQ(1.0f, m_Bar->Alpha());
    // Only the marker at 0 lies below length 10; the next one stands at 15.
    EXPECT_EQ((std::vector<bool>{true, false, false, false, false}), MarkersShown());
}

TEST_F(SegmentedBarTest, LengthsRoundToWholeSegmentsAndPlaceTheCapAndMarkers)
{
    struct Case
    {
        float asked, length;
        std::vector<bool> shown;  // markers at x 0, 15, 20, 30, 40
    } cases[] = {
        {24.0f, 20.0f, {true, true, false, false, false}},  // a marker at x = length is hidden
        {25.0f, 20.0f, {true, true, false, false, false}},  // 2.5 segments: the tie goes to 2
        {35.0f, 40.0f, {true, true, true, true, false}},    // 3.5 segments: the tie goes to 4
        {4.0f, 0.0f, {false, false, false, false, false}},
        {51.0f, 50.0f, {true, true, true, true, true}},
    };
    // The cases run on one bar without a reset, so markers must come back when it grows from 20 to
    // 40 and vanish again when it shrinks to 0. There 4 / 10 = 0.4 rounds to no segment at all.
    for (const Case& c : cases)
    {
        m_Bar->SetLength(c.asked);
        EXPECT_EQ(c.length, m_Bar->Length()) << c.asked;
        EXPECT_EQ(c.length, m_Bar->Body->Sprite().Dimensions().x) << c.asked;
        const NuvroEngine::Vector3 cap = m_Bar->Cap->transform()->localPosition();
        EXPECT_EQ(c.length, cap.x) << c.asked;
        EXPECT_EQ(3.0f, cap.y);
        EXPECT_EQ(2.0f, cap.z);
        EXPECT_EQ(c.shown, MarkersShown()) << c.asked;
    }
}

TEST_F(SegmentedBarTest, ASegmentWidthOfZeroOrLessGivesLengthZero)
{
    for (float width : {0.0f, -10.0f})
    {
        // Gives the bar a real length of 30 first; if it were already 0, the request for 0 would
        // return early and the one for 25 could not show that the length falls.
        m_Bar->SegmentWidth = 10.0f;
        m_Bar->SetLength(30.0f);
        m_Bar->SegmentWidth = width;
        for (float asked : {25.0f, 0.0f})
        {
            // Without the guard, 25 / 0 would be infinite, and a width of -10 would turn 25 into
            // -2 segments and so a length of 20.
            m_Bar->SetLength(asked);
            EXPECT_FALSE(std::isnan(m_Bar->Length())) << width << " " << asked;
            EXPECT_EQ(0.0f, m_Bar->Length()) << width << " " << asked;
            EXPECT_EQ(0.0f, m_Bar->Cap->transform()->localPosition().x);
        }
    }
}

TEST_F(SegmentedBarTest, AlphaIsClampedSharedByEveryPartAndTheSameValueChangesNothing)
{
    // Moves the alpha off its starting 1, so that the 1 expected after asking for 1.5 comes from a
    // real change.
    m_Bar->SetAlpha(0.25f);
    m_Bar->SetAlpha(1.5f);
    EXPECT_EQ(1.0f, m_Bar->Alpha());
    m_Bar->SetAlpha(-2.0f);
    EXPECT_EQ(0.0f, m_Bar->Alpha());
    m_Bar->SetAlpha(0.5f);
    // Sprites of both component types are gathered as pointers to their common base, so one loop
    // can check them all.
    std::vector<Sprite2D::Sprite*> parts{&m_Bar->Backdrop->Sprite(), &m_Bar->Body->Sprite(), &m_Bar->Cap->Sprite()};
    for (const Ref<Sprite2DToolkit::SpriteComponent>& marker : m_Bar->Markers)
        parts.push_back(&marker->Sprite());
    for (Sprite2D::Sprite* part : parts)
        EXPECT_EQ(0.5f, part->Alpha());

    // Changes the cap behind the bar's back: the stored alpha is still 0.5, so the repeated
    // request returns before reaching the cap, and 0.9 remains as proof.
    m_Bar->Cap->Sprite().SetAlpha(0.9f);
    m_Bar->SetAlpha(0.5f);
    EXPECT_EQ(0.9f, m_Bar->Cap->Sprite().Alpha()) << "an unchanged alpha touches no sprite";
    // 1 differs from the stored 0.5, so this reaches every part and brings the cap back in line.
    m_Bar->Show();
    for (Sprite2D::Sprite* part : parts)
        EXPECT_EQ(1.0f, part->Alpha());
}
} // namespace
