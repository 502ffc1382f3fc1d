// The filter shader's answer for a pair of shapes: suppressed pairs, and the pair flags of
// the others from the shapes' requests, triggers and continuous detection.

#include <gtest/gtest.h>

#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"

namespace
{
class PhysicsFilterShaderTest : public PhysicsTest
{
};

// Each row builds two filter objects and names the expected filter and pair flags. The rows cover
// both sides of a pair where the answer could depend on the order.
TEST_F(PhysicsFilterShaderTest, PairsAreSuppressedOrGetTheirPairFlags)
{
    // Sets up the row with layers 3 and 4; the other rows use pairs of layers that still collide.
    m_Manager->IgnoreLayerCollision(3, 4, true);
    constexpr uint32_t kStatic = 0x1, kDynamic = 0x2, kContinuousStatic = 0x4, kContinuousDynamic = 0x8, kDisabled = 0x10, kMesh = 0x20;
    struct Case
    {
        const char* what;
        PhysicsKit::FilterObject first;
        PhysicsKit::FilterObject second;
        uint32_t filterFlags;
        uint32_t pairFlags;
    };
    // Word 0 carries the layer in its low byte and the requested pair flags from bit 8 up; word 2
    // carries the shape's kind and detection bits named above.
    auto side = [](uint32_t attributes, uint32_t word0, uint32_t word2) {
        PhysicsKit::FilterObject object;
        object.attributes = attributes;
        object.data.word0 = word0;
        object.data.word2 = word2;
        return object;
    };
    // In the row with requests, 0x21C00 and 0x21400 shifted down by 8 give 0x21C and 0x214. Joined
    // they are 0x21C, and with the solid pair's 0x401 the result is 0x61D.
    const Case cases[] = {
        {"two solid shapes", side(0, 0, kDynamic), side(0, 0, kStatic), 0, 0x401},
        {"either side a trigger", side(0, 0, kDynamic), side(PhysicsKit::kFilterTrigger, 0, kStatic), 0, 0x414},
        {"requests of both sides above the layer", side(0, 0x21C00 | 1, kDynamic), side(0, 0x21400 | 2, kStatic), 0, 0x21C | 0x401},
        {"layers the matrix ignores", side(0, 3, kDynamic), side(0, 4, kStatic), PhysicsKit::kFilterSuppress, 0},
        {"collisions disabled on one side", side(0, 0, kDynamic | kDisabled), side(0, 0, kStatic), PhysicsKit::kFilterSuppress, 0},
        {"collisions disabled on the other side", side(0, 0, kDynamic), side(0, 0, kStatic | kDisabled), PhysicsKit::kFilterSuppress, 0},
        {"two meshes", side(0, 0, kStatic | kMesh), side(0, 0, kDynamic | kMesh), PhysicsKit::kFilterSuppress, 0},
        {"one mesh", side(0, 0, kStatic | kMesh), side(0, 0, kDynamic), 0, 0x401},
        {"continuous against a static partner", side(0, 0, kDynamic | kContinuousStatic), side(0, 0, kStatic), 0, 0x401 | 0x801},
        {"continuous against static only, partner dynamic", side(0, 0, kDynamic | kContinuousStatic), side(0, 0, kDynamic), 0, 0x401},
        {"continuous against dynamic partners, from the second side", side(0, 0, kDynamic), side(0, 0, kDynamic | kContinuousStatic | kContinuousDynamic),
         0, 0x401 | 0x801},
        {"continuous trigger pair", side(PhysicsKit::kFilterTrigger, 0, kDynamic | kContinuousStatic), side(0, 0, kStatic), 0, 0x414 | 0x801},
    };
    for (const Case& c : cases)
    {
        // The start value matches no expected flags, so a kept pair whose flags were not written
        // fails.
        uint32_t pairFlags = 0xDEAD;
        EXPECT_EQ(PhysicsFilterShader(c.first, c.second, pairFlags, nullptr), c.filterFlags) << c.what;
        // Pair flags are compared for kept pairs only; for suppressed ones the table's 0 is a
        // filler.
        if (c.filterFlags == 0)
        {
            EXPECT_EQ(pairFlags, c.pairFlags) << c.what;
        }
    }
}
} // namespace
