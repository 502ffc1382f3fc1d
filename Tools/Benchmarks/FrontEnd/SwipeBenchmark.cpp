// The swipe detector's release beside its arithmetic, in one run:
//   the release of a touch held and dragged for 10 seconds at 60 frames: the frame's
//   touch read, the last movement added, the samples of the last 0.2 s summed from the
//   newest back, the direction, the lengths by the screen's density, the two ground points,
//   the camera's roll and the swipe raised to one listener
//       vs a bare backward sum of the same 600 samples over the same window
// The detector runs on the touch timeline of its tests (the engine's touch calls faked,
// a flat ground); the hold is played once on the real player loop, then each timed release
// is the detector's own update on the lifting frame, the release's own sample taken back
// and the gesture reopened after it. After the usual table, a summary prints the pair's
// times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/FrontEnd/Input/TestGroundPlaneInput.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::FrontEnd::SwipeData;
using Game::FrontEnd::SwipeDetector;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kHoldFrames = 600;
int s_Raised = 0;
void CountSwipe(SwipeData)
{
    ++s_Raised;
}

class SwipeBench : public Game::FrontEnd::TouchTimelineTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        m_Detector = AddSceneScript<SwipeDetector>("swipes");
        m_Detector->add_Swiped(SwipeDetector::SwipeHandler(&CountSwipe));
        Frames(1);
        // A slow drag that picks up speed at its end: each frame moves a little further,
        // so that the last 0.2 s cover more than the shortest swipe.
        float x = 100.0f;
        Touch(TouchPhase::Began, x, 100.0f);
        for (int i = 0; i < kHoldFrames; ++i)
        {
            x += i < kHoldFrames - 12 ? 0.05f : 4.0f;
            Touch(TouchPhase::Moved, x, 100.0f);
        }
        m_Lift = {{0, TouchPhase::Ended, x + 4.0f, 100.0f}};
        for (int32_t i = 0; i < m_Detector->deltas->Count(); ++i)
        {
            m_Deltas.push_back((*m_Detector->deltas)[i]);
            m_Times.push_back((*m_Detector->sampleTimes)[i]);
        }
        // The release must build the whole swipe and leave the samples as they were; held
        // for 10 s, the touch is a hold, which the last test turns down.
        Release();
        if (s_Raised != 0 || m_Detector->current.lengthInches < m_Detector->minSwipeInches ||
            m_Detector->deltas->Count() != static_cast<int32_t>(m_Deltas.size()))
        {
            std::fprintf(stderr, "SwipeBenchmark: the release raised %d swipes of %f inches over %d samples\n", s_Raised,
                         static_cast<double>(m_Detector->current.lengthInches), m_Detector->deltas->Count());
            std::abort();
        }
        m_Now = NuvroEngine::Time::unscaledTime();
    }
    void Stop()
    {
        m_Detector = nullptr;
        TearDown();
    }

    // The lifting frame's update, then the gesture as it was before it.
    void Release()
    {
        m_Touches = m_Lift;
        m_Detector->Update();
        m_Touches.clear();
        m_Detector->deltas->RemoveAt(m_Detector->deltas->Count() - 1);
        m_Detector->sampleTimes->RemoveAt(m_Detector->sampleTimes->Count() - 1);
        m_Detector->tracking = true;
    }
    Vector3 BareSum() const
    {
        const float oldest = m_Now - m_Detector->sampleWindow;
        Vector3 sum{0.0f, 0.0f, 0.0f};
        for (size_t i = m_Deltas.size(); i-- > 0;)
        {
            if (m_Times[i] < oldest)
                break;
            sum = sum + m_Deltas[i];
        }
        return sum;
    }

private:
    Ref<SwipeDetector> m_Detector;
    std::vector<Game::FrontEnd::TimelineTouch> m_Lift;
    std::vector<Vector3> m_Deltas;
    std::vector<float> m_Times;
    float m_Now = 0.0f;
};

SwipeBench* s_Bench = nullptr;

void BM_SwipeRelease(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Release();
}

void BM_BareBackwardSum(benchmark::State& state)
{
    for (auto _ : state)
    {
        Vector3 sum = s_Bench->BareSum();
        benchmark::DoNotOptimize(sum);
    }
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<SwipeBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_SwipeRelease", &BM_SwipeRelease}, {"BM_BareBackwardSum", &BM_BareBackwardSum}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SwipeRelease", "BM_BareBackwardSum");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
