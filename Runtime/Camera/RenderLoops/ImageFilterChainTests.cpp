/*
 * Runs the image effect chain with recorders in place of real drawing: effects add to
 * s_EffectCalls and blits to s_BlitCalls, so the tests compare which texture each step read and
 * wrote instead of looking at pixels. The fixture installs the recorders, a pool for temporaries
 * and a current camera before each test, and takes them away again afterwards. The lists are
 * global and grow across calls, so a test that runs the chain several times either clears them in
 * between or counts on from the earlier calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
// The name, format and width are copied during the call because the chain gives its temporaries
// back to the pool before the test looks at the records.
struct EffectCall
{
    Behaviour* behaviour;
    RenderTexture* source;
    RenderTexture* destination;
    std::string destinationName;
    RenderTextureFormat destinationFormat;
    int destinationWidth;
};
struct BlitCall
{
    Texture* source;
    RenderTexture* destination;
    uint32_t flags;
    RenderTargetSetup bound;   // what the device had bound when the blit ran
    bool sourceFlipped = false; // whether the blit read its source upside down
};
std::vector<EffectCall> s_EffectCalls;
std::vector<BlitCall> s_BlitCalls;

// Draws nothing, so only the routing of textures is tested. A null destination is the back buffer,
// which has no description to read, and is recorded with format -1 and width 0.
void RecordEffect(Behaviour& behaviour, RenderTexture* source, RenderTexture* destination)
{
    s_EffectCalls.push_back({&behaviour, source, destination, destination != nullptr ? destination->GetName() : "",
                             destination != nullptr ? destination->GetColorFormat() : RenderTextureFormat(-1), destination != nullptr ? destination->GetDesc().width : 0});
}

bool RecordBlit(Texture* source, RenderTexture* destination, int, const Vector2f&, const Vector2f&, uint32_t flags)
{
    float texelWidth = 0.0f, texelHeight = 0.0f;
    // A negative texel height marks a texture whose rows are stored upside down. A null source
    // leaves the height at 0 and so counts as not flipped.
    if (source != nullptr)
        source->GetTexelSize(texelWidth, texelHeight);
    // The bound targets are taken during the call, since something else may be bound by the time
    // the test reads the record.
    s_BlitCalls.push_back({source, destination, flags, static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetLastRenderTargetSetup(), texelHeight < 0.0f});
    return true;
}

class ImageFilterChainTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // Calls recorded by an earlier test would otherwise be counted in this one.
        s_EffectCalls.clear();
        s_BlitCalls.clear();
        GraphicsBlitFunctions blits;
        blits.blitTexture = &RecordBlit;
        SetGraphicsBlitFunctions(blits);
        // Temporaries come from the test's own pool, so its in-use count shows whether a chain
        // gave all of them back.
        SetRenderBufferManager(&pool);
        // Temporaries of the camera's size take it from the current camera.
        InstallCameraRenderTargetFunctions();
        camera = MakeRenderCamera();
        GetRenderManager()->SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        GetRenderManager()->SetCurrentCamera(nullptr);
        for (RenderTexture* texture : made)
            Object::DestroyPersistentAware(texture);
        pool.Cleanup();
        // The pool is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        SetRenderBufferManager(nullptr);
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        SetGraphicsBlitFunctions(GraphicsBlitFunctions());
        // Some tests overwrite capabilities such as renderTextureSupport or formatUsage; the
        // defaults are put back so that the next test does not inherit them.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // The fixture owns the texture through `made` and destroys it in TearDown, so a test must not
    // destroy it as well. The descriptor is set before OnLoaded runs.
    RenderTexture* MakeTarget(int width, int height, RenderTextureFormat format)
    {
        RenderTexture* texture = NewObject<RenderTexture>(kMemTexture);
        texture->ResetToDefaults();
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.colorFormat = format;
        texture->SetRenderTextureDescriptor(desc);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        made.push_back(texture);
        return texture;
    }
    // Each call adds another recorder behaviour to the camera's object, so several effects in one
    // chain are distinct. The tests use kind 0 for the opaque list, 1 for the second list and 2
    // for an effect that runs after scaling.
    Camera::ImageFilter Effect(int kind = 1, bool toLDR = false)
    {
        return Camera::ImageFilter{Add<CameraScriptRecorder>(camera->GetGameObject()), &RecordEffect, toLDR, kind};
    }

    RenderBufferManager pool;
    Camera* camera = nullptr;
    std::vector<RenderTexture*> made;
};
} // namespace

// The effect cannot read and write the target at once: it writes a temporary 64 wide, like the
// target, and a single blit brings the result back.
TEST_F(ImageFilterChainTest, OneEffectOntoItsOwnSourceWritesATemporaryLikeItThenCopiesIt)
{
    RenderTexture* target = MakeTarget(64, 32, 0);
    const Camera::ImageFilter effect = Effect();
    RenderImageFilterChain(*camera, target, target, {effect}, true);
    ASSERT_EQ(s_EffectCalls.size(), 1u);
    EXPECT_EQ(s_EffectCalls[0].source, target);
    ASSERT_NE(s_EffectCalls[0].destination, target);
    EXPECT_EQ(s_EffectCalls[0].destinationName, "ImageEffects Temp");
    EXPECT_EQ(s_EffectCalls[0].destinationWidth, 64);
    ASSERT_EQ(s_BlitCalls.size(), 1u);
    EXPECT_EQ(s_BlitCalls[0].source, s_EffectCalls[0].destination);
    EXPECT_EQ(s_BlitCalls[0].destination, target);
    // The camera is the last of its stack, yet the viewport flag is absent: the rectangle is kept
    // for a plain copy without effects, not for the copy that ends a chain.
    EXPECT_EQ(s_BlitCalls[0].flags, uint32_t(kBlitSetRenderTarget));
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u) << "every temporary goes back";
}

TEST_F(ImageFilterChainTest, EmptyListsCopyOnlyBetweenDifferentTargetsInsideTheCameraRectangle)
{
    RenderTexture* source = MakeTarget(64, 64, 0);
    RenderTexture* destination = MakeTarget(64, 64, 0);
    RenderImageFilterChain(*camera, source, source, {}, true);
    EXPECT_TRUE(s_BlitCalls.empty()) << "nothing at all onto itself";
    // An unusual rectangle, so that finding it again after the copy proves it was restored and not
    // merely reset to the size of a target.
    device.SetViewport(RectInt{1, 2, 3, 4});
    RenderImageFilterChain(*camera, source, destination, {}, true);
    ASSERT_EQ(s_BlitCalls.size(), 1u);
    EXPECT_EQ(s_BlitCalls[0].flags, uint32_t(kBlitSetRenderTarget | kBlitKeepViewport)) << "the last camera keeps its rectangle";
    EXPECT_EQ(device.GetViewport().x, 1) << "the viewport comes back";
    // The same copy for a camera that is not the last one: the flag that keeps the viewport is
    // gone. The list was not cleared, so this is the second record.
    RenderImageFilterChain(*camera, source, destination, {}, false);
    ASSERT_EQ(s_BlitCalls.size(), 2u);
    EXPECT_EQ(s_BlitCalls[1].flags, uint32_t(kBlitSetRenderTarget));
}

TEST_F(ImageFilterChainTest, AnEffectTurningColoursToLowRangeMakesEveryLaterTemporaryLowRange)
{
    RenderTexture* source = MakeTarget(32, 32, 2);
    RenderTexture* destination = MakeTarget(32, 32, 0);
    const struct
    {
        bool firstToLDR;
        RenderTextureFormat first, second;
    } cases[] = {
        {false, kRTFormatDefaultHDR, kRTFormatDefaultHDR},
        {true, kRTFormatDefault, kRTFormatDefault},
    };
    // In the second case only the first effect has the low range flag. Its own temporary is
    // already low range, and so is the one after it, although the second effect does not ask for
    // that. Three effects need just two temporaries, hence two formats per case.
    for (const auto& c : cases)
    {
        s_EffectCalls.clear();
        RenderImageFilterChain(*camera, source, destination, {Effect(1, c.firstToLDR), Effect(), Effect()}, true);
        ASSERT_EQ(s_EffectCalls.size(), 3u);
        EXPECT_EQ(s_EffectCalls[0].destinationFormat, c.first) << c.firstToLDR;
        EXPECT_EQ(s_EffectCalls[1].destinationFormat, c.second) << c.firstToLDR;
        EXPECT_EQ(s_EffectCalls[1].source, s_EffectCalls[0].destination) << "each reads the previous result";
        EXPECT_EQ(s_EffectCalls[2].destination, destination) << "the last writes the destination";
    }
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

// The blit copies the target into a temporary as wide as the camera's pixel rectangle, the first
// effect reads that and writes another temporary, and the second writes the target. Nothing reads
// the target by then, so no copy out is needed.
TEST_F(ImageFilterChainTest, AnAfterScaleEffectFirstReadsACopyOfTheCameraSize)
{
    RenderTexture* target = MakeTarget(64, 32, 0);
    RenderImageFilterChain(*camera, target, target, {Effect(2), Effect(2)}, true);
    ASSERT_EQ(s_BlitCalls.size(), 1u) << "only the copy in: the last effect writes the target itself";
    EXPECT_EQ(s_BlitCalls[0].source, target);
    ASSERT_EQ(s_EffectCalls.size(), 2u);
    EXPECT_EQ(s_BlitCalls[0].destination, s_EffectCalls[0].source);
    ASSERT_NE(s_EffectCalls[0].source, nullptr);
    EXPECT_EQ(s_EffectCalls[0].source->GetDesc().width, int(camera->GetPixelRect().width));
    EXPECT_EQ(s_EffectCalls[1].destination, target);
    // A single after-scale effect onto its own source needs no copy first.
    s_BlitCalls.clear();
    RenderImageFilterChain(*camera, target, target, {Effect(2)}, true);
    ASSERT_EQ(s_BlitCalls.size(), 1u);
    // Here the one blit is the copy out: the effect read the target itself and had to write a
    // temporary.
    EXPECT_EQ(s_BlitCalls[0].destination, target);
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

TEST_F(ImageFilterChainTest, WithoutRenderTextureSupportNothingRuns)
{
    GetGraphicsCaps().renderTextureSupport = 0;
    RenderTexture* target = MakeTarget(64, 32, 0);
    // The destination differs from the source, so with support at least a copy or an effect would
    // run; without it even the copy is left out.
    RenderImageFilterChain(*camera, target, nullptr, {Effect()}, true);
    EXPECT_TRUE(s_EffectCalls.empty());
    EXPECT_TRUE(s_BlitCalls.empty());
}

TEST_F(ImageFilterChainTest, TheCameraListsRunFromItsCurrentTargetToItsOutput)
{
    RenderTexture* target = MakeTarget(64, 32, 0);
    camera->SetCurrentTargetTexture(target);
    camera->AddImageFilter(Effect(0));
    camera->AddImageFilter(Effect(1));
    // Only the kind 0 effect runs here, so one call is recorded; the kind 1 effect waits for
    // RenderImageEffects, which brings the count to two.
    EXPECT_EQ(RenderOpaqueImageEffects(*camera), target);
    ASSERT_EQ(s_EffectCalls.size(), 1u);
    EXPECT_EQ(s_EffectCalls[0].source, target);
    // The output is the back buffer: the effect writes it directly.
    EXPECT_EQ(RenderImageEffects(*camera), nullptr);
    ASSERT_EQ(s_EffectCalls.size(), 2u);
    EXPECT_EQ(s_EffectCalls[1].source, target);
    EXPECT_EQ(s_EffectCalls[1].destination, nullptr);
}

namespace
{
// A stack that renders into its intermediate for a camera whose buffers come from script
// (the buffers of a flipped render texture) ends by drawing the intermediate, or the last
// effect's result, into the script's colour and depth: bound before the copy, read in its
// own row order (both are drawn upside down), the intermediate's orientation kept. The
// camera goes on in its own buffers.
TEST_F(ImageFilterChainTest, AStackEndsInTheBuffersAScriptGaveItsCamera)
{
    for (uint32_t& usage : GetGraphicsCaps().formatUsage)
        usage = ~0u;
    RenderTexture* script = MakeTarget(64, 32, 0);
    script->SetRenderTextureDescriptor([&] {
        RenderTextureDesc desc = script->GetDesc();
        desc.flags |= kRTFlagFlip;
        return desc;
    }());
    // The surfaces handed to the camera next exist only once the texture has been created, and the
    // flip flag has to be in the descriptor before that.
    ASSERT_NE(script->CreateIfNeeded(), nullptr);
    camera->SetTargetBuffers(RenderSurfaceHandle(script->GetColorSurface()), RenderSurfaceHandle(script->GetDepthSurface()));
    // The effect added in the second round stays on the camera, so the round without an effect has
    // to come first.
    for (const bool withEffect : {false, true})
    {
        SCOPED_TRACE(withEffect ? "one effect" : "no effect");
        CameraStack stack;
        stack.cameras = {camera->GetInstanceID()};
        stack.key = CameraStackKey::FromCamera(*camera);
        stack.deferred = true;
        CameraStackRenderingState state;
        state.InitForStack(stack, true);
        // The state is a local of this round, so the global pointer set here must be cleared
        // before the round ends.
        GetRenderManager()->SetCurrentStackState(&state);
        state.SetCurrentCamera(camera);
        ASSERT_EQ(state.GetTargetType(), kStackTargetIntermediate);
        RenderTexture* intermediate = state.GetOrCreateStackTarget();
        ASSERT_NE(intermediate, nullptr);
        float texelWidth = 0.0f, texelHeight = 0.0f;
        intermediate->GetTexelSize(texelWidth, texelHeight);
        ASSERT_LT(texelHeight, 0.0f) << "the intermediate is drawn upside down";
        camera->SetCurrentTargetTexture(intermediate);
        if (withEffect)
            camera->AddImageFilter(Effect(1));
        s_BlitCalls.clear();
        s_EffectCalls.clear();

        EXPECT_EQ(RenderImageEffects(*camera), nullptr);
        ASSERT_EQ(s_BlitCalls.size(), 1u);
        const BlitCall& copy = s_BlitCalls[0];
        if (withEffect)
        {
            ASSERT_EQ(s_EffectCalls.size(), 1u);
            EXPECT_EQ(s_EffectCalls[0].source, intermediate);
            EXPECT_STREQ(s_EffectCalls[0].destinationName.c_str(), "ImageEffects Temp");
            EXPECT_EQ(copy.source, s_EffectCalls[0].destination);
        }
        else
            EXPECT_EQ(copy.source, intermediate);
        EXPECT_EQ(copy.destination, nullptr);
        EXPECT_EQ(copy.flags & kBlitSetRenderTarget, 0u) << "the copy draws into the buffers bound for it";
        EXPECT_EQ(copy.bound.color[0], script->GetColorSurface());
        EXPECT_EQ(copy.bound.depth, script->GetDepthSurface());
        EXPECT_FALSE(copy.sourceFlipped) << "the rows are copied in their order";
        intermediate->GetTexelSize(texelWidth, texelHeight);
        EXPECT_LT(texelHeight, 0.0f) << "the intermediate keeps its orientation";
        // The camera and the render manager let go of the stack before its targets are released,
        // so neither is left pointing at a released texture.
        camera->SetCurrentTargetTexture(nullptr);
        GetRenderManager()->SetCurrentStackState(nullptr);
        state.ReleaseStackTargets();
    }
    // The camera gives up the script texture's surfaces before TearDown destroys that texture.
    camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
}
} // namespace
