#pragma once
// Serving a clip stored inside a larger file to the platform player: the player reads a
// "nuvrovideo://<path>" URL through the media loader's resource-loader delegate, which
// answers content-information requests with the clip's length and data requests with
// pieces read through the clip's file provider. One answer serves at most eight pieces;
// the platform asks again for the rest. Requests starting outside the clip are refused
// and no piece reads past its end.
//
// The pieces' buffers come from a process-wide pool of 8 power-of-two size classes
// (128 KiB to 16 MiB), reused newest first. While buffers are pooled a one-second timer
// trims the pool: a class of m buffers frees, oldest first, buffers older than
// max(1, 10 - m), the threshold rising by one for each buffer freed in the same trim.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AVFoundation
{
class AVAssetResourceLoadingRequest;
}
class Mutex;
class VideoDataProvider;

inline constexpr const char* kVideoByteRangeScheme = "nuvrovideo";
inline constexpr int kVideoReadBufferClassCount = 8;

// Answers one loading request; false when the platform should fail it (another scheme, a
// start outside the clip, or a read that gave nothing). chunk is the loader's read size, 0
// before it knows the video track (4 MiB pieces, 8 MiB per answer then).
bool ServeVideoLoadingRequest(AVFoundation::AVAssetResourceLoadingRequest& request, VideoDataProvider& provider, Mutex& providerLock, uint64_t chunk);

// The size class of a request of n bytes: ceil(log2 n) - 17, at least 0.
int GetVideoReadBufferClass(size_t bytes);
void* AcquireVideoReadBuffer(size_t bytes);
void ReleaseVideoReadBuffer(void* buffer, size_t bytes);
void TrimVideoReadBufferPool();
// How many of one class's buffers a trim frees, from the front of their ages (oldest
// first).
size_t CountVideoReadBuffersToTrim(const std::vector<uint32_t>& agesOldestFirst);
// Frees every pooled buffer (process end and tests).
void ClearVideoReadBufferPool();
int64_t GetPooledVideoReadBufferCount();
// The ages of one class's buffers, oldest first.
std::vector<uint32_t> GetVideoReadBufferAges(int sizeClass);

// The trim timer: start is called when the first buffer is pooled, stop when the pool is
// empty again. The default runs a thread that trims once a second; tests install their
// own and trim themselves (null functions restore the default).
struct VideoReadBufferTimer
{
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
void SetVideoReadBufferTimer(const VideoReadBufferTimer& timer);
