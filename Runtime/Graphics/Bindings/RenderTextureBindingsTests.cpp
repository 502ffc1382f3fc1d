/*
 * Exercises the render texture and blit calls by script name on real native textures. The fixture
 * adds a temporary-texture pool and the script runtime to the render target fixture, and registers
 * the calls once the domain exists. CreateFromScript makes each texture through the same
 * Internal_Create call that scripts use and lists it for destruction in TearDown. The blit test
 * replaces the global blit functions with ones that only write their arguments to s_RecordedBlit,
 * so it resets that record first and puts empty functions back at the end.
 */
#include "Runtime/Graphics/Bindings/RenderTextureBindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderTextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace RenderTextureBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class RenderTextureWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace RenderTextureBindingsTestClasses

using RenderTextureBindingsTestClasses::RenderTextureWrapper;

NUVRO_SCRIPT_CLASS(RenderTextureWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RenderTexture") {}

namespace
{
// F must be the signature of the registered function, since the returned pointer is called through
// it.
template<typename F>
F* RenderTextureCall(const char* name)
{
    return ScriptRuntime::FindInternalCall<F>(name);
}

class RenderTextureBindingsTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Render Texture Binding Tests");
        RegisterRenderTextureInternalCalls();
        m_Pool = std::make_unique<RenderBufferManager>();
        SetRenderBufferManager(m_Pool.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the pool it points to is destroyed.
        SetRenderBufferManager(nullptr);
        m_Pool.reset();
        // The textures are destroyed here and not by the wrappers, which are dropped only
        // afterwards.
        for (Object* object : m_Created)
            Object::DestroyPersistentAware(object);
        m_Created.clear();
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RenderTargetTest::TearDown();
    }
    RenderTextureWrapper* NewWrapper()
    {
        // The reference in m_Wrappers keeps the script object alive while tests use the plain
        // pointer.
        m_Wrappers.push_back(ScriptRuntime::New<RenderTextureWrapper>());
        return m_Wrappers.back().Get();
    }
    // A wrapper of a render texture made from script; the test destroys the texture.
    RenderTextureWrapper* CreateFromScript()
    {
        RenderTextureWrapper* wrapper = NewWrapper();
        RenderTextureCall<void(ScriptingObjectPtr)>("NuvroEngine.RenderTexture::Internal_Create")(wrapper);
        if (wrapper->m_CachedPtr != nullptr)
            m_Created.push_back(static_cast<Object*>(wrapper->m_CachedPtr));
        return wrapper;
    }
    // Meant for wrappers that CreateFromScript has connected; an unconnected one has no object to
    // refer to.
    static RenderTexture& NativeOf(RenderTextureWrapper* wrapper) { return *static_cast<RenderTexture*>(wrapper->m_CachedPtr); }

    std::unique_ptr<RenderBufferManager> m_Pool;
    std::vector<ScriptRuntime::Ref<RenderTextureWrapper>> m_Wrappers;
};

TEST_F(RenderTextureBindingsTest, ScriptCreationMakesAnUncreatedTextureMarkedAsFromScript)
{
    RenderTextureWrapper* wrapper = CreateFromScript();
    ASSERT_NE(wrapper->m_CachedPtr, nullptr);
    RenderTexture& texture = NativeOf(wrapper);
    // Creation from script makes the object with its default size, not its surfaces.
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_NE(texture.GetDesc().flags & kRTFlagCreatedFromScript, 0u);
    EXPECT_EQ(texture.GetDesc().width, 256);

    // The size is changed while the texture is still uncreated, and is kept by Create.
    RenderTextureCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.RenderTexture::set_width")(wrapper, 64);
    RenderTextureCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.RenderTexture::set_height")(wrapper, 32);
    EXPECT_TRUE(RenderTextureCall<bool(ScriptingObjectPtr)>("NuvroEngine.RenderTexture::Create")(wrapper));
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(texture.GetDesc().width, 64);

    auto setActive = RenderTextureCall<void(ScriptingObjectPtr)>("NuvroEngine.RenderTexture::SetActive");
    ASSERT_NE(setActive, nullptr);
    setActive(wrapper);
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    // Null is a valid argument and clears the active target, which also keeps the texture from
    // still being active when it is destroyed.
    setActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureBindingsTest, DepthBitsBecomeADepthFormat)
{
    auto setDepth = RenderTextureCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.RenderTexture::set_depth");
    ASSERT_NE(setDepth, nullptr);
    const struct
    {
        // The rows sit at the edges of the rule: 0 and 1 divide none from 16-bit, 16 and 17 divide
        // 16-bit from depth with stencil.
        int32_t bits;
        DepthBufferFormat format;
    } cases[] = {{-8, 0}, {0, 0}, {1, 1}, {16, 1}, {17, 2}, {24, 2}};
    for (const auto& c : cases)
    {
        // A fresh texture for each row, so no row starts from the depth the one before it set.
        RenderTextureWrapper* wrapper = CreateFromScript();
        setDepth(wrapper, c.bits);
        EXPECT_EQ(NativeOf(wrapper).GetDepthFormat(), c.format) << c.bits;
    }
    // Once its surfaces exist the depth stays.
    RenderTextureWrapper* created = CreateFromScript();
    setDepth(created, 16);
    NativeOf(created).SetWidth(8);
    NativeOf(created).SetHeight(8);
    ASSERT_TRUE(NativeOf(created).Create());
    LogCapture log;
    // 16 bits gave format 1 above; 24 would give 2, but the call is reported and changes nothing.
    setDepth(created, 24);
    EXPECT_TRUE(log.Contains("Setting depth format of already created render texture is not supported!"));
    EXPECT_EQ(NativeOf(created).GetDepthFormat(), 1);
}

TEST_F(RenderTextureBindingsTest, ReleasingATextureThatIsNotTemporaryReportsIt)
{
    RenderTextureWrapper* wrapper = CreateFromScript();
    auto release = RenderTextureCall<void(ScriptingObjectPtr)>("NuvroEngine.RenderTexture::ReleaseTemporary");
    ASSERT_NE(release, nullptr);
    LogCapture log;
    release(wrapper);
    // Null is ignored quietly, so the two releases leave a single report.
    release(nullptr);
    EXPECT_EQ(log.Count("Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    // This call is only looked up, not made.
    EXPECT_NE(RenderTextureCall<ScriptingObjectPtr(const RenderTextureDesc*)>("NuvroEngine.RenderTexture::GetTemporary_Internal_Injected"), nullptr);
}
// What the script blits hand the installed blit functions.
struct RecordedBlit
{
    Texture* source = nullptr;
    RenderTexture* destination = nullptr;
    // The 99s here and the -7s below are values this test's calls do not send, so a field that was
    // never filled in shows.
    int depthSlice = 99;
    int32_t materialID = 0;
    int pass = 99;
    uint32_t flags = 99;
    int face = 99;
    Vector2f scale, offset;
    int calls = 0;
};
// The blit functions below capture nothing, so they record into this variable.
RecordedBlit s_RecordedBlit;

TEST_F(RenderTextureBindingsTest, ScriptBlitsPassTheirSliceRuleAndFlagsToTheBlits)
{
    GraphicsBlitFunctions functions;
    functions.blitTexture = [](Texture* source, RenderTexture* destination, int depthSlice, const Vector2f& scale, const Vector2f& offset, uint32_t flags) {
        // The plain blit has no material, pass or face: those fields get 0 and -7. The old count
        // is read before the record is replaced, so calls keeps counting.
        s_RecordedBlit = RecordedBlit{source, destination, depthSlice, 0, -7, flags, -7, scale, offset, s_RecordedBlit.calls + 1};
        return true;
    };
    functions.blitWithMaterial = [](Texture* source, RenderTexture* destination, int depthSlice, int32_t materialID, int pass, uint32_t flags, int face,
                                    const Vector2f& scale, const Vector2f& offset, const char*) {
        s_RecordedBlit = RecordedBlit{source, destination, depthSlice, materialID, pass, flags, face, scale, offset, s_RecordedBlit.calls + 1};
        return true;
    };
    SetGraphicsBlitFunctions(functions);
    s_RecordedBlit = RecordedBlit();

    RenderTextureWrapper* flat = CreateFromScript();
    RenderTextureWrapper* array = CreateFromScript();
    // Only the dimension sets this source apart from the flat one, so it alone decides the slice.
    NativeOf(array).SetDimension(kTexDim2DArray);
    RenderTextureWrapper* destination = CreateFromScript();
    RenderTextureWrapper* material = CreateFromScript();  // any engine object stands for the material here

    auto blit = RenderTextureCall<void(ScriptingObjectPtr, ScriptingObjectPtr)>("NuvroEngine.Graphics::Blit2");
    auto blitMaterial = RenderTextureCall<void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, int32_t, bool)>(
        "NuvroEngine.Graphics::Internal_BlitMaterial");
    ASSERT_NE(blit, nullptr);
    ASSERT_NE(blitMaterial, nullptr);

    // Every slice of an array source, slice 0 of anything else; always onto the destination.
    const struct
    {
        RenderTextureWrapper* source;
        // The array source gives -1, all slices; the flat one and the missing one give 0.
        int slice;
    } sources[] = {{flat, 0}, {array, -1}, {nullptr, 0}};
    for (const auto& c : sources)
    {
        blit(c.source, destination);
        EXPECT_EQ(s_RecordedBlit.source, c.source != nullptr ? &NativeOf(c.source) : nullptr);
        EXPECT_EQ(s_RecordedBlit.destination, &NativeOf(destination));
        EXPECT_EQ(s_RecordedBlit.depthSlice, c.slice);
        EXPECT_EQ(s_RecordedBlit.flags, uint32_t(kBlitSetRenderTarget));
        EXPECT_EQ(s_RecordedBlit.scale.x, 1.0f);
        EXPECT_EQ(s_RecordedBlit.offset.x, 0.0f);
    }

    // The material form: the pass as given, the set-target argument as the flags, no face.
    blitMaterial(array, nullptr, material, 2, false);
    EXPECT_EQ(s_RecordedBlit.materialID, NativeOf(material).GetInstanceID());
    EXPECT_EQ(s_RecordedBlit.destination, nullptr);
    EXPECT_EQ(s_RecordedBlit.depthSlice, -1);
    EXPECT_EQ(s_RecordedBlit.pass, 2);
    EXPECT_EQ(s_RecordedBlit.flags, 0u);
    EXPECT_EQ(s_RecordedBlit.face, -1);
    blitMaterial(flat, destination, material, -1, true);
    EXPECT_EQ(s_RecordedBlit.flags, uint32_t(kBlitSetRenderTarget));
    EXPECT_EQ(s_RecordedBlit.pass, -1);
    // The count is taken here so that the check after the loop can tell that no blit was made.
    const int callsBefore = s_RecordedBlit.calls;

    // A missing material raises the argument-null error and blits nothing.
    for (ScriptingObjectPtr missing : {ScriptingObjectPtr(nullptr), ScriptingObjectPtr(NewWrapper())})
    {
        // The first round passes a null wrapper, the second a wrapper that was never connected;
        // both count as no material.
        bool raised = false;
        try
        {
            blitMaterial(flat, destination, missing, 0, true);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = true;
            EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
        }
        EXPECT_TRUE(raised);
    }
    EXPECT_EQ(s_RecordedBlit.calls, callsBefore);
    // The installed functions are global, so empty ones are put back for the tests that follow.
    SetGraphicsBlitFunctions(GraphicsBlitFunctions());
}
} // namespace
