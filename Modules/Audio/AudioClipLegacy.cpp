// Clips fed from outside the asset system: a movie's queued audio and script reader
// methods, with the kit callbacks that pull their samples.

#include "Modules/Audio/AudioClipLegacy.h"

#include <cstring>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioWebStream.h"
#include "Modules/Audio/SoundUserData.h"
#include "Modules/WebStream/IWWWStream.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// A movie queue starts with room for this many bytes.
constexpr size_t kMovieQueueReserve = 65536;
// The sample frames, formats and sound type of a movie's queued audio.
constexpr int32_t kMovieFrequency = 22050;
constexpr int32_t kSoundTypeRaw = 16;

// The clip a kit sound plays: through the sound's user data (the sound instance's
// record), then the instance's clip.
AudioClip* ClipOfSound(FMOD::Sound* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD::OK)
        return nullptr;
    SoundHandle::Instance* instance = GetSoundUserDataObject<SoundHandle::Instance>(userData);
    SampleClip* clip = instance != nullptr ? instance->GetClip() : nullptr;
    return clip != nullptr && clip->Is<AudioClip>() ? static_cast<AudioClip*>(clip) : nullptr;
}

// The stream's file callbacks in the kit's form.
FMOD::RESULT OpenWebStreamFile(const char* name, int, unsigned* fileSize, void** handle, void** userData)
{
    return AudioWebStream::Open(name, fileSize, handle, userData);
}
FMOD::RESULT CloseWebStreamFile(void* handle, void*)
{
    return AudioWebStream::Close(handle);
}
FMOD::RESULT ReadWebStreamFile(void* handle, void* buffer, unsigned byteCount, unsigned* bytesRead, void*)
{
    return AudioWebStream::Read(handle, buffer, byteCount, bytesRead);
}
FMOD::RESULT SeekWebStreamFile(void* handle, unsigned position, void*)
{
    return AudioWebStream::Seek(handle, position);
}

// The kit's own number of the sound types a web clip can name (it reads WAV, Ogg Vorbis
// and raw samples); any other is left for the kit to find, which refuses what it cannot read.
FMOD::SOUND_TYPE KitSoundTypeOf(int webSoundType)
{
    switch (webSoundType)
    {
        case kWebSoundTypeWAV: return FMOD::SOUND_TYPE_WAV;
        case kWebSoundTypeOGGVorbis: return FMOD::SOUND_TYPE_OGGVORBIS;
        case kWebSoundTypeRaw: return FMOD::SOUND_TYPE_RAW;
        default: return FMOD::SOUND_TYPE_UNKNOWN;
    }
}

void LogNotLegacy(const AudioClip& clip, const char* signature)
{
    ErrorStringObject(FormatString("Trying to call %s on non-legacy AudioClip!", signature).c_str(), clip.GetInstanceID());
}
} // namespace

AudioClipLegacyData::AudioClipLegacyData() : queue(kMemAudio) {}

Mutex& LegacyQueueMutex()
{
    static Mutex mutex;
    return mutex;
}

AudioClipLegacyData& AudioClip::EnsureLegacyData()
{
    if (m_LegacyData == nullptr)
        m_LegacyData = NuvroNew<AudioClipLegacyData>(kMemAudio);
    return *m_LegacyData;
}

void AudioClip::ReleaseWebStream()
{
    if (m_LegacyData == nullptr || m_LegacyData->webStream == nullptr)
        return;
    AudioWebStream::Unregister(m_LegacyData->webStreamName);
    m_LegacyData->webStreamName.clear();
    m_LegacyData->webStream->Release();
    m_LegacyData->webStream = nullptr;
}

bool AudioClip::InitWebStream(IWWWStream* stream, const char* url, const void* movie, bool streamed, bool compressed, int soundType)
{
    if (IsAudioDisabled())
        return false;
    AudioClipLegacyData& legacy = EnsureLegacyData();
    if (stream != nullptr)
    {
        const int type = ResolveWebStreamSoundType(url, soundType, streamed, GetInstanceID());
        if (type == kWebSoundTypeUnknown)
            return false;
        legacy.soundType = type;
        ReleaseWebStream();
        stream->AddRef();
        legacy.webStream = stream;
        legacy.webStreamName = AudioWebStream::Register(stream);
        legacy.externalSource = true;
        legacy.webStreamed = streamed;
        legacy.webCompressed = compressed;
        {
            Mutex::AutoLock lock(LegacyQueueMutex());
            legacy.queue.reserve(kMovieQueueReserve);
        }
        RecreateSound();
    }
    SetMovieSource(movie);
    if (movie != nullptr)
    {
        legacy.externalSource = true;
        RecreateSound();
    }
    return true;
}

void AudioClip::SetMovieSource(const void* movie)
{
    if (IsAudioDisabled())
        return;
    AudioClipLegacyData& legacy = EnsureLegacyData();
    legacy.movie = movie;
    if (movie == nullptr)
        return;
    legacy.externalSource = true;
    ReleaseWebStream();
    m_Frequency = kMovieFrequency;
    m_Channels = 1;
    m_BitsPerSample = 16;
    legacy.sampleFormat = FMOD::SOUND_FORMAT_PCM16;
    legacy.soundType = kSoundTypeRaw;
    legacy.readyState = 3;
    Mutex::AutoLock lock(LegacyQueueMutex());
    legacy.queue.reserve(kMovieQueueReserve);
}

bool AudioClip::QueueAudioData(const void* data, unsigned byteCount)
{
    if (IsAudioDisabled() || m_LegacyData == nullptr || (data == nullptr && byteCount > 0))
        return false;
    Mutex::AutoLock lock(LegacyQueueMutex());
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_LegacyData->queue.insert(m_LegacyData->queue.end(), bytes, bytes + byteCount);
    return true;
}

bool AudioClip::GetQueuedAudioData(void** destination, unsigned byteCount)
{
    if (IsAudioDisabled())
        return false;
    if (m_LegacyData == nullptr)
    {
        LogNotLegacy(*this, "bool AudioClip::GetQueuedAudioData(void **, unsigned int)");
        return false;
    }
    Mutex::AutoLock lock(LegacyQueueMutex());
    dynamic_array<uint8_t>& queue = m_LegacyData->queue;
    // Only a whole request is delivered: a part would be a gap in the movie's sound.
    if (destination == nullptr || queue.size() < byteCount)
        return false;
    if (byteCount > 0)
    {
        std::memcpy(*destination, queue.data(), byteCount);
        std::memmove(queue.data(), queue.data() + byteCount, queue.size() - byteCount);
        queue.resize_uninitialized(queue.size() - byteCount);
    }
    return true;
}

FMOD::RESULT AudioClip::moviepcmread(FMOD::Sound* sound, void* data, unsigned datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD::ERR_FILE_NOTFOUND;
    if (clip->m_LegacyData == nullptr)
    {
        LogNotLegacy(*clip, "static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned int)");
        return FMOD::ERR_NOTREADY;
    }
    return clip->GetQueuedAudioData(&data, datalen) ? FMOD::OK : FMOD::ERR_NOTREADY;
}

FMOD::RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned datalen)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD::ERR_FILE_EOF;
    AudioClipLegacyData* legacy = clip->m_LegacyData;
    if (legacy == nullptr)
    {
        LogNotLegacy(*clip, "static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int)");
        return FMOD::ERR_FILE_EOF;
    }
    AudioManager* manager = GetAudioManagerPtr();
    ScriptFilterBuffers* buffers = manager != nullptr ? manager->GetScriptFilterBuffers() : nullptr;
    ScriptingObjectPtr target = clip->GetScriptObjectHandle().Resolve();
    if (buffers == nullptr || target == nullptr || legacy->readerCallback == nullptr)
        return FMOD::OK;
    ScriptingThreadAttachScope scope(legacy->scriptContext);
    Mutex::AutoLock lock(buffers->GetClipMutex());
    const int32_t count = static_cast<int32_t>(datalen / sizeof(float));
    ScriptingArrayPtr array = buffers->GetClipArray(count);
    if (array == nullptr)
        return FMOD::OK;
    ScriptMethodCall call(target, legacy->readerCallback);
    call.AddArray(array);
    call.contextInstanceID = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    // The script's samples are taken only when it ran without an exception.
    if (exception == nullptr && count > 0)
        std::memcpy(data, Scripting::GetArrayElementAddress(array, 0, sizeof(float)), static_cast<size_t>(count) * sizeof(float));
    return FMOD::OK;
}

FMOD::RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, FMOD::TIMEUNIT)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return FMOD::ERR_FILE_COULDNOTSEEK;
    AudioClipLegacyData* legacy = clip->m_LegacyData;
    if (legacy == nullptr)
    {
        LogNotLegacy(*clip, "static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT)");
        return FMOD::ERR_FILE_COULDNOTSEEK;
    }
    ScriptingObjectPtr target = clip->GetScriptObjectHandle().Resolve();
    if (target == nullptr || legacy->positionCallback == nullptr)
        return FMOD::OK;
    ScriptingThreadAttachScope scope(legacy->scriptContext);
    ScriptMethodCall call(target, legacy->positionCallback);
    call.AddInt(static_cast<int32_t>(position));
    call.contextInstanceID = clip->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    return FMOD::OK;
}

SoundHandle AudioClip::CreateScriptFedSound()
{
    AudioClipLegacyData& legacy = *m_LegacyData;
    FMOD::CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = static_cast<int>(sizeof(exinfo));
    exinfo.suggestedsoundtype = static_cast<FMOD::SOUND_TYPE>(legacy.soundType);
    exinfo.format = static_cast<FMOD::SOUND_FORMAT>(legacy.sampleFormat);
    exinfo.defaultfrequency = m_Frequency;
    exinfo.numchannels = m_Channels;
    exinfo.length = static_cast<unsigned>(static_cast<uint64_t>(m_Channels) * 4u * static_cast<uint64_t>(legacy.lengthInSamples));
    exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
    exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    const unsigned mode = FMOD::MODE_OPENUSER | (legacy.scriptStream ? FMOD::MODE_CREATESTREAM : FMOD::MODE_CREATESAMPLE) | FMOD::MODE_SOFTWARE |
                          FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL;
    // The reader methods run in the script runtime the clip's sound was made in, on the
    // clip's script object, which is made here on the main thread.
    legacy.scriptContext = Scripting::GetDomain();
    Scripting::GetScriptingWrapper(this);
    FMOD::RESULT result = GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this);
    CheckFMODCall(result, __FILE__, __LINE__, "GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this)");
    return m_Sound;
}

SoundHandle::Instance* CreateSoundFromMovie(AudioClip* clip)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    FMOD::CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = static_cast<int>(sizeof(exinfo));
    exinfo.length = 0xFFFFFFFFu;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kMovieFrequency;
    exinfo.format = FMOD::SOUND_FORMAT_PCM16;
    exinfo.decodebuffersize = 4096;
    exinfo.pcmreadcallback = &AudioClip::moviepcmread;
    const unsigned mode = FMOD::MODE_IGNORETAGS | FMOD::MODE_OPENUSER | FMOD::MODE_CREATESTREAM | FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_OFF;
    SoundHandle::Instance* instance = nullptr;
    FMOD::RESULT result = CreateSoundInstance(instance, nullptr, mode, clip, 0, 0, &exinfo);
    if (!manager->CheckFMODResult(result, "Failed to create FMOD sound from movie"))
        return nullptr;
    return instance;
}

SoundHandle::Instance* CreateSoundFromWebStream(AudioClip* clip)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioClipLegacyData* legacy = clip != nullptr ? clip->GetLegacyData() : nullptr;
    if (manager == nullptr || manager->GetFMODSystem() == nullptr || legacy == nullptr || legacy->webStream == nullptr)
        return nullptr;
    FMOD::CREATESOUNDEXINFO exinfo{};
    exinfo.cbsize = static_cast<int>(sizeof(exinfo));
    exinfo.numchannels = clip->m_Channels;
    exinfo.defaultfrequency = clip->m_Frequency;
    exinfo.format = static_cast<FMOD::SOUND_FORMAT>(legacy->sampleFormat);
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = KitSoundTypeOf(legacy->soundType);
    exinfo.useropen = &OpenWebStreamFile;
    exinfo.userclose = &CloseWebStreamFile;
    exinfo.userread = &ReadWebStreamFile;
    exinfo.userseek = &SeekWebStreamFile;
    constexpr unsigned kMPEGSearch = 0x8000;
    unsigned mode = FMOD::MODE_LOOP_OFF | FMOD::MODE_3D | FMOD::MODE_SOFTWARE;
    mode |= legacy->soundType == kWebSoundTypeMPEG ? kMPEGSearch : FMOD::MODE_IGNORETAGS;
    mode |= legacy->webStreamed ? FMOD::MODE_CREATESTREAM : legacy->webCompressed ? FMOD::MODE_CREATECOMPRESSEDSAMPLE : FMOD::MODE_CREATESAMPLE;
    if (legacy->soundType == kWebSoundTypeRaw)
        mode |= FMOD::MODE_OPENRAW;
    SoundHandle::Instance* instance = nullptr;
    FMOD::RESULT result = CreateSoundInstance(instance, legacy->webStreamName.c_str(), mode, clip, 0, 0, &exinfo);
    if (result != FMOD::OK)
    {
        manager->RecordLastError(result);
        return nullptr;
    }
    return instance;
}
