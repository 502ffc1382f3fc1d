#pragma once
// What a media output hands its chain of decode jobs: the media, the seek generation the
// jobs were scheduled under (they stop once a seek moves it on), a handle on each audio
// track's sample provider, and one reference per job; the last job to end deletes it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Runtime/Concurrency/JobSystem.h"

class VideoClipMedia;

template<typename Output>
struct VideoDecodeRecord
{
    Output* output = nullptr;
    VideoClipMedia* media = nullptr;
    uint32_t generation = 0;
    std::atomic<uint32_t>* currentGeneration = nullptr;
    std::vector<std::unique_ptr<AudioSampleProviderHandle>> providers;
    std::atomic<int32_t> references{0};

    VideoDecodeRecord(Output& owner, VideoClipMedia& decoded, std::atomic<uint32_t>* seekGeneration, const std::vector<AudioSampleProvider*>& tracks)
        : output(&owner), media(&decoded), generation(seekGeneration != nullptr ? seekGeneration->load(std::memory_order_acquire) : 0),
          currentGeneration(seekGeneration)
    {
        for (AudioSampleProvider* provider : tracks)
        {
            providers.emplace_back(new AudioSampleProviderHandle());
            providers.back()->Reset(provider);
        }
    }
    bool IsCurrent() const { return currentGeneration == nullptr || currentGeneration->load(std::memory_order_acquire) == generation; }
    // Ends one job's hold; true for the last, which deletes the record.
    bool ReleaseJob() { return references.fetch_sub(1) == 1; }
};

// Schedules the jobs one after the other behind dependsOn, each holding the record; the
// fence of the last one.
template<typename Record>
JobFence ScheduleVideoDecodeChain(JobBatchDispatcher& dispatcher, void (*job)(void*), Record* record, int32_t jobs, const JobFence& dependsOn)
{
    record->references.store(jobs, std::memory_order_relaxed);
    JobFence previous = dependsOn;
    for (int32_t i = 0; i < jobs; ++i)
    {
        JobFence fence;
        dispatcher.ScheduleJob(fence, job, record, previous);
        previous = fence;
    }
    return previous;
}
