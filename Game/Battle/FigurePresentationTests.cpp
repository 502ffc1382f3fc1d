// The figure-data source of the battle's views: each side's framing and its alternate
// form, the voice lines and the partner positions from the definition's battle data,
// and zeros without it; a worn variant's own framing set in place of the definition's.

#include "Game/Battle/FigurePresentation.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Figures/FigureDefinition.h"

namespace
{
using Game::Battle::CameraFramingSet;
using Game::Battle::FigurePresentation;
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

// Compares exactly, without a tolerance, which suits small whole numbers that are copied and never
// computed with inexact results; the label tells which case of a loop failed.
void ExpectVector(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_EQ(expected.x, actual.x) << what;
    EXPECT_EQ(expected.y, actual.y) << what;
    EXPECT_EQ(expected.z, actual.z) << what;
}

// A framing set whose vectors tell apart the side (x), the idle and action forms (y: 1
// and 2) and position from rotation (z: 0 and 1), plus the set's own mark in x.
Ref<CameraFramingSet> MarkedSet(float mark)
{
    // For example, mark 10 gives the second side's action rotation {12, 2, 1}. With marks 0, 10
    // and 20 the x values are 1 and 2, 11 and 12, 21 and 22, so a vector taken from the wrong set,
    // side or slot cannot match by accident.
    Ref<CameraFramingSet> set = ScriptRuntime::New<CameraFramingSet>();
    set->m_FirstIdlePosition = {mark + 1, 1, 0};
    set->m_FirstIdleRotation = {mark + 1, 1, 1};
    set->m_FirstActionPosition = {mark + 1, 2, 0};
    set->m_FirstActionRotation = {mark + 1, 2, 1};
    set->m_SecondIdlePosition = {mark + 2, 1, 0};
    set->m_SecondIdleRotation = {mark + 2, 1, 1};
    set->m_SecondActionPosition = {mark + 2, 2, 0};
    set->m_SecondActionRotation = {mark + 2, 2, 1};
    return set;
}

// Gives each test a battle figure's record with a fresh definition that has no battle data yet, so
// a test adds just the data it is about.
class FigureDataPresentationTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // Has to come before the record is fetched, which is read from the battle's first figure.
        BuildVisualBattle();
        m_Record = m_Battle->m_FirstFigure->Stats();
        m_Record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    }
    void TearDown() override
    {
        // Lets go of the record before the base fixture tears down, so this member does not hold
        // it beyond that.
        m_Record = nullptr;
        BattleVisualsTest::TearDown();
    }

    Ref<Game::Figures::FigureStats> m_Record;
};

// Asks the same questions twice, before and after the battle data is attached, which also shows
// that the source reads the definition afresh on each call.
TEST_F(FigureDataPresentationTest, TheDefinitionsBattleDataFramesEachSideAndGivesTheVoicesAndPartnerPositions)
{
    // The expectations hold only while the figure-data source is the current one; an installed
    // source would answer in its place.
    FigurePresentation& presentation = FigurePresentation::Current();
    // Returned by value, so this result stays at zero when data is attached further down.
    const Game::Battle::CameraFraming none = presentation.Framing(*m_Record.Get(), true);
    ExpectVector({0, 0, 0}, none.idlePosition, "no data");
    ExpectVector({0, 0, 0}, none.alternateActionRotation, "no data");
    EXPECT_EQ(nullptr, presentation.Voices(*m_Record.Get()));
    ExpectVector({0, 0, 0}, presentation.CutInPartnerPosition(*m_Record->Definition.Get(), true), "no data");

    Ref<Game::Battle::FigureBattleData> data = ScriptRuntime::New<Game::Battle::FigureBattleData>();
    // The two sets differ only by their mark, so an x above 10 can come from the alternate set
    // alone.
    data->framing = MarkedSet(0);
    data->alternateFraming = MarkedSet(10);
    data->voices = ScriptRuntime::New<Game::Battle::FigureVoiceTable>();
    data->firstShotPartnerPosition = {7, 8, 9};
    data->secondShotPartnerPosition = {-7, -8, -9};
    // Attached through the record's definition, the path the source follows; from here on the
    // earlier null and zero answers no longer apply.
    m_Record->Definition->BattleData = data;
    for (const bool firstSide : {true, false})
    {
        // Matches the side number that MarkedSet adds to the mark in x.
        const float side = firstSide ? 1.0f : 2.0f;
        const Game::Battle::CameraFraming framing = presentation.Framing(*m_Record.Get(), firstSide);
        const std::string what = firstSide ? "first side" : "second side";
        ExpectVector({side, 1, 0}, framing.idlePosition, what);
        ExpectVector({side, 1, 1}, framing.idleRotation, what);
        ExpectVector({side, 2, 0}, framing.actionPosition, what);
        ExpectVector({side, 2, 1}, framing.actionRotation, what);
        // For the second side x is 10 + 2 = 12, where the normal form above has 2.
        ExpectVector({10 + side, 1, 0}, framing.alternateIdlePosition, what);
        ExpectVector({10 + side, 1, 1}, framing.alternateIdleRotation, what);
        ExpectVector({10 + side, 2, 0}, framing.alternateActionPosition, what);
        ExpectVector({10 + side, 2, 1}, framing.alternateActionRotation, what);
    }
    EXPECT_EQ(data->voices.Get(), presentation.Voices(*m_Record.Get()).Get());
    // The two positions are opposite in sign, so swapped shots would fail on every axis.
    ExpectVector({7, 8, 9}, presentation.CutInPartnerPosition(*m_Record->Definition.Get(), true), "first-side shot");
    ExpectVector({-7, -8, -9}, presentation.CutInPartnerPosition(*m_Record->Definition.Get(), false), "second-side shot");
    // The flagged status is asked of the record itself, so attaching battle data does not turn it
    // on.
    EXPECT_FALSE(presentation.HasFlaggedStatus(*m_Record.Get()));
}

// Checks the order of choice in Framing: the variant's set first, then the definition's, with the
// alternate form left out of that choice.
TEST_F(FigureDataPresentationTest, AWornVariantFramesWithItsOwnSetAndTheDefinitionsAlternateForm)
{
    Ref<Game::Battle::FigureBattleData> data = ScriptRuntime::New<Game::Battle::FigureBattleData>();
    data->framing = MarkedSet(0);
    data->alternateFraming = MarkedSet(10);
    m_Record->Definition->BattleData = data;
    Ref<Game::Figures::FigureVariant> framed = ScriptRuntime::New<Game::Figures::FigureVariant>(System::String::New("Framed"));
    // Mark 20 is used by neither of the definition's sets, so x values of 21 and 22 prove that the
    // variant's set was taken.
    framed->m_BattleFraming = MarkedSet(20);
    // Content stored before variants had a set of their own reads without one.
    Ref<Game::Figures::FigureVariant> plain = ScriptRuntime::New<Game::Figures::FigureVariant>(System::String::New("Plain"));
    // The mark is that of the set expected to supply the normal form: 20 for the variant's own, 0
    // for the definition's.
    const struct
    {
        const char* what;
        Ref<Game::Figures::FigureVariant> variant;
        float mark;
    } cases[] = {
        {"a variant with its set", framed, 20},
        {"a variant without one", plain, 0},
        {"no variant", nullptr, 0},
    };
    for (const auto& c : cases)
    {
        // Replaces the variant of the previous case; the last case sets null, so it also shows
        // that taking a variant off restores the definition's framing.
        m_Record->CurrentVariant = c.variant;
        for (const bool firstSide : {true, false})
        {
            const float side = firstSide ? 1.0f : 2.0f;
            const Game::Battle::CameraFraming framing = FigurePresentation::Current().Framing(*m_Record.Get(), firstSide);
            const std::string what = std::string(c.what) + (firstSide ? ", first side" : ", second side");
            ExpectVector({c.mark + side, 1, 0}, framing.idlePosition, what);
            ExpectVector({c.mark + side, 1, 1}, framing.idleRotation, what);
            ExpectVector({c.mark + side, 2, 0}, framing.actionPosition, what);
            ExpectVector({c.mark + side, 2, 1}, framing.actionRotation, what);
            // The mark of the case is left out on purpose: x stays 11 or 12 whichever variant is
            // worn.
            ExpectVector({10 + side, 1, 0}, framing.alternateIdlePosition, what);
            ExpectVector({10 + side, 2, 1}, framing.alternateActionRotation, what);
        }
    }
}
} // namespace
