#include "Modules/Audio/AudioClip.h"

#include "Modules/Audio/AudioClipLegacy.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/WebStream/IWWWStream.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/StreamDataPath.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord AudioClip::s_Type;

namespace
{
bool AudioClipAudioIsOff()
{
    return GetSoundManager() == nullptr || IsAudioDisabled();
}
} // namespace

AudioClip::~AudioClip()
{
    if (m_LegacyData != nullptr)
        NuvroDelete(m_LegacyData, kMemAudio);
}

template<typename Fields>
void AudioClip::TransferFields(Fields& fields)
{
    fields.Basic("m_LoadType", m_LoadType);
    fields.Basic("m_Channels", m_Channels);
    fields.Basic("m_Frequency", m_Frequency);
    fields.Basic("m_BitsPerSample", m_BitsPerSample);
    fields.Basic("m_Length", m_Length);
    fields.Basic("m_IsTrackerFormat", m_IsTrackerFormat);
    fields.Basic("m_Ambisonic", m_Ambisonic);
    fields.Align();
    fields.Basic("m_SubsoundIndex", m_SubsoundIndex);
    fields.Basic("m_PreloadAudioData", m_PreloadAudioData);
    fields.Basic("m_LoadInBackground", m_LoadInBackground);
    fields.Basic("m_Legacy3D", m_Legacy3D);
    fields.Align();
    fields.Value("m_Resource", m_Resource);
    fields.Basic("m_CompressionFormat", m_CompressionFormat);
    fields.Align();
    if constexpr (std::is_same_v<Fields, StreamReadFields> || std::is_same_v<Fields, CheckedReadFields>)
        ConfineResourcePath();
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioClip)

void AudioClip::ConfineResourcePath()
{
    if (IsStreamDataPathAllowed(m_Resource.m_Source))
        return;
    const core::string message = FormatString("AudioClip '%s' names a resource file outside the data and bundle folders: '%s'",
                                              GetName(), m_Resource.m_Source.c_str());
    ErrorStringObject(message.c_str(), GetInstanceID());
    m_Resource = StreamedResource();
}

void AudioClip::CleanupBeforeDestroy()
{
    ReleaseSound();
    ReleaseWebStream();
    Super::CleanupBeforeDestroy();
}

void AudioClip::ApplyQualitySettings()
{
    // Only kit calls here: the hook may run on a loading thread, so the instance waits for
    // OnLoaded to join the sound manager's lists.
    if (GetAudioManagerPtr() == nullptr || AudioClipAudioIsOff() || !m_PreloadAudioData || m_LoadType == kLoadTypeStream ||
        m_Resource.m_Source.empty() || m_PendingInstance != nullptr)
        return;
    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(instance, m_Resource.m_Source.c_str(), ComputeMode(), this, static_cast<uint32_t>(m_Resource.m_Size),
                            static_cast<uint32_t>(m_Resource.m_Offset), nullptr) == FMOD::OK)
        m_PendingInstance = instance;
}

void AudioClip::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    if ((loadMode & 2) != 0)
    {
        if (m_PendingInstance != nullptr && GetSoundManager() != nullptr)
        {
            m_Sound = GetSoundManager()->IntegrateFMODSound(m_PendingInstance, m_Resource, ComputeHandleFlags(), m_SubsoundIndex,
                                                            SoundHandle::kLoadStateOpening);
            m_PendingInstance = nullptr;
        }
    }
    else if (m_PreloadAudioData && m_LoadType != kLoadTypeStream)
        RecreateSound();
}

void AudioClip::ReleaseSound()
{
    if (GetAudioManagerPtr() == nullptr || AudioClipAudioIsOff())
        return;
    m_Sound.Release();
    if (!m_Resource.m_Source.empty())
        GetSoundManager()->UnloadClip(*this);
    if (m_LegacyData != nullptr)
        m_LegacyData->scriptContext = nullptr;
}

bool AudioClip::RecreateSound()
{
    if (AudioClipAudioIsOff())
        return false;
    ReleaseSound();
    m_Sound = CreateSound();
    if (!m_Sound.IsAlive())
        return false;
    if (m_LegacyData != nullptr)
        m_LegacyData->readyState = 0;
    return true;
}

SoundHandle AudioClip::CreateSound()
{
    if (AudioClipAudioIsOff())
        return SoundHandle();
    AudioClipLegacyData* legacy = m_LegacyData;
    if (legacy != nullptr && legacy->externalSource)
    {
        // A stream that is not played while it downloads waits for the whole download.
        if (legacy->webStream != nullptr && !legacy->webStreamed && !legacy->webStream->IsDone())
            return SoundHandle();
        if (legacy->webStream == nullptr && legacy->movie == nullptr)
            return SoundHandle();
        SoundHandle::Instance* instance = legacy->webStream != nullptr ? CreateSoundFromWebStream(this) : CreateSoundFromMovie(this);
        return instance != nullptr ? GetSoundManager()->GetHandleFromFMODSound(instance, 0, this) : SoundHandle();
    }
    if (legacy != nullptr && legacy->scriptReader != 0)
        return CreateScriptFedSound();
    AcquireHandle();
    return m_Sound;
}

void RegisterAudioClipClasses()
{
    RegisterObjectClass({&SampleClip::s_Type, NamedObject::GetTypeStatic(), "SampleClip", "", "Audio", 271, sizeof(SampleClip),
                         &ProduceObjectOfType<SampleClip>});
    RegisterObjectClass({&AudioClip::s_Type, SampleClip::GetTypeStatic(), "AudioClip", "", "Audio", 83, sizeof(AudioClip),
                         &ProduceObjectOfType<AudioClip>});
}
