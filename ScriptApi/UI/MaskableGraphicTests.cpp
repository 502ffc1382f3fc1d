// Stencil masking over a hierarchy: the variants that masked graphics and masks draw with
// by nesting depth, the depth limit, the canvas that bounds the count, sharing and release
// of variants, and the setters that change nothing when given the held value.

#include "ScriptApi/UI/MaskableGraphic.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/UI/FakeStencilMaterials.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/MaskHierarchy.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"
#include "ScriptApi/UI/StencilMaterialCache.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
using Object = ScriptRuntime::Object;

// Shared scene for the tests: a root object with a canvas, and faked engine calls that keep
// renderer and canvas state in maps keyed by object. A missing key reads as false, zero or null,
// so a renderer starts unculled and a canvas does not override sorting. The host does not run
// enable and disable callbacks for the tests that need them; those call OnEnable and OnDisable by
// hand after SetEnabled.
class MaskableGraphicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Maskable graphic tests");
        host = std::make_unique<FakeUIHost>();
        // Built on the host's call table and names, so it is created after the host and torn down
        // before it.
        materials = std::make_unique<FakeStencilMaterials>(host->fakes, host->names);
        rendererFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        rendererFakes->Add<bool(Object*)>("NuvroEngine.Canvas::get_overrideSorting()", [this](Object* canvas) { return overrideSorting[canvas]; });
        rendererFakes->Add<bool(Object*)>("NuvroEngine.CanvasRenderer::get_cull()", [this](Object* renderer) { return culled[renderer]; });
        // Counts every call, even one that sets the same value, so a test can tell a skipped call
        // from a repeated one.
        rendererFakes->Add<void(Object*, bool)>("NuvroEngine.CanvasRenderer::set_cull(System.Boolean)", [this](Object* renderer, bool value) {
            culled[renderer] = value;
            ++cullSets;
        });
        rendererFakes->Add<void(Object*, bool)>("NuvroEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
                                                [this](Object* renderer, bool value) { hasPop[renderer] = value; });
        rendererFakes->Add<void(Object*, int32_t)>("NuvroEngine.CanvasRenderer::set_popMaterialCount(System.Int32)",
                                                   [this](Object* renderer, int32_t count) { popCount[renderer] = count; });
        rendererFakes->Add<void(Object*, Object*, int32_t)>("NuvroEngine.CanvasRenderer::SetPopMaterial(NuvroEngine.Material,System.Int32)",
                                                            [this](Object* renderer, Object* material, int32_t) { popMaterial[renderer] = material; });
        rendererFakes->Add<void(Object*, Object*)>("NuvroEngine.UISystemProfilerApi::AddMarker(System.String,NuvroEngine.Object)", [this](Object*, Object*) { ++markers; })
            .Static();
        base = materials->NewMaterial("UI Default");
        root = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 100}, NuvroEngine::Vector3{0, 0, 0});
        rootCanvas = host->AddComponent<NuvroEngine::Canvas>(root.Get());
    }
    void TearDown() override
    {
        // The variant cache and the list pools are static and outlive the fixture, so they are
        // emptied while the runtime and the fakes still exist. The fixture's own references go
        // next, then the fakes in reverse order of creation, and the runtime last.
        StencilMaterialCache::ResetForTests();
        ListPool<Ref<NuvroEngine::Canvas>>::ResetForTests();
        ListPool<Ref<Mask>>::ResetForTests();
        ListPool<Ref<MaskableGraphic>>::ResetForTests();
        graphics.clear();
        masks.clear();
        base = nullptr;
        rootCanvas = nullptr;
        root = nullptr;
        rendererFakes.reset();
        materials.reset();
        host.reset();
        ScriptRuntime::Shutdown();
    }

    // A child of the parent with a renderer and a maskable graphic, and a mask when asked.
    Ref<NuvroEngine::GameObject> AddLevel(NuvroEngine::GameObject* parent, bool withMask)
    {
        Ref<NuvroEngine::GameObject> level =
            host->NewRectGameObject(NuvroEngine::Rect{0, 0, 10, 10}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, parent);
        host->AddComponent<NuvroEngine::CanvasRenderer>(level.Get());
        // Every level adds a graphic but only masked levels add a mask, so graphics[i] and
        // masks[i] share an object only as long as the levels so far all carry masks.
        graphics.push_back(host->AddComponent<MaskableGraphic>(level.Get()));
        if (withMask)
            masks.push_back(host->AddComponent<Mask>(level.Get()));
        return level;
    }
    // A chain of masks under the root; returns the innermost masked object.
    NuvroEngine::GameObject* MaskChain(int count)
    {
        // With a count of 0 the loop does not run and the root itself is returned, which gives a
        // leaf with no mask above it.
        NuvroEngine::GameObject* parent = root.Get();
        for (int i = 0; i < count; ++i)
            parent = AddLevel(parent, true).Get();
        return parent;
    }
    Object* RendererOf(Graphic* graphic) { return graphic->canvasRenderer(); }

    std::unique_ptr<FakeUIHost> host;
    std::unique_ptr<FakeStencilMaterials> materials;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> rendererFakes;
    RecordingLayoutRebuildRequests requests;
    std::map<const Object*, bool> overrideSorting;
    std::map<const Object*, bool> culled;
    std::map<const Object*, bool> hasPop;
    std::map<const Object*, int32_t> popCount;
    std::map<const Object*, const Object*> popMaterial;
    int cullSets = 0;
    int markers = 0;
    Ref<NuvroEngine::Material> base;
    Ref<NuvroEngine::GameObject> root;
    Ref<NuvroEngine::Canvas> rootCanvas;
    std::vector<Ref<MaskableGraphic>> graphics;
    std::vector<Ref<Mask>> masks;
};

// For n masks the reference and the read mask are both 2^n - 1, so three masks give 7. The write
// mask stays 0, which leaves the buffer untouched.
TEST_F(MaskableGraphicTest, AGraphicUnderNMasksReadsTheLowNBitsAndWritesNothing)
{
    struct Case
    {
        int masks;
        const char* stencil; // reference op comparison read write colour; "" for the base
    };
    // Eight masks use up all eight stencil bits, hence 255; without masks the base comes back
    // unchanged.
    const Case cases[] = {{0, ""}, {1, "1 0 3 1 0 15"}, {2, "3 0 3 3 0 15"}, {3, "7 0 3 7 0 15"}, {8, "255 0 3 255 0 15"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.masks);
        // Each case hangs a new chain beside the earlier ones under the same root. Only ancestors
        // count, so the earlier chains do not add to the depth. The leaf is added last, which
        // makes it graphics.back().
        Ref<NuvroEngine::GameObject> leaf = AddLevel(MaskChain(c.masks), false);
        Ref<MaskableGraphic> graphic = graphics.back();
        Ref<NuvroEngine::Material> drawn = graphic->ModifyMaterial(base.Get());
        if (c.stencil[0] == '\0')
            EXPECT_EQ(drawn.Get(), base.Get());
        else
            EXPECT_EQ(materials->StencilOf(drawn.Get()), c.stencil);
        EXPECT_EQ(graphic->m_StencilDepth, c.masks);
    }
}

// A mask with d masks above it owns bit 2^d. Its write material has the reference 2^(d+1) - 1 and,
// below the top level, reads only the d bits above. With d = 2 that is reference 7, read mask 3
// and write mask 7; the pop material keeps both masks but has reference 3, which takes bit 4 out
// again.
TEST_F(MaskableGraphicTest, MasksWriteTheirBitAndPopBackToTheBitsAbove)
{
    struct Case
    {
        int depth;
        bool showGraphic;
        const char* write;
        const char* pop;
        bool popInstruction;
    };
    // The outermost mask uses full masks of 255 and needs no pop instruction. Hiding the graphic
    // changes only the last number of the write material, from 15 to 0; the pop material has 0
    // there either way.
    const Case cases[] = {
        {0, true, "1 2 8 255 255 15", "1 1 8 255 255 0", false},
        {0, false, "1 2 8 255 255 0", "1 1 8 255 255 0", false},
        {1, true, "3 2 3 1 3 15", "1 2 3 1 3 0", true},
        {2, true, "7 2 3 3 7 15", "3 2 3 3 7 0", true},
        {7, false, "255 2 3 127 255 0", "127 2 3 127 255 0", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        // One more than the depth, because the innermost mask of the chain is the one under test.
        MaskChain(c.depth + 1);
        Ref<Mask> mask = masks.back();
        mask->set_showGraphic(c.showGraphic);
        Ref<NuvroEngine::Material> write = mask->ModifyMaterial(base.Get());
        EXPECT_EQ(materials->StencilOf(write.Get()), c.write);
        // ModifyMaterial returns only the write material; the pop material reaches the renderer of
        // the mask's own graphic as a side effect of that call.
        Object* renderer = RendererOf(mask->graphic());
        // A renderer that was given no pop material reads as null here, so the test stops before
        // asking for its stencil state.
        ASSERT_NE(popMaterial[renderer], nullptr);
        EXPECT_EQ(materials->StencilOf(popMaterial[renderer]), c.pop);
        EXPECT_EQ(popCount[renderer], 1);
        EXPECT_EQ(hasPop[renderer], c.popInstruction);
        EXPECT_EQ(mask->m_ClearMaterial.Get(), popMaterial[renderer]);
    }
}

// The ninth mask has eight above it, so no stencil bit is left for it.
TEST_F(MaskableGraphicTest, ANinthNestedMaskLogsAnErrorAndKeepsTheBase)
{
    MaskChain(9);
    EXPECT_EQ(masks.back()->ModifyMaterial(base.Get()).Get(), base.Get());
    // Only the ninth mask has been asked for a material so far, so the single entry is its own.
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_EQ(host->log[0], "0: Attempting to use a stencil mask with depth > 8");
    // The eighth mask has seven above it and takes the last free bit.
    EXPECT_EQ(masks[7]->ModifyMaterial(base.Get()).Get() == base.Get(), false) << "the eighth still masks";
}

TEST_F(MaskableGraphicTest, AGraphicCarryingAnActiveMaskLeavesTheStencilToTheMask)
{
    // The last graphic sits on the same object as the inner mask, with the outer mask above both.
    MaskChain(2);
    Ref<MaskableGraphic> own = graphics.back();
    EXPECT_EQ(own->ModifyMaterial(base.Get()).Get(), base.Get());
    host->SetEnabled(masks.back().Get(), false);
    // With its own mask disabled the graphic is masked like any other, and the one mask above it
    // gives reference 1.
    EXPECT_EQ(materials->StencilOf(own->ModifyMaterial(base.Get()).Get()), "1 0 3 1 0 15") << "a disabled mask on its object no longer does";
}

TEST_F(MaskableGraphicTest, OnlyActiveMasksWithActiveGraphicsBelowTheStencilRootCount)
{
    NuvroEngine::GameObject* inner = MaskChain(3);
    AddLevel(inner, false);
    Ref<MaskableGraphic> leaf = graphics.back();
    host->SetEnabled(masks[1].Get(), false);
    host->SetEnabled(graphics[2].Get(), false); // the graphic of the third mask
    // Of the three masks, the second is disabled and the third has a disabled graphic, which
    // leaves the first.
    EXPECT_EQ(MaskHierarchy::CountEnclosingMasks(leaf->transform().Get(), rootCanvas->transform().Get()), 1);

    // A canvas that overrides sorting between the masks starts a stencil buffer of its own.
    host->SetEnabled(masks[1].Get(), true);
    host->SetEnabled(graphics[2].Get(), true);
    Ref<NuvroEngine::Canvas> nested = host->AddComponent<NuvroEngine::Canvas>(masks[1]->gameObject().Get());
    overrideSorting[nested.Get()] = true;
    Ref<NuvroEngine::Transform> stencilRoot = MaskHierarchy::FindStencilRootCanvas(leaf->transform().Get());
    EXPECT_EQ(stencilRoot.Get(), nested->transform().Get());
    // The mask on the stencil root's own object still counts, so the second and third masks make
    // 2, while the first lies above the root and is left out.
    EXPECT_EQ(MaskHierarchy::CountEnclosingMasks(leaf->transform().Get(), stencilRoot.Get()), 2);
    // One that does not override leaves the outermost canvas the root.
    overrideSorting[nested.Get()] = false;
    EXPECT_EQ(MaskHierarchy::FindStencilRootCanvas(leaf->transform().Get()).Get(), root->transform().Get());
    // A graphic that is its own stencil root has nothing between the two to count.
    EXPECT_EQ(MaskHierarchy::CountEnclosingMasks(leaf->transform().Get(), leaf->transform().Get()), 0);
}

TEST_F(MaskableGraphicTest, TwoGraphicsUnderOneMaskShareAVariantUntilBothAreDisabled)
{
    NuvroEngine::GameObject* inner = MaskChain(1);
    AddLevel(inner, false);
    AddLevel(inner, false);
    // Index 0 is the graphic of the mask itself, so the two leaves start at 1.
    Ref<MaskableGraphic> first = graphics[1];
    Ref<MaskableGraphic> second = graphics[2];
    Ref<NuvroEngine::Material> variant = first->ModifyMaterial(base.Get());
    // The same base and the same depth lead to the same variant object, with one reference for
    // each graphic.
    EXPECT_EQ(second->ModifyMaterial(base.Get()).Get(), variant.Get());
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 2);
    // A repeated material pass keeps the one it holds.
    first->ModifyMaterial(base.Get());
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 2);

    host->SetEnabled(first.Get(), false);
    first->OnDisable();
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 1);
    host->SetEnabled(second.Get(), false);
    second->OnDisable();
    // The second release is the last one and requests destruction, which is deferred to the end of
    // the frame. Until then the variant compares unequal to null; afterwards it equals null even
    // though the test still holds a reference.
    EXPECT_EQ(materials->destroyCalls, 1);
    EXPECT_FALSE(variant == nullptr);
    materials->EndFrame();
    EXPECT_TRUE(variant == nullptr);
    // Disabling again releases nothing twice.
    second->OnDisable();
    EXPECT_EQ(materials->destroyCalls, 1);
}

TEST_F(MaskableGraphicTest, SettersGivenTheHeldValueChangeAndRaiseNothing)
{
    NuvroEngine::GameObject* inner = MaskChain(1);
    AddLevel(inner, false);
    Ref<MaskableGraphic> graphic = graphics.back();
    graphic->ModifyMaterial(base.Get());
    // Taken after the setup and the first material pass, so that registrations made by those do
    // not count.
    const int registrations = requests.graphicRegistrations;
    graphic->set_maskable(true);
    EXPECT_EQ(requests.graphicRegistrations, registrations);
    EXPECT_FALSE(graphic->m_StencilDirty);

    // The renderer already reports false, so neither the renderer nor the profiler marker is
    // touched.
    graphic->ApplyCull(false);
    EXPECT_EQ(cullSets, 0);
    EXPECT_EQ(markers, 0);
    graphic->ApplyCull(true);
    EXPECT_EQ(cullSets, 1);
    EXPECT_EQ(markers, 1);
    EXPECT_TRUE(culled[RendererOf(graphic.Get())]);

    // Leaving the masks dirties the material and draws with the base again.
    graphic->set_maskable(false);
    EXPECT_EQ(requests.graphicRegistrations, registrations + 1);
    EXPECT_EQ(graphic->ModifyMaterial(base.Get()).Get(), base.Get());
}
// Index 0 is the mask's graphic, 1 a child of the mask, 2 a child of that one, and 3 a child of
// the mask that is later deactivated. The notification has to reach nested descendants, not just
// direct children.
TEST_F(MaskableGraphicTest, AMaskChangingStateHasTheActiveGraphicsBelowItCountAgain)
{
    NuvroEngine::GameObject* inner = MaskChain(1);
    Ref<MaskableGraphic> maskGraphic = graphics[0];
    Ref<NuvroEngine::GameObject> below = AddLevel(inner, false);
    AddLevel(below.Get(), false);
    Ref<NuvroEngine::GameObject> hidden = AddLevel(inner, false);
    Ref<MaskableGraphic> first = graphics[1];
    Ref<MaskableGraphic> second = graphics[2];
    Ref<MaskableGraphic> inactive = graphics[3];
    // A material pass clears each dirty flag, so a flag found set later comes from the mask's
    // change.
    for (MaskableGraphic* graphic : {maskGraphic.Get(), first.Get(), second.Get(), inactive.Get()})
        graphic->ModifyMaterial(base.Get());
    Ref<NuvroEngine::Material> variant = first->m_StencilMaterial;
    // The mask's own graphic draws with the base, so the three references belong to the graphics
    // below it.
    ASSERT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 3);
    host->SetActive(hidden.Get(), false);

    host->SetEnabled(masks[0].Get(), false);
    masks[0]->OnDisable();
    EXPECT_TRUE(first->m_StencilDirty);
    EXPECT_TRUE(second->m_StencilDirty);
    EXPECT_EQ(first->m_StencilMaterial.Get(), nullptr);
    EXPECT_FALSE(inactive->m_StencilDirty) << "an inactive object is not visited";
    EXPECT_FALSE(maskGraphic->m_StencilDirty) << "the mask's own graphic is not visited";
    // The reference left belongs to the inactive graphic, which was not visited and still holds
    // its variant.
    EXPECT_EQ(StencilMaterialCache::ReferenceCount(variant.Get()), 1);
    // Counted again, they are no longer masked.
    EXPECT_EQ(first->ModifyMaterial(base.Get()).Get(), base.Get());
    EXPECT_EQ(second->ModifyMaterial(base.Get()).Get(), base.Get());

    // The mask, and a graphic carrying one, tell those below when enabled again.
    host->SetEnabled(masks[0].Get(), true);
    masks[0]->OnEnable();
    EXPECT_TRUE(first->m_StencilDirty);
    // Clears the flag again, so that the next check can only pass through the call on the mask's
    // graphic.
    first->ModifyMaterial(base.Get());
    EXPECT_FALSE(first->m_StencilDirty);
    maskGraphic->OnEnable();
    EXPECT_TRUE(first->m_StencilDirty);
    EXPECT_EQ(materials->StencilOf(first->ModifyMaterial(base.Get()).Get()), "1 0 3 1 0 15");
}
} // namespace
} // namespace NuvroEngine::UI
