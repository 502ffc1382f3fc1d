#pragma once
// The audio clip asset: a SampleClip with its stored settings. Right after its data is
// read (on whichever thread reads it) a preloading clip opens its kit sound, which
// OnLoaded then files with the sound manager on the main thread.
//
// Stream form after the name: load type, channels, frequency, bits per sample (int32),
// length (float), tracker and ambisonic flags (bool, align), sub-sound index (int32),
// preload, background and 3D flags (bool, align), the resource, compression format
// (int32, align).

#include "Modules/Audio/SampleClip.h"
#include "Runtime/Serialization/TransferFwd.h"

struct AudioClipLegacyData;
class IWWWStream;

class AudioClip : public SampleClip
{
public:
    typedef SampleClip Super;

    AudioClip(MemLabelId label, int creationMode) : SampleClip(label, creationMode) {}
    ~AudioClip() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;

    void CleanupBeforeDestroy() override;
    // The after-read hook: opens the kit sound of a preloading, non-streamed clip.
    void ApplyQualitySettings() override;
    void OnLoaded(int loadMode) override;

    void ReleaseSound();
    bool RecreateSound();
    SoundHandle CreateSound();

    SoundHandle::Instance* GetPendingInstance() const { return m_PendingInstance; }

    // Clips fed from outside the asset system keep a legacy record, made on first need.
    AudioClipLegacyData* GetLegacyData() const { return m_LegacyData; }
    AudioClipLegacyData& EnsureLegacyData();
    // Feeds the clip from a download stream (the audio module's clips from web streams):
    // the sound type is the given one or the URL's; false when it cannot be known or a
    // tracker file is to be streamed. A movie given as well is set as the source after.
    bool InitWebStream(IWWWStream* stream, const char* url, const void* movie, bool streamed, bool compressed, int soundType);
    // Feeds the clip from a movie's queued audio: 22050 Hz mono 16-bit samples.
    void SetMovieSource(const void* movie);
    // The movie's side: appends PCM bytes to the clip's queue.
    bool QueueAudioData(const void* data, unsigned byteCount);
    // Takes byteCount bytes from the front of the queue into *destination, only when the
    // queue holds them all.
    bool GetQueuedAudioData(void** destination, unsigned byteCount);

    // The kit's read callbacks of movie and script-fed clips (its decoding threads).
    static FMOD::RESULT moviepcmread(FMOD::Sound* sound, void* data, unsigned datalen);
    static FMOD::RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned datalen);
    static FMOD::RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned position, FMOD::TIMEUNIT postype);

private:
    SoundHandle CreateScriptFedSound();
    void ReleaseWebStream();

    // The stored resource is outside input: a path that is neither in the data folder nor
    // in a mounted bundle is reported and dropped, so the clip loads no sound data.
    void ConfineResourcePath();

    SoundHandle::Instance* m_PendingInstance = nullptr;
    AudioClipLegacyData* m_LegacyData = nullptr;
};

// Registers SampleClip and AudioClip with the object system.
void RegisterAudioClipClasses();
