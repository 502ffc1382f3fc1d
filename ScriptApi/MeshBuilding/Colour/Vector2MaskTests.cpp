// The two-axis mask and the HSV colour.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Colour/HSVColor.h"
#include "ScriptApi/MeshBuilding/Colour/Vector2Mask.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

// Masks and colours are script objects, so each test needs a live domain. The shared mask belongs
// to that run.
class MeshBuildingMaskTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Mask Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(MeshBuildingMaskTest, InverseAndApplication)
{
    // The last two columns are the results for the vector (3, 4). In the second case x is 2: the
    // inverse turns it on, Apply doubles 3 to 6, and ApplyInverse keeps 3.
    const struct
    {
        int32_t x, y;
        int32_t inverseX, inverseY;
        Vector2 applied, appliedInverse;
    } cases[] = {
        {1, 0, 0, 1, {3, 0}, {0, 4}},
        // Only 1 is on; other values count as off where a flag is tested, but Apply
        // multiplies by the value itself.
        {2, 1, 1, 0, {6, 4}, {3, 0}},
        {1, 1, 0, 0, {3, 4}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        Ref<Vector2Mask> mask = Vector2Mask::New(c.x, c.y);
        Ref<Vector2Mask> inverse = mask->inverse();
        EXPECT_EQ(c.inverseX, inverse->x) << c.x << "," << c.y;
        EXPECT_EQ(c.inverseY, inverse->y) << c.x << "," << c.y;
        EXPECT_EQ(c.applied, Vector2Mask::Apply(mask, Vector2{3, 4})) << c.x << "," << c.y;
        EXPECT_EQ(c.appliedInverse, Vector2Mask::ApplyInverse(mask, Vector2{3, 4})) << c.x << "," << c.y;
    }
}

TEST_F(MeshBuildingMaskTest, EqualityAndHashes)
{
    // A separate object with the same flags as the shared mask, so the checks below show
    // comparison by value.
    Ref<Vector2Mask> fresh = Vector2Mask::New(1, 1);
    EXPECT_EQ(Vector2Mask::all().Get(), Vector2Mask::all().Get()) << "one shared mask";
    EXPECT_TRUE(Vector2Mask::op_Equality(Vector2Mask::all(), fresh));
    EXPECT_FALSE(Vector2Mask::op_Inequality(Vector2Mask::all(), fresh));
    EXPECT_TRUE(Vector2Mask::op_Inequality(fresh, Vector2Mask::New(1, 0)));
    EXPECT_TRUE(fresh->Equals(Vector2Mask::all().Get()));
    EXPECT_EQ(fresh->GetHashCode(), Vector2Mask::all()->GetHashCode()) << "equal masks hash alike";
    // The hashes are 31 and 1; a plain sum of the flags would make them collide.
    EXPECT_NE(Vector2Mask::New(1, 0)->GetHashCode(), Vector2Mask::New(0, 1)->GetHashCode());
    // An edge also carries an x and a y, so the type has to be tested as well as the numbers.
    EXPECT_FALSE(fresh->Equals(Edge::New(1, 1).Get())) << "an edge of the same numbers is no mask";
    EXPECT_FALSE(fresh->Equals(nullptr));
    // Unlike Equals, the operator raises on null.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Vector2Mask::op_Equality(fresh, nullptr); }));
}

TEST_F(MeshBuildingMaskTest, HSVScaleAndDifference)
{
    // The four-argument constructor is reached through the runtime's New, since HSVColor::New
    // takes three. The scale halves 0.5 to 0.25 and 0.8 to 0.4, and leaves the hue alone.
    Ref<HSVColor> scaled = ScriptRuntime::New<HSVColor>(120.0f, 0.5f, 0.8f, 0.5f);
    EXPECT_EQ(120.0f, scaled->h);
    EXPECT_FLOAT_EQ(0.25f, scaled->s);
    EXPECT_FLOAT_EQ(0.4f, scaled->v);
    Ref<HSVColor> red = HSVColor::New(0, 0.5f, 0.5f);
    Ref<HSVColor> cyan = HSVColor::New(180, 0.5f, 0.5f);
    // Half a turn is 180 / 360 = 0.5, and swapping the two colours flips the sign.
    EXPECT_FLOAT_EQ(0.5f, red->Difference(cyan));
    EXPECT_FLOAT_EQ(-0.5f, cyan->Difference(red));
    // The hue gives 90 / 360 = 0.25, the saturation adds 0.125 and the value adds nothing.
    EXPECT_FLOAT_EQ(0.25f + 0.125f, HSVColor::New(0, 0, 0)->Difference(HSVColor::New(90, 0.125f, 0))) << "a signed sum of the three";
}
} // namespace
