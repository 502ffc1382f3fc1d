/*
 * Checks the order in which the render manager draws cameras, how it defers changes made during a
 * walk, and its lists of projectors and OnRenderObject behaviours. The fixture installs Record as
 * the render function, so each rendered camera leaves its name in m_Rendered and a test compares a
 * whole frame with a list of names. Frame makes the calls in the order these tests expect:
 * off-screen cameras, then display 0. A test that needs to interfere in the middle of a walk sets
 * m_DuringRender, which Record calls after logging the camera.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"

namespace
{
class RenderManagerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_NE(GetRenderManager(), nullptr);
        GetRenderManager()->SetRenderCameraFunction(&Record, this);
    }
    void TearDown() override
    {
        // The installed function carries this fixture's address, so it is taken out before the
        // base class tears down.
        GetRenderManager()->SetRenderCameraFunction(nullptr, nullptr);
        CameraTest::TearDown();
    }
    static void Record(Camera& camera, void* userData)
    {
        // userData is the fixture pointer that SetUp passed along with the function.
        auto* self = static_cast<RenderManagerTest*>(userData);
        self->m_Rendered.push_back(camera.GetGameObject()->GetName());
        // The manager has to make a camera current before it calls the render function; this
        // checks it for every camera of every test.
        EXPECT_EQ(GetRenderManager()->GetCurrentCamera(), &camera);
        if (self->m_DuringRender)
            self->m_DuringRender(camera);
    }
    std::vector<std::string> Frame()
    {
        // Clearing first makes each call report one frame only, so a test can compare successive
        // frames.
        m_Rendered.clear();
        GetRenderManager()->RenderOffscreenCameras();
        GetRenderManager()->RenderCameras(0);
        return m_Rendered;
    }

    std::vector<std::string> m_Rendered;
    std::function<void(Camera&)> m_DuringRender;
};

using Names = std::vector<std::string>;
}

TEST_F(RenderManagerTest, CamerasRenderByDepthThenInTheOrderEnabled)
{
    MakeCamera("a", 1);
    MakeCamera("b", 1);
    MakeCamera("front", -2);
    Camera* moved = MakeCamera("c", 0);
    // Sorted by depth this is -2, 0, 1, 1; the tie at 1 goes to a, which was enabled before b.
    EXPECT_EQ(Frame(), (Names{"front", "c", "a", "b"}));
    // The camera is already listed, so changing its depth from 0 to 5 has to move it from second
    // place to last.
    moved->SetDepth(5);
    EXPECT_EQ(Frame(), (Names{"front", "a", "b", "c"}));
    EXPECT_EQ(GetRenderManager()->GetAllCamerasCount(), 4);
}

TEST_F(RenderManagerTest, OffscreenCamerasRenderFirstWhateverTheirDepth)
{
    MakeCamera("screen", -10);
    Camera* target = MakeCamera("target", 50);
    // The camera was enabled without a texture and so sits in the on-screen list; setting the
    // texture has to move it to the off-screen one.
    target->SetTargetTexture(MakeTexture(32, 32));
    EXPECT_EQ(Frame(), (Names{"target", "screen"}));

    Camera* all[2] = {};
    ASSERT_EQ(GetRenderManager()->GetAllCameras(all), 2);
    // GetAllCameras puts on-screen cameras first, the reverse of the render order checked above.
    EXPECT_EQ(all[0]->GetGameObject()->GetName(), std::string("screen"));
}

// The script reflection system refreshes the probes once a frame: after the off-screen
// cameras, before any on-screen one, also when no off-screen camera renders.
TEST_F(RenderManagerTest, TheReflectionSystemTicksOnceBetweenOffscreenAndOnscreenCameras)
{
    static std::vector<std::string>* s_Journal = nullptr;
    // The tick writes to the same journal as Record, which makes its place among the cameras
    // visible. A static pointer lets the lambda reach it without a capture.
    s_Journal = &m_Rendered;
    ScriptReflectionSystemFunctions functions;
    functions.tickRealtimeProbes = [] {
        s_Journal->push_back("reflection tick");
        return true;
    };
    SetScriptReflectionSystemFunctions(functions);
    MakeCamera("screen", -10);
    EXPECT_EQ(Frame(), (Names{"reflection tick", "screen"}));
    Camera* target = MakeCamera("target", 50);
    target->SetTargetTexture(MakeTexture(32, 32));
    EXPECT_EQ(Frame(), (Names{"target", "reflection tick", "screen"}));
    // Empty functions end the ticking, and with it the hook's use of this fixture's journal.
    SetScriptReflectionSystemFunctions(ScriptReflectionSystemFunctions());
    EXPECT_EQ(Frame(), (Names{"target", "screen"}));
}

TEST_F(RenderManagerTest, OtherDisplaysDrawNothing)
{
    MakeCamera("main");
    m_Rendered.clear();
    // Called directly because Frame only ever asks for display 0.
    GetRenderManager()->RenderCameras(1);
    EXPECT_TRUE(m_Rendered.empty());
}

TEST_F(RenderManagerTest, ChangesDuringTheWalkWaitForTheNextOne)
{
    Camera* first = MakeCamera("first", 0);
    Camera* second = MakeCamera("second", 1);
    // Created inactive, so that activating it in the callback is what adds it to the manager.
    Camera* late = MakeCamera("late", -1, false);
    m_DuringRender = [&](Camera& camera) {
        if (&camera == first)
        {
            late->GetGameObject()->SetActive(true); // enabled mid-walk
            second->SetEnabled(false);
        }
    };
    // The disabled second is skipped although its removal from the list waits, and late is not
    // drawn although its depth of -1 precedes first.
    EXPECT_EQ(Frame(), (Names{"first"}));
    EXPECT_FALSE(GetRenderManager()->IsRendering());
    m_DuringRender = nullptr;
    // Both changes were applied when the walk ended: late now sorts before first, and second is
    // gone.
    EXPECT_EQ(Frame(), (Names{"late", "first"}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenOneCurrent)
{
    Camera* a = MakeCamera("a", 0);
    Camera* b = MakeCamera("b", 1);
    Frame();
    RenderManager& manager = *GetRenderManager();
    EXPECT_EQ(manager.GetCurrentCamera(), b); // the last one rendered stays current
    b->SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), a);
    // Set explicitly, so that the next removal again hits the current camera; with no on-screen
    // camera left to take over, the result is null.
    manager.SetCurrentCamera(a);
    a->SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, MotionVectorRequestsAndPreviousMatrices)
{
    Camera* camera = MakeCamera("main");
    RenderManager& manager = *GetRenderManager();
    EXPECT_FALSE(manager.AnyCameraNeedsMotionVectors());
    camera->SetDepthTextureMode(kDepthTextureDepth | kDepthTextureMotionVectors);
    EXPECT_TRUE(manager.AnyCameraNeedsMotionVectors());

    Matrix4x4f next;
    next.SetTranslate(Vector3f(1, 2, 3));
    camera->SetNonJitteredViewProjection(next);
    manager.StorePreviousViewProjections();
    // Element 12 holds the x translation, 1 in the matrix set above.
    EXPECT_EQ(camera->GetPreviousViewProjection()[12], 1.0f);
}

TEST_F(RenderManagerTest, TimeStepStartsARendererFrameOnlyForMotionVectors)
{
    Camera* camera = MakeCamera("main");
    const int32_t start = GetRendererTypeDispatch().GetFrameIndex();
    UpdateMotionVectorFrame();
    EXPECT_EQ(start, GetRendererTypeDispatch().GetFrameIndex());

    camera->SetDepthTextureMode(kDepthTextureMotionVectors);
    Matrix4x4f next;
    next.SetTranslate(Vector3f(4, 5, 6));
    camera->SetNonJitteredViewProjection(next);
    UpdateMotionVectorFrame();
    // Exactly one new frame per time step, counted from the index read at the start.
    EXPECT_EQ(start + 1, GetRendererTypeDispatch().GetFrameIndex());
    EXPECT_EQ(4.0f, camera->GetPreviousViewProjection()[12]);

    // A disabled camera asks for nothing.
    camera->SetEnabled(false);
    UpdateMotionVectorFrame();
    EXPECT_EQ(start + 1, GetRendererTypeDispatch().GetFrameIndex());
}

TEST_F(RenderManagerTest, ImplicitAspectsFollowTheScreen)
{
    Camera* implicit = MakeCamera("implicit");
    Camera* fixed = MakeCamera("fixed");
    fixed->SetAspect(3.0f);
    s_ScreenSize = Vector2f(200, 100);
    GetRenderManager()->ResetImplicitCameraAspects();
    // 200 / 100 gives 2 for the camera without an aspect of its own; the one set to 3 keeps it.
    EXPECT_EQ(implicit->GetAspect(), 2.0f);
    EXPECT_EQ(fixed->GetAspect(), 3.0f);
}

TEST_F(RenderManagerTest, ProjectorsStayOrderedByKeyThenInsertion)
{
    // Projectors are only compared by address here.
    alignas(8) char storage[3] = {};
    Projector* a = reinterpret_cast<Projector*>(&storage[0]);
    Projector* b = reinterpret_cast<Projector*>(&storage[1]);
    Projector* c = reinterpret_cast<Projector*>(&storage[2]);
    RenderManager& manager = *GetRenderManager();
    manager.AddProjector(a, 2000);
    manager.AddProjector(b, 1000);
    manager.AddProjector(c, 2000);
    // The same projector may be listed under several keys; here b has 1000 and 3000.
    manager.AddProjector(b, 3000);
    std::vector<Projector*> order;
    for (const auto& entry : manager.GetProjectors())
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<Projector*>{b, a, c, b}));
    // One call has to remove both entries of b, not just the first.
    manager.RemoveProjector(b);
    order.clear();
    for (const auto& entry : manager.GetProjectors())
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<Projector*>{a, c}));
    // The manager outlives the local storage, so no pointer into it may stay listed.
    manager.RemoveProjector(a);
    manager.RemoveProjector(c);
}

TEST_F(RenderManagerTest, OnRenderObjectWalkToleratesChangesDuringIt)
{
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    Camera* added = MakeCamera("added");
    ListNode<Behaviour> firstNode(first), secondNode(second), addedNode(added);
    RenderManager& manager = *GetRenderManager();
    manager.AddOnRenderObject(firstNode);
    manager.AddOnRenderObject(secondNode);

    // The callback is a plain function pointer, so its lambda cannot capture and reaches the
    // test's data through statics.
    static std::vector<std::string> calls;
    static ListNode<Behaviour>* s_Second;
    static ListNode<Behaviour>* s_Added;
    calls.clear();
    s_Second = &secondNode;
    s_Added = &addedNode;
    manager.InvokeOnRenderObjectCallbacks([](Behaviour& behaviour) {
        calls.push_back(behaviour.GetGameObject()->GetName());
        if (calls.size() == 1)
        {
            s_Second->RemoveFromList();                           // removed before its turn
            GetRenderManager()->AddOnRenderObject(*s_Added); // added during the walk
        }
    });
    // second was unlinked before its turn and added came too late for this walk, which leaves one
    // call.
    EXPECT_EQ(calls, (Names{"first"}));

    calls.clear();
    manager.InvokeOnRenderObjectCallbacks([](Behaviour& behaviour) { calls.push_back(behaviour.GetGameObject()->GetName()); });
    EXPECT_EQ(calls, (Names{"first", "added"}));
    // The nodes are locals of this test; second already left the list during the first walk.
    firstNode.RemoveFromList();
    addedNode.RemoveFromList();
}
