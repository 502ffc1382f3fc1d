/*
 * Drives the context map against a fake GL driver that records calls, so the tests check both
 * which record comes back and which GL calls were made. The fixture supplies the layer and the
 * color surfaces; tests clear the call list before a step so that the counts cover that step
 * alone. Contexts are plain numbers such as 0x1000, with no real context behind them.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/RenderPassGLESFixture.h"

namespace
{
using RenderPassGLESTest::CurrentContextValue;

class GLContextMapTest : public RenderPassGLESTest::Fixture
{
protected:
    // Sets the thread's current context before calling the map, as a real switch would, so that a
    // later marker call resolves to the same handle.
    ContextRecordGLES* MakeCurrent(NativeContextHandle context)
    {
        CurrentContextValue() = context;
        return contexts.MakeCurrent(api, context);
    }

    // Each test gets a fresh map, so its record count starts at zero.
    ContextMapGLES contexts{RenderPassGLESTest::FindTexture};
};

TEST_F(GLContextMapTest, EachNativeContextGetsOneRecordWithItsOwnVertexArray)
{
    ContextRecordGLES* first = MakeCurrent(0x1000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->context, 0x1000u);
    EXPECT_EQ(first->vertexArray.context, 0x1000u);
    EXPECT_EQ(FakeGLES::CountCalls("glGenVertexArrays"), 1);
    char bind[48];
    std::snprintf(bind, sizeof(bind), "glBindVertexArray 0x%x", first->vertexArray.name);
    EXPECT_EQ(FakeGLES::CountCalls(bind), 2) << "once to create it, once by the state reset";
    EXPECT_EQ(FakeGLES::CountCalls("glBindFramebuffer 0x8ca9 0x0"), 1) << "the reset binds the default framebuffer";
    EXPECT_EQ(contexts.CurrentFramebufferManager(), &first->framebuffers);

    ClearCalls();
    EXPECT_EQ(MakeCurrent(0x1000), first);
    EXPECT_EQ(FakeGLES::CountCalls("glGenVertexArrays"), 0);
    EXPECT_EQ(FakeGLES::CountCalls("glDisable"), 6) << "the state is reset each time";

    // The second context changes the layer's handle before its vertex array is generated, which is
    // why the array carries 0x2000.
    ContextRecordGLES* second = MakeCurrent(0x2000);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->vertexArray.context, 0x2000u);
    EXPECT_NE(second->vertexArray.name, first->vertexArray.name);
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    EXPECT_EQ(api.GetContextHandle(), 0x2000u);

    // The marker stands for the context current on the thread and answers the first record.
    EXPECT_EQ(contexts.MakeCurrent(api, kGLESCurrentContextMarker), first);
    EXPECT_EQ(contexts.GetCurrentRecord(), first);
    EXPECT_EQ(contexts.GetRecordCount(), 2u);
    // The marker call left the first record current, so this is a real switch back that must find
    // the existing record.
    EXPECT_EQ(MakeCurrent(0x2000), second);
}

TEST_F(GLContextMapTest, TheMarkerKeysTheFirstRecordOfAnEmptyMap)
{
    // The record is keyed by the marker's value 1, while its vertex array carries 0x1000, the
    // handle the layer took from the thread.
    ContextRecordGLES* record = contexts.MakeCurrent(api, kGLESCurrentContextMarker);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->context, kGLESCurrentContextMarker);
    EXPECT_EQ(contexts.GetRecord(kGLESCurrentContextMarker), record);
    EXPECT_EQ(api.GetContextHandle(), 0x1000u) << "the layer serves the thread's current context";
    EXPECT_EQ(record->vertexArray.context, 0x1000u);
}

TEST_F(GLContextMapTest, LostVertexArraysAreRecreated)
{
    ContextRecordGLES* record = MakeCurrent(0x1000);
    record->vertexArray = GLESContextObject{7, 0x1000}; // a name the driver does not know
    ClearCalls();
    const GLESContextObject vertexArray = contexts.CurrentVertexArray();
    EXPECT_NE(vertexArray.name, 7u);
    EXPECT_EQ(record->vertexArray, vertexArray);
    EXPECT_EQ(FakeGLES::CountCalls("glGenVertexArrays"), 1);
    // The replacement was bound when it was made, so the driver now knows the name and the second
    // query keeps it.
    ClearCalls();
    EXPECT_EQ(contexts.CurrentVertexArray(), vertexArray);
    EXPECT_EQ(FakeGLES::CountCalls("glGenVertexArrays"), 0);

    // Without vertex arrays the record holds (0, -1) and the driver is never asked.
    GetGraphicsCapsGLES().hasVertexArrayObject = false;
    ClearCalls();
    // A context not seen before is needed here, since the constructor reads the capability when a
    // record is built.
    ContextRecordGLES* plain = MakeCurrent(0x3000);
    EXPECT_EQ(plain->vertexArray, (GLESContextObject{0, NativeContextHandle(-1)}));
    EXPECT_EQ(FakeGLES::CountCalls("glGenVertexArrays"), 0);
    EXPECT_EQ(FakeGLES::CountCalls("glIsVertexArray"), 0);
}

TEST_F(GLContextMapTest, AnotherContextsFramebuffersGoWhenItIsReset)
{
    RenderSurfaceGLES texture = ColorSurface(5);
    ContextRecordGLES* first = MakeCurrent(0x1000);
    first->framebuffers.SetDefaultFramebuffer(GLESContextObject{0, 0x1000});
    const GLESContextObject cached = first->framebuffers.GetOrCreateFramebuffer(MakeRenderTargetDescription(&texture, nullptr));
    first->framebuffers.SetRenderTargets(MakeRenderTargetDescription(&texture, nullptr));

    ContextRecordGLES* second = MakeCurrent(0x2000);
    second->framebuffers.SetDefaultFramebuffer(GLESContextObject{0, 0x2000});
    ClearCalls();
    // The second context is current, so the map passed in queues the removal only with the first.
    second->framebuffers.OnSurfaceDestroyed(texture, contexts);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 0) << "nothing of the other context is deleted now";
    EXPECT_EQ(first->framebuffers.GetFramebufferCount(), 2u);
    EXPECT_EQ(first->framebuffers.GetQueuedRemovalCount(), 1u);
    EXPECT_FALSE(first->framebuffers.IsPendingSetupValid()) << "the other context's setup lost the surface";
    EXPECT_EQ(second->framebuffers.GetQueuedRemovalCount(), 0u);

    MakeCurrent(0x1000);
    ClearCalls();
    // Making the context current does not delete the queued framebuffer; the reset to default
    // does, taking the count from 2 to 1.
    first->framebuffers.ResetToDefault();
    char deletion[48];
    std::snprintf(deletion, sizeof(deletion), "glDeleteFramebuffers 0x%x", cached.name);
    EXPECT_EQ(FakeGLES::CountCalls(deletion), 1);
    EXPECT_EQ(first->framebuffers.GetFramebufferCount(), 1u);
    EXPECT_TRUE(first->framebuffers.IsPendingSetupValid());
}

TEST_F(GLContextMapTest, ForgettingObjectsEmptiesEveryManagerWithoutDeleting)
{
    RenderSurfaceGLES texture = ColorSurface(5);
    ContextRecordGLES* first = MakeCurrent(0x1000);
    first->framebuffers.GetOrCreateFramebuffer(MakeRenderTargetDescription(&texture, nullptr));
    ContextRecordGLES* second = MakeCurrent(0x2000);
    second->framebuffers.GetOrCreateFramebuffer(MakeRenderTargetDescription(&texture, nullptr));
    ClearCalls();

    // Neither manager may ask the driver to delete, since the names died with their contexts.
    contexts.ForgetGLObjects();
    EXPECT_EQ(first->framebuffers.GetFramebufferCount(), 0u);
    EXPECT_EQ(second->framebuffers.GetFramebufferCount(), 0u);
    EXPECT_EQ(FakeGLES::CountCalls("glDeleteFramebuffers"), 0);
    EXPECT_EQ(contexts.GetCurrentRecord(), nullptr);
    EXPECT_EQ(contexts.CurrentFramebufferManager(), nullptr);
    EXPECT_EQ(contexts.CurrentDefaultFramebuffer(), (GLESContextObject{0, kNoNativeContext}));
    // The key lookup still succeeds after the loss, so pointers to records held elsewhere stay
    // valid.
    EXPECT_EQ(MakeCurrent(0x2000), second) << "records live as long as the map";
}
}
