// The image graphic over the fake host and a sprite of this file's own: its properties,
// the simple, sliced, tiled and filled meshes, the tile cap, the layout sizes and the
// alpha hit test. The image lies under no canvas, so a sprite at 100 pixels per unit
// draws one unit per pixel.

#include "ScriptApi/UI/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/ObjectPool.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace NuvroEngine::UI
{
namespace
{
using ScriptRuntime::Object;

// The answers the faked sprite calls give. The lambdas read these fields at each call, so a test
// that changes one between two meshes sees it in the second without touching the sprite object.
// The defaults make a borderless 100 x 100 sprite that covers its whole texture and draws 100 x
// 100 units.
struct FakeSprite
{
    Rect rect{0, 0, 100, 100};
    // Left, bottom, right, top: the sliced test adds x and z across the width, y and w up the
    // height.
    Vector4 border{0, 0, 0, 0};
    Vector4 padding{0, 0, 0, 0};
    // The lower-left uv in x and y, the upper-right in z and w; inner has the same order for the
    // area inside the border.
    Vector4 outer{0, 0, 1, 1};
    Vector4 inner{0, 0, 1, 1};
    float pixelsPerUnit = 100;
    bool packed = false;
    // False makes get_texture answer null, the state in which an image has to wait for an atlas.
    bool hasTexture = true;
};

// Gives each test a fresh runtime with one image, 250 x 100 with its lower-left corner at 0, 0,
// and no sprite until UseSprite is called. Tests set up the fake state and the image's properties,
// then read the result through Mesh or the image's getters.
class ImageTest : public ::testing::Test
{
protected:
    // The domain comes first, then the host, then the internal calls, and the objects that use
    // them last. TearDown goes the other way.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Image tests");
        host = std::make_unique<FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Writes four floats in order through the out pointer, for a Vector4 as well as a Rect
        // sent as x, y, width, height. The lambdas below capture it by value because they outlive
        // this local.
        auto vector4 = [](float* out, Vector4 value) {
            out[0] = value.x;
            out[1] = value.y;
            out[2] = value.z;
            out[3] = value.w;
        };
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::get_rect_Injected(NuvroEngine.Rect&)", [this, vector4](Object*, float* out) {
            vector4(out, Vector4{state.rect.x, state.rect.y, state.rect.width, state.rect.height});
        });
        // The same as the sprite's rect: the fake sprite is neither trimmed nor moved inside its
        // texture, so a pixel of one is the same pixel of the other.
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::GetTextureRect_Injected(NuvroEngine.Rect&)", [this, vector4](Object*, float* out) {
            vector4(out, Vector4{state.rect.x, state.rect.y, state.rect.width, state.rect.height});
        });
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::get_border_Injected(NuvroEngine.Vector4&)", [this, vector4](Object*, float* out) { vector4(out, state.border); });
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::GetPadding_Injected(NuvroEngine.Vector4&)", [this, vector4](Object*, float* out) { vector4(out, state.padding); });
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::GetOuterUVs_Injected(NuvroEngine.Vector4&)", [this, vector4](Object*, float* out) { vector4(out, state.outer); });
        fakes->Add<void(Object*, float*)>("NuvroEngine.Sprite::GetInnerUVs_Injected(NuvroEngine.Vector4&)", [this, vector4](Object*, float* out) { vector4(out, state.inner); });
        fakes->Add<float(Object*)>("NuvroEngine.Sprite::get_pixelsPerUnit()", [this](Object*) { return state.pixelsPerUnit; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Sprite::GetPacked()", [this](Object*) { return state.packed ? 1 : 0; });
        fakes->Add<Ref<Object>(Object*)>("NuvroEngine.Sprite::get_texture()",
                                         [this](Object*) { return state.hasTexture ? Ref<Object>(texture.Get()) : Ref<Object>(); });
        // No fake sprite has a separate alpha texture.
        fakes->Add<Ref<Object>(Object*)>("NuvroEngine.Sprite::get_associatedAlphaSplitTexture()", [](Object*) { return Ref<Object>(); });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Texture::get_wrapMode()", [this](Object*) { return wrapMode; });
        // The texture is 4 x 4 pixels, which the alpha test matches with a 4 x 4 sprite rect.
        fakes->Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataWidth()", [](Object*) { return 4; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Texture::GetDataHeight()", [](Object*) { return 4; });
        fakes->Add<bool(Object*)>("NuvroEngine.Texture2D::get_isReadable()", [this](Object*) { return readable; });
        // The texture's alpha grows from 0 at its left edge to 1 at its right.
        fakes->Add<void(Object*, int32_t, float, float, ColorRGBAf*)>(
            "NuvroEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,NuvroEngine.Color&)",
            [this](Object*, int32_t, float u, float, ColorRGBAf* color) {
                sampledU.push_back(u);
                *reinterpret_cast<Color*>(color) = Color{1, 1, 1, u};
            });
        texture = NewFakeEngineObject<Texture2D>();
        sprite = NewFakeEngineObject<Sprite>();
        // At one unit per pixel this is two and a half default sprites wide and one high, the
        // figures the tiled test counts on.
        Ref<GameObject> object = host->NewRectGameObject(Rect{0, 0, 250, 100}, Vector3{0, 0, 0});
        host->AddComponent<CanvasRenderer>(object.Get());
        image = host->AddComponent<Image>(object.Get());
    }
    // The references are let go while the runtime still stands. The image list, the shared graphic
    // state and the list pools are static and would otherwise carry objects of this domain into
    // the next test, so they are reset before the shutdown.
    void TearDown() override
    {
        image = nullptr;
        sprite = nullptr;
        texture = nullptr;
        Image::ResetForTests();
        Graphic::ResetForTests();
        ListPool<Vector3>::ResetForTests();
        ListPool<Vector4>::ResetForTests();
        ListPool<Vector2>::ResetForTests();
        ListPool<Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        fakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }

    // The image's mesh as the shared builder holds it.
    std::vector<UIVertex> Mesh()
    {
        // Builds the mesh anew at each call, whether or not the image was marked dirty. That
        // matters because tests write to state directly, which no setter of the image notices. The
        // vertices are copied out of the shared builder, so a mesh a test keeps is not changed by
        // the next build.
        image->PopulateSharedMesh();
        VertexHelper* builder = Graphic::SharedVertexHelper();
        std::vector<UIVertex> vertices(static_cast<size_t>(builder->currentVertCount()));
        for (int32_t i = 0; i < builder->currentVertCount(); ++i)
            builder->ReadVertex(&vertices[static_cast<size_t>(i)], i);
        return vertices;
    }
    void SetRect(Rect rect) { host->SetRect(image->transform().Get(), rect); }
    void UseSprite() { image->set_sprite(sprite); }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    FakeSprite state;
    // 0 repeats the texture, 1 clamps it; the choice decides how a tiled image without a border is
    // built.
    int32_t wrapMode = 0;
    bool readable = true;
    std::vector<float> sampledU;
    Ref<Texture2D> texture;
    Ref<Sprite> sprite;
    Ref<Image> image;
};

// Compares position and first uv only, not colour. A quad's vertices run lower left, upper left,
// upper right, lower right, so tests check indexes 0 and 2 to pin down a whole axis-aligned quad.
void ExpectVertex(const UIVertex& vertex, float x, float y, float u, float v, const std::string& where)
{
    EXPECT_NEAR(x, vertex.position.x, 1e-4f) << where;
    EXPECT_NEAR(y, vertex.position.y, 1e-4f) << where;
    EXPECT_NEAR(u, vertex.uv0.x, 1e-5f) << where;
    EXPECT_NEAR(v, vertex.uv0.y, 1e-5f) << where;
}

TEST_F(ImageTest, PropertiesDirtyOnChangeAndKeepTheirRanges)
{
    EXPECT_EQ(Image::Type::Simple, image->type());
    EXPECT_EQ(Image::FillMethod::Radial360, image->fillMethod());
    EXPECT_TRUE(image->fillCenter());
    EXPECT_TRUE(image->fillClockwise());
    EXPECT_FALSE(image->useLegacyMeshGeneration);

    image->set_fillAmount(1.7f);
    EXPECT_EQ(1.0f, image->fillAmount());
    // Set while the method is already Radial360, so assigning that method again is no change and
    // must leave the origin alone.
    image->set_fillOrigin(3);
    image->set_fillMethod(Image::FillMethod::Radial360);
    EXPECT_EQ(3, image->fillOrigin()) << "the same method keeps the origin";
    image->set_fillMethod(Image::FillMethod::Radial90);
    EXPECT_EQ(0, image->fillOrigin()) << "a new method starts from origin 0";

    image->set_eventAlphaThreshold(0.25f);
    EXPECT_FLOAT_EQ(0.75f, image->alphaHitTestMinimumThreshold());
    EXPECT_FLOAT_EQ(0.25f, image->eventAlphaThreshold());

    // Each row is a method, origin and amount as loaded, then the origin and amount expected
    // afterwards. An origin the method lacks, such as 2 for Horizontal or -1 for Radial90, becomes
    // 0, while 3 is valid for Radial360 and stays.
    const struct
    {
        Image::FillMethod method;
        int32_t origin;
        float amount;
        int32_t originAfter;
        float amountAfter;
    } loaded[] = {
        {Image::FillMethod::Horizontal, 2, 0.5f, 0, 0.5f},
        {Image::FillMethod::Vertical, 1, 0.5f, 1, 0.5f},
        {Image::FillMethod::Radial360, 3, 1.5f, 3, 1.0f},
        {Image::FillMethod::Radial180, 4, -0.5f, 0, 0.0f},
        {Image::FillMethod::Radial90, -1, 0.25f, 0, 0.25f},
    };
    for (const auto& c : loaded)
    {
        // The fields are written directly, as loading would. The setters would reset the origin
        // and clamp the amount themselves, leaving OnAfterDeserialize nothing to correct.
        image->m_FillMethod = c.method;
        image->m_FillOrigin = c.origin;
        image->m_FillAmount = c.amount;
        image->OnAfterDeserialize();
        EXPECT_EQ(c.originAfter, image->fillOrigin()) << int(c.method);
        EXPECT_EQ(c.amountAfter, image->fillAmount()) << int(c.method);
    }
}

TEST_F(ImageTest, WithoutASpriteEveryTypeDrawsTheRectAsOneWhiteQuad)
{
    for (Image::Type type : {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled})
    {
        image->set_type(type);
        const std::vector<UIVertex> mesh = Mesh();
        ASSERT_EQ(4u, mesh.size()) << int(type);
        ExpectVertex(mesh[0], 0, 0, 0, 0, "first");
        ExpectVertex(mesh[2], 250, 100, 1, 1, "third");
    }
    // With no sprite and no material texture to draw, the main texture falls back to the host's
    // white one.
    EXPECT_EQ(host->whiteTexture(), static_cast<Object*>(image->mainTexture().Get()));
}

TEST_F(ImageTest, SlicedImagesDrawNineCellsOrTheQuadWithoutABorder)
{
    UseSprite();
    image->set_type(Image::Type::Sliced);
    image->set_preserveAspect(true);
    state.outer = Vector4{0.1f, 0.2f, 0.9f, 0.8f};
    std::vector<UIVertex> mesh = Mesh();
    // Keeping the aspect of a 100 x 100 sprite would leave a square 100 wide; the quad reaching
    // 250 shows the setting is ignored here.
    ASSERT_EQ(4u, mesh.size()) << "no border: one quad, the aspect not kept";
    ExpectVertex(mesh[0], 0, 0, 0.1f, 0.2f, "lower left");
    ExpectVertex(mesh[2], 250, 100, 0.9f, 0.8f, "upper right");

    state.border = Vector4{10, 20, 30, 40};
    state.inner = Vector4{0.2f, 0.3f, 0.7f, 0.6f};
    // Nine cells of four vertices each, as the centre is filled by default.
    EXPECT_EQ(36u, Mesh().size());
    image->set_fillCenter(false);
    mesh = Mesh();
    ASSERT_EQ(32u, mesh.size()) << "eight cells without the centre";
    // The cells go column by column: the first is the lower-left corner.
    ExpectVertex(mesh[0], 0, 0, 0.1f, 0.2f, "corner");
    // Left border 10 and bottom border 20 at one unit per pixel, with the uv where the inner area
    // begins.
    ExpectVertex(mesh[2], 10, 20, 0.2f, 0.3f, "corner's inner point");

    // A rect narrower and lower than both borders scales them to meet.
    SetRect(Rect{0, 0, 20, 30});
    mesh = Mesh();
    ASSERT_EQ(32u, mesh.size());
    // Each axis has its own factor: 20 / (10 + 30) and 30 / (20 + 40), both 0.5 here. Only
    // positions shrink; the uvs still span the full border.
    ExpectVertex(mesh[2], 5, 10, 0.2f, 0.3f, "borders of 10 and 30 meet at 5 in 20; 20 and 40 at 10 in 30");
}

TEST_F(ImageTest, TiledImagesRepeatTheTextureOrTheirTiles)
{
    UseSprite();
    image->set_type(Image::Type::Tiled);
    state.inner = Vector4{0.1f, 0.1f, 0.9f, 0.9f};
    std::vector<UIVertex> mesh = Mesh();
    ASSERT_EQ(4u, mesh.size()) << "a repeating texture: one quad";
    // 250 / 100 gives 2.5 tiles across and 100 / 100 gives one up, so u is multiplied by 2.5 and v
    // stays as it is.
    ExpectVertex(mesh[0], 0, 0, 0.1f * 2.5f, 0.1f, "uvs scaled by the tiles that fit");
    ExpectVertex(mesh[2], 250, 100, 0.9f * 2.5f, 0.9f, "upper right");

    wrapMode = 1; // clamped: a quad per tile
    mesh = Mesh();
    // 2.5 tiles across round up to three quads, the last one partial.
    ASSERT_EQ(12u, mesh.size()) << "three columns of one row";
    ExpectVertex(mesh[8], 200, 0, 0.1f, 0.1f, "the last tile starts at 200");
    // Half of the range 0.1 to 0.9 is 0.4, so the cut tile ends at u 0.5.
    ExpectVertex(mesh[10], 250, 100, 0.5f, 0.9f, "and is cut to 50 with half its u range");

    // Bordered without its centre: the strips along each side and the corners.
    wrapMode = 0;
    // The border takes 20 from each side of the sprite and of the rect, so the tile is 80 and the
    // area to fill 160 x 80. A border means separate quads even though the texture repeats.
    state.border = Vector4{10, 10, 10, 10};
    image->set_fillCenter(false);
    SetRect(Rect{0, 0, 180, 100});
    mesh = Mesh();
    // Tiles of 80 over 160 x 80: two columns and one row, so 2 + 4 strips and 4 corners.
    EXPECT_EQ((2 * 1 + 2 * 2 + 4) * 4u, mesh.size());
}

TEST_F(ImageTest, TooManyTilesGrowTheTileAfterAnErrorNamingTheImage)
{
    UseSprite();
    image->set_type(Image::Type::Tiled);
    host->names[image.Get()] = "Backdrop";
    // Tiles of 8 inside borders of 2: 100 columns and 200 rows.
    state.rect = Rect{0, 0, 12, 12};
    // The tile is 12 - 4 = 8, and the inner area 800 x 1600.
    state.border = Vector4{2, 2, 2, 2};
    SetRect(Rect{0, 0, 804, 1604});
    const std::vector<UIVertex> mesh = Mesh();
    // Mesh runs once in this test, so a single entry means one error per build. The assertion also
    // guards the read of log[0] below.
    ASSERT_EQ(1u, host->log.size());
    EXPECT_NE(std::string::npos, host->log[0].find("Backdrop")) << host->log[0];
    // 102 x 202 x 4 = 82416 vertices is over the cap: 177 columns and 88 rows instead.
    EXPECT_EQ((177u * 88u + 2u * 88u + 2u * 177u + 4u) * 4u, mesh.size());
}

TEST_F(ImageTest, FilledImagesDrawTheirShare)
{
    UseSprite();
    image->set_type(Image::Type::Filled);
    SetRect(Rect{0, 0, 100, 100});
    // Above zero but too small a share to draw, so the mesh has no vertices at all.
    image->set_fillAmount(0.0005f);
    EXPECT_TRUE(Mesh().empty());

    // A full amount skips the cutting: even the radial methods, which otherwise work in parts,
    // give one plain quad.
    image->set_fillAmount(1);
    for (Image::FillMethod method : {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial90, Image::FillMethod::Radial180,
                                     Image::FillMethod::Radial360})
    {
        image->set_fillMethod(method);
        const std::vector<UIVertex> mesh = Mesh();
        ASSERT_EQ(4u, mesh.size()) << int(method);
        ExpectVertex(mesh[2], 100, 100, 1, 1, "the whole quad");
    }

    // The method goes before the origin, because changing the method sets the origin back to 0 and
    // would undo it.
    image->set_fillMethod(Image::FillMethod::Horizontal);
    image->set_fillOrigin(1);
    // Origin 1 fills from the right, so the quad starts at 100 x (1 - 0.25) = 75 and its u is cut
    // by the same share.
    image->set_fillAmount(0.25f);
    std::vector<UIVertex> mesh = Mesh();
    ASSERT_EQ(4u, mesh.size());
    ExpectVertex(mesh[0], 75, 0, 0.75f, 0, "the right quarter");
    ExpectVertex(mesh[2], 100, 100, 1, 1, "to the right edge");

    // This change of method also brings the origin back from 1 to 0. A quarter turn then fills
    // exactly one quadrant, and the other three add no vertices.
    image->set_fillMethod(Image::FillMethod::Radial360);
    image->set_fillAmount(0.25f);
    mesh = Mesh();
    ASSERT_EQ(4u, mesh.size()) << "only the lower-left quarter";
    ExpectVertex(mesh[0], 0, 0, 0, 0, "its corner");
    ExpectVertex(mesh[2], 50, 50, 0.5f, 0.5f, "uncut to the centre");

    image->set_fillMethod(Image::FillMethod::Radial90);
    // Half of a 90 degree sweep is 45 degrees, which in a square rect is the diagonal.
    image->set_fillAmount(0.5f);
    mesh = Mesh();
    ASSERT_EQ(4u, mesh.size());
    ExpectVertex(mesh[0], 0, 0, 0, 0, "the origin corner stays");
    ExpectVertex(mesh[1], 0, 100, 0, 1, "so does the corner above it");
    // The other two meet at the far corner: the half above the diagonal through the origin.
    ExpectVertex(mesh[2], 100, 100, 1, 1, "far corner");
    // This vertex is at 100, 0 in the whole quad. Moved onto the far corner, it turns the quad
    // into a triangle while the count stays four.
    ExpectVertex(mesh[3], 100, 100, 1, 1, "far corner again");
}

TEST_F(ImageTest, LayoutSizesComeFromTheSpriteAtItsPixelsPerUnit)
{
    EXPECT_EQ(0.0f, image->preferredWidth());
    UseSprite();
    state.rect = Rect{0, 0, 64, 32};
    state.border = Vector4{4, 6, 8, 10};
    state.pixelsPerUnit = 200;
    // 200 sprite pixels to the unit against the 100 of no canvas: two pixels a unit.
    EXPECT_FLOAT_EQ(32.0f, image->preferredWidth());
    EXPECT_FLOAT_EQ(16.0f, image->preferredHeight());
    image->set_type(Image::Type::Sliced);
    // (4 + 8) / 2 across and (6 + 10) / 2 up: a sliced image can shrink until only its borders are
    // left.
    EXPECT_FLOAT_EQ(6.0f, image->preferredWidth()) << "the border's width";
    EXPECT_FLOAT_EQ(8.0f, image->preferredHeight());
    EXPECT_EQ(-1.0f, image->flexibleWidth());
    EXPECT_EQ(0.0f, image->minHeight());
}

TEST_F(ImageTest, TheAlphaTestLetsRaycastsThroughTransparentPixels)
{
    UseSprite();
    state.rect = Rect{0, 0, 4, 4};
    SetRect(Rect{0, 0, 250, 100});
    // With the pivot in the lower-left corner, local points start at 0, 0 and x / 250 is the share
    // of the way across.
    host->SetPivot(image->transform().Get(), Vector2{0, 0});
    // Threshold 0 hits even at x 10, where the alpha is near 0. No alpha reaches 1.5, so 240
    // misses. At 0.5 the point 50 lies a fifth across, alpha about 0.2, and misses; 200 lies four
    // fifths across, about 0.8, and hits.
    const struct
    {
        float threshold;
        float x;
        bool hit;
    } cases[] = {
        {0, 10, true}, {1.5f, 240, false}, {0.5f, 50, false}, {0.5f, 200, true},
    };
    // The comma sets the threshold before the hit test runs, inside the one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, (image->set_alphaHitTestMinimumThreshold(c.threshold), image->IsRaycastLocationValid(Vector2{c.x, 50}, nullptr))) << c.threshold << " at " << c.x;

    readable = false;
    image->set_alphaHitTestMinimumThreshold(0.5f);
    // The same point and threshold missed above while the texture was readable, so this hit comes
    // from the failed read, which also logs one error.
    EXPECT_TRUE(image->IsRaycastLocationValid(Vector2{50, 50}, nullptr)) << "an unreadable texture counts as a hit";
    ASSERT_EQ(1u, host->log.size());
}

TEST_F(ImageTest, AnImageWaitingForItsSpritesTextureIsListedOnceAndRebuiltByItsAtlas)
{
    // Set before the image gets its sprite, so the image never sees that sprite with a texture.
    state.hasTexture = false;
    host->SetEnabled(image.Get(), true);
    image->OnEnable();
    UseSprite();
    // Enabling again with the sprite still lacking its texture must not add a second entry, or one
    // disable would leave a stale one behind.
    image->OnEnable();
    EXPECT_EQ(1, Image::TracklessImageCount()) << "listed once";
    image->OnDisable();
    EXPECT_EQ(0, Image::TracklessImageCount());
}
} // namespace
} // namespace NuvroEngine::UI

#pragma GCC diagnostic pop
