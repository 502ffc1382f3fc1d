// The colour-space transforms, the named-colour table and its lookup, and the palette.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/MeshBuilding/Colour/ColorPalette.h"
#include "ScriptApi/MeshBuilding/Colour/ColorUtil.h"
#include "ScriptApi/MeshBuilding/Colour/NamedColorRows.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using NuvroEngine::Color;
using ScriptRuntime::Ref;
using Triple = std::tuple<int, int, int>;

// Each test gets its own script domain, because the colours, the table and the palettes are script
// objects. The fakes let the palette test create ScriptableObjects without an engine.
class MeshBuildingColourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Colour Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeScriptableObjectCalls(*m_Fakes);
    }
    // Undoes SetUp in reverse: the fakes are released while the domain is still up.
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

// Puts a colour in a form that gtest can compare and print whole. The comparison is exact, with no
// tolerance.
std::vector<float> Channels(Color color)
{
    return {color.r, color.g, color.b, color.a};
}

// Turns whole percents into channels, so 69, 75, 10 becomes (0.69, 0.75, 0.1), with alpha at 1.
Color OfRow(const NamedColorRow& row)
{
    return Color{static_cast<float>(row.r) / 100.0f, static_cast<float>(row.g) / 100.0f, static_cast<float>(row.b) / 100.0f, 1.0f};
}

TEST_F(MeshBuildingColourTest, WhiteAndBlackThroughXYZAndLab)
{
    Ref<XYZColor> white = ColorUtil::RGBToXYZ(Color{1, 1, 1, 1});
    // With all channels linear at 100, each result is 100 times the sum of one matrix row: 0.4124
    // + 0.3576 + 0.1805 = 0.9505 gives 95.05, and likewise 1.0 and 1.089 for y and z.
    EXPECT_NEAR(95.05f, white->x, 1e-3f);
    EXPECT_NEAR(100.0f, white->y, 1e-3f);
    EXPECT_NEAR(108.9f, white->z, 1e-3f);
    Ref<CIELabColor> lab = ColorUtil::XYZToCIELab(white);
    EXPECT_NEAR(100.0f, lab->L, 1e-3f);
    // a and b vanish only where the reference white matches this XYZ exactly, so they get a wider
    // margin than L.
    EXPECT_NEAR(0.0f, lab->a, 0.05f);
    EXPECT_NEAR(0.0f, lab->b, 0.05f);
    Ref<XYZColor> black = ColorUtil::RGBToXYZ(0, 0, 0);
    // Exact zero holds because a zero channel takes the straight part of the curve, 0 / 12.92, and
    // the matrix adds no offset.
    EXPECT_EQ(0.0f, black->x + black->y + black->z);
    Ref<CIELabColor> dark = CIELabColor::FromXYZ(black);
    EXPECT_NEAR(0.0f, dark->L, 1e-4f);
    EXPECT_NEAR(0.0f, dark->a, 1e-4f);
    EXPECT_NEAR(0.0f, dark->b, 1e-4f);
    // The scaled form divides by the scale first.
    Ref<CIELabColor> scaled = ColorUtil::RGBToCIELab(255, 255, 255, 255);
    EXPECT_NEAR(100.0f, scaled->L, 1e-3f);
}

TEST_F(MeshBuildingColourTest, TheDifferenceIsTheDistanceInLabSpace)
{
    // Differences in a and b both count under the root: 3, 4 → 5 (the sum of a root and
    // the b difference would give 7).
    EXPECT_FLOAT_EQ(5.0f, ColorUtil::DeltaE(CIELabColor::New(50, 0, 0), CIELabColor::New(50, 3, 4)));
    // L counts with the same weight as the other two: 12 and 5 give 13.
    EXPECT_FLOAT_EQ(13.0f, ColorUtil::DeltaE(CIELabColor::New(0, 0, 0), CIELabColor::New(12, 0, 5)));
    EXPECT_EQ(0.0f, ColorUtil::DeltaE(CIELabColor::New(1, 2, 3), CIELabColor::New(1, 2, 3)));
}

TEST_F(MeshBuildingColourTest, HSVBothWays)
{
    // The hue is split into sectors of 60 degrees and is not wrapped, so callers must keep it
    // below 360. At 360 the sector is 6 with no remainder, and the last case gives full red and
    // blue instead of the red of hue 0. With zero saturation the hue has no effect, as the grey
    // with hue 77 shows.
    const struct
    {
        float h, s, v;
        Color rgb;
    } toRgb[] = {
        {0, 1, 1, {1, 0, 0, 1}},
        {120, 1, 1, {0, 1, 0, 1}},
        {240, 1, 1, {0, 0, 1, 1}},
        {360, 1, 1, {1, 0, 1, 1}},  // sector 6 falls to the last case
        {77, 0, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
        {-60, 1, 1, {1, 0, 1, 1}},  // negative sectors too
    };
    for (const auto& c : toRgb)
        EXPECT_EQ(Channels(c.rgb), Channels(ColorUtil::HSVToRGB(c.h, c.s, c.v))) << c.h << " " << c.s << " " << c.v;
    EXPECT_EQ(Channels(Color{0, 1, 0, 1}), Channels(ColorUtil::HSVToRGB(HSVColor::New(120, 1, 1))));

    // Greys have no hue and report 0, and black also reports saturation 0, where a division by the
    // largest channel would fail. Alpha is ignored. For (1, 0, 0.5) red is largest, so the hue is
    // 60 * (0 - 0.5) / 1 = -30, brought into range as 330.
    const struct
    {
        Color rgb;
        float h, s, v;
    } toHsv[] = {
        {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f},
        {{0, 0, 0, 1}, 0, 0, 0},
        {{0, 0, 1, 0.2f}, 240, 1, 1},
        {{1, 0, 0.5f, 1}, 330, 1, 1},
        {{0, 1, 0, 1}, 120, 1, 1},
    };
    // FromColor forwards to ColorUtil::RGBToHSV, so this covers both.
    for (const auto& c : toHsv)
    {
        Ref<HSVColor> hsv = HSVColor::FromColor(c.rgb);
        EXPECT_FLOAT_EQ(c.h, hsv->h) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
        EXPECT_FLOAT_EQ(c.s, hsv->s) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
        EXPECT_FLOAT_EQ(c.v, hsv->v) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
    }
}

TEST_F(MeshBuildingColourTest, TheNamedTableKeepsItsRowsAndTheirOrder)
{
    ColorUtil::NameTable table = ColorUtil::namedColors();
    EXPECT_EQ(table.Get(), ColorUtil::namedColors().Get()) << "built once";
    ASSERT_EQ(1166, table->Count());
    const auto& entries = table->Entries();
    // Order matters as well as content, because the nearest-name lookup settles ties in favour of
    // the earlier row.
    for (size_t i = 0; i < kNamedColorCount; ++i)
        ASSERT_EQ(kNamedColorRows[i].name, entries[i].key->ToUtf8()) << "row " << i + 1;
    // Row 1 is 69, 75, 10 percent. Its stored value must equal a direct conversion to the last
    // bit, hence no tolerance.
    Ref<CIELabColor> first = CIELabColor::FromRGB(Color{0.69f, 0.75f, 0.1f, 1});
    EXPECT_EQ(first->L, entries[0].value->L);
    EXPECT_EQ(first->b, entries[0].value->b);

    // The data's anchors: rows by position (from 1) and the counts of repeats.
    const std::map<int, Triple> anchors = {{1, {69, 75, 10}},    {2, {49, 73, 91}},     {12, {94, 87, 80}},   {14, {67, 15, 31}},
                                           {16, {67, 15, 31}},   {70, {59, 44, 9}},     {75, {0, 0, 0}},      {356, {59, 44, 9}},
                                           {684, {59, 44, 9}},   {881, {0, 0, 0}},      {941, {59, 44, 9}},   {944, {59, 44, 9}},
                                           {1139, {100, 100, 100}}, {1159, {100, 94, 0}}, {1163, {100, 94, 0}}, {1166, {22, 65, 56}}};
    std::map<Triple, int> occurrences;
    for (size_t i = 0; i < kNamedColorCount; ++i)
    {
        const Triple triple{kNamedColorRows[i].r, kNamedColorRows[i].g, kNamedColorRows[i].b};
        ++occurrences[triple];
        auto anchor = anchors.find(static_cast<int>(i) + 1);
        if (anchor != anchors.end())
        {
            EXPECT_EQ(anchor->second, triple) << "row " << i + 1;
        }
        // A uint8_t could hold up to 255, so the percent range has to be checked here.
        EXPECT_LE(std::get<0>(triple), 100);
        EXPECT_LE(std::get<1>(triple), 100);
        EXPECT_LE(std::get<2>(triple), 100);
    }
    // Counts the triples used more than once, the rows beyond the first of their triple, and the
    // largest number of rows sharing one triple.
    int repeated = 0, repeatingRows = 0, most = 0;
    for (const auto& [triple, count] : occurrences)
    {
        repeated += count > 1 ? 1 : 0;
        repeatingRows += count - 1;
        most = std::max(most, count);
    }
    // The distinct triples and the repeating rows must add up to the table: 1026 + 140 = 1166.
    EXPECT_EQ(1026u, occurrences.size());
    EXPECT_EQ(116, repeated);
    EXPECT_EQ(140, repeatingRows);
    EXPECT_EQ(5, most);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(1, (occurrences[Triple{100, 100, 100}]));
}

TEST_F(MeshBuildingColourTest, EveryRowsColourFindsTheEarliestRowOfItsTriple)
{
    // emplace leaves an existing key alone, so each triple keeps the name of its first row.
    std::map<Triple, std::string> earliest;
    for (const NamedColorRow& row : kNamedColorRows)
        earliest.emplace(Triple{row.r, row.g, row.b}, row.name);
    std::set<std::string> found;
    for (const NamedColorRow& row : kNamedColorRows)
    {
        // A row's own colour lies at distance zero from its entry, so only rows with the same
        // triple can tie with it.
        const std::string name = ColorUtil::GetColorName(OfRow(row))->ToUtf8();
        ASSERT_EQ((earliest[Triple{row.r, row.g, row.b}]), name) << row.name;
        found.insert(name);
    }
    EXPECT_EQ(1026u, found.size()) << "the 140 repeating rows are never returned";
    // Row 881 is black too, but row 75 comes first. The half alpha plays no part.
    EXPECT_EQ(kNamedColorRows[74].name, ColorUtil::GetColorName(Color{0, 0, 0, 0.5f})->ToUtf8()) << "black is row 75's";
    // Rows 14 and 16 share one triple. Both stay in the table as keys, although a lookup by colour
    // returns only the earlier name.
    EXPECT_TRUE(ColorUtil::namedColors()->ContainsKey(System::String::New(kNamedColorRows[13].name)));
    EXPECT_TRUE(ColorUtil::namedColors()->ContainsKey(System::String::New(kNamedColorRows[15].name)));
}

TEST_F(MeshBuildingColourTest, PaletteDefaultsAndCopies)
{
    Ref<ColorPalette> palette = NuvroEngine::ScriptableObject::CreateInstance<ColorPalette>();
    EXPECT_EQ(Channels(Color{1, 1, 1, 1}), Channels(palette->color));
    // A new palette has no list until SetDefaultValues makes one.
    EXPECT_EQ(nullptr, palette->colors.Get());
    palette->SetDefaultValues();
    ASSERT_EQ(16, palette->colors->Count());
    EXPECT_EQ(Channels(Color{0, 0.122f, 0.247f, 1}), Channels((*palette->colors.Get())[0]));
    EXPECT_EQ(Channels(Color{0.867f, 0.867f, 0.867f, 1}), Channels((*palette->colors.Get())[15]));
    Ref<ColorPalette> other = NuvroEngine::ScriptableObject::CreateInstance<ColorPalette>();
    // Black differs from the default white, so an unwanted copy of this field would show below.
    other->color = Color{0, 0, 0, 1};
    palette->CopyTo(other);
    // The target must receive a list of its own. Adding to it afterwards leaves the source at 16
    // entries.
    ASSERT_NE(palette->colors.Get(), other->colors.Get());
    ASSERT_EQ(16, other->colors->Count());
    EXPECT_EQ(Channels((*palette->colors.Get())[7]), Channels((*other->colors.Get())[7]));
    EXPECT_EQ(Channels(Color{0, 0, 0, 1}), Channels(other->color)) << "the palette's own colour is not copied";
    other->colors->Add(Color{1, 0, 0, 1});
    EXPECT_EQ(16, palette->colors->Count());
}
} // namespace
