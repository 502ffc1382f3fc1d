// Script meshes and mouse messages beside what they stand on:
//   Mesh.vertices get of 10^4 vertices   vs memcpy of the same 120,000 bytes into a new array
//   Mesh.vertices set of 10^4 vertices   vs memcpy of the same bytes into the mesh's data
//   SendMouseEvents, one frame, 3 cameras vs the 3D and 2D raycasts of those cameras alone
// The mesh side adds the access checks, the channel test and the array made through the
// class lookup; the mouse side adds the camera list, the pixel-rectangle and display
// checks and the message logic. The cameras' engine calls answer from a table here, so
// the figures are the script side's own. Each pair runs in alternating rounds and stands
// for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/SendMouseEvents.h"

namespace
{
// At 12 bytes per position this makes 120,000 bytes, the size both memcpy rows copy.
constexpr int32_t kVertexCount = 10000;
constexpr int kCameraCount = 3;
using ObjectPointer = ScriptRuntime::Object*;

// ---- the cameras' engine calls, answered from a table ----

struct MouseTable
{
    // Cameras and targets share an index: camera i hits target i. The references held here keep
    // the script objects alive for the whole run.
    ScriptRuntime::Ref<NuvroEngine::Camera> cameras[kCameraCount];
    ScriptRuntime::Ref<NuvroEngine::GameObject> targets[kCameraCount];
    // Only the address is used, as a non-null cached pointer for each camera and target; the value
    // is not read here.
    int native = 0;
};
// The functions below are registered as plain function pointers with no context argument, so they
// reach the table through this global. It must be set before the first of them that reads it is
// called.
MouseTable* s_Table = nullptr;

// Finds the camera by object identity. An object that is not in the table gets index 0, the same
// as the first camera.
int32_t CameraIndex(ObjectPointer camera)
{
    for (int32_t i = 0; i < kCameraCount; ++i)
        if (s_Table->cameras[i].Get() == camera)
            return i;
    return 0;
}
// The point (100, 80) lies inside the 640 by 360 rectangle that Screen returns, so each camera
// passes the pixel-rectangle check and goes on to its raycasts.
void MousePosition(Vector3f* out) { *out = Vector3f(100, 80, 0); }
bool NoButton(int32_t) { return false; }
int32_t CameraCount() { return kCameraCount; }
// Fills the caller's array in table order. The array must hold camera references and have room for
// three, the number CameraCount reports.
int32_t AllCameras(ObjectPointer array)
{
    auto& cameras = *static_cast<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Camera>>*>(array);
    for (int32_t i = 0; i < kCameraCount; ++i)
        cameras[i] = s_Table->cameras[i];
    return kCameraCount;
}
ObjectPointer NoTexture(ObjectPointer) { return nullptr; }
int32_t FirstDisplay(ObjectPointer) { return 0; }
void Screen(ObjectPointer, Rectf* out) { *out = Rectf(0, 0, 640, 360); }
// -1 has all 32 bits set. It answers for both the event mask and the culling mask, so combining
// the two with a bitwise and still leaves -1, the mask BM_RaycastsAlone passes.
int32_t AllLayers(ObjectPointer) { return -1; }
int32_t DepthOnly(ObjectPointer) { return 3; }
float Near(ObjectPointer) { return 0.3f; }
// Far minus near is 1000 - 0.3 = 999.7, which is the distance BM_RaycastsAlone uses along the same
// unit z direction.
float Far(ObjectPointer) { return 1000.0f; }
void Forward(ObjectPointer, const Vector2f*, int32_t, ::Ray* out) { *out = ::Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)); }
// Each camera hits a different object, so three cameras give three distinct targets.
ObjectPointer Hit3D(ObjectPointer camera, const ::Ray*, float, int32_t) { return s_Table->targets[CameraIndex(camera)].Get(); }
// The 2D test is still called and timed, but it finds nothing, so a hit can come only from the 3D
// test.
ObjectPointer Miss2D(ObjectPointer, const ::Ray*, float, int32_t) { return nullptr; }
int32_t NoRelativeMouse(int32_t, int32_t, int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    return 0;
}
// The result goes through the out pointer, which must be written: null says that the object has no
// such component.
void NoComponent(ObjectPointer, ObjectPointer, ScriptRuntime::Ref<ScriptRuntime::Object>* out) { *out = nullptr; }
// Messages end here, so the mouse row includes the decision to send them but no receiver's work.
void IgnoreMessage(ObjectPointer, ObjectPointer, ObjectPointer, int32_t) {}

void RegisterBenchClasses() { RegisterMeshClass(); }

// Holds the state that the rows share. Members are destroyed in reverse order, so the device,
// declared first, outlives the script references that follow it.
struct ScriptMeshesBench
{
    RecordingGfxDevice device;
    ::Mesh* mesh = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Mesh> scriptMesh;
    ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> positions;
    MouseTable table;

    // The order matters: the object model, device, hooks and domain come first, then the mesh's
    // internal calls, and only then the script objects that depend on them.
    ScriptMeshesBench()
    {
        InitializeObjectModelForFuzzing(&RegisterBenchClasses);
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&device);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script meshes benchmark");
        RegisterMeshInternalCalls();

        scriptMesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        // The script mesh carries the engine mesh in its cached pointer. Keeping both lets the
        // memcpy rows work on the very data that the script rows read and write.
        mesh = static_cast<::Mesh*>(scriptMesh->GetCachedPointer());
        positions = ScriptRuntime::NewArray<NuvroEngine::Vector3>(kVertexCount);
        // Gives varied, exactly representable positions; vertex 10, for example, becomes (10, 3,
        // 0.5).
        for (int32_t v = 0; v < kVertexCount; ++v)
            (*positions)[v] = NuvroEngine::Vector3{float(v), float(v % 7), 0.5f};
        // Gives the mesh its 10,000 vertices up front. The get rows and BM_MemcpySetVertices rely
        // on that storage being there, whichever row runs first.
        scriptMesh->set_vertices(positions);

        s_Table = &table;
        for (int i = 0; i < kCameraCount; ++i)
        {
            // The object is allocated through its class and its cached pointer is set by hand
            // below, so no engine camera stands behind it. The functions above supply the engine's
            // answers.
            table.cameras[i] = ScriptRuntime::Ref<NuvroEngine::Camera>(
                static_cast<NuvroEngine::Camera*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Camera>())));
            table.cameras[i]->m_CachedPtr = &table.native;
            table.targets[i] = ScriptRuntime::Ref<NuvroEngine::GameObject>(
                static_cast<NuvroEngine::GameObject*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::GameObject>())));
            table.targets[i]->m_CachedPtr = &table.native;
        }
        using ScriptRuntime::AddInternalCall;
        // Each name must match the one the script side looks up, and each function must have the
        // signature that side calls with, since the registration passes only a name and a pointer.
        AddInternalCall("NuvroEngine.Input::get_mousePosition_Injected", &MousePosition);
        AddInternalCall("NuvroEngine.Input::GetMouseButtonDown", &NoButton);
        AddInternalCall("NuvroEngine.Input::GetMouseButton", &NoButton);
        AddInternalCall("NuvroEngine.Camera::GetAllCamerasCount", &CameraCount);
        AddInternalCall("NuvroEngine.Camera::GetAllCamerasImpl", &AllCameras);
        AddInternalCall("NuvroEngine.Camera::get_targetTexture", &NoTexture);
        AddInternalCall("NuvroEngine.Camera::get_targetDisplay", &FirstDisplay);
        AddInternalCall("NuvroEngine.Camera::get_pixelRect_Injected", &Screen);
        AddInternalCall("NuvroEngine.Camera::get_eventMask", &AllLayers);
        AddInternalCall("NuvroEngine.Camera::get_cullingMask", &AllLayers);
        AddInternalCall("NuvroEngine.Camera::get_clearFlags", &DepthOnly);
        AddInternalCall("NuvroEngine.Camera::get_nearClipPlane", &Near);
        AddInternalCall("NuvroEngine.Camera::get_farClipPlane", &Far);
        AddInternalCall("NuvroEngine.Camera::ScreenPointToRay_Injected", &Forward);
        AddInternalCall("NuvroEngine.Camera::RaycastTry_Injected", &Hit3D);
        AddInternalCall("NuvroEngine.Camera::RaycastTry2D_Injected", &Miss2D);
        AddInternalCall("NuvroEngine.Display::RelativeMouseAtImpl", &NoRelativeMouse);
        AddInternalCall("NuvroEngine.Component::GetComponentFastPath", &NoComponent);
        AddInternalCall("NuvroEngine.GameObject::SendMessage", &IgnoreMessage);
    }
};

ScriptMeshesBench& Bench()
{
    // The first call runs the whole setup and later calls return the same object. Its static
    // lifetime also keeps the addresses held in s_Table and by the device setter valid while the
    // rows run.
    static ScriptMeshesBench bench;
    return bench;
}

void BM_ScriptGetVertices(benchmark::State& state)
{
    NuvroEngine::Mesh& mesh = *Bench().scriptMesh;
    for (auto _ : state)
    {
        // The array's reference is dropped at the end of each iteration, so the time covers making
        // and releasing it as well as the copy. The memcpy row does the same.
        ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> vertices = mesh.vertices();
        benchmark::DoNotOptimize(vertices.Get());
    }
}

// A new script array of the same size filled by a copy of the stored positions.
void BM_MemcpyGetVertices(benchmark::State& state)
{
    const ::Mesh& mesh = *Bench().mesh;
    for (auto _ : state)
    {
        ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> vertices = ScriptRuntime::NewArray<NuvroEngine::Vector3>(kVertexCount);
        // One straight copy is enough because only positions were ever set on this mesh, so they
        // lie packed from the start of its vertex data.
        std::memcpy(vertices->Data(), mesh.GetVertexData().GetData(), size_t(kVertexCount) * sizeof(NuvroEngine::Vector3));
        benchmark::DoNotOptimize(vertices.Get());
    }
}

void BM_ScriptSetVertices(benchmark::State& state)
{
    NuvroEngine::Mesh& mesh = *Bench().scriptMesh;
    // Bound by reference, so no script reference is copied. The array always has the same length,
    // so the vertex count does not change between iterations.
    const ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Vector3>>& positions = Bench().positions;
    for (auto _ : state)
        mesh.set_vertices(positions);
}

void BM_MemcpySetVertices(benchmark::State& state)
{
    ::Mesh& mesh = *Bench().mesh;
    const ScriptRuntime::Ref<ScriptRuntime::Array<NuvroEngine::Vector3>>& positions = Bench().positions;
    for (auto _ : state)
    {
        // Writes over the storage that the constructor's set_vertices call made. Nothing is
        // allocated or checked here, which makes this the bare cost of moving the bytes.
        std::memcpy(mesh.GetSharedMeshData().m_VertexData.GetData(), positions->Data(), size_t(kVertexCount) * sizeof(NuvroEngine::Vector3));
        // Tells the compiler that the written bytes may be read elsewhere, so it cannot drop the
        // repeated copies.
        benchmark::ClobberMemory();
    }
}

void BM_ScriptMouseFrame(benchmark::State& state)
{
    // Called for its effect alone: the frame below needs the table and the registered calls.
    Bench();
    for (auto _ : state)
        NuvroEngine::SendMouseEvents::DoSendMouseEvents(1);
}

// The same cameras' two ray tests through the script camera, nothing else.
void BM_RaycastsAlone(benchmark::State& state)
{
    MouseTable& table = Bench().table;
    // Equal to the ray that Forward gives each camera, so both rows of the pair cast the same ray.
    const NuvroEngine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    // One iteration covers all three cameras with two tests each, six ray tests in total, to match
    // one frame of BM_ScriptMouseFrame.
    for (auto _ : state)
        for (const auto& camera : table.cameras)
        {
            benchmark::DoNotOptimize(camera->RaycastTry(ray, 999.7f, -1).Get());
            benchmark::DoNotOptimize(camera->RaycastTry2D(ray, 999.7f, -1).Get());
        }
}
} // namespace

int main(int argc, char** argv)
{
    // Builds the shared state before any row is timed, so the setup does not fall into the first
    // round.
    Bench();
    RegisterAlternatingRounds({
        {"BM_ScriptGetVertices", &BM_ScriptGetVertices}, {"BM_MemcpyGetVertices", &BM_MemcpyGetVertices},
        {"BM_ScriptSetVertices", &BM_ScriptSetVertices}, {"BM_MemcpySetVertices", &BM_MemcpySetVertices},
        {"BM_ScriptMouseFrame", &BM_ScriptMouseFrame},   {"BM_RaycastsAlone", &BM_RaycastsAlone},
    });
    // The shared state is a function-local static, so it stays alive through the summary and is
    // destroyed at program exit.
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript side beside what it stands on (time per operation; ratio = script / baseline)\n");
        reporter.PrintPair("BM_ScriptGetVertices", "BM_MemcpyGetVertices");
        reporter.PrintPair("BM_ScriptSetVertices", "BM_MemcpySetVertices");
        reporter.PrintPair("BM_ScriptMouseFrame", "BM_RaycastsAlone");
    });
}
