/*
 * Checks which cameras are handed a canvas's batches, in what order and for how long the emitted
 * renderers keep the data alive. The fixture fills canvases with hand-made batch data, runs the
 * emission functions and reads the result from per-camera renderer lists that it owns and installs
 * globally. Nothing is drawn, so the batches need an object ID but no real material. The lists
 * must be emptied before the batch data is released, since the renderers in them hold references
 * to it.
 */
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/UITestFixture.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

using namespace UI;

namespace
{
// Camera and world canvases handed to cameras, over batch data made by hand.
class CanvasEmissionTest : public UICameraTest
{
protected:
    void SetUp() override
    {
        UICameraTest::SetUp();
        SetGfxDevice(&m_Device);
        SetCameraIntermediateRenderers(&m_Lists);
        // The ID belongs to a game object, so it names a live object that is not a material; that
        // is enough for emission.
        m_Material = MakeGameObject("material")->GetInstanceID();
    }
    void TearDown() override
    {
        // The renderers give up their references first, then the fixture its own. The pointers are
        // cleared while the canvases still exist, so the base teardown finds none that were
        // already released.
        m_Lists.RemoveAll();
        for (UI::Canvas* canvas : m_Filled)
        {
            CanvasBatchData& data = canvas->GetBatchData();
            for (CanvasDrawItem& item : data.drawItems)
                if (item.properties != nullptr)
                    item.properties->Release(), item.properties = nullptr;
            if (data.bufferPair != nullptr)
                data.bufferPair->Release();
            data.bufferPair = nullptr;
        }
        SetCameraIntermediateRenderers(nullptr);
        UICameraTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // Gives the canvas `batches` batches of one draw item each and bounds of 100 x 100.
    void FillBatches(UI::Canvas& canvas, int batches)
    {
        CanvasBatchData& data = canvas.GetBatchData();
        data.bufferPair = NuvroNew<CanvasBufferPair>(kMemCanvas);
        for (int b = 0; b < batches; ++b)
        {
            // Batch b owns exactly the item at index b, so each emitted renderer should end up
            // with one item.
            CanvasDrawItem& item = data.drawItems.emplace_back();
            item.properties = NuvroNew<ShaderPropertySheet>(kMemCanvas, kMemCanvas);
            CanvasBatch batch;
            batch.materialID = m_Material;
            batch.firstDrawItem = b;
            batch.drawItemCount = 1;
            data.batches.push_back(batch);
        }
        data.drawItemsInUse = batches;
        // The bounds must not be empty, because a canvas with empty bounds is not emitted.
        data.bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(100, 100, 0));
        m_Filled.push_back(&canvas);
    }
    std::vector<CanvasBatchIntermediateRenderer*> Emitted(Camera* camera)
    {
        std::vector<CanvasBatchIntermediateRenderer*> found;
        // A camera without a list gives an empty result. The downcast holds because canvas
        // emission is the only thing that fills these lists here.
        if (IntermediateRendererList* list = m_Lists.Find(camera->GetInstanceID()))
            for (const SceneNode& node : list->nodes)
                found.push_back(static_cast<CanvasBatchIntermediateRenderer*>(static_cast<BaseRenderer*>(node.renderer)));
        return found;
    }

    RecordingGfxDevice m_Device;
    CameraIntermediateRenderers m_Lists;
    int32_t m_Material = 0;
    std::vector<UI::Canvas*> m_Filled;
};

// The low 16 bits of the sorting word are the order plus 0x8000: 0 gives 8000, 5 gives 8005 and -3
// gives 7FFD. The shift keeps negative orders below positive ones when words are compared as
// unsigned numbers.
TEST_F(CanvasEmissionTest, BatchesOfOneCanvasGetConsecutiveSequenceNumbersAndTheCanvasSortingWord)
{
    struct Case
    {
        int16_t order;
        uint64_t sortingWord;
    } cases[] = {
        {0, 0xFFFFF00080008000ull},
        {5, 0xFFFFF00080008005ull},
        {-3, 0xFFFFF00080007FFDull},
    };
    for (const Case& c : cases)
    {
        m_Lists.RemoveAll();
        Camera* camera = MakeCamera(Vector3f(0, 0, -10));
        UI::Canvas* canvas = MakeCanvas("world", kWorldSpace);
        canvas->SetSortingOrder(c.order);
        FillBatches(*canvas, 2);
        EmitCanvasGeometry(Manager(), std::list<int32_t>{camera->GetInstanceID()}, -1);
        const std::vector<CanvasBatchIntermediateRenderer*> renderers = Emitted(camera);
        ASSERT_EQ(2u, renderers.size());
        // Numbering starts at 1 again in each case, so it belongs to one emission and doesn't run
        // on across them.
        EXPECT_EQ(1, renderers[0]->GetSequenceNumber());
        EXPECT_EQ(2, renderers[1]->GetSequenceNumber());
        EXPECT_EQ(c.sortingWord, renderers[0]->GetSortingData()) << c.order;
        EXPECT_EQ(1u, renderers[1]->GetDrawItemCount());
        // Takes the canvas out of play, so that the next case's camera sees two batches and not
        // four.
        canvas->GetGameObject()->SetActive(false);
    }
}

// The same disabled camera is tried both ways: the emission for a list of cameras passes it over
// even though it is listed, while the one for a single camera serves it.
TEST_F(CanvasEmissionTest, ACameraCanvasOfADisabledCameraIsEmittedOnlyWhenThatCameraRendersAlone)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10));
    UI::Canvas* canvas = MakeCanvas("camera canvas", kScreenSpaceCamera);
    canvas->SetWorldCameraReference(camera);
    FillBatches(*canvas, 1);
    camera->SetEnabled(false);
    EmitCanvasGeometry(Manager(), std::list<int32_t>{camera->GetInstanceID()}, -1);
    EXPECT_TRUE(Emitted(camera).empty());
    EmitCanvasGeometryForCamera(Manager(), *camera);
    EXPECT_EQ(1u, Emitted(camera).size());
}

// A camera's standalone render asks the canvas module through the camera's render hook,
// which the canvas class installs: the camera gets its canvas even while disabled, and
// another camera's screen canvas stays with that camera.
TEST_F(CanvasEmissionTest, TheStandaloneRenderHookHandsTheRenderedCameraItsCanvases)
{
    Camera* rendered = MakeCamera(Vector3f(0, 0, -10));
    Camera* other = MakeCamera(Vector3f(0, 0, -20));
    UI::Canvas* own = MakeCanvas("own canvas", kScreenSpaceCamera);
    own->SetWorldCameraReference(rendered);
    UI::Canvas* others = MakeCanvas("other canvas", kScreenSpaceCamera);
    others->SetWorldCameraReference(other);
    // Different batch counts, 2 and 1, would reveal a mix-up between the two canvases.
    FillBatches(*own, 2);
    FillBatches(*others, 1);
    rendered->SetEnabled(false);
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    // Asserted before the call, since calling through an empty hook would end the whole run and
    // not just this test.
    ASSERT_NE(hooks.standaloneRender, nullptr);
    hooks.standaloneRender(*rendered);
    EXPECT_EQ(2u, Emitted(rendered).size());
    EXPECT_TRUE(Emitted(other).empty());
}

TEST_F(CanvasEmissionTest, ACameraCanvasGoesOnlyToItsOwnCameraAndEmptyBoundsGoNowhere)
{
    Camera* own = MakeCamera(Vector3f(0, 0, -10));
    Camera* other = MakeCamera(Vector3f(0, 0, -20));
    UI::Canvas* canvas = MakeCanvas("camera canvas", kScreenSpaceCamera);
    canvas->SetWorldCameraReference(own);
    FillBatches(*canvas, 1);
    EmitCanvasGeometry(Manager(), std::list<int32_t>{own->GetInstanceID(), other->GetInstanceID()}, -1);
    EXPECT_EQ(1u, Emitted(own).size());
    EXPECT_TRUE(Emitted(other).empty());

    m_Lists.RemoveAll();
    // Bounds changed by hand are not noticed by themselves, so the canvas is marked dirty right
    // after. The camera and batches are those that were emitted above, which leaves the bounds as
    // the only reason for the empty result.
    canvas->GetBatchData().bounds = MinMaxAABB();
    canvas->SetBoundsDirtyUpTheChain();
    EmitCanvasGeometry(Manager(), std::list<int32_t>{own->GetInstanceID()}, -1);
    EXPECT_TRUE(Emitted(own).empty());
}

TEST_F(CanvasEmissionTest, AnEmittedRendererHoldsTheSheetsAndBuffersUntilTheListLetsItGo)
{
    Camera* camera = MakeCamera(Vector3f(0, 0, -10));
    UI::Canvas* canvas = MakeCanvas("world", kWorldSpace);
    FillBatches(*canvas, 1);
    CanvasBatchData& data = canvas->GetBatchData();
    // The live count is shared by all renderers, so it is compared with its value before the
    // emission and not with zero.
    const int live = CanvasBatchIntermediateRenderer::GetLiveCount();
    EmitCanvasGeometry(Manager(), std::list<int32_t>{camera->GetInstanceID()}, -1);
    EXPECT_EQ(live + 1, CanvasBatchIntermediateRenderer::GetLiveCount());
    // One reference is the fixture's and one the renderer's. Clearing the camera's list destroys
    // the renderer, and both counts fall back to 1.
    EXPECT_EQ(2, data.drawItems[0].properties->GetRefCount());
    EXPECT_EQ(2, data.bufferPair->refCount.load());
    m_Lists.Clear(camera->GetInstanceID());
    EXPECT_EQ(live, CanvasBatchIntermediateRenderer::GetLiveCount());
    EXPECT_EQ(1, data.drawItems[0].properties->GetRefCount());
    EXPECT_EQ(1, data.bufferPair->refCount.load());
}
} // namespace
