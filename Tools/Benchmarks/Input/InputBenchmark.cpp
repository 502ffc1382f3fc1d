// UpdateTouches with 10 live touches (every slot published, the frame's phases settled)
// beside a memcpy of 10 slots' worth of bytes; GetAxis over the 18 default axes beside a
// std::unordered_map find of the same names; KeyNameToCode beside a std::unordered_map
// from every key name to its code.

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times touch publishing, axis lookup and key-name lookup, each beside a plain standard-library
// counterpart. The touch benchmark builds its own screen, view and touches before the timed loop
// and takes them down after it; the axis benchmark does the same with the object model. Both sides
// of a lookup pair walk one shared name list, so they resolve the same strings in the same order.
// The pairs are then printed by their registered names.
constexpr int kLiveTouches = 10;

// The size is three times the 390 x 844 view on both axes (390 * 3 = 1170, 844 * 3 = 2532), so
// pixels and points keep one uniform scale.
class BenchmarkScreen : public ScreenManager
{
public:
    int32_t GetWidth() override { return 1170; }
    int32_t GetHeight() override { return 2532; }
};

void BM_PublishTenTouches(benchmark::State& state)
{
    BenchmarkScreen screen;
    SetScreenManager(&screen);
    UIView view(CGRect{0, 0, 390, 844});
    SetTouchMainView(&view);
    StartTouchInput(true);
    ScriptedTouches touches(view);
    for (int i = 0; i < kLiveTouches; ++i)
    {
        // Touch i starts at x = 10 * i, so the ten positions run from 0 to 90 and no two coincide.
        const UITouchEvent event = touches.Begin(i, CGPoint{10.0f * float(i), 20.0f}, 1.0);
        ProcessTouches(event.touches, event.allTouches);
    }
    for (auto _ : state)
    {
        UpdateTouches();
        benchmark::DoNotOptimize(GetPublishedTouchCount());
    }
    // Input stops and both globals are cleared while the view and the screen, which are locals,
    // still exist; otherwise the globals would be left pointing at dead stack objects.
    StopTouchInput();
    SetTouchMainView(nullptr);
    SetScreenManager(nullptr);
}
BENCHMARK(BM_PublishTenTouches);

// The bytes a published slot holds: the touch record, a reference, the frame stamp, the
// timestamp and the pending phase.
constexpr size_t kSlotBytes = sizeof(Touch) + 16 + 4 + 8 + 4;

void BM_MemcpyTenSlots(benchmark::State& state)
{
    std::vector<unsigned char> source(kSlotBytes * kLiveTouches, 1), destination(kSlotBytes * kLiveTouches);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyTenSlots);

// One iteration on either side looks up all eleven names, so the reported time is for eleven
// lookups, not one.
const char* const kAxisNames[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Submit", "Cancel"};

void BM_GetAxisDefaults(benchmark::State& state)
{
    // Types are registered before the indices are assigned, and both steps come before the first
    // NewObject.
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterInputManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    InputManager* input = NewObject<InputManager>();
    input->Update(0.02f);
    for (auto _ : state)
    {
        for (const char* name : kAxisNames)
            benchmark::DoNotOptimize(input->GetAxis(name));
    }
    Object::DestroyPersistentAware(input);
    CleanupObjectModel();
}
BENCHMARK(BM_GetAxisDefaults);

void BM_UnorderedMapAxisFind(benchmark::State& state)
{
    std::unordered_map<std::string, float> axes;
    for (const char* name : kAxisNames)
        axes.emplace(name, 0.0f);
    for (auto _ : state)
    {
        // The map is keyed by std::string, so each find first builds a temporary string from the
        // literal, and that is part of the measured cost. The result is dereferenced unchecked
        // because every name was inserted above.
        for (const char* name : kAxisNames)
            benchmark::DoNotOptimize(axes.find(name)->second);
    }
}
BENCHMARK(BM_UnorderedMapAxisFind);

const char* const kKeyNames[] = {"a", "left shift", "joystick 3 button 7", "[5]", "space", "mouse 0", "f12", "world 40", "no such key", "up"};

void BM_KeyNameToCode(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const char* name : kKeyNames)
            benchmark::DoNotOptimize(KeyNameToCode(name));
    }
}
BENCHMARK(BM_KeyNameToCode);

void BM_UnorderedMapKeyFind(benchmark::State& state)
{
    std::unordered_map<std::string, int> codes;
    // Codes without a name are left out. emplace keeps an existing entry, so if two codes share a
    // name the lower one stays.
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (!KeyCodeToName(code).empty())
            codes.emplace(std::string(KeyCodeToName(code)), code);
    }
    for (auto _ : state)
    {
        for (const char* name : kKeyNames)
        {
            // A name that is not in the map yields 0, so misses are timed along with hits.
            const auto found = codes.find(name);
            benchmark::DoNotOptimize(found != codes.end() ? found->second : 0);
        }
    }
}
BENCHMARK(BM_UnorderedMapKeyFind);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PublishTenTouches", "BM_MemcpyTenSlots");
        reporter.PrintPair("BM_GetAxisDefaults", "BM_UnorderedMapAxisFind");
        reporter.PrintPair("BM_KeyNameToCode", "BM_UnorderedMapKeyFind");
    });
}
