// Rectangular clipping over a hierarchy: the overlap of nested masks, what the canvas
// update pushes to the elements' renderers and which elements it culls, sorting canvases
// that cut a mask off, a mask on the element's own object, the root canvas's render
// modes, disabling a mask, and elements that did not move.

#include "ScriptApi/UI/RectMask2D.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UI/ClipperRegistry.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using Object = ScriptRuntime::Object;
using NuvroEngine::Rect;

// Exact comparison is enough here: the rectangles are small whole numbers, which float holds
// without rounding.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Runs the real masks, graphics and registries on a fake host with one root canvas. Renderer calls
// end up in maps keyed by renderer, and the tests read the outcome back through ClipOf and
// CulledOf. Nothing is enabled by itself: a test builds its objects, calls EnableAll, then runs a
// canvas update.
class RectMask2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rect mask tests");
        host = std::make_unique<FakeUIHost>();
        rendererFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A canvas not in the map reads as false, so a canvas overrides sorting only where a test
        // says so.
        rendererFakes->Add<bool(Object*)>("NuvroEngine.Canvas::get_overrideSorting()", [this](Object* canvas) { return overrideSorting[canvas]; });
        rendererFakes->Add<int32_t(Object*)>("NuvroEngine.Canvas::get_renderMode()", [this](Object*) { return rootRenderMode; });
        // Every canvas answers with the same root, including those a test adds further down.
        rendererFakes->Add<Object*(Object*)>("NuvroEngine.Canvas::get_rootCanvas()", [this](Object*) { return static_cast<Object*>(rootCanvas.Get()); });
        rendererFakes->Add<bool(Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [this](Object* renderer) { return culled[renderer]; });
        rendererFakes->Add<void(Object*, bool)>("NuvroEngine.CanvasRenderer::set_cull(System.Boolean)", [this](Object* renderer, bool value) { culled[renderer] = value; });
        rendererFakes->Add<bool(Object*)>("NuvroEngine.CanvasRenderer::get_hasMoved()", [this](Object*) { return rendererMoved; });
        rendererFakes->Add<void(Object*, const Rectf*)>("NuvroEngine.CanvasRenderer::EnableRectClipping_Injected(NuvroEngine.Rect&)",
                                                        [this](Object* renderer, const Rectf* rect) {
                                                            const float* in = reinterpret_cast<const float*>(rect);
                                                            clip[renderer] = Rect{in[0], in[1], in[2], in[3]};
                                                            ++clipPushes;
                                                        });
        rendererFakes->Add<void(Object*)>("NuvroEngine.CanvasRenderer::DisableRectClipping()", [this](Object* renderer) { clip[renderer].reset(); });
        rendererFakes->Add<void(Object*, Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)", [](Object*, Object*) {}).Static();
        // With the root at the origin and no rotation, canvas space and world space have the same
        // coordinates.
        root = host->NewRectGameObject(Rect{0, 0, 100, 100}, NuvroEngine::Vector3{0, 0, 0});
        rootCanvas = host->AddComponent<NuvroEngine::Canvas>(root.Get());
    }
    void TearDown() override
    {
        // The pools are static and may hold script references, so they are emptied before the
        // runtime stops.
        ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
        ListPool<Ref<RectMask2D>>::ResetForTests();
        ListPool<Ref<NuvroEngine::Component>>::ResetForTests();
        graphics.clear();
        masks.clear();
        rootCanvas = nullptr;
        root = nullptr;
        rendererFakes.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }

    // A rect object under the parent whose rectangle is given in canvas space.
    Ref<NuvroEngine::GameObject> Level(NuvroEngine::GameObject* parent, Rect rect)
    {
        // Every object sits at the origin unrotated, so the rectangle is not relative to the
        // parent's: {20, 20, 50, 50} spans 20 to 70 at any depth.
        return host->NewRectGameObject(rect, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent != nullptr ? parent : root.Get());
    }
    Ref<RectMask2D> AddMask(NuvroEngine::GameObject* gameObject)
    {
        masks.push_back(host->AddComponent<RectMask2D>(gameObject));
        return masks.back();
    }
    Ref<MaskableGraphic> AddGraphic(NuvroEngine::GameObject* gameObject)
    {
        // The graphic's canvasRenderer() is the key that ClipOf and CulledOf look up, so each
        // graphic's object is given a renderer, and before the graphic itself.
        host->AddComponent<NuvroEngine::CanvasRenderer>(gameObject);
        graphics.push_back(host->AddComponent<MaskableGraphic>(gameObject));
        return graphics.back();
    }
    Ref<MaskableGraphic> GraphicAt(NuvroEngine::GameObject* parent, Rect rect) { return AddGraphic(Level(parent, rect).Get()); }
    // The engine enables components parents first, in the order they were added.
    void EnableAll()
    {
        // Masks come first, so that they are in the clipper registry and marked for collection by
        // the time the graphics register with them.
        for (const Ref<RectMask2D>& mask : masks)
            mask->OnEnable();
        for (const Ref<MaskableGraphic>& graphic : graphics)
            graphic->OnEnable();
    }
    void Disable(UIBehaviour* behaviour)
    {
        // The flag goes off before the callback, so that elements looking for a mask during
        // OnDisable pass this one over.
        host->SetEnabled(behaviour, false);
        behaviour->OnDisable();
    }
    // A renderer the fakes have not heard from gets an empty entry, which reads as no clipping.
    std::optional<Rect> ClipOf(MaskableGraphic* graphic) { return clip[graphic->canvasRenderer()]; }
    bool CulledOf(MaskableGraphic* graphic) { return culled[graphic->canvasRenderer()]; }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> rendererFakes;
    // Takes the rebuild requests for the whole life of the fixture, so enabling a graphic queues
    // no real layout or graphic rebuild.
    RecordingLayoutRebuildRequests requests;
    std::map<const Object*, bool> overrideSorting;
    std::map<const Object*, bool> culled;
    std::map<const Object*, std::optional<Rect>> clip;
    int32_t rootRenderMode = 0;
    // True by default, so that each pass culls afresh; only the test of unmoved graphics clears
    // it.
    bool rendererMoved = true;
    int clipPushes = 0;
    Ref<NuvroEngine::GameObject> root;
    Ref<NuvroEngine::Canvas> rootCanvas;
    std::vector<Ref<MaskableGraphic>> graphics;
    std::vector<Ref<RectMask2D>> masks;
};

TEST_F(RectMask2DTest, RectanglesIntersectToTheirOverlapAndMasksClipOnlyToAPositiveOne)
{
    struct Case
    {
        Rect a, b, overlap;
    };
    // First row: the left edge is max(0, 5) = 5 and the right min(10, 15) = 10, hence a width of
    // 5. Touching rectangles keep their position with one side zero, disjoint ones become the zero
    // rectangle.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}}, // touching: zero width
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},   // inside
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SameRect(ClipperRegistry::RectIntersect(c.a, c.b), c.overlap)) << c.b.x << " " << c.b.y;
        EXPECT_TRUE(SameRect(ClipperRegistry::RectIntersect(c.b, c.a), c.overlap)) << "either order";
    }

    struct MaskCase
    {
        std::vector<Rect> rects;
        bool valid;
        Rect clip;
    };
    // Last row: x runs from max(0, 10, 20) = 20 to min(50, 90, 30) = 30 and y from 10 to 50,
    // giving {20, 10, 10, 40}. No masks, a flat mask or a shared edge give an invalid zero
    // rectangle.
    const MaskCase maskCases[] = {
        {{}, false, {0, 0, 0, 0}},
        {{{10, 20, 30, 40}}, true, {10, 20, 30, 40}},
        {{{0, 0, 0, 40}}, false, {0, 0, 0, 0}},
        {{{0, 0, 50, 50}, {40, 30, 50, 50}}, true, {40, 30, 10, 20}},
        {{{0, 0, 50, 50}, {50, 0, 50, 50}}, false, {0, 0, 0, 0}}, // an edge only
        {{{0, 0, 50, 50}, {10, 10, 80, 80}, {20, 0, 10, 90}}, true, {20, 10, 10, 40}},
    };
    for (const MaskCase& c : maskCases)
    {
        SCOPED_TRACE(c.rects.size());
        Ref<RectMask2D::MaskList> list = ScriptRuntime::New<RectMask2D::MaskList>();
        // The masks are siblings and never enabled, as the function takes the rectangles of
        // whatever list it is given.
        for (const Rect& rect : c.rects)
            list->Add(AddMask(Level(nullptr, rect).Get()));
        // Starts as the opposite of the expected value, so the check fails if the call does not
        // write it.
        bool valid = !c.valid;
        const Rect found = ClipperRegistry::FindCullAndClipWorldRect(list.Get(), &valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_TRUE(SameRect(found, c.clip)) << found.x << " " << found.y << " " << found.width << " " << found.height;
    }
}

TEST_F(RectMask2DTest, NestedMasksClipTheirElementsToTheOverlapOrCullThemWithClippingOff)
{
    struct Case
    {
        const char* name;
        Rect inner;
        Rect element;
        std::optional<Rect> clip;
        bool culled;
    };
    // The outer mask spans 0 to 50. In the first row the inner one spans 20 to 70, so the overlap
    // is 20 to 50 and the element at 10 to 30 shows in part; in the third the element ends at 30,
    // just where the overlap begins, and touching is not overlapping. Masks without a common area
    // leave no rectangle to push, so clipping is off and the element is culled instead.
    const Case cases[] = {
        {"overlapping masks", {20, 20, 50, 50}, {10, 10, 20, 20}, Rect{20, 20, 30, 30}, false},
        {"element outside the overlap", {20, 20, 50, 50}, {0, 0, 15, 15}, Rect{20, 20, 30, 30}, true},
        {"element touching the overlap", {30, 30, 20, 20}, {10, 10, 20, 20}, Rect{30, 30, 20, 20}, true},
        {"disjoint masks", {60, 60, 20, 20}, {60, 60, 10, 10}, std::nullopt, true},
        {"masks touching on an edge", {50, 0, 20, 20}, {50, 0, 10, 10}, std::nullopt, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<NuvroEngine::GameObject> outer = Level(nullptr, Rect{0, 0, 50, 50});
        AddMask(outer.Get());
        Ref<NuvroEngine::GameObject> inner = Level(outer.Get(), c.inner);
        Ref<RectMask2D> innerMask = AddMask(inner.Get());
        Ref<MaskableGraphic> element = GraphicAt(inner.Get(), c.element);
        EnableAll();
        EXPECT_EQ(element->parentRectMask(), innerMask.Get()) << "the nearest mask takes the element";
        CanvasUpdateRegistry::PerformUpdate();

        const std::optional<Rect> pushed = ClipOf(element.Get());
        ASSERT_EQ(pushed.has_value(), c.clip.has_value());
        if (c.clip)
        {
            EXPECT_TRUE(SameRect(*pushed, *c.clip)) << pushed->x << " " << pushed->y << " " << pushed->width << " " << pushed->height;
        }
        EXPECT_EQ(CulledOf(element.Get()), c.culled);
        // The clipper registry is one shared instance, so a case has to withdraw its masks before
        // the next one runs, or they would take part in its update too.
        for (const Ref<RectMask2D>& mask : masks)
            Disable(mask.Get());
        Disable(element.Get());
        // Otherwise the next EnableAll would enable these disabled objects again.
        masks.clear();
        graphics.clear();
    }
}

TEST_F(RectMask2DTest, ASortingCanvasBetweenMaskAndElementCutsTheMaskOffOneAboveDoesNot)
{
    struct Case
    {
        const char* name;
        bool canvasAboveMask;
        bool overrides;
        bool clipped;
    };
    // A canvas that overrides sorting hides the masks above it from the elements below it. Placed
    // above the mask, it separates nothing, so the element is still clipped.
    const Case cases[] = {
        {"sorting canvas between", false, true, false},
        {"plain canvas between", false, false, true},
        {"sorting canvas above the mask", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<NuvroEngine::GameObject> above = Level(nullptr, Rect{0, 0, 100, 100});
        Ref<NuvroEngine::GameObject> maskObject = Level(above.Get(), Rect{0, 0, 50, 50});
        AddMask(maskObject.Get());
        Ref<NuvroEngine::GameObject> between = Level(maskObject.Get(), Rect{0, 0, 100, 100});
        Ref<NuvroEngine::Canvas> canvas = host->AddComponent<NuvroEngine::Canvas>(c.canvasAboveMask ? above.Get() : between.Get());
        overrideSorting[canvas.Get()] = c.overrides;
        // Lies at 60 to 70, outside the mask's 0 to 50, so it is culled exactly when the mask
        // reaches it.
        Ref<MaskableGraphic> element = GraphicAt(between.Get(), Rect{60, 60, 10, 10});
        EnableAll();
        CanvasUpdateRegistry::PerformUpdate();

        EXPECT_EQ(element->parentRectMask() != nullptr, c.clipped);
        EXPECT_EQ(ClipOf(element.Get()).has_value(), c.clipped);
        EXPECT_EQ(CulledOf(element.Get()), c.clipped) << "the element lies outside the mask";
        // When cut off, the element does not register with the mask at all, rather than
        // registering and being skipped.
        EXPECT_EQ(masks.back()->ClipTargetCount(), c.clipped ? 1 : 0);
        Disable(masks.back().Get());
        Disable(element.Get());
        masks.clear();
        graphics.clear();
    }
}

TEST_F(RectMask2DTest, AMaskLeavesTheGraphicOnItsOwnObjectToTheMasksAbove)
{
    Ref<NuvroEngine::GameObject> outer = Level(nullptr, Rect{0, 0, 50, 50});
    Ref<RectMask2D> outerMask = AddMask(outer.Get());
    Ref<NuvroEngine::GameObject> inner = Level(outer.Get(), Rect{40, 40, 30, 30});
    Ref<RectMask2D> innerMask = AddMask(inner.Get());
    // This graphic shares the inner mask's object, so the search for its mask has to start above
    // that object.
    Ref<MaskableGraphic> own = AddGraphic(inner.Get());
    Ref<MaskableGraphic> child = GraphicAt(inner.Get(), Rect{45, 45, 10, 10});
    EnableAll();
    CanvasUpdateRegistry::PerformUpdate();

    EXPECT_EQ(own->parentRectMask(), outerMask.Get());
    ASSERT_TRUE(ClipOf(own.Get()).has_value());
    EXPECT_TRUE(SameRect(*ClipOf(own.Get()), Rect{0, 0, 50, 50})) << "only the outer mask clips it";
    EXPECT_EQ(child->parentRectMask(), innerMask.Get());
    ASSERT_TRUE(ClipOf(child.Get()).has_value());
    // The inner mask spans 40 to 70 and the outer 0 to 50, which leaves 40 to 50 for the child.
    EXPECT_TRUE(SameRect(*ClipOf(child.Get()), Rect{40, 40, 10, 10}));
    EXPECT_FALSE(CulledOf(own.Get()));
    EXPECT_FALSE(CulledOf(child.Get()));
}

// The root spans 0 to 100 and the mask 75 to 125. An element at 120 to 130 is outside the root but
// overlaps the mask, so it stays visible in all three modes; one at 60 to 70 is inside the root
// but ends short of the mask and is culled.
TEST_F(RectMask2DTest, InEveryRootModeOnlyTheRectanglesValidityAndTheElementsOverlapCull)
{
    struct Case
    {
        int32_t mode;
        Rect element;
        bool culled;
    };
    // The mask lies partly outside the root canvas's own rectangle.
    const Case cases[] = {
        {0, {80, 80, 10, 10}, false}, {0, {120, 120, 10, 10}, false}, {0, {200, 200, 10, 10}, true},
        {1, {120, 120, 10, 10}, false}, {2, {120, 120, 10, 10}, false}, {2, {200, 200, 10, 10}, true},
        {2, {60, 60, 10, 10}, true}, // beside the mask, inside the root
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.element.x);
        rootRenderMode = c.mode;
        Ref<NuvroEngine::GameObject> maskObject = Level(nullptr, Rect{75, 75, 50, 50});
        Ref<RectMask2D> mask = AddMask(maskObject.Get());
        Ref<MaskableGraphic> element = GraphicAt(maskObject.Get(), c.element);
        EnableAll();
        CanvasUpdateRegistry::PerformUpdate();
        EXPECT_EQ(CulledOf(element.Get()), c.culled);
        ASSERT_TRUE(ClipOf(element.Get()).has_value());
        // The rectangle pushed is the whole mask, not cut at the root's edge of 100.
        EXPECT_TRUE(SameRect(*ClipOf(element.Get()), Rect{75, 75, 50, 50}));
        Disable(mask.Get());
        Disable(element.Get());
        masks.clear();
        graphics.clear();
    }
}

TEST_F(RectMask2DTest, DisablingAMaskSwitchesClippingOffAndUnCullsItsFormerElements)
{
    Ref<NuvroEngine::GameObject> outer = Level(nullptr, Rect{0, 0, 60, 60});
    Ref<RectMask2D> outerMask = AddMask(outer.Get());
    Ref<NuvroEngine::GameObject> inner = Level(outer.Get(), Rect{0, 0, 20, 20});
    Ref<RectMask2D> innerMask = AddMask(inner.Get());
    // One place inside both masks, one in the outer only, one in neither, as the inner ends at 20
    // and the outer at 60.
    const Rect places[] = {{5, 5, 10, 10}, {30, 30, 10, 10}, {80, 80, 10, 10}};
    for (const Rect& place : places)
        GraphicAt(inner.Get(), place);
    EnableAll();
    CanvasUpdateRegistry::PerformUpdate();
    ASSERT_EQ(innerMask->ClipTargetCount(), 3);
    EXPECT_FALSE(CulledOf(graphics[0].Get()));
    EXPECT_TRUE(CulledOf(graphics[1].Get()));
    EXPECT_TRUE(CulledOf(graphics[2].Get()));

    // The inner mask's elements move to the outer one, un-culled until its pass.
    Disable(innerMask.Get());
    EXPECT_EQ(innerMask->ClipTargetCount(), 0);
    // The hand-over takes place within Disable, before any update runs.
    EXPECT_EQ(outerMask->ClipTargetCount(), 3);
    EXPECT_EQ(ClipperRegistry::instance().Count(), 1);
    for (const Ref<MaskableGraphic>& graphic : graphics)
    {
        EXPECT_FALSE(ClipOf(graphic.Get()).has_value());
        EXPECT_FALSE(CulledOf(graphic.Get()));
    }
    CanvasUpdateRegistry::PerformUpdate();
    // Only the element at 80 to 90 lies beyond the outer mask's 60.
    const bool culledByOuter[] = {false, false, true};
    for (size_t i = 0; i < graphics.size(); ++i)
    {
        ASSERT_TRUE(ClipOf(graphics[i].Get()).has_value());
        EXPECT_TRUE(SameRect(*ClipOf(graphics[i].Get()), Rect{0, 0, 60, 60}));
        EXPECT_EQ(CulledOf(graphics[i].Get()), culledByOuter[i]) << i;
    }

    Disable(outerMask.Get());
    EXPECT_EQ(ClipperRegistry::instance().Count(), 0);
    for (const Ref<MaskableGraphic>& graphic : graphics)
    {
        EXPECT_EQ(graphic->parentRectMask(), nullptr);
        EXPECT_FALSE(ClipOf(graphic.Get()).has_value());
        EXPECT_FALSE(CulledOf(graphic.Get()));
    }
}

TEST_F(RectMask2DTest, AnUnmovedGraphicKeepsItsCullStateWhileTheRectangleStays)
{
    Ref<NuvroEngine::GameObject> maskObject = Level(nullptr, Rect{0, 0, 50, 50});
    Ref<RectMask2D> mask = AddMask(maskObject.Get());
    Ref<MaskableGraphic> element = GraphicAt(maskObject.Get(), Rect{10, 10, 10, 10});
    EnableAll();
    CanvasUpdateRegistry::PerformUpdate();
    EXPECT_FALSE(CulledOf(element.Get()));
    // One push, although the rectangle is new and the registration forced a push as well.
    EXPECT_EQ(clipPushes, 1);

    // Moved outside, but its renderer reports no move: the pass keeps the cull state and
    // pushes no rectangle again.
    host->SetRect(element->transform().Get(), Rect{60, 60, 10, 10});
    rendererMoved = false;
    CanvasUpdateRegistry::PerformUpdate();
    EXPECT_FALSE(CulledOf(element.Get()));
    EXPECT_EQ(clipPushes, 1);

    // The reported move lets the cull run, while the unchanged rectangle still needs no push.
    rendererMoved = true;
    CanvasUpdateRegistry::PerformUpdate();
    EXPECT_TRUE(CulledOf(element.Get()));
    EXPECT_EQ(clipPushes, 1);

    // A changed rectangle culls again even without a move, and is pushed.
    rendererMoved = false;
    // Growing the mask to 80 brings the element at 60 to 70 back inside.
    host->SetRect(maskObject->transform().Get(), Rect{0, 0, 80, 80});
    CanvasUpdateRegistry::PerformUpdate();
    EXPECT_FALSE(CulledOf(element.Get()));
    EXPECT_EQ(clipPushes, 2);
    ASSERT_TRUE(ClipOf(element.Get()).has_value());
    EXPECT_TRUE(SameRect(*ClipOf(element.Get()), Rect{0, 0, 80, 80}));
}
} // namespace
} // namespace NuvroEngine::UI
