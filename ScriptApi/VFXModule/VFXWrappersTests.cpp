// The visual-effect wrappers against fakes of the runtime's calls: which wrappers free
// their native block and how often, the re-pointing of spawner states, and the per-camera
// hook's listeners.

#include "ScriptApi/VFXModule/VFXWrappers.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CameraRenderingEvent.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using namespace NuvroEngine::Experimental::VFX;
using NuvroEngine::Experimental::Rendering::CameraRenderingEvent;
using ScriptRuntime::Ref;

// These full signatures are used twice: to install the fakes and to match the recorded calls, so
// each must agree with the binding's own signature to the letter.
constexpr const char* kDestroyAttribute = "NuvroEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy(System.IntPtr)";
constexpr const char* kDestroyState = "NuvroEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy(System.IntPtr)";
constexpr const char* kProcessCamera = "NuvroEngine.Experimental.VFX.VFXManager::ProcessCamera(NuvroEngine.Camera)";

class VFXWrappersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("VFX wrapper tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(intptr_t)>(kDestroyAttribute);
        m_Fakes->Add<void(intptr_t)>(kDestroyState);
        m_Fakes->Add<void(ScriptRuntime::Object*)>(kProcessCamera).Static();
    }
    void TearDown() override
    {
        // The listeners are cleared first because the event is not part of the fixture and would
        // carry them into the next test. Collection comes before the fakes go, since a wrapper
        // finalised there may still make its destroy call.
        CameraRenderingEvent::Listeners().Clear();
        ScriptRuntime::CollectGarbage();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    // Sets the owner flag by hand, as CreateSpawnerStateWrapper only makes lending states. The
    // addresses are made up, which works because the faked destroy calls only record them.
    template<typename Wrapper>
    Ref<Wrapper> Owning(intptr_t pointer)
    {
        Ref<Wrapper> wrapper = ScriptRuntime::New<Wrapper>();
        wrapper->m_Ptr = pointer;
        wrapper->m_Owner = true;
        return wrapper;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace

TEST_F(VFXWrappersTest, AnOwningWrapperFreesItsBlockOnceWhetherDisposedOrNot)
{
    Ref<VFXEventAttribute> disposed = Owning<VFXEventAttribute>(0x10);
    disposed->Dispose();
    disposed->Release();
    EXPECT_EQ(0, disposed->m_Ptr);
    disposed = nullptr;  // finalised after Dispose
    Ref<VFXEventAttribute> dropped = Owning<VFXEventAttribute>(0x20);
    dropped = nullptr;
    Ref<VFXSpawnerState> state = Owning<VFXSpawnerState>(0x30);
    state->Dispose();
    state = nullptr;
    // The fakes record addresses in decimal, so 0x10, 0x20 and 0x30 appear as 16, 32 and 48. Three
    // wrappers give exactly three calls, although the first was released twice and then finalised.
    EXPECT_EQ((std::vector<std::string>{std::string(kDestroyAttribute) + " 16", std::string(kDestroyAttribute) + " 32", std::string(kDestroyState) + " 48"}),
              m_Fakes->CallTexts());
}

TEST_F(VFXWrappersTest, WrappersTheRuntimeMakesNeverFreeWhatTheyPointAt)
{
    Ref<VFXSpawnerState> state = VFXSpawnerState::CreateSpawnerStateWrapper();
    EXPECT_EQ(0, state->m_Ptr);
    EXPECT_FALSE(state->m_Owner);
    for (intptr_t pointer : {intptr_t(0x100), intptr_t(0x200)})
    {
        state->SetWrapValue(pointer);
        EXPECT_EQ(pointer, state->m_Ptr);
    }
    state->Dispose();
    EXPECT_EQ(0, state->m_Ptr);
    // A lending state can be pointed at a block again after Dispose. Dropping it now runs the
    // finaliser with a nonzero address, so only the owner flag prevents a destroy call.
    state->SetWrapValue(0x300);
    state = nullptr;
    Ref<VFXExpressionValues> values = VFXExpressionValues::CreateExpressionValuesWrapper(0x400);
    EXPECT_EQ(0x400, values->m_Ptr);
    values = nullptr;
    EXPECT_TRUE(m_Fakes->CallTexts().empty());
}

TEST_F(VFXWrappersTest, AnOwningSpawnerStateCannotBeRepointed)
{
    Ref<VFXSpawnerState> state = Owning<VFXSpawnerState>(0x50);
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { state->SetWrapValue(0x60); }));
    // The refused call must leave the old address in place, or the wrapper would later free the
    // wrong block.
    EXPECT_EQ(0x50, state->m_Ptr);
}

TEST_F(VFXWrappersTest, EachRegistrationAddsOneCameraListener)
{
    Ref<NuvroEngine::Camera> camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    VFXManager::RegisterPerCameraCallback();
    VFXManager::RegisterPerCameraCallback();
    CameraRenderingEvent::Invoke(camera);
    // One event with two listeners gives 2 calls. After one removal the next event adds a single
    // call, making 3.
    EXPECT_EQ(2u, m_Fakes->CountOf(kProcessCamera));
    VFXManager::UnregisterPerCameraCallback();
    CameraRenderingEvent::Invoke(camera);
    EXPECT_EQ(3u, m_Fakes->CountOf(kProcessCamera));
    VFXManager::UnregisterPerCameraCallback();
    // One removal more than there were registrations: it finds no listener and must do no harm.
    // The event that follows reaches nobody, so the count stays at 3.
    VFXManager::UnregisterPerCameraCallback();
    CameraRenderingEvent::Invoke(nullptr);
    EXPECT_EQ(3u, m_Fakes->CountOf(kProcessCamera));
    // Called directly, because no listener is left to carry the null camera to the manager.
    VFXManager::ProcessCamera(nullptr);
    EXPECT_EQ(kProcessCamera + std::string(" null"), m_Fakes->CallTexts().back());
}
