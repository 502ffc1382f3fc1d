#pragma once
// What a media output hands its chain of decode jobs: the media, the seek generation the
// jobs were scheduled under (they stop once a seek moves it on), a handle on each audio
// track's sample provider, and one reference per job; the last job to end deletes it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Video/VideoMedia.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Utilities/dynamic_array.h"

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
    // Hands each track's decoded audio to its provider while the record is current, read
    // through the output's sample buffer.
    void QueueDecodedAudio(dynamic_array<float>& samples)
    {
        for (size_t track = 0; track < providers.size() && IsCurrent(); ++track)
        {
            AudioSampleProvider* provider = providers[track]->Get();
            if (provider == nullptr)
                continue;
            samples.resize_uninitialized(static_cast<size_t>(provider->GetFreeSampleFrameCount()) * provider->GetChannelCount());
            media->ReadAudio(static_cast<uint16_t>(track), samples);
            if (!samples.empty() && provider->GetChannelCount() != 0)
                provider->QueueSampleFrames(samples);
        }
    }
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
