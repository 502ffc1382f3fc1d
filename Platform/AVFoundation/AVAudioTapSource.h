#pragma once
// Inside the stand-in: what a tap's process callback pulls its source audio from, set by
// the player while it runs the callback.

#include "Platform/AVFoundation/AVAudioMix.h"

#include <atomic>

namespace AVFoundation
{
class AVAudioTapSource
{
public:
    // Fills one float buffer per channel with up to frames frames; the count given.
    virtual int64_t Pull(int64_t frames, AudioBufferList& list, CMTimeRangeSeconds& range) = 0;

protected:
    ~AVAudioTapSource() = default;
};

class MTAudioProcessingTap
{
public:
    MTAudioProcessingTapCallbacks callbacks;
    void* storage = nullptr;
    std::atomic<int> references{1};
    bool prepared = false;
    AVAudioTapSource* source = nullptr;
};
} // namespace AVFoundation
