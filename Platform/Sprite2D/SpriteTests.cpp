/*
 * Checks sprites, their sliced, bar and clipped kinds, texture bookkeeping, animation and text
 * layout through their public calls. Most tests share a fixture that builds a small collection and
 * gathers logged errors in a list, so a failed lookup can be counted and its text searched.
 * Expected bounds are in units, worked out by hand from pixel sizes at 100 pixels per unit. Time
 * is passed in as deltas, so no test waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/Sprite2D/Sprite.h"
#include "Platform/Sprite2D/SpriteAnimation.h"
#include "Platform/Sprite2D/TextMesh.h"

namespace
{
using namespace Sprite2D;

// A collection of three sprites on two textures at 100 pixels per unit, and the error
// lines the toolkit logs.
struct SpriteFixture : ::testing::Test
{
    SpriteCollection collection{"Icons", {"icons0.png", "icons1.png"}};
    std::vector<std::string> errors;

    void SetUp() override
    {
        // The order of the Add calls fixes the ids the tests use: coin 0, gem 1, frame 2.
        collection.Add({"coin", 0, {0, 0, 0.5f, 0.5f}, {200, 100}});
        collection.Add({"gem", 0, {0.5f, 0, 0.5f, 0.5f}, {100, 100}});
        collection.Add({"frame", 1, {0, 0, 1, 1}, {60, 60}});
        SetErrorSink([this](const std::string& line) { errors.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it must be removed before the fixture goes
    // away. This also clears a platform suffix a test has set.
    void TearDown() override { ResetStatics(); }
};

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-5f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-5f) << what;
}

TEST_F(SpriteFixture, AMissingNameOrIdLogsAndKeepsTheSprite)
{
    // Starting on the gem makes the switch to the coin a real change. The coin's 200 x 100 pixels
    // give bounds of 2 x 1 units.
    Sprite sprite(&collection, 1);
    sprite.SetAnchor(Anchor::kLowerLeft);
    ASSERT_TRUE(sprite.SetSprite("coin"));
    ExpectRect(sprite.Bounds(), {0, 0, 2, 1}, "coin");
    EXPECT_TRUE(errors.empty());

    EXPECT_FALSE(sprite.SetSprite("ruby"));
    // The collection has ids 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(sprite.SetSprite(3));
    EXPECT_FALSE(sprite.SetSprite(-1));
    EXPECT_FALSE(sprite.SetSprite(nullptr, "coin ")); // names match exactly
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("ruby"), std::string::npos);
    EXPECT_NE(errors[0].find("Icons"), std::string::npos);
    EXPECT_EQ(sprite.SpriteId(), 0);
    EXPECT_EQ(sprite.CurrentDefinition()->name, "coin");
    ExpectRect(sprite.Bounds(), {0, 0, 2, 1}, "kept");
}

TEST_F(SpriteFixture, ASpriteWithoutACollectionLogsInsteadOfReadingOne)
{
    Sprite sprite;
    EXPECT_FALSE(sprite.SetSprite("coin"));
    EXPECT_FALSE(sprite.SetSprite(0));
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(sprite.CurrentDefinition(), nullptr);
    EXPECT_TRUE(sprite.Mesh().positions.empty());
}

// The expected corner is the anchor's point negated: the middle centre of a 2 x 1 sprite is (1,
// 0.5), which puts the lower left at (-1, -0.5). One sprite goes through all nine anchors, so each
// SetAnchor has to take effect on geometry that was already built.
TEST_F(SpriteFixture, AnchorsPutTheirPointOfTheSpriteAtTheOrigin)
{
    // The coin is 2 x 1 units.
    const struct
    {
        Anchor anchor;
        float x, y;
    } cases[] = {
        {Anchor::kLowerLeft, 0, 0},      {Anchor::kLowerCenter, -1, 0},   {Anchor::kLowerRight, -2, 0},
        {Anchor::kMiddleLeft, 0, -0.5f}, {Anchor::kMiddleCenter, -1, -0.5f}, {Anchor::kMiddleRight, -2, -0.5f},
        {Anchor::kUpperLeft, 0, -1},     {Anchor::kUpperCenter, -1, -1},  {Anchor::kUpperRight, -2, -1},
    };
    Sprite sprite(&collection, 0);
    for (const auto& c : cases)
    {
        sprite.SetAnchor(c.anchor);
        ExpectRect(sprite.Bounds(), {c.x, c.y, 2, 1}, "anchor " + std::to_string(static_cast<int>(c.anchor)));
    }
    EXPECT_EQ(AnchorFromNumber(4), Anchor::kMiddleCenter);
    EXPECT_EQ(AnchorFromNumber(9), Anchor::kLowerLeft);
}

TEST_F(SpriteFixture, ScaleAndFlipsRebuildTheGeometryOnceAndKeepTheTrianglesFacing)
{
    Sprite sprite(&collection, 0);
    sprite.SetAnchor(Anchor::kLowerLeft);
    // Reading the mesh does the first build, so the count taken next is a settled starting point.
    sprite.Mesh();
    int builds = sprite.BuildCount();
    sprite.SetScale({2, 3, 1});
    // The second scale replaces the first instead of multiplying it: 2 x 1 units become 6 x 2.
    // Both changes share the single build made when the bounds are read.
    sprite.SetScale({3, 2, 1});
    ExpectRect(sprite.Bounds(), {0, 0, 6, 2}, "scaled");
    EXPECT_EQ(sprite.BuildCount(), builds + 1);

    // The sign of the cross product tells which way the first triangle turns. Mirroring one axis
    // reverses it unless the index order is reversed too, while mirroring both axes leaves it
    // alone, so the flips are checked one after the other.
    auto winding = [&] {
        const MeshData& mesh = sprite.Mesh();
        const Vector3 &a = mesh.positions[static_cast<size_t>(mesh.indices[0])],
                      &b = mesh.positions[static_cast<size_t>(mesh.indices[1])],
                      &c = mesh.positions[static_cast<size_t>(mesh.indices[2])];
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
    };
    bool facing = winding();
    sprite.SetFlipX(true);
    // The flip mirrors about the origin, not about the sprite's middle, so with a lower left
    // anchor the span 0..6 becomes -6..0.
    ExpectRect(sprite.Bounds(), {-6, 0, 6, 2}, "flipped x");
    EXPECT_EQ(winding(), facing);
    sprite.SetFlipY(true);
    ExpectRect(sprite.Bounds(), {-6, -2, 6, 2}, "flipped both");
    EXPECT_EQ(winding(), facing);

    builds = sprite.BuildCount();
    sprite.SetColor({1, 0, 0, 0.5f});
    sprite.SetAlpha(0.25f);
    EXPECT_EQ(sprite.BuildCount(), builds);
    for (const Color& colour : sprite.Mesh().colors)
        EXPECT_EQ(colour.a, 0.25f);
    EXPECT_EQ(sprite.GetColor().r, 1);
}

TEST_F(SpriteFixture, SlicedSpritesKeepTheirBordersAndSqueezeThemWhenTooSmall)
{
    SlicedSprite sliced(&collection, 2); // 60 x 60 pixels
    sliced.SetAnchor(Anchor::kLowerLeft);
    // Left and bottom are 10 pixels, right and top 20. At a width of 300 the inner edges lie at 10
    // and 300 - 20 = 280 pixels. At 15 the 30 pixels of borders are halved to 5 and 10, which
    // leaves a middle of no width.
    sliced.SetBorders({10, 10, 20, 20});
    const struct
    {
        Vector2 dimensions;
        float edges[4];
    } cases[] = {
        {{300, 100}, {0, 0.1f, 2.8f, 3.0f}},  // borders kept, middle stretched
        {{60, 60}, {0, 0.1f, 0.4f, 0.6f}},    // the definition's own size
        {{15, 30}, {0, 0.05f, 0.05f, 0.15f}}, // borders squeezed to the width, 1:2 kept
    };
    for (const auto& c : cases)
    {
        sliced.SetDimensions(c.dimensions);
        const MeshData& mesh = sliced.Mesh();
        // Nine quads of four vertices each; the squeezed case keeps its zero-width middle quads,
        // so the count stays the same.
        ASSERT_EQ(mesh.positions.size(), 36u);
        // The lower row's quads, left to right: their x edges.
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_NEAR(mesh.positions[static_cast<size_t>(column * 4)].x, c.edges[column], 1e-5f);
            EXPECT_NEAR(mesh.positions[static_cast<size_t>(column * 4 + 1)].x, c.edges[column + 1], 1e-5f);
        }
        EXPECT_NEAR(sliced.Bounds().width, c.dimensions.x / 100, 1e-5f);
    }
    // The border's texture part is a sixth of the definition on each side.
    EXPECT_NEAR(sliced.Mesh().uvs[1].x, 10.0f / 60, 1e-5f);
    // Vertex 5 is on the right edge of the middle quad, where the right border starts: 60 - 20 =
    // 40 of 60 pixels. The last case was the squeezed one, so squeezing shrinks the drawn borders
    // but not the part of the texture they show.
    EXPECT_NEAR(sliced.Mesh().uvs[5].x, 40.0f / 60, 1e-5f);
}

TEST_F(SpriteFixture, BarsAndClippedSpritesStayWithinTheirLimits)
{
    Bar bar(&collection, 2);
    bar.SetBorders({10, 0, 20, 0});
    // The borders add up to 10 + 20 = 30 pixels, which is the floor for short, negative and NaN
    // lengths.
    const float lengths[][2] = {{200, 200}, {5, 30}, {-1, 30}, {NAN, 30}};
    for (const auto& c : lengths)
    {
        bar.SetLength(c[0]);
        EXPECT_EQ(bar.Length(), c[1]) << c[0];
    }

    ClippedSprite clipped(&collection, 0); // 2 x 1 units, uv (0, 0, 0.5, 0.5)
    clipped.SetAnchor(Anchor::kLowerLeft);
    // In the second case the size is cut to what remains past the corner: 1 - 0.25 = 0.75 and 1 -
    // 0.5 = 0.5. In the third, a negative or NaN corner becomes 0 and the size stays 0.5.
    const struct
    {
        Rect clip, expected;
    } clips[] = {
        {{0, 0, 0.5f, 1}, {0, 0, 0.5f, 1}},
        {{0.25f, 0.5f, 2, 2}, {0.25f, 0.5f, 0.75f, 0.5f}},
        {{-1, NAN, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}},
    };
    for (const auto& c : clips)
    {
        clipped.SetClipRect(c.clip);
        ExpectRect(clipped.ClipRect(), c.expected, "clip");
        // The shown part stays where it lies in the whole sprite instead of moving to the origin,
        // so the clip's x also shifts the bounds, doubled because the coin is 2 units wide.
        ExpectRect(clipped.Bounds(), {2 * c.expected.x, c.expected.y, 2 * c.expected.width, c.expected.height},
                   "clipped bounds");
    }
    EXPECT_NEAR(clipped.Mesh().uvs[3].x, 0.25f, 1e-6f);
}

TEST_F(SpriteFixture, CollectionsNameTexturesForThePlatformAndUnloadThem)
{
    EXPECT_EQ(collection.TextureFileName(1), "icons1.png");
    EXPECT_EQ(collection.TextureFileName(2), "");
    Sprite sprite(&collection, 0);
    // The frame uses texture 1 and the coin texture 0, so both count as loaded when UnloadTextures
    // reports 2.
    sprite.SetSprite("frame");
    sprite.SetSprite("coin");
    EXPECT_TRUE(collection.TextureLoaded(0));
    EXPECT_EQ(collection.UnloadTextures(), 2);
    EXPECT_FALSE(collection.TextureLoaded(1));
    EXPECT_EQ(collection.UnloadTextures(), 0);

    SetPlatformSuffix("@2x");
    EXPECT_EQ(PlatformSuffix(), "@2x");
    EXPECT_EQ(collection.TextureFileName(0), "icons0@2x.png");
    // File names follow a new suffix at once, but LoadedSuffix changes only when a texture is next
    // used, here by the gem.
    sprite.SetSprite("gem");
    EXPECT_EQ(collection.LoadedSuffix(), "@2x");
    SetPlatformSuffix("@4x");
    collection.ResetPlatformData();
    EXPECT_FALSE(collection.TextureLoaded(0));
    EXPECT_EQ(collection.LoadedSuffix(), "@4x");
}

TEST_F(SpriteFixture, AOnceClipFinishesOnItsLastFrameAndRaisesItsFinishOnce)
{
    Sprite sprite(&collection, 0);
    // Only the once clip may raise the event; the handler would fail on the name "blink".
    ClipPlayer player(sprite, {{"spin", {0, 1, 2}, 10, WrapMode::kOnce}, {"blink", {1, 2}, 10, WrapMode::kPingPong}});
    int finished = 0;
    player.OnFinish.Add([&](ClipPlayer&, const AnimationClip& clip) {
        EXPECT_EQ(clip.name, "spin");
        ++finished;
    });
    ASSERT_TRUE(player.Play("spin"));
    // 0.15 s at 10 frames per second is 1.5 frames, rounded down to frame 1.
    player.Update(0.15f);
    EXPECT_EQ(sprite.SpriteId(), 1);
    player.Update(1.0f); // one frame far past the end
    // The player has already stopped, so this update must not raise the event again.
    player.Update(1.0f);
    EXPECT_EQ(sprite.SpriteId(), 2);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(finished, 1);

    EXPECT_FALSE(player.Play("walk"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(player.CurrentClip()->name, "spin");

    player.Play("blink");
    std::vector<int> shown;
    // Play has already shown id 1, so the four updates of one frame each begin with id 2. Two
    // frames give a period of 2, which simply alternates.
    for (int i = 0; i < 4; ++i)
    {
        player.Update(0.1f);
        shown.push_back(sprite.SpriteId());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 2, 1}));
}

TEST_F(SpriteFixture, TheCyclerStepsOncePerIntervalAndWraps)
{
    Sprite sprite(&collection, 0);
    SpriteCycler cycler(sprite, {2, 1, 0}, 0.5f);
    EXPECT_EQ(sprite.SpriteId(), 2);
    // The two quarters add up to one interval. The delta of 1.0 makes two steps from index 1,
    // which wrap to index 0 and id 2.
    const struct
    {
        float delta;
        int id;
    } steps[] = {{0.25f, 2}, {0.25f, 1}, {1.0f, 2}, {0.5f, 1}};
    for (const auto& s : steps)
    {
        cycler.Update(s.delta);
        EXPECT_EQ(sprite.SpriteId(), s.id) << s.delta;
    }
}

TEST(TextMesh, BoundsFollowLinesScaleAndAnchor)
{
    // Each cell is 0.5 wide and 1 high. The longest line has three cells, hence 1.5 x 2, hanging
    // below the origin from the upper left anchor.
    TextMesh text(FixedFont{0.5f, 1.0f});
    text.SetText("abc\nde");
    EXPECT_EQ(text.LineCount(), 2);
    ExpectRect(text.Bounds(), {0, -2, 1.5f, 2}, "upper left");
    text.SetAnchor(Anchor::kMiddleCenter);
    text.SetScale({2, 2, 1});
    ExpectRect(text.Bounds(), {-1.5f, -2, 3, 4}, "centred, scaled");
    // Five visible characters of four vertices each; the line break adds none.
    EXPECT_EQ(text.Mesh().positions.size(), 20u);

    text.SetText("h\xC3\xA9 y"); // three code points and a space: four cells, three quads
    // Four cells of 0.5 at the scale of 2 still in force give a width of 4, centred on the origin.
    ExpectRect(text.Bounds(), {-2, -1, 4, 2}, "utf-8");
    EXPECT_EQ(text.Mesh().indices.size(), 18u);
    text.SetText("");
    ExpectRect(text.Bounds(), {0, 0, 0, 0}, "empty");
}
}
