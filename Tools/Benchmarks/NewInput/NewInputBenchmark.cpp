// QueueInputEvent of 1,000,000 text events (24 bytes each) on the main thread, from an
// empty module record each time, beside appending the same 24 bytes a million times to a
// std::vector<uint8_t>.

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Modules/Input/InputModule.h"
#include "Runtime/Concurrency/Thread.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kEventCount = 1000000;

// Aligned to 8 because the bytes are passed on through a NativeInputEvent pointer, and a plain
// byte array promises no alignment.
struct TextEvent
{
    alignas(8) uint8_t bytes[24];
};

TextEvent MakeTextEvent()
{
    TextEvent event{};
    NativeInputEvent header{};
    header.type = kInputEventText;
    header.sizeInBytes = sizeof(event.bytes);
    header.deviceId = 1;
    header.time = 1.0;
    std::memcpy(event.bytes, &header, sizeof(header));
    const uint32_t character = 'a';
    // Written after the header copy, into bytes 20 to 23, the last four of the event, so the
    // header cannot overwrite it.
    std::memcpy(event.bytes + 20, &character, sizeof(character));
    return event;
}

void BM_QueueInputEvents(benchmark::State& state)
{
    Thread::SetCurrentThreadAsMainThread();
    // Nothing empties the buffer here: the bound must hold the million events.
    SetInputEventBufferMaxCapacity(64 * 1024 * 1024);
    // Not const, unlike the event in BM_VectorAppend: reinterpret_cast cannot drop const for the
    // pointer that QueueInputEvent takes.
    TextEvent event = MakeTextEvent();
    for (auto _ : state)
    {
        // The module state is remade outside the timing so that events don't pile up across
        // iterations. At 24,000,000 bytes a pass, two passes would fit the bound of 67,108,864
        // bytes and a third would not.
        state.PauseTiming();
        DestroyInputModuleState();
        CreateInputModuleState();
        state.ResumeTiming();
        for (int i = 0; i < kEventCount; ++i)
            QueueInputEvent(reinterpret_cast<NativeInputEvent*>(event.bytes));
        benchmark::DoNotOptimize(GetInputEventBufferView().sizeInBytes);
    }
    DestroyInputModuleState();
    SetInputEventBufferMaxCapacity(kInputEventBufferDefaultMaxCapacity);
}
BENCHMARK(BM_QueueInputEvents)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state)
{
    const TextEvent event = MakeTextEvent();
    for (auto _ : state)
    {
        // Made anew without a reserve, so the timing includes every regrowth and the final free.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kEventCount; ++i)
            bytes.insert(bytes.end(), event.bytes, event.bytes + sizeof(event.bytes));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_QueueInputEvents", "BM_VectorAppend");
    });
}
