// The script classes of curves, cameras and geometry beside what they reach:
//   AnimationCurve.Evaluate (16 keys)         vs the engine curve's Evaluate
//   Camera.WorldToScreenPoint                 vs Camera::WorldToScreenPoint
//   GeometryUtility.TestPlanesAABB, 10^4 boxes vs a bare six-plane loop over the same boxes
// The script side adds its resolved internal call, the receiver check and the value
// conversions; the box test also reads the plane array through the script runtime.
// Each pair runs in alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GeometryUtility.h"

namespace
{
// One static object brings up the engine's type registry and the script runtime, then builds the
// same curve and planes for both sides and one camera that both reach. The constructor's order
// matters, since script objects can be made only once the domain exists. In each pair both
// benchmarks step through the same inputs, so the ratio compares the calls and not the data. main
// builds the object before it registers the benchmarks, which keeps the set-up out of the timings.
constexpr int kCurveKeys = 16;
constexpr int kBoxCount = 10000;

struct CameraScriptBench
{
    ::AnimationCurve curve;
    // This is a separate curve made from the same key values as the engine curve, not a wrapper
    // around it.
    ScriptRuntime::Ref<NuvroEngine::AnimationCurve> scriptCurve;
    GameObject* gameObject = nullptr;
    ::Camera* camera = nullptr;
    // Unlike the curve and the planes, this is a wrapper connected to the engine camera above, so
    // both camera benchmarks use the same object.
    ScriptRuntime::Ref<NuvroEngine::Camera> scriptCamera;
    Plane planes[6];
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Plane>> scriptPlanes;
    std::vector<AABB> boxes;

    CameraScriptBench()
    {
        GetMemoryManager().InitializeMainThread();
        InitializeObjectModel();
        // All class registrations come before AssignRuntimeTypeIndices, so that these classes are
        // in the registry when indices are given out. A class added to this benchmark belongs in
        // this group.
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        // The dispatch table is initialised before the type callbacks run and built after them.
        // Keep the three calls in this order.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        // A fixed size lets screen points be computed without a window and keeps them the same on
        // every machine.
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });

        // Hooks, domain and internal calls are set up before the first script array or object is
        // made below.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Camera script API benchmark");
        RunInternalCallRegistrars();
        RegisterCameraInternalCalls();

        // One key each quarter second with varied values and slopes.
        auto keys = ScriptRuntime::NewArray<NuvroEngine::Keyframe>(kCurveKeys);
        for (int i = 0; i < kCurveKeys; ++i)
        {
            // Key times run from 0 to 3.75, the value at which the curve benchmarks start over.
            const float time = float(i) * 0.25f;
            const float value = std::sin(float(i));
            const float slope = std::cos(float(i));
            (*keys)[i] = NuvroEngine::Keyframe{time, value, slope, slope, 0, 1.0f / 3.0f, 1.0f / 3.0f};
            ::AnimationCurve::Keyframe key(time, value);
            // The slope is the same on both sides of a key, matching the two slopes given to the
            // script key above.
            key.inSlope = key.outSlope = slope;
            curve.AddKey(key);
        }
        scriptCurve = ScriptRuntime::New<NuvroEngine::AnimationCurve>(keys.Get());

        gameObject = MakeGameObjectWithTransform();
        camera = NewObject<::Camera>();
        camera->ResetToDefaults();
        gameObject->AppendComponent(camera);
        // The object is activated only after the camera has been appended, so the camera is
        // already part of it at that moment.
        gameObject->SetActive(true);
        scriptCamera = ScriptRuntime::New<NuvroEngine::Camera>();
        // From here on, calls on the script camera reach the engine camera. The connection has to
        // exist before the script benchmark runs.
        Scripting::ConnectScriptingWrapper(scriptCamera.Get(), camera);

        // The unit frustum: six planes one unit from the origin.
        const Vector3f normals[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        scriptPlanes = ScriptRuntime::NewArray<NuvroEngine::Plane>(6);
        for (int i = 0; i < 6; ++i)
        {
            // A point is on the inner side when normal · point + 1 is at least 0. For the normal
            // (1, 0, 0) that means x >= -1, so the six planes bound the cube from -1 to 1.
            planes[i] = Plane(normals[i], 1.0f);
            (*scriptPlanes)[i] = NuvroEngine::Plane{NuvroEngine::Vector3{normals[i].x, normals[i].y, normals[i].z}, 1.0f};
        }
        // Boxes spread over [-3, 3]: about a third meet the frustum.
        for (int i = 0; i < kBoxCount; ++i)
        {
            // The multipliers 37, 53 and 71 share no factor with 600, so each coordinate visits
            // all 600 steps and the positions repeat after 600 boxes. Box 1 stands at (-2.63,
            // -2.47, -2.29).
            const float x = float((i * 37) % 600) / 100.0f - 3.0f;
            const float y = float((i * 53) % 600) / 100.0f - 3.0f;
            const float z = float((i * 71) % 600) / 100.0f - 3.0f;
            // With a half size of 0.25, a box passes the planes when its centre is within 1.25 of
            // the origin on every axis.
            boxes.emplace_back(Vector3f(x, y, z), Vector3f(0.25f, 0.25f, 0.25f));
        }
    }
};

CameraScriptBench& Bench()
{
    static CameraScriptBench bench;
    return bench;
}

void BM_ScriptCurveEvaluate(benchmark::State& state)
{
    NuvroEngine::AnimationCurve& curve = *Bench().scriptCurve;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        // Steps of 0.07 put three or four samples between two keys. The last sample, near 3.78,
        // lies just past the final key, and then the time starts again at 0.
        time = time < 3.75f ? time + 0.07f : 0.0f;
    }
}

void BM_EngineCurveEvaluate(benchmark::State& state)
{
    const ::AnimationCurve& curve = Bench().curve;
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        // This must stay the same stepping as in the script benchmark, or the two would evaluate
        // different parts of the curve.
        time = time < 3.75f ? time + 0.07f : 0.0f;
    }
}

void BM_ScriptWorldToScreenPoint(benchmark::State& state)
{
    NuvroEngine::Camera& camera = *Bench().scriptCamera;
    NuvroEngine::Vector3 point{0.5f, 0.25f, 10.0f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(camera.WorldToScreenPoint(point));
        // The point moves a little each time, so every call gets a new input. Past 4 it jumps back
        // to -4, while the depth stays at 10.
        point.x = point.x < 4.0f ? point.x + 0.01f : -4.0f;
    }
}

void BM_EngineWorldToScreenPoint(benchmark::State& state)
{
    ::Camera& camera = *Bench().camera;
    Vector3f point(0.5f, 0.25f, 10.0f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(camera.WorldToScreenPoint(point));
        point.x = point.x < 4.0f ? point.x + 0.01f : -4.0f;
    }
}

void BM_ScriptTestPlanesAABB(benchmark::State& state)
{
    // The raw pointer stays valid because the static bench object holds the reference to the
    // array.
    ScriptRuntime::Array<NuvroEngine::Plane>* planes = Bench().scriptPlanes.Get();
    const std::vector<AABB>& boxes = Bench().boxes;
    for (auto _ : state)
    {
        int inside = 0;
        for (const AABB& box : boxes)
        {
            // The bounds are made inside the timed loop on purpose, as the conversion is part of
            // what the script side costs.
            const NuvroEngine::Bounds bounds{{box.m_Center.x, box.m_Center.y, box.m_Center.z}, {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z}};
            inside += NuvroEngine::GeometryUtility::TestPlanesAABB(planes, bounds) ? 1 : 0;
        }
        // Using the count keeps the compiler from dropping the tests as dead code.
        benchmark::DoNotOptimize(inside);
    }
}

// The plain test: a box is out when it lies wholly behind one plane.
void BM_BareSixPlaneLoop(benchmark::State& state)
{
    const Plane* planes = Bench().planes;
    const std::vector<AABB>& boxes = Bench().boxes;
    for (auto _ : state)
    {
        int inside = 0;
        for (const AABB& box : boxes)
        {
            bool in = true;
            // The loop ends at the first plane that rejects the box, so boxes outside often cost
            // fewer than six tests.
            for (int p = 0; p < 6 && in; ++p)
            {
                const Vector3f& n = planes[p].normal;
                const float distance = n.x * box.m_Center.x + n.y * box.m_Center.y + n.z * box.m_Center.z + planes[p].distance;
                // This is the box's reach along the normal. For the plane (-1, 0, 0) and a centre
                // at x = 1.2, distance is -0.2 and radius 0.25, so the box is kept. At x = 1.3 the
                // sum is -0.05 and it is out.
                const float radius = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
                in = distance + radius >= 0.0f;
            }
            inside += in ? 1 : 0;
        }
        benchmark::DoNotOptimize(inside);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_ScriptCurveEvaluate", &BM_ScriptCurveEvaluate},
        {"BM_EngineCurveEvaluate", &BM_EngineCurveEvaluate},
        {"BM_ScriptWorldToScreenPoint", &BM_ScriptWorldToScreenPoint},
        {"BM_EngineWorldToScreenPoint", &BM_EngineWorldToScreenPoint},
        {"BM_ScriptTestPlanesAABB", &BM_ScriptTestPlanesAABB},
        {"BM_BareSixPlaneLoop", &BM_BareSixPlaneLoop},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript class beside the engine call (time per operation; ratio = script / engine)\n");
        // The script benchmark is named first, which gives the ratio stated in the heading.
        reporter.PrintPair("BM_ScriptCurveEvaluate", "BM_EngineCurveEvaluate");
        reporter.PrintPair("BM_ScriptWorldToScreenPoint", "BM_EngineWorldToScreenPoint");
        reporter.PrintPair("BM_ScriptTestPlanesAABB", "BM_BareSixPlaneLoop");
    });
}
