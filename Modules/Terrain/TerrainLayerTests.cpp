// The terrain layer's specular setter: a colour within the tolerance of the stored one is
// not written, anything else replaces all four components.

#include "Modules/Terrain/Public/TerrainLayer.h"

#include <gtest/gtest.h>

#include <limits>

#include "Modules/Terrain/TerrainTestFixture.h"

namespace
{
using TerrainLayerTest = TerrainTest;

TEST_F(TerrainLayerTest, TheSpecularColourIsWrittenOnlyWhenAComponentMovesPastTheTolerance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        ColorRGBAf stored;
        ColorRGBAf given;
        ColorRGBAf expected;
    };
    const Case cases[] = {
        {ColorRGBAf(0.5000005f, 0.5f, 0.5f, 0), ColorRGBAf(0.5f, 0.5f, 0.5f, 0), ColorRGBAf(0.5000005f, 0.5f, 0.5f, 0)},
        {ColorRGBAf(0.501f, 0.5f, 0.5f, 0), ColorRGBAf(0.5f, 0.5f, 0.5f, 0), ColorRGBAf(0.5f, 0.5f, 0.5f, 0)},
        {ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4000005f), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f)},
        {ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
        layer->ResetToDefaults();
        layer->m_Specular = c.stored;
        layer->SetSpecular(c.given.r, c.given.g, c.given.b, c.given.a);
        EXPECT_EQ(layer->m_Specular, c.expected) << c.stored.r << " " << c.given.r;
    }
    // A NaN component is never within the tolerance: it is written.
    TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
    layer->ResetToDefaults();
    layer->SetSpecular(nan, 0, 0, 0);
    EXPECT_NE(layer->m_Specular.r, layer->m_Specular.r);
}
} // namespace
