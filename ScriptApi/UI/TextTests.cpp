// The font text graphic: its setters' dirty marks, the pixels per unit it lays out with,
// the glyph quads it draws from the generator (the last four vertices never drawn), and
// the regeneration a rebuilt glyph texture asks for.

#include "ScriptApi/UI/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/TextRenderingModule/TestTextCalls.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/FontUpdateTracker.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/RectMask2D.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using ScriptRuntime::Object;

// Runs a real Text under a canvas, with faked engine calls, a test text generator and a recorder
// for dirty marks. Tests call rebuilds and enabling by hand, so no frame loop is involved.
class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Text tests");
        host = std::make_unique<FakeUIHost>();
        textCalls = std::make_unique<NuvroEngine::TestTextCalls>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->Add<bool(Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [](Object*) { return false; });
        // Reads the member at each call, so a test that changes scaleFactor affects later answers
        // as well.
        fakes->Add<float(Object*)>("NuvroEngine.Canvas::get_scaleFactor()", [this](Object*) { return scaleFactor; });
        fakes->Add<int32_t(Object*)>("NuvroEngine.Canvas::get_renderMode()", [](Object*) { return 0; });
        fakes->Add<bool(Object*)>("NuvroEngine.Canvas::get_pixelPerfect()", [](Object*) { return false; });
        // Notes the path asked for and returns builtinFont, which is null until a test sets it.
        fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::GetBuiltinResource", [this](Object*, Object* path) {
                 builtinAsked = static_cast<System::String*>(path)->ToUtf8();
                 return static_cast<Object*>(builtinFont.Get());
             })
            .Static();
        root = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 200, 100}, NuvroEngine::Vector3{0, 0, 0});
        canvas = host->AddComponent<NuvroEngine::Canvas>(root.Get());
        // The text's object is a child of the canvas root, which is how the text finds a canvas
        // for its pixels per unit.
        Ref<NuvroEngine::GameObject> object =
            host->NewRectGameObject(NuvroEngine::Rect{-50, -10, 100, 20}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        text = host->AddComponent<Text>(object.Get());
    }
    void TearDown() override
    {
        // References to script objects are dropped first, then the static caches and pools that
        // may hold more of them. The fakes go in the reverse order of their making, and the
        // runtime shuts down last because everything before it still needs it.
        text = nullptr;
        canvas = nullptr;
        root = nullptr;
        builtinFont = nullptr;
        FontUpdateTracker::ResetForTests();
        Graphic::ResetForTests();
        StencilMaterialCache::ResetForTests();
        ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
        ListPool<Ref<Mask>>::ResetForTests();
        ListPool<Ref<MaskableGraphic>>::ResetForTests();
        ListPool<Ref<RectMask2D>>::ResetForTests();
        ListPool<NuvroEngine::Vector3>::ResetForTests();
        ListPool<NuvroEngine::Vector4>::ResetForTests();
        ListPool<NuvroEngine::Vector2>::ResetForTests();
        ListPool<NuvroEngine::Color32>::ResetForTests();
        ListPool<int32_t>::ResetForTests();
        fakes.reset();
        textCalls.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }
    // Reads the vertex helper shared by graphics, so it tells of the latest mesh built and is
    // meaningful only right after a rebuild.
    int32_t BuiltVertexCount() { return Graphic::SharedVertexHelper()->currentVertCount(); }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<NuvroEngine::TestTextCalls> textCalls;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    RecordingLayoutRebuildRequests requests;
    Ref<NuvroEngine::GameObject> root;
    Ref<NuvroEngine::Canvas> canvas;
    Ref<Text> text;
    Ref<NuvroEngine::Font> builtinFont;
    std::string builtinAsked;
    float scaleFactor = 2.5f;
};

TEST_F(TextTest, TextSettersDirtyWhatTheChangeNeeds)
{
    // The rows run in order on one text, each starting from what the previous row stored: the
    // second "hello" is a repeat only because the first row set it, and the second null finds the
    // text already empty.
    struct Case
    {
        const char* what;
        const char* value;
        const char* stored;
        int vertexMarks;
        int layoutMarks;
    } cases[] = {
        {"a new string", "hello", "hello", 1, 1},
        {"the same string", "hello", "hello", 0, 0},
        {"null on a non-empty text", nullptr, "", 1, 0},
        {"null on an empty text", nullptr, "", 0, 0},
        {"empty on an empty text", "", "", 0, 0},
    };
    for (const Case& c : cases)
    {
        // The recorder's counters keep running over the whole test, so each row compares the
        // difference and not the total.
        const int vertices = requests.graphicRegistrations;
        const int layouts = requests.layoutMarks;
        text->set_text(c.value != nullptr ? System::String::New(c.value) : Ref<System::String>());
        // Null must be stored as an empty string; this stops the test before the next line would
        // dereference a null.
        ASSERT_NE(text->text().Get(), nullptr) << c.what;
        EXPECT_EQ(text->text()->ToUtf8(), c.stored) << c.what;
        EXPECT_EQ(requests.graphicRegistrations - vertices, c.vertexMarks) << c.what;
        EXPECT_EQ(requests.layoutMarks - layouts, c.layoutMarks) << c.what;
    }
    const int layouts = requests.layoutMarks;
    text->set_alignByGeometry(true);
    EXPECT_EQ(requests.layoutMarks, layouts) << "aligning by geometry changes no size";
    // The first call changes the size and adds one layout mark; the second, with the same value,
    // adds none.
    text->set_fontSize(20);
    EXPECT_EQ(requests.layoutMarks, layouts + 1);
    text->set_fontSize(20);
    EXPECT_EQ(requests.layoutMarks, layouts + 1);
}

TEST_F(TextTest, PixelsPerUnitFollowTheCanvasOrTheFontsOwnSize)
{
    // Without a font or with a dynamic one the answer is the faked scale factor, 2.5. The fixed
    // font gives 32 / 16 = 2, and a zero on either side of that division gives 1.
    struct Case
    {
        const char* what;
        bool withFont;
        bool dynamic;
        int32_t fontOwnSize;
        int32_t fontSize;
        float expected;
    } cases[] = {
        {"no font", false, false, 0, 14, 2.5f},
        {"a dynamic font", true, true, 32, 16, 2.5f},
        {"a fixed font of 32 at 16", true, false, 32, 16, 2.0f},
        {"a fixed font at size 0", true, false, 32, 0, 1.0f},
        {"a fixed font of size 0", true, false, 0, 16, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Writes the font data directly, past the setters, so the rows neither track fonts nor
        // raise marks and test the calculation alone.
        text->m_FontData->m_Font = c.withFont ? textCalls->NewFont("font", c.dynamic, c.fontOwnSize) : Ref<NuvroEngine::Font>();
        text->m_FontData->m_FontSize = c.fontSize;
        EXPECT_FLOAT_EQ(text->pixelsPerUnit(), c.expected) << c.what;
    }
    host->Destroy(canvas.Get());
    // The text is told of the change by hand, so that it does not go on using the destroyed
    // canvas.
    text->OnCanvasHierarchyChanged();
    EXPECT_FLOAT_EQ(text->pixelsPerUnit(), 1.0f) << "outside a canvas";

    EXPECT_EQ(Text::PivotForAnchor(NuvroEngine::TextAnchor::UpperLeft), (NuvroEngine::Vector2{0, 1}));
    EXPECT_EQ(Text::PivotForAnchor(NuvroEngine::TextAnchor::MiddleCenter), (NuvroEngine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(Text::PivotForAnchor(NuvroEngine::TextAnchor::LowerRight), (NuvroEngine::Vector2{1, 0}));
    // 9 is the first value past the table's last index, 8, and so tests the upper bound.
    EXPECT_EQ(Text::PivotForAnchor(static_cast<NuvroEngine::TextAnchor>(9)), (NuvroEngine::Vector2{0, 0}));
}

TEST_F(TextTest, TheGlyphQuadsAreScaledToUnitsAndTheLastFourVerticesAreNotDrawn)
{
    // A fixed font of 32 shown at 16 gives 2 pixels per unit, whatever the canvas's scale factor
    // is.
    text->set_font(textCalls->NewFont("fixed", false, 32));
    text->set_fontSize(16);
    text->set_text(System::String::New("abc"));
    text->RebuildGeometry();
    // The test generator makes four vertices per character: "abc" gives 12, and 12 - 4 leaves 8,
    // or two quads.
    ASSERT_EQ(BuiltVertexCount(), 8) << "three glyphs' quads less the last four vertices";
    UIVertex corner{};
    // Vertex 6 is the third corner of the second quad. The generator puts it at (20, -20) pixels,
    // which becomes (10, -10) units.
    Graphic::SharedVertexHelper()->ReadVertex(&corner, 6);
    EXPECT_EQ(corner.position, (NuvroEngine::Vector3{10, -10, 0})) << "the generator's pixels halved at 2 pixels per unit";
    // Each quad is two triangles of three indices, so two quads need 12.
    EXPECT_EQ(Graphic::SharedVertexHelper()->currentIndexCount(), 12);

    text->set_text(System::String::New("a"));
    text->RebuildGeometry();
    // One character gives 4 - 4 = 0 vertices. The count must also fall from the previous 8, which
    // shows that the early return clears the helper.
    EXPECT_EQ(BuiltVertexCount(), 0) << "four vertices or fewer draw nothing";

    text->set_font(Ref<NuvroEngine::Font>());
    // Counts the meshes given to the renderer, because the shared helper could not tell a skipped
    // rebuild from an empty one.
    const int meshes = host->canvasRendererDraws[text->canvasRenderer()].meshesSet;
    text->RebuildGeometry();
    EXPECT_EQ(host->canvasRendererDraws[text->canvasRenderer()].meshesSet, meshes) << "without a font the renderer keeps its mesh";
}

TEST_F(TextTest, ARebuiltGlyphTextureRegeneratesTrackedTexts)
{
    Ref<NuvroEngine::Font> font = textCalls->NewFont("dynamic", true);
    text->set_font(font);
    text->set_text(System::String::New("a"));
    // Assigning the font has already tracked the text; enabling tracks it again, and the count
    // must still be one font.
    text->OnEnable();
    ASSERT_EQ(FontUpdateTracker::TrackedFontCount(), 1);
    text->RebuildGeometry();
    EXPECT_EQ(BuiltVertexCount(), 0);

    // Outside a canvas update the text is marked dirty; its layout is made again.
    const int registrations = requests.graphicRegistrations;
    // Taken after the first rebuild, so the generator already holds a layout for this text. The
    // string and settings stay the same, so one more layout must come from the invalidation.
    const int layouts = textCalls->Of(*text->textGenerator().Get()).layouts;
    NuvroEngine::Font::InvokeTextureRebuilt_Internal(font);
    // Only an increase is required, since marking everything dirty may register the graphic more
    // than once.
    EXPECT_GT(requests.graphicRegistrations, registrations);
    text->RebuildGeometry();
    EXPECT_EQ(textCalls->Of(*text->textGenerator().Get()).layouts, layouts + 1) << "the generator was invalidated";

    // During the graphic pass the geometry is rebuilt at once.
    requests.rebuildingGraphics = true;
    // With the pass flag set, the handler itself must hand over a mesh: no RebuildGeometry call
    // follows here, unlike in the case above.
    const int meshes = host->canvasRendererDraws[text->canvasRenderer()].meshesSet;
    NuvroEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(host->canvasRendererDraws[text->canvasRenderer()].meshesSet, meshes + 1);
    requests.rebuildingGraphics = false;

    text->OnDisable();
    EXPECT_EQ(FontUpdateTracker::TrackedFontCount(), 0) << "the last text's untracking forgets the font";
}

TEST_F(TextTest, LoadedSizesAreBroughtIntoRange)
{
    // Sizes are held to 0 to 300, then the minimum may not exceed the size nor the maximum fall
    // below it. In the second row 400 becomes 300, -5 becomes 0, and the maximum of 10 rises to
    // 300. In the third, 30 drops to 20 and 10 rises to 20.
    const struct
    {
        int32_t size, min, max;
        int32_t expectedSize, expectedMin, expectedMax;
    } cases[] = {
        {14, 10, 40, 14, 10, 40},
        {400, -5, 10, 300, 0, 300},
        {20, 30, 10, 20, 20, 20},
        {-3, 2, 500, 0, 0, 300},
    };
    for (const auto& c : cases)
    {
        Ref<FontData> data = FontData::defaultFontData();
        data->m_FontSize = c.size;
        data->m_MinSize = c.min;
        data->m_MaxSize = c.max;
        // Called directly, as loading would do, because plain writes to the fields leave the
        // values as they are.
        data->OnAfterDeserialize();
        EXPECT_EQ(data->m_FontSize, c.expectedSize) << c.size;
        EXPECT_EQ(data->m_MinSize, c.expectedMin) << c.size;
        EXPECT_EQ(data->m_MaxSize, c.expectedMax) << c.size;
    }
}

TEST_F(TextTest, TheDefaultFontIsTheBuiltInArial)
{
    // Must be set before the call below, since the faked resource lookup returns whatever this
    // member holds at that moment.
    builtinFont = textCalls->NewFont("Arial", true);
    text->AssignDefaultFont();
    // Checks the path requested as well as the font received, because the fake returns the same
    // font for any path.
    EXPECT_EQ(builtinAsked, "Arial.ttf");
    EXPECT_EQ(text->font().Get(), builtinFont.Get());
}
} // namespace
} // namespace NuvroEngine::UI
