#pragma once
// Stand-in for the audio side of a player item: processing taps through which the
// platform hands an audio track's decoded samples to a client before it plays them, and
// the audio mix whose input parameters give each track its volume and its tap.
//
// A tap's process callback asks for the track's source audio: one buffer per channel of
// 32-bit floats, with the time range they play at. Whatever the callback leaves in the
// buffers (their byte sizes) is what the platform would play.

#include <cstdint>
#include <memory>
#include <vector>

namespace AVFoundation
{
struct AudioBuffer
{
    uint32_t mNumberChannels = 1;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList
{
    std::vector<AudioBuffer> mBuffers;
};

struct AudioStreamBasicDescription
{
    double mSampleRate = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBytesPerFrame = 0;
};

// A range of media time in seconds; invalid when its start is not finite.
struct CMTimeRangeSeconds
{
    double start = 0;
    double duration = 0;
    bool valid = false;
};

class MTAudioProcessingTap;
typedef MTAudioProcessingTap* MTAudioProcessingTapRef;

struct MTAudioProcessingTapCallbacks
{
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTapRef tap, void* clientInfo, void** tapStorageOut) = nullptr;
    void (*finalize)(MTAudioProcessingTapRef tap) = nullptr;
    void (*prepare)(MTAudioProcessingTapRef tap, int64_t maxFrames, const AudioStreamBasicDescription* processingFormat) = nullptr;
    void (*unprepare)(MTAudioProcessingTapRef tap) = nullptr;
    void (*process)(MTAudioProcessingTapRef tap, int64_t numberFrames, uint32_t flags, AudioBufferList* bufferListInOut, int64_t* numberFramesOut,
                    uint32_t* flagsOut) = nullptr;
};

enum
{
    kMTAudioProcessingTapCreationFlag_PostEffects = 2,
};

// 0 on success; the tap starts with one reference and init has run.
int32_t MTAudioProcessingTapCreate(const MTAudioProcessingTapCallbacks& callbacks, uint32_t flags, MTAudioProcessingTapRef* tapOut);
void MTAudioProcessingTapRetain(MTAudioProcessingTapRef tap);
// The last release unprepares a prepared tap and runs finalize.
void MTAudioProcessingTapRelease(MTAudioProcessingTapRef tap);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap);
// Inside process only: fills the list with up to numberFrames frames of the track's audio
// (one float buffer per channel, sized by the platform), with their time range. Non-zero
// when there is no audio to give.
int32_t MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, int64_t numberFrames, AudioBufferList* bufferListInOut, uint32_t* flagsOut,
                                           CMTimeRangeSeconds* timeRangeOut, int64_t* numberFramesOut);

struct AVMutableAudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    // Holds a reference while set.
    std::shared_ptr<MTAudioProcessingTap> audioTapProcessor;
};

struct AVMutableAudioMix
{
    std::vector<AVMutableAudioMixInputParameters> inputParameters;
};

// The mix's reference of a tap: a retain that the last holder releases.
std::shared_ptr<MTAudioProcessingTap> HoldAudioTap(MTAudioProcessingTapRef tap);
} // namespace AVFoundation
