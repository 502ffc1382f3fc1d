#pragma once
// What a clip fed from outside the asset system keeps: the queued audio of a movie, or
// the script methods that read its samples (and a download stream's flags). The kit
// pulls such a clip's samples through the clip's callbacks on its decoding threads.

#include <cstdint>
#include <string>

#include "Modules/Audio/SoundManager.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioClip;
class IWWWStream;
class Mutex;

struct AudioClipLegacyData
{
    int32_t soundType = 0;     // the kit's sound type of the data
    int32_t sampleFormat = 0;  // the kit's sample format of the data
    // PCM bytes a movie queued for the clip, under LegacyQueueMutex().
    dynamic_array<uint8_t> queue;
    // Non-zero: the clip's samples come from its script reader method.
    int32_t scriptReader = 0;
    int32_t lengthInSamples = 0;  // of a script-fed clip, in sample frames
    bool scriptStream = true;     // a script-fed clip plays as a stream, else as a sample
    IWWWStream* webStream = nullptr;  // the clip holds one reference
    std::string webStreamName;        // the name the kit opens the stream by
    bool externalSource = false;  // fed by a web stream or a movie
    const void* movie = nullptr;  // the movie whose audio is queued; only compared with null here
    int32_t readyState = 3;       // 0 once a sound was made, 3 while none
    // The script runtime the reader methods run in; cleared when the clip's sound goes.
    ScriptingDomainPtr scriptContext = nullptr;
    // Methods of the clip's script object: the reader is given a float array to fill, the
    // position method the new playback position.
    ScriptingMethodPtr readerCallback = nullptr;
    ScriptingMethodPtr positionCallback = nullptr;
    bool webStreamed = false;
    bool webCompressed = false;

    AudioClipLegacyData();
};

// Guards the movie queues of every clip.
Mutex& LegacyQueueMutex();

// The audio manager's sound of a movie-fed clip: a 22050 Hz mono 16-bit stream whose
// samples the clip's movie read callback takes from its queue; null without a kit or
// when the kit refuses (logged "Failed to create FMOD sound from movie").
SoundHandle::Instance* CreateSoundFromMovie(AudioClip* clip);
// The audio manager's sound of a web-stream clip, read through the stream's file
// callbacks; null without a kit or when the kit refuses (the manager's last error).
SoundHandle::Instance* CreateSoundFromWebStream(AudioClip* clip);
