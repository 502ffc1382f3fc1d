/*
 * Keeps the lifetime of audio processing taps and gives their process callback its way to the
 * source audio. A tap is born with one reference, held by its creator; a mix adds its own through
 * HoldAudioTap, and the last release tears the tap down. The audio itself comes from the source
 * the player sets on the tap around each process call.
 */
#include "Platform/AVFoundation/AVAudioMix.h"

#include "Platform/AVFoundation/AVAudioTapSource.h"

namespace AVFoundation
{
namespace
{
constexpr int32_t kNoErr = 0;
constexpr int32_t kParamErr = -50;
constexpr int32_t kNoSourceAudio = -12780;
} // namespace

int32_t MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t, MTAudioProcessingTapRef* tapOut)
{
    if (tapOut == nullptr || callbacks.process == nullptr)
        return kParamErr;
    MTAudioProcessingTap* tap = new MTAudioProcessingTap();
    tap->callbacks = callbacks;
    // The tap already holds its callbacks when init runs; init may leave a pointer in storage for
    // the later callbacks to fetch.
    if (callbacks.init != nullptr)
        callbacks.init(tap, callbacks.clientInfo, &tap->storage);
    *tapOut = tap;
    return kNoErr;
}

void MTAudioProcessingTapRetain(MTAudioProcessingTapRef tap)
{
    if (tap != nullptr)
        tap->references.fetch_add(1, std::memory_order_relaxed);
}

void MTAudioProcessingTapRelease(MTAudioProcessingTapRef tap)
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
    // acquire-release order makes the other holders' writes visible before the teardown.
    if (tap == nullptr || tap->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Unprepare comes before finalize, since finalize is the client's last chance to use its
    // storage.
    if (tap->prepared && tap->callbacks.unprepare != nullptr)
        tap->callbacks.unprepare(tap);
    if (tap->callbacks.finalize != nullptr)
        tap->callbacks.finalize(tap);
    delete tap;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap)
{
    return tap != nullptr ? tap->storage : nullptr;
}

int32_t MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, int64_t numberFrames, AudioBufferList* bufferListInOut, uint32_t* flagsOut,
                                           CMTimeRangeSeconds* timeRangeOut, int64_t* numberFramesOut)
{
    // The outputs are cleared first, so the early return below leaves zeroes in them and not old
    // values.
    if (flagsOut != nullptr)
        *flagsOut = 0;
    if (numberFramesOut != nullptr)
        *numberFramesOut = 0;
    if (tap == nullptr || tap->source == nullptr || bufferListInOut == nullptr || numberFrames <= 0)
        return kNoSourceAudio;
    CMTimeRangeSeconds range;
    const int64_t frames = tap->source->Pull(numberFrames, *bufferListInOut, range);
    if (timeRangeOut != nullptr)
        *timeRangeOut = range;
    if (numberFramesOut != nullptr)
        *numberFramesOut = frames;
    return frames > 0 ? kNoErr : kNoSourceAudio;
}

std::shared_ptr<MTAudioProcessingTap> HoldAudioTap(MTAudioProcessingTapRef tap)
{
    // The new reference belongs to the shared pointer; the creator still has to release its own.
    MTAudioProcessingTapRetain(tap);
    return std::shared_ptr<MTAudioProcessingTap>(tap, [](MTAudioProcessingTap* held) { MTAudioProcessingTapRelease(held); });
}
} // namespace AVFoundation
