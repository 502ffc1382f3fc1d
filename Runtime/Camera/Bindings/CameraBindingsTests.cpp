/*
 * Drives the camera, bounds, geometry, reflection and culling group calls the way scripts do: a
 * registered call is fetched by its script name and invoked with script objects. The fixture
 * starts a script runtime on top of the camera fixture and registers the calls for each test.
 * Small script classes defined here take the place of the engine's own, and the bindings find the
 * native object through their pointer field. Tests then compare the result with the native object,
 * the captured log or the script exception raised. Objects that native code must hand back to
 * scripts are bound both ways; the others are wrapped one way only.
 */
#include "Runtime/Camera/Bindings/CameraBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace CameraBindingsTestClasses
{
// Used for textures, shaders and game objects as well as cameras: the bindings read the native
// pointer from the wrapper and, where it matters, check the type of the native object instead of
// the wrapper's class.
class CameraWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
// Four floats laid out as the native Plane, because the bindings cast the script array's data
// straight to Plane pointers. Another order or size would make them read and write the wrong
// values.
struct PlaneValue
{
    float x, y, z, distance;
};
// The script culling group: its native group where an engine wrapper keeps its object,
// and the static event sink, which records what it hears.
class CullingGroupWrapper : public ScriptRuntime::Object
{
public:
    // Sits at the same place in this class as m_CachedPtr does in CameraWrapper, so
    // Scripting::GetCachedPtr and SetCachedPtr work on both.
    void* m_Ptr;
    struct Heard
    {
        ScriptRuntime::Object* group;
        std::vector<std::pair<int32_t, int32_t>> events; // index, current state
    };
    // Static, since the sink is a static method, and therefore shared by all tests in the process:
    // a test must clear it before it counts batches.
    static inline std::vector<Heard> heard;
    static void SendEvents(ScriptRuntime::Ref<CullingGroupWrapper> group, System::IntPtr events, int32_t count)
    {
        // The events are copied out one by one because the sender's pointer is valid only during
        // this call.
        Heard batch{group.Get(), {}};
        const CullingGroupEvent* records = static_cast<const CullingGroupEvent*>(events.m_value);
        for (int32_t i = 0; i < count; ++i)
            batch.events.push_back({records[i].index, records[i].currentState});
        heard.push_back(batch);
    }
};
} // namespace CameraBindingsTestClasses

using CameraBindingsTestClasses::CameraWrapper;
using CameraBindingsTestClasses::CullingGroupWrapper;
using CameraBindingsTestClasses::PlaneValue;

NUVRO_SCRIPT_CLASS(CameraWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Camera") {}
NUVRO_SCRIPT_CLASS(CullingGroupWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CullingGroup")
{
    // The sender looks the method up by this name and returns without an error when it finds none,
    // so without this line the list of heard batches would just stay empty.
    c.Method("SendEvents", &CullingGroupWrapper::SendEvents);
}
NUVRO_SCRIPT_STRUCT(PlaneValue, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Plane")
{
    c.Field("x", &PlaneValue::x);
    c.Field("y", &PlaneValue::y);
    c.Field("z", &PlaneValue::z);
    c.Field("distance", &PlaneValue::distance);
}

namespace
{
// Signatures of the float property calls. The name given to ExpectInternalCall carries no types,
// so the signature has to match the function the bindings registered under it.
typedef float FloatGet(ScriptingObjectPtr);
typedef void FloatSet(ScriptingObjectPtr, float);

// Owns the script side of each test: the wrappers, the IDs of the natives bound to them and, where
// a test opens it, the script manager. All of it must be gone before the script runtime shuts
// down.
class CameraBindingsTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        // The hooks and the domain come up before the calls are registered, and TearDown takes the
        // runtime down first and the hooks after it.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Camera Binding Tests");
        RegisterCameraInternalCalls();
    }
    void TearDown() override
    {
        // Drops the references that kept the wrappers alive while the runtime that owns them still
        // exists.
        m_Wrappers.clear();
        // Natives still bound let go of their wrappers before the script heap frees them.
        for (int32_t id : m_BoundIDs)
            if (Object* native = Object::IDToPointer(id))
                native->SetScriptWrapper(nullptr);
        m_BoundIDs.clear();
        // Registering the calls installed a sender that invokes script methods. It is removed here
        // so that no group can reach for the script runtime after the shutdown below.
        SetCullingGroupSendEvents(nullptr);
        if (m_Manager != nullptr)
            Object::DestroyPersistentAware(m_Manager);
        m_Manager = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        CameraTest::TearDown();
    }
    // Links one way only: the wrapper knows the camera, but the camera does not know the wrapper.
    // A null camera gives a wrapper whose native object is gone. The raw pointer returned stays
    // valid until TearDown because m_Wrappers holds a reference.
    CameraWrapper* Wrap(Camera* camera)
    {
        m_Wrappers.push_back(ScriptRuntime::New<CameraWrapper>());
        m_Wrappers.back()->m_CachedPtr = camera;
        return m_Wrappers.back().Get();
    }

    // A wrapper bound both ways, as a script object made for the native object is: the
    // native object hands it out as its wrapper.
    CameraWrapper* Bind(Object* native)
    {
        // The wrapper starts empty, and ConnectScriptingWrapper then fills in both directions.
        CameraWrapper* wrapper = Wrap(nullptr);
        Scripting::ConnectScriptingWrapper(wrapper, native);
        // The ID is kept instead of the pointer because a test may destroy the object before
        // TearDown, which looks the ID up again and skips it when nothing is found.
        m_BoundIDs.push_back(native->GetInstanceID());
        return wrapper;
    }
    // An inactive camera tagged "MainCamera" (5), then activated, so that the tag lookup sees it.
    Camera* MakeTaggedCamera(const char* name)
    {
        Camera* camera = MakeCamera(name, 0.0f, false);
        camera->GetGameObject()->SetTagInternal(5);
        camera->GetGameObject()->SetActive(true);
        return camera;
    }

    // A script manager with the core module's assembly open, through which native code
    // finds script classes and methods by name.
    void OpenCoreModule()
    {
        // Needed only where native code looks up a script method, as the culling group's sender
        // does. The assembly name must be the one that sender passes to FindMethod, and the flags
        // array holds one entry for each assembly name.
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        flags.push_back(0);
        m_Manager->SetAssemblies(assemblies, flags);
        m_Manager->OpenAssemblies();
    }

    std::vector<ScriptRuntime::Ref<CameraWrapper>> m_Wrappers;
    std::vector<int32_t> m_BoundIDs;
    NovaManager* m_Manager = nullptr;
};

// Setters run the camera's own rules; getters read them back.
TEST_F(CameraBindingsTest, FloatPropertiesGoThroughTheCameraSetters)
{
    CameraWrapper* camera = Wrap(MakeCamera("Main"));
    // A row's read value is what the getter must return after the write: a field of view of 200 is
    // held to 179 and 0 is raised to 1e-5, while the remaining rows come back as written.
    struct Case
    {
        const char* property;
        float written;
        float read;
    } cases[] = {
        {"fieldOfView", 200.0f, 179.0f},
        {"fieldOfView", 0.0f, 1e-5f},
        {"fieldOfView", 45.0f, 45.0f},
        {"nearClipPlane", 0.5f, 0.5f},
        {"farClipPlane", 500.0f, 500.0f},
        {"orthographicSize", 3.0f, 3.0f},
        {"depth", -2.0f, -2.0f},
        {"aspect", 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // For the first row this gives "NuvroEngine.Camera::set_fieldOfView" and the matching get_
        // name.
        const std::string setter = std::string("NuvroEngine.Camera::set_") + c.property;
        const std::string getter = std::string("NuvroEngine.Camera::get_") + c.property;
        ScriptRuntime::ExpectInternalCall<FloatSet>(setter.c_str())(camera, c.written);
        EXPECT_FLOAT_EQ(c.read, ScriptRuntime::ExpectInternalCall<FloatGet>(getter.c_str())(camera)) << c.property << " " << c.written;
    }
}

TEST_F(CameraBindingsTest, MasksRectsAndMatrices)
{
    Camera* native = MakeCamera("Main");
    CameraWrapper* camera = Wrap(native);
    // Scripts pass masks as signed integers: -1 has all 32 bits set, so the camera must hold
    // 0xFFFFFFFF, and the cast back must give -1 again.
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Camera::set_cullingMask")(camera, -1);
    EXPECT_EQ(0xFFFFFFFFu, native->GetCullingMask());
    EXPECT_EQ(-1, ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Camera::get_cullingMask")(camera));
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Camera::set_clearFlags")(camera, 2);
    EXPECT_EQ(2, ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Camera::get_clearFlags")(camera));
    EXPECT_EQ(0, ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Camera::get_targetDisplay")(camera));
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int)>("NuvroEngine.Camera::set_transparencySortMode")(camera, 2);
    EXPECT_EQ(2, native->GetTransparencySortMode());

    // The viewport (0.5, 0.5, 1, 1) on a 100 x 100 screen is the pixel rectangle (50, 50, 50, 50).
    const Rectf viewport(0.5f, 0.5f, 1, 1);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Rectf*)>("NuvroEngine.Camera::set_rect_Injected")(camera, &viewport);
    Rectf pixels;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, Rectf*)>("NuvroEngine.Camera::get_pixelRect_Injected")(camera, &pixels);
    // A width of 1 starting at 0.5 would end at pixel 150. The rectangle is cut at the screen's
    // edge, which leaves 100 - 50 = 50 on each axis.
    EXPECT_EQ(Rectf(50, 50, 50, 50), pixels);
    EXPECT_EQ(50, ScriptRuntime::ExpectInternalCall<int(ScriptingObjectPtr)>("NuvroEngine.Camera::get_pixelWidth")(camera));

    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 1);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const ColorRGBAf*)>("NuvroEngine.Camera::set_backgroundColor_Injected")(camera, &color);
    ColorRGBAf read;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ColorRGBAf*)>("NuvroEngine.Camera::get_backgroundColor_Injected")(camera, &read);
    EXPECT_EQ(color, read);

    // An explicit projection stays until reset.
    Matrix4x4f explicitProjection(Matrix4x4f::IdentityTag{});
    // 3 serves as a marker: it differs from the identity's 1, and the projection the camera
    // computes for itself after the reset must not have it either.
    explicitProjection.m_Data[0] = 3.0f;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Matrix4x4f*)>("NuvroEngine.Camera::set_projectionMatrix_Injected")(camera, &explicitProjection);
    Matrix4x4f projection;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, Matrix4x4f*)>("NuvroEngine.Camera::get_projectionMatrix_Injected")(camera, &projection);
    EXPECT_EQ(3.0f, projection.m_Data[0]);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.Camera::ResetProjectionMatrix")(camera);
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, Matrix4x4f*)>("NuvroEngine.Camera::get_projectionMatrix_Injected")(camera, &projection);
    EXPECT_NE(3.0f, projection.m_Data[0]);
}

TEST_F(CameraBindingsTest, ConversionsMatchTheCamera)
{
    Camera* native = MakeCamera("Main");
    CameraWrapper* camera = Wrap(native);
    const Vector3f world(1, 2, 10);
    Vector3f screen, viewport, back, fromViewport;
    typedef void EyeConversion(ScriptingObjectPtr, const Vector3f*, int32_t, Vector3f*);
    // Eye 2 is mono. The native calls compared here name no eye, so this also checks that mono
    // matches their default.
    ScriptRuntime::ExpectInternalCall<EyeConversion>("NuvroEngine.Camera::WorldToScreenPoint_Injected")(camera, &world, 2, &screen);
    EXPECT_EQ(native->WorldToScreenPoint(world), screen);
    ScriptRuntime::ExpectInternalCall<EyeConversion>("NuvroEngine.Camera::WorldToViewportPoint_Injected")(camera, &world, 2, &viewport);
    EXPECT_EQ(native->WorldToViewportPoint(world), viewport);
    // Feeds the converted point back in, so the original world point must return. The comparison
    // needs a tolerance because the trip runs through a projection and its inverse in floats.
    ScriptRuntime::ExpectInternalCall<EyeConversion>("NuvroEngine.Camera::ScreenToWorldPoint_Injected")(camera, &screen, 2, &back);
    EXPECT_NEAR(world.x, back.x, 1e-3f);
    EXPECT_NEAR(world.z, back.z, 1e-3f);
    ScriptRuntime::ExpectInternalCall<EyeConversion>("NuvroEngine.Camera::ViewportToWorldPoint_Injected")(camera, &viewport, 2, &fromViewport);
    EXPECT_NEAR(world.y, fromViewport.y, 1e-3f);
    Vector3f screenToViewport;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Vector3f*, Vector3f*)>("NuvroEngine.Camera::ScreenToViewportPoint_Injected")(camera, &screen, &screenToViewport);
    EXPECT_EQ(native->ScreenToViewportPoint(screen), screenToViewport);
    const Vector2f point(50, 50);
    Ray ray;
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Vector2f*, int32_t, Ray*)>("NuvroEngine.Camera::ScreenPointToRay_Injected")(camera, &point, 2, &ray);
    // (50, 50) is the centre of the 100 x 100 screen, so the ray runs straight ahead along z.
    EXPECT_NEAR(1.0f, ray.direction.z, 1e-5f);

    Camera* source = MakeCamera("Other");
    source->SetFov(30);
    // The different field of view on the source is what shows that the copy took place.
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)>("NuvroEngine.Camera::CopyFrom")(camera, Wrap(source));
    EXPECT_EQ(30.0f, native->GetFov());
}

TEST_F(CameraBindingsTest, GoneCamerasRaiseNullReference)
{
    // This wrapper exists but has no native camera; the last call in the table passes no wrapper
    // at all. Both must end in the same script exception.
    CameraWrapper* gone = Wrap(nullptr);
    // Covers one call of each kind: a plain getter, a plain setter, a getter that writes through a
    // pointer and a method. The calls are stored as functions so that they run inside the try
    // block below.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"get_fieldOfView", [&] { ScriptRuntime::ExpectInternalCall<FloatGet>("NuvroEngine.Camera::get_fieldOfView")(gone); }},
        {"set_depth", [&] { ScriptRuntime::ExpectInternalCall<FloatSet>("NuvroEngine.Camera::set_depth")(gone, 1); }},
        {"get_rect_Injected",
         [&] {
             Rectf rect;
             ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, Rectf*)>("NuvroEngine.Camera::get_rect_Injected")(gone, &rect);
         }},
        {"ResetProjectionMatrix", [&] { ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.Camera::ResetProjectionMatrix")(nullptr); }},
    };
    for (const auto& [name, invoke] : calls)
    {
        // The check inside the catch block does not run when nothing is thrown, so the flag is
        // what makes a missing exception fail the test.
        bool raised = false;
        try
        {
            invoke();
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = true;
            EXPECT_EQ("System.NullReferenceException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName()) << name;
        }
        EXPECT_TRUE(raised) << name;
    }
}

// Copying from a missing camera is the camera's logged error: nothing raised, nothing changed.
TEST_F(CameraBindingsTest, CopyingFromANullOrDestroyedCameraLogsAndChangesNothing)
{
    Camera* native = MakeCamera("Main");
    native->SetFov(42);
    auto copyFrom = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)>("NuvroEngine.Camera::CopyFrom");
    // Either source reaches Camera::CopyFrom as a null camera: the first because there is no
    // wrapper, the second because the wrapper holds no native object.
    for (ScriptingObjectPtr source : {static_cast<ScriptingObjectPtr>(nullptr), static_cast<ScriptingObjectPtr>(Wrap(nullptr))})
    {
        // A new capture for each source, so that the count of 1 applies to a single call.
        LogCapture log;
        copyFrom(Wrap(native), source);
        EXPECT_EQ(1, log.Count("Camera to copy from must not be null"));
        EXPECT_EQ(42.0f, native->GetFov());
    }
}

// Motion vectors without depth add depth with a warning, once for each call.
TEST_F(CameraBindingsTest, MotionVectorsWithoutDepthAddDepthAndWarnEachTime)
{
    Camera* native = MakeCamera("Eye");
    CameraWrapper* camera = Wrap(native);
    auto set = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t)>("NuvroEngine.Camera::set_depthTextureMode");
    auto get = ScriptRuntime::ExpectInternalCall<int32_t(ScriptingObjectPtr)>("NuvroEngine.Camera::get_depthTextureMode");
    LogCapture log;
    set(camera, 4);
    // 4 asks for motion vectors and 1 is depth, so the stored mode is 4 + 1 = 5.
    EXPECT_EQ(5, get(camera));
    set(camera, 4);
    set(camera, 5);
    // Both calls with 4 warn, even though the camera already holds 5 at the second one. The call
    // with 5 brings depth along and adds no warning, which makes 2 in all.
    EXPECT_EQ(2, log.Count("Motion vectors require depth texture for camera with name 'Eye'. Adding this flag to depthTextureMode."));
}

// A viewport of no width or no height maps screen points to 0 on that axis.
TEST_F(CameraBindingsTest, AnEmptyViewportAxisMapsScreenPointsToZero)
{
    Camera* native = MakeCamera("Main");
    CameraWrapper* camera = Wrap(native);
    auto convert = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, const Vector3f*, Vector3f*)>("NuvroEngine.Camera::ScreenToViewportPoint_Injected");
    struct Case
    {
        Rectf viewport;
        Vector3f expected;
    } cases[] = {
        {Rectf(0, 0, 1, 1), Vector3f(0.25f, 0.5f, 7)},
        {Rectf(0, 0, 0, 1), Vector3f(0, 0.5f, 7)},
        {Rectf(0, 0, 1, 0), Vector3f(0.25f, 0, 7)},
        {Rectf(0, 0, 0, 0), Vector3f(0, 0, 7)},
    };
    // On the 100 x 100 screen a full viewport turns this into 25 / 100 = 0.25 and 50 / 100 = 0.5.
    // The 7 in z must pass through unchanged in every case.
    const Vector3f screen(25, 50, 7);
    for (const Case& c : cases)
    {
        native->SetNormalizedViewportRect(c.viewport);
        // Starts at -1, which no case expects, so a result that was never written cannot pass as a
        // 0.
        Vector3f result(-1, -1, -1);
        convert(camera, &screen, &result);
        EXPECT_EQ(c.expected, result) << c.viewport.width << "x" << c.viewport.height;
    }
}

// With two cameras tagged as main, the first disabled, the second is the main camera.
TEST_F(CameraBindingsTest, TheMainCameraIsTheFirstEnabledOneOfTheTag)
{
    Camera* first = MakeTaggedCamera("First");
    Camera* second = MakeTaggedCamera("Second");
    // The disabled camera gets a wrapper too. If it were wrongly chosen, the answer would be that
    // wrapper and not a null.
    Bind(first);
    CameraWrapper* secondWrapper = Bind(second);
    first->SetEnabled(false);
    EXPECT_EQ(secondWrapper, ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr()>("NuvroEngine.Camera::get_main")());
}

TEST_F(CameraBindingsTest, MainCurrentAndAllCamerasAnswerWithTheCamerasWrappers)
{
    auto getMain = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr()>("NuvroEngine.Camera::get_main");
    auto getCurrent = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr()>("NuvroEngine.Camera::get_current");
    auto count = ScriptRuntime::ExpectInternalCall<int32_t()>("NuvroEngine.Camera::GetAllCamerasCount");
    auto fill = ScriptRuntime::ExpectInternalCall<int32_t(ScriptingArrayPtr)>("NuvroEngine.Camera::GetAllCamerasImpl");
    // These run before any camera exists, so the calls must answer null or 0 and not raise.
    EXPECT_EQ(nullptr, getMain());
    EXPECT_EQ(nullptr, getCurrent());
    EXPECT_EQ(0, count());

    Camera* untagged = MakeCamera("Untagged", 1.0f);
    Camera* main = MakeTaggedCamera("Main");
    CameraWrapper* untaggedWrapper = Bind(untagged);
    CameraWrapper* mainWrapper = Bind(main);
    EXPECT_EQ(mainWrapper, getMain());
    main->SetEnabled(false);
    EXPECT_EQ(nullptr, getMain()) << "a disabled main camera is not the main camera";
    // Enabled again because the counts and arrays below expect both cameras.
    main->SetEnabled(true);

    GetRenderManager()->SetCurrentCamera(untagged);
    EXPECT_EQ(untaggedWrapper, getCurrent());
    GetRenderManager()->SetCurrentCamera(nullptr);

    // The array sizes that follow are chosen around this count, so the test stops here if it is
    // wrong.
    ASSERT_EQ(2, count());
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> exact(ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<CameraWrapper>(), 2));
    EXPECT_EQ(2, fill(exact.Get()));
    // Each wrapper is counted instead of compared by index, so the test does not depend on the
    // order of the two cameras.
    std::vector<ScriptingObjectPtr> filled = {Scripting::GetArrayElementPointer(exact.Get(), 0), Scripting::GetArrayElementPointer(exact.Get(), 1)};
    EXPECT_EQ(1, std::count(filled.begin(), filled.end(), mainWrapper));
    EXPECT_EQ(1, std::count(filled.begin(), filled.end(), untaggedWrapper));

    // A longer array keeps its tail; a shorter one gets what fits and nothing beyond.
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> longer(ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<CameraWrapper>(), 3));
    // A marker in the slot behind the two cameras; it must still be there after the fill.
    Scripting::SetArrayElementPointer(longer.Get(), 2, mainWrapper);
    EXPECT_EQ(2, fill(longer.Get()));
    EXPECT_EQ(mainWrapper, Scripting::GetArrayElementPointer(longer.Get(), 2));
    ScriptRuntime::Ref<ScriptRuntime::ArrayObject> shorter(ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<CameraWrapper>(), 1));
    // Two cameras were found but only one fits, so the call writes one and reports 1.
    EXPECT_EQ(1, fill(shorter.Get()));

    // A null array is refused with an exception, unlike a short one, which is filled as far as it
    // goes.
    bool raised = false;
    try
    {
        fill(nullptr);
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        raised = true;
        EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
    }
    EXPECT_TRUE(raised);
}

TEST_F(CameraBindingsTest, TheTargetTextureGoesThroughItsWrapper)
{
    Camera* native = MakeCamera("Main");
    CameraWrapper* camera = Wrap(native);
    auto getTarget = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptingObjectPtr)>("NuvroEngine.Camera::get_targetTexture");
    auto setTarget = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr)>("NuvroEngine.Camera::set_targetTexture");
    EXPECT_EQ(nullptr, getTarget(camera));

    TestTexture* texture = MakeObject<TestTexture>();
    // The texture is bound both ways because the getter starts from the native texture and can
    // only return the wrapper that the texture itself knows.
    CameraWrapper* textureWrapper = Bind(texture);
    setTarget(camera, textureWrapper);
    EXPECT_EQ(texture, native->GetTargetTexture());
    EXPECT_EQ(textureWrapper, getTarget(camera));

    // A wrapper whose texture is gone, or no wrapper, clears the target.
    setTarget(camera, Wrap(nullptr));
    EXPECT_EQ(nullptr, native->GetTargetTexture());
    // Sets the target again, so that the null argument on the next line has something to clear.
    setTarget(camera, textureWrapper);
    setTarget(camera, nullptr);
    EXPECT_EQ(nullptr, native->GetTargetTexture());
}

TEST_F(CameraBindingsTest, BoundsAndPlaneTests)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto contains = ScriptRuntime::ExpectInternalCall<bool(const AABB*, const Vector3f*)>("NuvroEngine.Bounds::Contains_Injected");
    // The box reaches from -1 to 1 on each axis, so the first point lies exactly on a face, which
    // counts as inside.
    const Vector3f inside(1, 0, 0), outside(1.5f, 0, 0);
    EXPECT_TRUE(contains(&box, &inside));
    EXPECT_FALSE(contains(&box, &outside));

    auto intersect = ScriptRuntime::ExpectInternalCall<bool(const Ray*, const AABB*, float*)>("NuvroEngine.Bounds::IntersectRayAABB_Injected");
    // The first ray starts at z = -5 and enters the box at z = -1, a distance of 4. The second
    // runs parallel to it at y = 3, above the box.
    const Ray hit(Vector3f(0, 0, -5), Vector3f(0, 0, 1)), miss(Vector3f(0, 3, -5), Vector3f(0, 0, 1));
    float distance = -1;
    EXPECT_TRUE(intersect(&hit, &box, &distance));
    EXPECT_FLOAT_EQ(4.0f, distance);
    EXPECT_FALSE(intersect(&miss, &box, &distance));

    auto testPlanes = ScriptRuntime::ExpectInternalCall<bool(ScriptingArrayPtr, const AABB*)>("NuvroEngine.GeometryUtility::TestPlanesAABB_Injected");
    // Builds a script array of equal planes, all facing along z, so that a single distance decides
    // whether the box passes them.
    auto planes = [](int count, float distance) {
        ScriptRuntime::ArrayObject* array = ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<PlaneValue>(), count);
        PlaneValue* values = static_cast<PlaneValue*>(array->Data());
        for (int i = 0; i < count; ++i)
            values[i] = PlaneValue{0, 0, 1, distance};  // inside is z > -distance
        // The reference keeps the array alive while the test uses it; a raw pointer would not.
        return ScriptRuntime::Ref<ScriptRuntime::ArrayObject>(array);
    };
    // With distance 5 the inside is z > -5, which holds for the whole box. With -5 it is z > 5,
    // which leaves the box outside. 31 planes are the most the test takes: 32 give false and a
    // logged error, while an empty array passes.
    struct Case
    {
        int count;
        float distance;
        bool expected;
        bool refused;
    } cases[] = {
        {0, 0, true, false},
        {6, 5, true, false},
        {6, -5, false, false},
        {31, 5, true, false},
        {32, 5, false, true},
    };
    for (const Case& c : cases)
    {
        ScriptRuntime::Ref<ScriptRuntime::ArrayObject> array = planes(c.count, c.distance);
        // Captured per row, so that the error for 32 planes is not found in another row's log.
        LogCapture capture;
        EXPECT_EQ(c.expected, testPlanes(array.Get(), &box)) << c.count;
        EXPECT_EQ(c.refused, capture.Contains("Plane-box tests take at most 31 planes.")) << c.count;
    }
    // A null array holds no planes, which every box passes.
    EXPECT_TRUE(testPlanes(nullptr, &box));
}

TEST_F(CameraBindingsTest, TheReflectionSystemCallsReachTheProbeManager)
{
    auto* update = ScriptRuntime::ExpectInternalCall<bool()>("NuvroEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate");
    EXPECT_FALSE(update());   // no manager
    {
        // The manager lives only in this block, and its counter shows that the script call reached
        // it exactly once.
        TestReflectionProbes probes;
        probes.builtinUpdateRenders = true;
        EXPECT_TRUE(update());
        EXPECT_EQ(probes.builtinUpdates, 1);
    }
    // The flag is global: it is cleared first so that only the script call can have set it, and
    // cleared again at the end so that no later test finds it set.
    SetScriptableReflectionSystemDirty(false);
    ScriptRuntime::ExpectInternalCall<void()>("NuvroEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance")();
    EXPECT_TRUE(IsScriptableReflectionSystemDirty());
    SetScriptableReflectionSystemDirty(false);
}

TEST_F(CameraBindingsTest, PlanesAreExtractedOnlyIntoAnArrayOfSix)
{
    auto extract = ScriptRuntime::ExpectInternalCall<void(ScriptingArrayPtr, const Matrix4x4f*)>("NuvroEngine.GeometryUtility::Internal_ExtractPlanes_Injected");
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    // The expected planes come from the same native function the binding uses, so this tests the
    // copying into the script array and not the plane arithmetic.
    Plane expected[6];
    ExtractProjectionPlanes(identity, expected);
    for (int count : {0, 1, 5, 6, 7, 12})
    {
        // One element more than asked, holding a marker that must survive.
        ScriptRuntime::Ref<ScriptRuntime::ArrayObject> array(ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<PlaneValue>(), count + 1));
        PlaneValue* values = static_cast<PlaneValue*>(array->Data());
        for (int i = 0; i <= count; ++i)
            values[i] = PlaneValue{9, 9, 9, 9};
        // The binding is told the array has count elements, while its memory holds one more. A
        // write past the stated length therefore lands on the marker instead of in foreign memory.
        array->m_Length = count;
        std::string raised;
        try
        {
            extract(array.Get(), &identity);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
        }
        // The true length is restored before the checks, so the array again describes the memory
        // it was allocated with.
        array->m_Length = count + 1;
        // An empty name means that nothing was raised, which is right only for a count of 6.
        EXPECT_EQ(raised, count == 6 ? "" : "System.ArgumentException") << count;
        EXPECT_EQ(values[count].distance, 9.0f) << count;
        if (count == 6)
        {
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(values[i].distance, expected[i].distance) << i;
        }
        else if (count > 0)
        {
            // The first element must still be the marker: a refused array may not be partly
            // filled.
            EXPECT_EQ(values[0].distance, 9.0f) << count;
        }
    }
}
} // namespace

namespace
{
// Physics modules that record the event raycast's query and answer a set game object.
class RecordingRaycast : public IRaycast, public IPhysics2D
{
public:
    // This one override answers for both interfaces, so calls and the last values cover 3D and 2D
    // queries together.
    GameObject* RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask) override
    {
        ++calls;
        lastScene = &sceneOf;
        lastRay = ray;
        lastDistance = distance;
        lastMask = layerMask;
        return hit;
    }
    int calls = 0;
    const GameObject* lastScene = nullptr;
    Ray lastRay;
    float lastDistance = 0.0f;
    uint32_t lastMask = 0;
    GameObject* hit = nullptr;
};
} // namespace

TEST_F(CameraBindingsTest, TheEventRaycastAsksThePhysicsOfTheCamerasGameObjectWithItsMasks)
{
    Camera* native = MakeCamera("Main");
    // The two masks overlap only in part, so the mask that reaches physics shows whether both were
    // applied.
    native->SetCullingMask(0xFF);
    native->SetEventMask(0x0F);
    CameraWrapper* camera = Wrap(native);
    GameObject* target = MakeGameObject("Target");
    CameraWrapper* targetWrapper = Bind(target);
    auto raycast = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptingObjectPtr, const Ray*, float, int32_t)>("NuvroEngine.Camera::RaycastTry_Injected");
    auto raycast2D = ScriptRuntime::ExpectInternalCall<ScriptingObjectPtr(ScriptingObjectPtr, const Ray*, float, int32_t)>("NuvroEngine.Camera::RaycastTry2D_Injected");
    // The direction has length 4 on purpose: the query must receive it with length 1.
    const Ray ray(Vector3f(1, 2, 3), Vector3f(0, 0, 4));
    EXPECT_EQ(nullptr, raycast(camera, &ray, 100.0f, -1)) << "no physics module";

    RecordingRaycast physics;
    physics.hit = target;
    SetIRaycast(&physics);
    SetIPhysics2D(&physics);
    // A direction this short cannot be normalised in a useful way, so the ray is refused even with
    // a valid distance.
    const Ray shortRay(Vector3f(0, 0, 0), Vector3f(0, 0, 1e-6f));
    // A distance of zero, one close to zero, one that is not a number, and the short ray. Each
    // must return null before physics is asked, as the call count below confirms.
    const struct
    {
        const Ray* ray;
        float distance;
    } refused[] = {{&ray, 0.0f}, {&ray, 1e-8f}, {&ray, std::nanf("")}, {&shortRay, 100.0f}};
    for (const auto& test : refused)
        EXPECT_EQ(nullptr, raycast(camera, test.ray, test.distance, -1)) << test.distance;
    EXPECT_EQ(0, physics.calls);

    // The script's mask is 0 here, which would select no layer at all; the hit shows that it is
    // ignored.
    EXPECT_EQ(targetWrapper, raycast(camera, &ray, 100.0f, 0));
    EXPECT_EQ(native->GetGameObject(), physics.lastScene);
    EXPECT_EQ(Vector3f(0, 0, 1), physics.lastRay.direction) << "the direction is normalised";
    EXPECT_EQ(Vector3f(1, 2, 3), physics.lastRay.origin);
    EXPECT_EQ(100.0f, physics.lastDistance);
    // 0xFF and 0x0F share the bits 0x0F, and taking out the Ignore Raycast bit, 0x04, leaves 0x0B.
    EXPECT_EQ(0x0Bu, physics.lastMask) << "culling and event masks, without Ignore Raycast; the script's mask is not used";
    EXPECT_EQ(targetWrapper, raycast2D(camera, &ray, 50.0f, 0));
    // One 3D and one 2D query so far; the refused ones added nothing.
    EXPECT_EQ(2, physics.calls);
    physics.hit = nullptr;
    EXPECT_EQ(nullptr, raycast2D(camera, &ray, 50.0f, 0));
    // The physics object is local to this test, so the global pointers to it must be reset before
    // it goes out of scope.
    SetIRaycast(nullptr);
    SetIPhysics2D(nullptr);
}

TEST_F(CameraBindingsTest, RenderWithShaderIsAStandaloneRenderOfTheCamera)
{
    auto render = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingStringPtr)>("NuvroEngine.Camera::RenderWithShader");
    Camera* native = MakeCamera("Main");
    // An empty viewport: the render stops at its validity check, with nothing logged.
    native->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    // The call turns the tag text into an ID even when the render then stops early, so the tag
    // registry has to exist for the whole test and is cleaned up at its end.
    ShaderTag::InitializeRegistry();
    LogCapture log;
    render(Wrap(native), nullptr, Scripting::NewString("RenderType"));
    // A shader wrapper without a native object counts as no replacement shader, and a null tag
    // text is accepted too.
    render(Wrap(native), Wrap(nullptr), nullptr);
    // Any captured record is a failure, and its message is reported to show what was logged.
    for (const CapturedLog& record : log.Records())
        ADD_FAILURE() << record.message;
    bool raised = false;
    try
    {
        render(Wrap(nullptr), nullptr, nullptr);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised) << "a gone camera raises the null reference";
    ShaderTag::CleanupRegistry();
}

TEST_F(CameraBindingsTest, ACullingGroupsEventsReachTheScriptSinkAndDisposingDestroysTheNativeGroup)
{
    // Without the open module the sender finds no script method and no batch would arrive.
    OpenCoreModule();
    ScriptRuntime::Ref<CullingGroupWrapper> wrapper = ScriptRuntime::New<CullingGroupWrapper>();
    // Created with new because the dispose call below deletes it; the test must not free it again.
    CullingGroup* group = new CullingGroup();
    wrapper->m_Ptr = group;
    // The links run both ways: m_Ptr leads script calls to the group, and this one tells the group
    // which script object receives its events.
    group->SetScriptObject(wrapper.Get());
    const Vector4f spheres[3] = {Vector4f(0, 0, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(2, 0, 0, 1)};
    // Three spheres give three states, which is also the largest batch the sender accepts for this
    // group.
    group->SetSpheres(spheres, 3);
    group->SetEnabled(true);
    group->GetStatesForUpdate()[0] = kCullingGroupVisibleBit | 1; // became visible, band 1
    group->GetStatesForUpdate()[2] = 2;                           // band 2, not visible

    CullingGroupWrapper::heard.clear();
    // The first call sends sphere 0, which became visible, and the second sends sphere 2, which
    // only changed its band. The third finds no change left and sends an empty batch. Sphere 1
    // never changed and appears in none of them.
    group->SendVisibleChangeEvents();
    group->SendRemainingChangeEvents();
    group->SendRemainingChangeEvents();
    ASSERT_EQ(CullingGroupWrapper::heard.size(), 3u) << "every batch is sent, an empty one too";
    EXPECT_EQ(CullingGroupWrapper::heard[0].group, wrapper.Get());
    // 0x81 is the visible bit, 0x80, together with band 1.
    EXPECT_EQ(CullingGroupWrapper::heard[0].events, (std::vector<std::pair<int32_t, int32_t>>{{0, 0x81}}));
    EXPECT_EQ(CullingGroupWrapper::heard[1].events, (std::vector<std::pair<int32_t, int32_t>>{{2, 2}}));
    EXPECT_TRUE(CullingGroupWrapper::heard[2].events.empty());

    auto* dispose = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.CullingGroup::DisposeInternal");
    dispose(wrapper.Get());
    EXPECT_EQ(wrapper->m_Ptr, nullptr);
    EXPECT_TRUE(GetCullingGroupRegistry().empty()) << "the destroyed group left the registry";
    auto* finalizerFailure = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.CullingGroup::FinalizerFailure");
    // The first dispose set m_Ptr to null, so a second one finds no group and raises instead of
    // deleting it twice. The finaliser call takes the same path.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { dispose(wrapper.Get()); })) << "a released group is refused";
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { finalizerFailure(wrapper.Get()); }));
}

// A handle finalised with its group still held: the error is reported as the engine's own
// (no file, line 70) and the group released.
TEST_F(CameraBindingsTest, AnUndisposedCullingGroupIsReportedAndReleased)
{
    ScriptRuntime::Ref<CullingGroupWrapper> wrapper = ScriptRuntime::New<CullingGroupWrapper>();
    CullingGroup* group = new CullingGroup();
    wrapper->m_Ptr = group;
    group->SetScriptObject(wrapper.Get());
    group->SetEnabled(true);
    LogCapture log;
    // The registry is checked right after this call, so the test covers the release made at once
    // on the main thread, not the one queued from other threads.
    ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr)>("NuvroEngine.CullingGroup::FinalizerFailure")(wrapper.Get());
    // Stops the test when there is no record, because the next line reads the first one.
    ASSERT_EQ(1u, log.Records().size());
    const CapturedLog& record = log.Records()[0];
    EXPECT_EQ("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.", record.message);
    EXPECT_EQ("", record.file);
    EXPECT_EQ(70, record.line);
    EXPECT_EQ(kLogTypeError, record.type);
    EXPECT_EQ(nullptr, wrapper->m_Ptr);
    EXPECT_TRUE(GetCullingGroupRegistry().empty());
}
