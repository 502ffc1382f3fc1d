// The light, line and trail calls as scripts reach them over the engine's access to
// those components.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/GI/TestLight.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace LightAndLineBindingsTestClasses
{
// A script object that carries nothing but the native pointer. It does not own the component; the
// fixture destroys that itself.
class ComponentHandle : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace LightAndLineBindingsTestClasses

using LightAndLineBindingsTestClasses::ComponentHandle;

NUVRO_SCRIPT_CLASS(ComponentHandle, ScriptRuntime::Object, "Tests.dll", "Tests", "LightAndLineComponentHandle")
{
    // The field is registered under its script name, so the runtime knows where in the object the
    // pointer lies.
    c.Field("m_CachedPtr", &ComponentHandle::m_CachedPtr);
}

namespace
{
using ScriptRuntime::InternalCall;
using HandlePtr = ScriptRuntime::Object*;

// Owns what a test creates: Make records native objects and HandleOf records script handles, and
// TearDown undoes both. Tests therefore delete nothing themselves, even when an assertion ends
// them early.
class LightAndLineBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base classes come first, then the component classes; Make can only create objects of
        // classes registered here.
        ScriptHostTest::RegisterTestClasses();
        RegisterTestLightClass();
        RegisterRendererClass();
        RegisterLineRendererClass();
        RegisterTrailRendererClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
    }
    void TearDown() override
    {
        // The handles let go of their natives before these are destroyed, so no script object is
        // left pointing at freed memory.
        for (auto& handle : m_Handles)
            handle->m_CachedPtr = nullptr;
        m_Handles.clear();
        for (Object* object : m_Objects)
            Object::DestroyPersistentAware(object);
        // Registering the core bindings also installed the temporary-memory hooks, which are
        // process-wide. They are removed so that later tests do not open scopes through them.
        ManagedTempMem::RemoveScopeHooks();
        ScriptHostTest::TearDown();
    }
    template<typename T>
    T* Make()
    {
        T* object = NewObject<T>();
        m_Objects.push_back(object);
        return object;
    }
    // The returned pointer is raw; the reference kept in m_Handles is what holds the object alive
    // until TearDown. Growth of the vector moves the references, not the objects.
    HandlePtr HandleOf(Object* native)
    {
        m_Handles.push_back(ScriptRuntime::New<ComponentHandle>());
        m_Handles.back()->m_CachedPtr = native;
        return m_Handles.back().Get();
    }
    // The renderer takes the other's line record, as a copied renderer does.
    static void ShareLineOf(LineRendererAccess& renderer, LineRendererAccess& other)
    {
        // Retained before the release, so that the count cannot drop to zero in between if both
        // arguments are the same renderer.
        other.LineParametersSlot()->Retain();
        SharedLineParameters::Release(renderer.LineParametersSlot());
        renderer.LineParametersSlot() = other.LineParametersSlot();
    }
    std::vector<ScriptRuntime::Ref<ComponentHandle>> m_Handles;
    std::vector<Object*> m_Objects;
};

TEST_F(LightAndLineBindingsTest, TheLightsSettingsThroughItsCalls)
{
    InternalCall<void(HandlePtr, const float*)> setColor("NuvroEngine.Light::set_color_Injected(NuvroEngine.Color&)");
    InternalCall<void(HandlePtr, float*)> getColor("NuvroEngine.Light::get_color_Injected(NuvroEngine.Color&)");
    InternalCall<void(HandlePtr, float)> setShadowStrength("NuvroEngine.Light::set_shadowStrength(System.Single)");
    InternalCall<float(HandlePtr)> shadowStrength("NuvroEngine.Light::get_shadowStrength()");
    InternalCall<void(HandlePtr, float)> setShadowBias("NuvroEngine.Light::set_shadowBias(System.Single)");
    InternalCall<void(HandlePtr, float)> setIntensity("NuvroEngine.Light::set_intensity(System.Single)");
    InternalCall<float(HandlePtr)> intensity("NuvroEngine.Light::get_intensity()");
    TestLight* light = Make<TestLight>();
    HandlePtr self = HandleOf(light);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    setColor(self, colour);
    float read[4] = {};
    getColor(self, read);
    // Light colours stay floats, so 0.5 comes back exactly, unlike the line colours, which pass
    // through bytes.
    EXPECT_EQ(0.5f, read[1]);
    setIntensity(self, 3.0f);
    EXPECT_EQ(3.0f, intensity(self));
    setShadowBias(self, -7.0f);
    EXPECT_EQ(-7.0f, light->GetSettings().shadowBias) << "stored unchanged";
    LogCapture log;
    // 1.5 lies above the range: it is stored as 1 and one warning names the value that was given.
    setShadowStrength(self, 1.5f);
    EXPECT_EQ(1.0f, shadowStrength(self));
    EXPECT_EQ(1, log.Count("Shadow strength 1.500000 was clamped to 0..1 range."));
    // The handle holds a live object, so it is the type check that raises here and not a missing
    // native.
    EXPECT_THROW(intensity(HandleOf(Make<LineRenderer>())), ScriptRuntime::ScriptException) << "not a light";
}

TEST_F(LightAndLineBindingsTest, LineColoursAreQuantisedAndTheEndColourAddsAKey)
{
    InternalCall<void(HandlePtr, const float*)> setStart("NuvroEngine.LineRenderer::set_startColor_Injected(NuvroEngine.Color&)");
    InternalCall<void(HandlePtr, const float*)> setEnd("NuvroEngine.LineRenderer::set_endColor_Injected(NuvroEngine.Color&)");
    LineRenderer* line = Make<LineRenderer>();
    LineRenderer* sharing = Make<LineRenderer>();
    // Both renderers start on one record, so the first write has to split them.
    ShareLineOf(*sharing, *line);
    HandlePtr self = HandleOf(line);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    setStart(self, grey);
    // Taken only after the first write, because that write moved the renderer to a new record; an
    // earlier reference would show the shared one.
    const Gradient& gradient = line->LineParametersSlot()->parameters.colorGradient;
    // 0.5 * 255 is 127.5, which rounds to 128. Alpha 1 is 255/255 and stays exactly 1.
    EXPECT_EQ(128.0f / 255.0f, gradient.m_Keys[0].r);
    EXPECT_EQ(1.0f, gradient.m_Keys[0].a);
    EXPECT_NE(line->LineParametersSlot(), sharing->LineParametersSlot()) << "the write made the record the renderer's own";
    // Copied before the end colour is set, since that call may add a key to this same gradient.
    const int colorKeys = gradient.m_NumColorKeys;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    setEnd(self, red);
    // A gradient with one colour key grows to two, and one with more keeps its count.
    EXPECT_EQ(std::max(2, colorKeys), line->LineParametersSlot()->parameters.colorGradient.m_NumColorKeys);
    // Key times are 16-bit fractions, so 65535 is time 1, the end of the line.
    EXPECT_EQ(65535, line->LineParametersSlot()->parameters.colorGradient.m_ColorTimes[line->LineParametersSlot()->parameters.colorGradient.m_NumColorKeys - 1]);
}

TEST_F(LightAndLineBindingsTest, TrailWidthsGoThroughTheMultiplierAndAZeroOneLeavesThemAlone)
{
    InternalCall<void(HandlePtr, float)> setStart("NuvroEngine.TrailRenderer::set_startWidth(System.Single)");
    InternalCall<void(HandlePtr, float)> setEnd("NuvroEngine.TrailRenderer::set_endWidth(System.Single)");
    InternalCall<float(HandlePtr)> startWidth("NuvroEngine.TrailRenderer::get_startWidth()");
    InternalCall<float(HandlePtr)> endWidth("NuvroEngine.TrailRenderer::get_endWidth()");
    InternalCall<void(HandlePtr, float)> setTime("NuvroEngine.TrailRenderer::set_time(System.Single)");
    InternalCall<float(HandlePtr)> time("NuvroEngine.TrailRenderer::get_time()");
    TrailRenderer* trail = Make<TrailRenderer>();
    TrailRenderer* sharing = Make<TrailRenderer>();
    ShareLineOf(*sharing, *trail);
    HandlePtr self = HandleOf(trail);
    // Written straight into the record while it is still shared, so the split below copies the
    // multiplier of 2 along with the curve.
    trail->LineParametersSlot()->parameters.widthMultiplier = 2.0f;
    setEnd(self, 3.0f);
    const AnimationCurve& curve = trail->LineParametersSlot()->parameters.widthCurve;
    ASSERT_EQ(2, curve.GetKeyCount()) << "one key plus an end width adds a key";
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    // 3 / 2 = 1.5 is what the curve holds; the getter multiplies it by 2 again and returns 3.
    EXPECT_EQ(1.5f, curve.GetKey(1).value);
    EXPECT_EQ(3.0f, endWidth(self));
    setStart(self, 1.0f);
    EXPECT_EQ(0.5f, trail->LineParametersSlot()->parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, startWidth(self));
    // The other renderer still has its single key of value 1, although two widths were set through
    // the first one.
    EXPECT_EQ(1, sharing->LineParametersSlot()->parameters.widthCurve.GetKeyCount()) << "the other renderer keeps its widths";
    EXPECT_EQ(1.0f, sharing->LineParametersSlot()->parameters.widthCurve.GetKey(0).value);

    // From here a division by the multiplier would give infinity, so both setters have to leave
    // the keys at 0.5 and 1.5.
    trail->LineParametersSlot()->parameters.widthMultiplier = 0.0f;
    setStart(self, 4.0f);
    setEnd(self, 4.0f);
    const AnimationCurve& unchanged = trail->LineParametersSlot()->parameters.widthCurve;
    EXPECT_EQ(0.5f, unchanged.GetKey(0).value) << "no infinity or NaN stored";
    EXPECT_EQ(1.5f, unchanged.GetKey(1).value);
    setTime(self, -2.0f);
    EXPECT_EQ(-2.0f, time(self)) << "as given";
}
} // namespace
