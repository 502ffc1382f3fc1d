// The GUI texture drawer on the recording device: the quad and nine-slice geometry, the
// pixel grid, the material's texture and rounded-rect properties, passes and failures.

#include "Modules/IMGUI/GUITextureDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Modules/IMGUI/IMGUITestSupport.h"

namespace
{
using imgui_test::LegacyGUITest;

// The pixel grid outlives a test because it is shared state, so each test here ends by resetting
// it; otherwise one test's grid would snap the next one's rects.
class GUITextureDrawingTest : public LegacyGUITest
{
protected:
    void TearDown() override
    {
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    // The default rect has four different numbers, so swapped sides or axes show up in the
    // expected values.
    GUITextureDrawArguments Arguments(Texture* texture, const Rectf& rect = Rectf(10, 20, 30, 40))
    {
        GUITextureDrawArguments arguments;
        arguments.screenRect = rect;
        arguments.texture = texture;
        return arguments;
    }
    Vector4f MaterialVector(const char* name)
    {
        // Reads the vector back as a colour, x to w as r to a. It looks at the default material,
        // so it fits only draws that pass no material of their own.
        const ColorRGBAf value = GetGUITextureMaterial()->GetColor(ID(name));
        return Vector4f(value.r, value.g, value.b, value.a);
    }
    // The GUI projection of a target of the size: x right, y down, in points.
    static Matrix4x4f GUIProjection(float width, float height)
    {
        Matrix4x4f projection;
        // The height is given as the bottom and 0 as the top, which is what turns y downwards.
        projection.SetOrtho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
        return projection;
    }
};

TEST_F(GUITextureDrawingTest, AQuadWithoutBordersIsFourVerticesAndAnyBorderMakesTheNineSlice)
{
    // Needed before the draw: without the shader there is no default material and DrawGUITexture
    // stops early.
    MakeGUIShader();
    TestTexture* texture = MakeTexture(64, 32);
    struct Case
    {
        int left, right, top, bottom;
        int vertices, indices;
    };
    // The second and third cases set a single border, on different sides, to show that one is
    // enough for 16 vertices and 54 indices.
    const Case cases[] = {{0, 0, 0, 0, 4, 6}, {1, 0, 0, 0, 16, 54}, {0, 0, 0, 2, 16, 54}, {3, 4, 5, 6, 16, 54}};
    for (const Case& c : cases)
    {
        GUITextureDrawArguments arguments = Arguments(texture);
        arguments.leftBorder = c.left;
        arguments.rightBorder = c.right;
        arguments.topBorder = c.top;
        arguments.bottomBorder = c.bottom;
        DrawGUITexture(arguments);
        EXPECT_EQ(Buffer().lastStride, 24u);
        EXPECT_EQ(Buffer().lastTopology, kPrimitiveTriangles);
        EXPECT_EQ(Buffer().releasedVertices, c.vertices) << c.left << c.right << c.top << c.bottom;
        EXPECT_EQ(Buffer().releasedIndices, c.indices) << c.left << c.right << c.top << c.bottom;
    }
}

TEST_F(GUITextureDrawingTest, TheQuadPutsTheSourceRectsBottomOnTheRectsLowerEdge)
{
    MakeGUIShader();
    GUITextureDrawArguments arguments = Arguments(MakeTexture(64, 32));
    // Spans u from 0.25 to 0.75 and v from 0.5 to 0.75, so each edge has its own value and a flip
    // in v cannot go unnoticed.
    arguments.sourceRect = Rectf(0.25f, 0.5f, 0.5f, 0.25f);
    arguments.color = ColorRGBA32(10, 20, 30, 40);
    DrawGUITexture(arguments);
    const std::vector<GUITextureVertex> v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    struct Expected
    {
        float x, y, u, v;
    };
    // (x, y + h), (x + w, y + h), (x, y), (x + w, y): y grows downwards in GUI space.
    const Expected expected[] = {{10, 60, 0.25f, 0.5f}, {40, 60, 0.75f, 0.5f}, {10, 20, 0.25f, 0.75f}, {40, 20, 0.75f, 0.75f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << i;
        // The bytes come through as given because no linear conversion runs here; in a linear
        // project a red of 10 would drop to 1 or less.
        EXPECT_EQ(v[i].color.r, 10);
        EXPECT_EQ(v[i].color.a, 40);
    }
    const uint16_t quad[] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Buffer().indices[i], quad[i]) << i;
}

TEST_F(GUITextureDrawingTest, NineSliceBordersKeepTheirPixelSizeInPositionsAndTexels)
{
    MakeGUIShader();
    // No grid is set, so the inner lines stay exactly where the borders put them.
    GUITextureDrawArguments arguments = Arguments(MakeTexture(64, 32), Rectf(0, 0, 100, 50));
    arguments.leftBorder = 4;
    arguments.rightBorder = 8;
    arguments.topBorder = 2;
    arguments.bottomBorder = 6;
    DrawGUITexture(arguments);
    const std::vector<GUITextureVertex> v = Vertices();
    ASSERT_EQ(v.size(), 16u);
    // The right line is 100 - 8 = 92. Rows start at the lower edge: 50, then 50 - 6 = 44, then the
    // top border at 2.
    const float columns[4] = {0, 4, 92, 100};
    const float rows[4] = {50, 44, 2, 0};
    // The borders in texels: 4 of 64 from the left and 8 of 64 from the right.
    const float us[4] = {0, 4.0f / 64, 1 - 8.0f / 64, 1};
    const float vs[4] = {0, 6.0f / 32, 1 - 2.0f / 32, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const GUITextureVertex& vertex = v[4 * row + column];
            EXPECT_FLOAT_EQ(vertex.x, columns[column]) << row << column;
            EXPECT_FLOAT_EQ(vertex.y, rows[row]) << row << column;
            EXPECT_FLOAT_EQ(vertex.u, us[column]) << row << column;
            EXPECT_FLOAT_EQ(vertex.v, vs[row]) << row << column;
        }
    // The last cell (row 2, column 2): i = 10.
    const uint16_t* indices = Buffer().indices.data();
    const uint16_t lastCell[] = {10, 14, 11, 11, 14, 15};
    // Eight cells of 6 indices come before the last one, so it starts at 48.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[48 + i], lastCell[i]) << i;
}

TEST_F(GUITextureDrawingTest, PointsSnapToPixelsOfTheTargetAndPassUnchangedWithoutOne)
{
    Vector2f gui, pixel;
    // With no target size set, both results are the point itself, fractions included.
    AlignGUIPointToPixels(Vector2f(10.3f, 20.6f), gui, pixel);
    EXPECT_EQ(gui, Vector2f(10.3f, 20.6f));
    EXPECT_EQ(pixel, Vector2f(10.3f, 20.6f));

    const Matrix4x4f projection = GUIProjection(100, 100);
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(projection, inverse));
    // Size and matrices go together: the size alone would switch snapping on with identity
    // matrices.
    SetGUIPixelGridSize(100, 100);
    SetGUIPixelGridMatrices(projection, inverse);
    AlignGUIPointToPixels(Vector2f(10.3f, 20.6f), gui, pixel);
    // x: floor(10.3 + 0.48) = 10. y is counted from the bottom: 100 - 20.6 = 79.4, floor(79.88) =
    // 79, and back in GUI space 100 - 79 = 21.
    EXPECT_NEAR(gui.x, 10.0f, 1e-4f);
    EXPECT_NEAR(gui.y, 21.0f, 1e-4f);
    EXPECT_EQ(pixel, Vector2f(10, 79)) << "pixels count from the bottom";

    Rectf guiRect, pixelRect;
    // The corners are (0.4, 0.6) and (9.7, 9.6), which snap to (0, 1) and (10, 10). That makes the
    // size 10 x 9, though 9.3 x 9.0 went in.
    AlignGUIRectToPixels(Rectf(0.4f, 0.6f, 9.3f, 9.0f), guiRect, pixelRect);
    EXPECT_NEAR(guiRect.x, 0.0f, 1e-4f);
    EXPECT_NEAR(guiRect.y, 1.0f, 1e-4f);
    EXPECT_NEAR(guiRect.width, 10.0f, 1e-4f);
    EXPECT_NEAR(guiRect.height, 9.0f, 1e-4f);
}

TEST_F(GUITextureDrawingTest, RoundedRectPropertiesClampTheRadiiAndWidthsToTheRect)
{
    MakeGUIShader();
    struct Case
    {
        Vector4f widths, radii;
        Vector4f expectedWidths, expectedRadii;
    };
    // A 30 x 40 rect: radii up to 15; widths up to the side less its radius.
    const Case cases[] = {
        {Vector4f(0, 0, 0, 0), Vector4f(5, 20, -1, 15), Vector4f(30, 40, 30, 40), Vector4f(5, 15, 0, 15)},
        {Vector4f(50, 50, -2, 3), Vector4f(10, 10, 10, 10), Vector4f(20, 30, 0, 3), Vector4f(10, 10, 10, 10)},
    };
    for (const Case& c : cases)
    {
        // The default rect supplies the 30 x 40 size that the expected values are worked out from.
        GUITextureDrawArguments arguments = Arguments(MakeTexture(8, 8));
        arguments.borderWidths = c.widths;
        arguments.cornerRadii = c.radii;
        DrawGUITexture(arguments);
        // Without a pixel grid the pixel rect equals the GUI rect, so the numbers come back
        // unchanged.
        EXPECT_EQ(MaterialVector("_Rect"), Vector4f(10, 20, 30, 40));
        // In the first case all widths are 0, which sends the full sides. In the second, 50 is cut
        // to 30 - 10 = 20 along x and 40 - 10 = 30 along y, -2 rises to 0 and 3 fits.
        EXPECT_EQ(MaterialVector("_BorderWidths"), c.expectedWidths);
        // A radius of 20 is cut to 15, half the shorter side, and -1 rises to 0.
        EXPECT_EQ(MaterialVector("_CornerRadiuses"), c.expectedRadii);
    }
}

TEST_F(GUITextureDrawingTest, TheMaterialGetsTheTextureAndAPaddedTexturesScale)
{
    MakeGUIShader();
    TestTexture* texture = MakeTexture(8, 8);
    DrawGUITexture(Arguments(texture));
    Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), texture->GetInstanceID());
    EXPECT_EQ(material->GetTextureScaleAndOffset(ID("_MainTex")), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(material->GetFloat(ID("_ManualTex2SRGB")), 0.0f) << "gamma space";
    // 6 is not a power of two, so this size gets past that test, yet the scale must stay 1 because
    // nothing is padded.
    EXPECT_EQ(GetGUIMainTextureScale(*MakeTexture(6, 8)), Vector2f(1, 1)) << "stored at its own size";
}

TEST_F(GUITextureDrawingTest, PassesDrawAllForANegativePassOneForAnIndexAndNoneAboveTheCount)
{
    // Two passes, so that drawing all of them differs from drawing one.
    MakeGUIShader(2);
    TestTexture* texture = MakeTexture(8, 8);
    struct Case
    {
        int pass;
        int draws;
        bool error;
    };
    // Pass 2 equals the pass count and is the first index out of range; 7 lies well beyond it.
    const Case cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {7, 0, true}};
    for (const Case& c : cases)
    {
        LogCapture log;
        GUITextureDrawArguments arguments = Arguments(texture);
        arguments.pass = c.pass;
        // The counter runs on over all cases, so each one is judged by its difference.
        const int before = Buffer().draws;
        DrawGUITexture(arguments);
        EXPECT_EQ(Buffer().draws - before, c.draws) << c.pass;
        const std::string message = "Invalid pass number (" + std::to_string(c.pass) + ") for Graphics.DrawTexture. Material=" +
                                    GetGUITextureMaterial()->GetName() + ", npasses=2";
        // Checked both ways: the message must appear for a pass out of range and must be absent
        // for the others.
        EXPECT_EQ(log.Contains(message), c.error) << c.pass;
    }
    EXPECT_EQ(Buffer().lastDeclaration, m_Device.GetVertexDeclaration(GetGUITextureVertexLayout()));
}

TEST_F(GUITextureDrawingTest, ANullTextureOrAMissingShaderOrChunkDrawsNothing)
{
    {
        LogCapture log;
        // Runs before MakeGUIShader on purpose, as the only moment in this test without a shader.
        DrawGUITexture(Arguments(MakeTexture(8, 8)));
        EXPECT_TRUE(log.Contains("DrawGUITexture: material is null"));
        EXPECT_EQ(GetGUITextureMaterial(), nullptr);
    }
    MakeGUIShader();
    {
        LogCapture log;
        DrawGUITexture(Arguments(nullptr));
        EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
        // No chunk was even asked for: neither the missing material nor the null texture gets as
        // far as the buffer.
        EXPECT_EQ(Buffer().chunks, 0);
    }
    // From here on texture and material are both present, so the failing chunk is the only thing
    // left to stop the draw.
    Buffer().failChunks = true;
    DrawGUITexture(Arguments(MakeTexture(8, 8)));
    EXPECT_EQ(Buffer().draws, 0);
    // The failed lookup at the start must not be remembered, or this would still be null.
    EXPECT_NE(GetGUITextureMaterial(), nullptr) << "the material is made once the shader exists";
}

TEST_F(GUITextureDrawingTest, TheSRGBCurveMeetsItsKnownPoints)
{
    const struct
    {
        float in, out;
    } cases[] = {{0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.21404f}, {1.0f, 1.0f}, {2.0f, std::pow(2.0f, 2.2f)}};
    // The points touch every branch: 0 and 0.04045 lie on the straight part, the second right at
    // its end; 0.5 uses the 2.4 power, 1 is returned as it is, and 2 uses the plain 2.2 power.
    for (const auto& c : cases)
        EXPECT_NEAR(GUIGammaToLinear(c.in), c.out, 1e-5f) << c.in;
}
} // namespace
