// The script class Camera over the engine's camera calls: the all-cameras array checks,
// the ray through a screen point, the field of view's clamp and the handler fields.

#include "ScriptApi/CoreModule/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// The class of the exception the call raised; "" when it raised none.
template<typename F>
std::string CameraErrorOf(F call)
{
    // Only script exceptions are turned into a name; any other C++ exception passes through and
    // fails the test in the usual way.
    try
    {
        call();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        // The full name includes the namespace, so the tests compare against text such as
        // "System.ArgumentException".
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

// Each test gets its own script domain on top of the engine's camera fixture. Tests make script
// cameras with MakeScriptCamera and leave the clean-up to TearDown, which must undo both halves of
// each binding.
class CameraScriptTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The engine side comes up first, then the hooks and the domain. TearDown takes them down
        // in the opposite order.
        CameraTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Camera script tests");
        RegisterCameraInternalCalls();
    }
    void TearDown() override
    {
        // The references are dropped while the script runtime still runs, because the objects
        // behind them belong to it.
        m_Wrappers.clear();
        // Cameras are looked up by ID and not by a kept pointer: one that a test has already
        // destroyed resolves to null and is skipped. Those still alive lose their wrapper pointer
        // here, so none is left pointing at a script object once the domain is shut down.
        for (int32_t id : m_BoundIDs)
            if (Object* native = Object::IDToPointer(id))
                native->SetScriptWrapper(nullptr);
        m_BoundIDs.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        CameraTest::TearDown();
    }
    // A script camera bound both ways to a new engine camera.
    Script::Camera* MakeScriptCamera(const char* name)
    {
        ::Camera* native = MakeCamera(name);
        // The reference goes into m_Wrappers before anything else, and it is what the returned raw
        // pointer relies on: the pointer is for use within the test, until TearDown clears the
        // vector.
        m_Wrappers.push_back(ScriptRuntime::New<Script::Camera>());
        Scripting::ConnectScriptingWrapper(m_Wrappers.back().Get(), native);
        m_BoundIDs.push_back(native->GetInstanceID());
        return m_Wrappers.back().Get();
    }

    // Holds the script objects of a test, including ones that were never bound to an engine
    // camera.
    std::vector<Ref<Script::Camera>> m_Wrappers;
    // Instance IDs of the engine cameras that were given a wrapper.
    std::vector<int32_t> m_BoundIDs;
};

TEST_F(CameraScriptTest, AllCamerasFitsTheCountAndAShortArrayIsRefusedBeforeAnyWrite)
{
    // With no camera the answer is an empty array, not null.
    Ref<ScriptRuntime::Array<Ref<Script::Camera>>> none = Script::Camera::allCameras();
    ASSERT_NE(nullptr, none.Get());
    EXPECT_EQ(0, none->Length());

    Script::Camera* first = MakeScriptCamera("First");
    Script::Camera* second = MakeScriptCamera("Second");
    ASSERT_EQ(2, Script::Camera::allCamerasCount());
    Ref<ScriptRuntime::Array<Ref<Script::Camera>>> all = Script::Camera::allCameras();
    ASSERT_EQ(2, all->Length());
    // The order of the cameras is not part of the contract, so both orders pass.
    EXPECT_TRUE(((*all)[0].Get() == first && (*all)[1].Get() == second) || ((*all)[0].Get() == second && (*all)[1].Get() == first));

    // An array of exactly the camera count is the smallest that is accepted.
    Ref<ScriptRuntime::Array<Ref<Script::Camera>>> exact = ScriptRuntime::NewArray<Ref<Script::Camera>>(2);
    EXPECT_EQ(2, Script::Camera::GetAllCameras(exact.Get()));

    // One slot for two cameras. The check has to come before the copying, or the slot would hold a
    // camera after the exception.
    Ref<ScriptRuntime::Array<Ref<Script::Camera>>> shorter = ScriptRuntime::NewArray<Ref<Script::Camera>>(1);
    EXPECT_EQ("System.ArgumentException", CameraErrorOf([&] { Script::Camera::GetAllCameras(shorter.Get()); }));
    EXPECT_EQ(nullptr, (*shorter)[0].Get()) << "nothing is written into a refused array";
    // A null array raises a different exception from one that is too short.
    EXPECT_EQ("System.NullReferenceException", CameraErrorOf([] { Script::Camera::GetAllCameras(nullptr); }));
}

TEST_F(CameraScriptTest, ARayThroughAScreenPointIgnoresItsDepth)
{
    Script::Camera* camera = MakeScriptCamera("Main");
    // The two points differ only in z, 0 against 123.
    const Script::Ray flat = camera->ScreenPointToRay(Script::Vector3{30, 60, 0});
    const Script::Ray deep = camera->ScreenPointToRay(Script::Vector3{30, 60, 123});
    // The components are compared without a tolerance: the depth must have no influence at all,
    // not just a small one.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ((&flat.m_Origin.x)[i], (&deep.m_Origin.x)[i]);
        EXPECT_EQ((&flat.m_Direction.x)[i], (&deep.m_Direction.x)[i]);
    }
    EXPECT_GT(flat.m_Direction.z, 0.0f);
}

TEST_F(CameraScriptTest, PropertiesAndConversionsReachTheEngineCamera)
{
    Script::Camera* camera = MakeScriptCamera("Main");
    // The field of view is clamped at both ends when set: 0 becomes 1e-5 and 500 becomes 179.
    camera->set_fieldOfView(0);
    EXPECT_EQ(1e-5f, camera->fieldOfView());
    camera->set_fieldOfView(500);
    EXPECT_EQ(179.0f, camera->fieldOfView());
    // 60 lies between the limits and gives the conversions below an ordinary projection.
    camera->set_fieldOfView(60);
    // Half the width of the target comes out as 50 pixels, so the fixture's target is 100 pixels
    // wide.
    camera->set_rect(Script::Rect{0, 0, 0.5f, 1});
    EXPECT_EQ(0.5f, camera->rect().width);
    EXPECT_EQ(50, camera->pixelWidth());
    const Script::Vector3 world{1, 2, 10};
    // A round trip: the screen point carries the depth that ScreenToWorldPoint needs to get back
    // to the same place. Rounding in the two projections calls for the tolerance.
    const Script::Vector3 screen = camera->WorldToScreenPoint(world);
    const Script::Vector3 back = camera->ScreenToWorldPoint(screen);
    EXPECT_NEAR(world.x, back.x, 1e-3f);
    EXPECT_NEAR(world.y, back.y, 1e-3f);

    // This wrapper is never connected to an engine camera, so the property call has nothing to
    // reach and raises the exception. It has no entry in m_BoundIDs, as there is no native side to
    // unbind.
    m_Wrappers.push_back(ScriptRuntime::New<Script::Camera>());
    Script::Camera* gone = m_Wrappers.back().Get();
    EXPECT_EQ("System.NullReferenceException", CameraErrorOf([&] { gone->fieldOfView(); }));
}

// Handlers combined into a field run in order; an empty field does nothing.
struct CameraHandlerLog : ScriptRuntime::Object
{
    // One entry per handler call, in the order of the calls.
    std::vector<std::string> calls;
    void First(Ref<Script::Camera>) { calls.push_back("first"); }
    void Second(Ref<Script::Camera>) { calls.push_back("second"); }
};

TEST_F(CameraScriptTest, PreRenderHandlersRunInTheOrderTheyWereCombined)
{
    Script::Camera* camera = MakeScriptCamera("Main");
    // Fired before any handler is added: the empty field must be accepted.
    Script::Camera::FireOnPreRender(camera);
    Ref<CameraHandlerLog> log = ScriptRuntime::New<CameraHandlerLog>();
    Script::Camera::preRenderHandlers().Add(Script::Camera::CameraEventHandler::Handler(log, &CameraHandlerLog::First));
    Script::Camera::preRenderHandlers().Add(Script::Camera::CameraEventHandler::Handler(log, &CameraHandlerLog::Second));
    // Pre-cull and post-render have handler fields of their own, so firing them must leave the log
    // empty.
    Script::Camera::FireOnPreCull(camera);
    Script::Camera::FireOnPostRender(camera);
    EXPECT_TRUE(log->calls.empty());
    Script::Camera::FireOnPreRender(camera);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log->calls);
    // The handler field is static and outlives the test. Without this the handlers would stay for
    // later tests and keep their reference to the log past the domain's shutdown.
    Script::Camera::preRenderHandlers().Clear();
}
// The box's tests reach the engine's geometry calls (registered with the camera's).
TEST_F(CameraScriptTest, BoxesContainTheirFacesAndMeetRaysFromInsideAndAhead)
{
    // Centre and full size, so the box runs from -1 to 1 on each axis. Points on a face or a
    // corner count as inside; 1.001 is just outside.
    const Script::Bounds box = Script::Bounds::New(Script::Vector3{0, 0, 0}, Script::Vector3{2, 2, 2});
    EXPECT_TRUE(box.Contains(Script::Vector3{1, 0, 0}));
    EXPECT_TRUE(box.Contains(Script::Vector3{1, 1, 1}));
    EXPECT_FALSE(box.Contains(Script::Vector3{1.001f, 0, 0}));

    float distance = 99;
    // From inside, the ray still hits, but the distance is that of the face behind the origin: z =
    // -1 seen from z = 0 along +z gives -1.
    EXPECT_TRUE(box.IntersectRay(Script::Ray::New(Script::Vector3{0, 0, 0}, Script::Vector3{0, 0, 1}), &distance));
    EXPECT_EQ(-1.0f, distance);
    // From z = -5 the near face at z = -1 is 4 away.
    EXPECT_TRUE(box.IntersectRay(Script::Ray::New(Script::Vector3{0, 0, -5}, Script::Vector3{0, 0, 1}), &distance));
    EXPECT_EQ(4.0f, distance);
    // Set back to a value no hit here gives, to show that the miss does not write. The box now
    // lies behind the ray.
    distance = 99;
    EXPECT_FALSE(box.IntersectRay(Script::Ray::New(Script::Vector3{0, 0, 5}, Script::Vector3{0, 0, 1}), &distance));
    EXPECT_EQ(99.0f, distance) << "a miss leaves the distance unwritten";

    // With the minimum above the maximum no point can satisfy both bounds, not even the corners
    // themselves.
    Script::Bounds inverted{};
    inverted.SetMinMax(Script::Vector3{1, 1, 1}, Script::Vector3{-1, -1, -1});
    for (const Script::Vector3& point : {Script::Vector3{0, 0, 0}, Script::Vector3{1, 1, 1}, Script::Vector3{-1, -1, -1}})
        EXPECT_FALSE(inverted.Contains(point));

    // A box of size zero at the origin takes in one that spans 1 to 3 in x and -1 to 1 in y. The
    // result spans 0 to 3 in x, since the origin stays included.
    Script::Bounds grown = Script::Bounds::New(Script::Vector3{0, 0, 0}, Script::Vector3{0, 0, 0});
    grown.Encapsulate(Script::Bounds::New(Script::Vector3{2, 0, 0}, Script::Vector3{2, 2, 2}));
    EXPECT_EQ(3.0f, grown.max().x);
    EXPECT_EQ(-1.0f, grown.min().y);
    EXPECT_EQ(0.0f, grown.min().x);

    // The centres differ by 1e-6: the operator accepts such a small difference, while Equals wants
    // the exact values.
    const Script::Bounds near = Script::Bounds::New(Script::Vector3{1e-6f, 0, 0}, Script::Vector3{2, 2, 2});
    EXPECT_TRUE(Script::Bounds::op_Equality(box, near));
    EXPECT_FALSE(box.Equals(near));
    EXPECT_TRUE(box.Equals(box));
}
} // namespace

// The log needs a script class of its own because it is made with ScriptRuntime::New and is the
// target of script handlers.
NUVRO_SCRIPT_CLASS(CameraHandlerLog, ScriptRuntime::Object, "NuvroEngine.CoreModule.Tests.dll", "Tests", "CameraHandlerLog") {}
