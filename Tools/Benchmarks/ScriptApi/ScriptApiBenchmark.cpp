// The script API's hot members, each beside its anchor in the same run:
//   GetComponent through the fast path (internal call, typed result) of an engine type,
//   and the script-side GetComponent<Transform>() over it
//       vs the native search of the same component and its existing wrapper
//   Vector3 Lerp, Normalize, Distance and SmoothDamp and Mathf SmoothDamp and Repeat
//       vs the same expressions written inline
// After the usual table, a summary prints each pair's times and their ratio. The
// look-ups allocate nothing once the wrapper exists (the fast path writes into the
// caller's slot).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace ScriptApiBench
{
// Opens the facade assembly, through which the engine classes of scripts are found.
class FacadeMarker : public ScriptRuntime::Object
{
};
} // namespace ScriptApiBench

// Places the marker in NuvroEngine.dll, the first of the two assemblies main hands to the manager.
NUVRO_SCRIPT_CLASS(ScriptApiBench::FacadeMarker, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "ScriptApiBenchFacadeMarker") {}

namespace
{
using NuvroEngine::Mathf;
using NuvroEngine::Vector3;
using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// The native object is created and destroyed by main. The wrapper below is a raw pointer, and
// main's keepWrapper holds the reference for it while the benchmarks run.
GameObject* s_GameObject = nullptr;
ScriptingObjectPtr s_GameObjectWrapper = nullptr;
ScriptingObjectPtr s_TransformType = nullptr;

// Handed to the runtime as a getter, before the manager opens its assemblies. Two entries are set
// here and the others keep their defaults.
CoreModuleHostEntries BenchEntries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<NuvroEngine::Object>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>();
    return entries;
}

void BM_GetComponentFastPath(benchmark::State& state)
{
    // Static, so the call object is built once and not per run. The signature's System.IntPtr is
    // the address of the caller's reference, through which the result comes back in place of a
    // return value.
    static ScriptRuntime::InternalCall<void(ScriptRuntime::Object*, ScriptRuntime::Object*, ObjectRef*)> fastPath(
        "NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
    // Lives outside the loop, so each pass overwrites the reference left by the one before.
    // BM_NativeComponentSearch does the same, which keeps that cost on both sides.
    ObjectRef found;
    for (auto _ : state)
    {
        fastPath(s_GameObjectWrapper, s_TransformType, &found);
        benchmark::DoNotOptimize(found.Get());
    }
}
BENCHMARK(BM_GetComponentFastPath);

// The generic accessor of script code on the game object's script handle.
void BM_GetComponentOfT(benchmark::State& state)
{
    // An unchecked cast: the wrapper of a native game object is taken to be the script-side
    // GameObject.
    NuvroEngine::GameObject* gameObject = static_cast<NuvroEngine::GameObject*>(s_GameObjectWrapper);
    for (auto _ : state)
    {
        ScriptRuntime::Ref<NuvroEngine::Transform> found = gameObject->GetComponent<NuvroEngine::Transform>();
        benchmark::DoNotOptimize(found.Get());
    }
}
BENCHMARK(BM_GetComponentOfT);

void BM_NativeComponentSearch(benchmark::State& state)
{
    // Fetched once before the loop, as the fast path's type object is, so neither side times
    // finding the type.
    const TypeRecord* transformType = Transform::GetTypeStatic();
    ObjectRef found;
    for (auto _ : state)
    {
        found = ObjectRef(Scripting::GetScriptingWrapper(s_GameObject->QueryComponentByType(transformType)));
        benchmark::DoNotOptimize(found.Get());
    }
}
BENCHMARK(BM_NativeComponentSearch);

// Inputs the optimiser cannot see through.
Vector3 s_A{1.0f, 2.0f, 3.0f};
Vector3 s_B{-4.0f, 5.5f, 0.25f};
float s_T = 0.37f;

void BM_Vector3Members(benchmark::State& state)
{
    // The velocity carries over from pass to pass while a and b start afresh, so SmoothDamp sees a
    // changing velocity. The inline version keeps vx, vy and vz outside its loop for the same
    // reason.
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        Vector3 a = s_A;
        Vector3 b = s_B;
        // Hides the copies' values from the optimiser, which could otherwise work out parts of the
        // results ahead of the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        // With these inputs the lerp is about (-0.85, 3.295, 1.983), its length about 3.94, and
        // the distance from a to b about 6.69.
        const Vector3 lerp = Vector3::Lerp(a, b, s_T);
        const Vector3 unit = Vector3::Normalize(lerp);
        const float distance = Vector3::Distance(a, b);
        const Vector3 damped = Vector3::SmoothDamp(a, b, &velocity, 0.3f, 1e30f, 0.016f);
        benchmark::DoNotOptimize(unit);
        benchmark::DoNotOptimize(distance);
        benchmark::DoNotOptimize(damped);
    }
}
BENCHMARK(BM_Vector3Members);

void BM_Vector3Inline(benchmark::State& state)
{
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    for (auto _ : state)
    {
        Vector3 a = s_A;
        Vector3 b = s_B;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        // Lerp's clamp to 0..1 is written out so both sides pay for it; 0.37 passes unchanged.
        const float t = s_T < 0.0f ? 0.0f : (s_T > 1.0f ? 1.0f : s_T);
        const float lx = a.x + (b.x - a.x) * t, ly = a.y + (b.y - a.y) * t, lz = a.z + (b.z - a.z) * t;
        const float m = std::sqrt(lx * lx + ly * ly + lz * lz);
        Vector3 unit{0.0f, 0.0f, 0.0f};
        // A vector too short to divide by gives zero.
        if (m > 9.99999975e-06f)
            unit = Vector3{lx / m, ly / m, lz / m};
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The damped spring, inline.
        const float smoothTime = 0.3f, deltaTime = 0.016f, maxLength = 1e30f * smoothTime;
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // The polynomial approximates e^x, so decay is close to e^-x. Here omega is 6.667 and x is
        // 0.107, which gives a decay of about 0.899.
        const float decay = 1.0f / (1.0f + x + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        float cx = a.x - b.x, cy = a.y - b.y, cz = a.z - b.z;
        const float square = cx * cx + cy * cy + cz * cz;
        // Limits the distance covered, which caps the speed. The squared offset is 44.8 here, far
        // below the limit, so a pass pays for the test but not for the square root.
        if (square > maxLength * maxLength)
        {
            const float length = std::sqrt(square);
            cx = cx / length * maxLength;
            cy = cy / length * maxLength;
            cz = cz / length * maxLength;
        }
        // The target as seen after the limit; without a cut it is b again, up to rounding.
        const float tx = a.x - cx, ty = a.y - cy, tz = a.z - cz;
        // Needs the old velocity, so it must come before the three updates below. In the first
        // pass px is (0 + 5 * 6.667) * 0.016, about 0.533.
        const float px = (vx + cx * omega) * deltaTime, py = (vy + cy * omega) * deltaTime, pz = (vz + cz * omega) * deltaTime;
        vx = (vx - px * omega) * decay;
        vy = (vy - py * omega) * decay;
        vz = (vz - pz * omega) * decay;
        Vector3 damped{tx + (cx + px) * decay, ty + (cy + py) * decay, tz + (cz + pz) * decay};
        // A positive dot product means the result lies beyond b as seen from a. The result then
        // snaps to b and the velocity is dropped, so the spring does not swing past its target.
        // The first pass moves x from 1 to about 0.974 on its way to -4, so the sum is negative
        // and the result stands.
        if ((b.x - a.x) * (damped.x - b.x) + (b.y - a.y) * (damped.y - b.y) + (b.z - a.z) * (damped.z - b.z) > 0.0f)
        {
            damped = b;
            vx = vy = vz = 0.0f;
        }
        benchmark::DoNotOptimize(unit);
        benchmark::DoNotOptimize(distance);
        benchmark::DoNotOptimize(damped);
    }
}
BENCHMARK(BM_Vector3Inline);

void BM_MathfMembers(benchmark::State& state)
{
    float velocity = 0.0f;
    for (auto _ : state)
    {
        // 0.37 becomes 370, just over one full turn, so Repeat has something to subtract and
        // returns 10.
        float t = s_T * 1000.0f;
        benchmark::DoNotOptimize(t);
        const float repeated = Mathf::Repeat(t, 360.0f);
        const float damped = Mathf::SmoothDamp(s_A.x, s_B.x, &velocity, 0.3f, 1e30f, 0.016f);
        const float rounded = Mathf::Round(t);
        benchmark::DoNotOptimize(repeated);
        benchmark::DoNotOptimize(damped);
        benchmark::DoNotOptimize(rounded);
    }
}
BENCHMARK(BM_MathfMembers);

void BM_MathfInline(benchmark::State& state)
{
    float velocity = 0.0f;
    for (auto _ : state)
    {
        float t = s_T * 1000.0f;
        benchmark::DoNotOptimize(t);
        // 370 / 360 has a floor of 1, which leaves 10.
        float r = t - std::floor(t / 360.0f) * 360.0f;
        // Rounding in the division can push the floor one too high or too low near a multiple of
        // 360; the clamp keeps the result within 0..360.
        const float repeated = r < 0.0f ? 0.0f : (r > 360.0f ? 360.0f : r);
        const float current = s_A.x, target = s_B.x, smoothTime = 0.3f, deltaTime = 0.016f;
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        const float decay = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
        const float maxChange = 1e30f * smoothTime;
        float change = current - target;
        // The limit is applied to both signs because change is current minus target, 5 here, and
        // would be negative for a rising value.
        change = change < -maxChange ? -maxChange : (change > maxChange ? maxChange : change);
        const float moved = current - change;
        // Uses the velocity of the previous pass, which is why the new one goes into a separate
        // variable until the end.
        const float temp = (omega * change + velocity) * deltaTime;
        float newVelocity = (velocity - omega * temp) * decay;
        float damped = moved + (change + temp) * decay;
        // Both sides are equal when the value has passed the target in its direction of travel.
        // Here target - current is -5, so the left is false, while 0.974 > -4 is true; they differ
        // and the value is kept.
        if ((target - current > 0.0f) == (damped > target))
        {
            damped = target;
            newVelocity = 0.0f;
        }
        velocity = newVelocity;
        // Half to even, as the member rounds.
        double integral = 0.0;
        // 370 has no fraction and stays 370. A tie goes to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4.
        const double fraction = std::modf(double(t), &integral);
        const float rounded = float(fraction != 0.5 ? std::floor(double(t) + 0.5) : (int64_t(integral) % 2 == 0 ? integral : integral + 1.0));
        benchmark::DoNotOptimize(repeated);
        benchmark::DoNotOptimize(damped);
        benchmark::DoNotOptimize(rounded);
    }
}
BENCHMARK(BM_MathfInline);
} // namespace

// Builds the runtime from the bottom up: hooks, domain, host entries, internal calls, then the
// manager with its assemblies and classes. The end of the function takes it down in reverse, so
// what is added here needs its counterpart at the matching place there.
int main(int argc, char** argv)
{
    BenchmarkObjectModel objectModel(&RegisterNovaManagerClass);
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    SetCoreModuleHostEntriesGetter(&BenchEntries);
    RegisterNovaInternalCalls();
    NovaManager* manager = NewObject<NovaManager>();
    // names and types run in parallel: each name has its type at the same position.
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("NuvroEngine.dll", kMemString));
    names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    manager->SetAssemblies(names, types);
    SetManagerInContext(kNovaManager, manager);
    // These three steps build on one another: classes come from the open assemblies, and the
    // tables link native types to those classes.
    manager->OpenAssemblies();
    manager->InitializeScriptClasses();
    manager->BuildNativeTypeClassTables();

    // Transform is the sole component named, which is why GetComponentAt(0) below yields it. The
    // nullptr ends the list of names.
    s_GameObject = CreateGameObjectWithComponents("probe", "Transform", nullptr);
    s_GameObjectWrapper = Scripting::GetScriptingWrapper(s_GameObject);
    s_TransformType = ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<NuvroEngine::Transform>());
    ObjectRef keepWrapper(s_GameObjectWrapper);
    if (s_GameObjectWrapper == nullptr)
    {
        std::fprintf(stderr, "the game object has no script wrapper\n");
        return 1;
    }
    // One look-up before timing: a missing call or class shows here, not mid-run.
    try
    {
        // The signature must stay the same as in BM_GetComponentFastPath, or this check covers a
        // different call from the one timed.
        static ScriptRuntime::InternalCall<void(ScriptRuntime::Object*, ScriptRuntime::Object*, ObjectRef*)> probe(
            "NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
        ObjectRef found;
        probe(s_GameObjectWrapper, s_TransformType, &found);
        // The call was resolved but gave no component, a different failure from the exception
        // handled below.
        if (found.Get() == nullptr)
        {
            std::fprintf(stderr, "the fast path found no transform\n");
            return 1;
        }
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // An exception may carry no message, so a null one prints as an empty text.
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.GetException());
        std::fprintf(stderr, "the fast path raised %s: %s\n", ScriptRuntime::GetObjectClass(exception.GetException())->FullName().c_str(),
                     thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8().c_str() : "");
        return 1;
    }
    // Creates the transform's wrapper if need be and holds it for the whole run, so the timed
    // look-ups find an existing one.
    ObjectRef keepTransform(Scripting::GetScriptingWrapper(s_GameObject->GetComponentAt(0)));

    // Both GetComponent forms are set against the same native search, so the gap between their
    // ratios is what the generic accessor adds or saves.
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_GetComponentFastPath", "BM_NativeComponentSearch");
        reporter.PrintPair("BM_GetComponentOfT", "BM_NativeComponentSearch");
        reporter.PrintPair("BM_Vector3Members", "BM_Vector3Inline");
        reporter.PrintPair("BM_MathfMembers", "BM_MathfInline");
    });
    // Script references must go before Shutdown, and the game object before the manager and the
    // runtime it was set up with.
    keepTransform = nullptr;
    keepWrapper = nullptr;
    DestroyObjectImmediate(s_GameObject);
    SetManagerInContext(kNovaManager, nullptr);
    Object::DestroyPersistentAware(manager);
    SetCoreModuleHostEntriesGetter(nullptr);
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    return result;
}
