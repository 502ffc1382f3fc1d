// The audio source's parameters: the stored form (with the upgrades of older data),
// range checks, setters, the dry and wet groups with their routing, the filter chain and
// the spatializer.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioMixer.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Keeps an audio source's parameters valid and carries them to its voices and channel groups.
// TransferFields reads and writes the stored form and upgrades older data; CheckConsistency brings
// values into range and fills empty curves. ApplySettings pushes the current parameters out: it
// routes the groups, updates pitch and loop, creates or drops the spatializer and ends with the
// parameter cache. SetupGroups makes the groups, ApplyOutputGroup links them and calls
// ApplyFilters, which rebuilds the effect chain. The spatializer and ambisonic updates copy
// matrices from the cache, so they must run after it has been refreshed.
constexpr int kAudioSourceVersion = 4;

void ReplaceKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.AssignKeys(keys.begin(), keys.end());
    // The curve keeps cached evaluation data, so edited keys count only after this call.
    curve.InvalidateCache();
}

// Times in distance units become normalized distance.
void RescaleCurveTime(AnimationCurve& curve, float maxDistance)
{
    const float factor = 1.0f / maxDistance;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        Keyframe& key = curve.GetKey(i);
        key.time *= factor;
        // Slopes are value per unit of time, so they scale the other way. With a max distance of
        // 500, a key at 250 moves to 0.5 and its slope of -0.002 becomes -1. The max distance must
        // not be 0, which TransferFields checks.
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    curve.InvalidateCache();
}

void ClampSingleKey(AnimationCurve& curve, float maximum)
{
    // A single key is a constant level, so it is held to the range like a plain number, 1.5
    // becoming 1 for a maximum of 1. Curves with more keys are left as they are.
    if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, maximum);
        curve.InvalidateCache();
    }
}
} // namespace

template<typename Fields>
void AudioSource::TransferLegacyFields(Fields& fields)
{
    // Version 1: a volume range and a rolloff factor, from which the custom curve is built.
    fields.Reference("m_audioClip", m_AudioClip, "AudioClip");
    fields.Basic("m_PlayOnAwake", m_PlayOnAwake);
    fields.Basic("m_Volume", m_Volume);
    fields.Basic("m_Pitch", m_Pitch);
    float minVolume = 0, maxVolume = 1, rolloffFactor = 1;
    fields.Basic("m_MinVolume", minVolume);
    fields.Basic("m_MaxVolume", maxVolume);
    fields.Basic("m_RolloffFactor", rolloffFactor);
    fields.Basic("Loop", m_Loop);
    // Has to follow the reads above, because the curve takes in m_Volume as well as the three
    // locals. The custom mode set below makes the source use the curve.
    BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
    m_RolloffMode = kRolloffCustom;
}

template<typename Fields>
void AudioSource::TransferFields(Fields& fields)
{
    fields.Version(kAudioSourceVersion);
    if constexpr (Fields::kChecked)
    {
        // Kept for CheckConsistency, which treats sources from older data differently. It is set
        // before the version 1 branch returns, so that data is marked too.
        m_LegacyData = !fields.GetTransfer().IsStoredVersion(kAudioSourceVersion);
        if (fields.GetTransfer().IsStoredVersion(1))
        {
            TransferLegacyFields(fields);
            return;
        }
    }
    // Names and order from here on are the stored format; moving a field, or an Align after a run
    // of bools, makes existing data read wrongly.
    fields.Reference("OutputAudioMixerGroup", m_OutputAudioMixerGroup, "AudioMixerGroup");
    fields.Reference("m_audioClip", m_AudioClip, "AudioClip");
    fields.Basic("m_PlayOnAwake", m_PlayOnAwake);
    fields.Align();
    fields.Basic("m_Volume", m_Volume);
    fields.Basic("m_Pitch", m_Pitch);
    fields.Basic("Loop", m_Loop);
    fields.Basic("Mute", m_Mute);
    fields.Basic("Spatialize", m_Spatialize);
    fields.Basic("SpatializePostEffects", m_SpatializePostEffects);
    fields.Align();
    fields.Basic("Priority", m_Priority);
    fields.Basic("DopplerLevel", m_DopplerLevel);
    fields.Basic("MinDistance", m_MinDistance);
    fields.Basic("MaxDistance", m_MaxDistance);
    fields.Basic("Pan2D", m_Pan2D);
    fields.Basic("rolloffMode", m_RolloffMode);
    fields.Basic("BypassEffects", m_BypassEffects);
    fields.Basic("BypassListenerEffects", m_BypassListenerEffects);
    fields.Basic("BypassReverbZones", m_BypassReverbZones);
    fields.Align();
    TransferMemberValue(fields, "rolloffCustomCurve", m_RolloffCustomCurve);
    TransferMemberValue(fields, "panLevelCustomCurve", m_PanLevelCustomCurve);
    TransferMemberValue(fields, "spreadCustomCurve", m_SpreadCustomCurve);
    TransferMemberValue(fields, "reverbZoneMixCustomCurve", m_ReverbZoneMixCustomCurve);
    if constexpr (Fields::kChecked)
    {
        // Version 2 kept its curves in distance units.
        if (fields.GetTransfer().IsStoredVersion(2) && m_MaxDistance != 0)
        {
            RescaleCurveTime(m_RolloffCustomCurve, m_MaxDistance);
            RescaleCurveTime(m_PanLevelCustomCurve, m_MaxDistance);
            RescaleCurveTime(m_SpreadCustomCurve, m_MaxDistance);
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioSource)

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    // The old rolloff: with a factor of 1 and volume 1, distance 2 gives a denominator of 2 and a
    // level of 0.5. Near the source the denominator can reach 0, as at distance 0 with that
    // factor, and the attenuation is then taken as 1. Volume is multiplied in before the limits
    // apply, so minVolume holds even for a source with a low volume.
    auto level = [&](float d) {
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        const float attenuation = denominator > 0 ? 1.0f / denominator : 1.0f;
        return std::max(minVolume, std::min(maxVolume, m_Volume * attenuation));
    };
    dynamic_array<Keyframe> keys;
    keys.push_back(Keyframe(0.0f, level(0.0f)));
    // Distances double from key to key, so keys lie densest near the source, where the level
    // changes fastest. For a max distance of 500 they run 0.1, 0.2, 0.4 up to 409.6, thirteen keys
    // between the two end keys.
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        Keyframe key(d, level(d));
        // Each slope is measured over a tenth of the distance, on its own side: at 0.4 the left
        // one spans 0.36 to 0.4 and the right one 0.4 to 0.44. The two can differ where a volume
        // limit cuts in.
        const float step = d / 10.0f;
        key.inSlope = (level(d) - level(d - step)) / step;
        key.outSlope = (level(d + step) - level(d)) / step;
        keys.push_back(key);
    }
    keys.push_back(Keyframe(m_MaxDistance, level(m_MaxDistance)));
    m_RolloffCustomCurve.AssignKeys(keys.begin(), keys.end());
    m_RolloffCustomCurve.InvalidateCache();
}

const AnimationCurve& AudioSource::DefaultRolloffCurve()
{
    // Built once on first use and then copied into each source that needs it, so later edits of a
    // source's curve do not reach it.
    static const AnimationCurve kCurve = [] {
        AnimationCurve curve;
        ReplaceKeys(curve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
        return curve;
    }();
    return kCurve;
}

void AudioSource::SetDefaultCurveKeys()
{
    m_RolloffCustomCurve = DefaultRolloffCurve();
    ReplaceKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 0.0f)});
    ReplaceKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    ReplaceKeys(m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
}

void AudioSource::ResetToDefaults()
{
    Super::ResetToDefaults();
    // These values repeat the member initializers in the header, so change both together. The clip
    // and the output mixer group are not reset.
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    SetDefaultCurveKeys();
    m_Cache = AudioSourceParameterCache();
    m_ExtensionProperties.clear();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The min distance wins here: with min 1 and max 0.5, the max is raised to about 1.000001.
    // ApplySettings solves the same conflict the other way.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 1e-6f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
        m_RolloffCustomCurve = DefaultRolloffCurve();
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        ReplaceKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        ReplaceKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        ReplaceKeys(m_ReverbZoneMixCustomCurve, {Keyframe(0.0f, 1.0f)});
    ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    ClampSingleKey(m_PanLevelCustomCurve, 1.0f);
    ClampSingleKey(m_SpreadCustomCurve, 1.0f);
    ClampSingleKey(m_ReverbZoneMixCustomCurve, 1.1f);
    // Older data made a source 2D through its clip: such a source stays 2D.
    AudioClip* clip = GetAudioClip();
    // Applies only to a single-key pan level, since a curve with more keys already describes how
    // the source blends over distance. The reverb mix is zeroed with it, through its first key.
    if (m_LegacyData && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->m_Legacy3D)
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        m_PanLevelCustomCurve.InvalidateCache();
        if (m_ReverbZoneMixCustomCurve.GetKeyCount() > 0)
        {
            m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
            m_ReverbZoneMixCustomCurve.InvalidateCache();
        }
    }
}

void AudioSource::OnLoaded(int loadMode)
{
    if (IsRegistered())
    {
        if ((loadMode & (0x1 | 0x4 | 0x8)) != 0)
            if (GameObject* gameObject = GetGameObject())
                if (Transform* transform = gameObject->QueryComponent<Transform>())
                    m_Cache.position = transform->GetPosition();
        ApplySettings();
    }
    else if (GameObject* gameObject = GetGameObject(); gameObject != nullptr && gameObject->QueryComponent<Transform>() != nullptr)
        UpdateParameterCache();
    Super::OnLoaded(loadMode);
}

// A refused value leaves m_Pitch and the voices as they were. An accepted one is stored without a
// range limit; CheckConsistency holds it to -3 to 3.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (AudioClip* clip = GetAudioClip())
        if (pitch < 0 && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
        {
            WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                                "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                                GetInstanceID());
            return;
        }
    m_Pitch = pitch;
    if (m_Channel.IsValid())
    {
        m_Channel->m_Pitch = pitch;
        m_Channel->UpdatePitch();
    }
    for (SoundChannel& oneShot : m_OneShots)
        if (oneShot.IsValid())
        {
            oneShot->m_Pitch = pitch;
            oneShot->UpdatePitch();
        }
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel.IsValid())
        m_Channel->SetLoop(loop);
    for (SoundChannel& oneShot : m_OneShots)
        if (oneShot.IsValid())
            oneShot->SetLoop(false);
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // The flag and the DSP go together, and SetupGroups creates or releases the DSP when they
    // differ. While creation keeps failing they go on differing, so each later call tries again.
    if (spatialize != (m_SpatializerDSP != nullptr))
        SetupGroups();
}

void AudioSource::ApplySettings()
{
    ApplyOutputGroup();
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // The max distance wins here: min 10 with max 5 gives 5 for both.
    m_MinDistance = m_MinDistance < 0 ? 0.0f : std::min(m_MinDistance, m_MaxDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    UpdateParameterCache();
}

// Can be called repeatedly: what exists is kept and only missing objects are created. Play,
// PlayOneShot and AttachChannel rely on this before they route a channel.
void AudioSource::SetupGroups()
{
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr)
        return;
    if (m_DryGroup == nullptr && !FMOD_CHECKED(system->createChannelGroup("ASrcDryGroup", &m_DryGroup)))
        m_DryGroup = nullptr;
    if (m_WetGroup == nullptr && !FMOD_CHECKED(system->createChannelGroup("ASrcWetGroup", &m_WetGroup)))
        m_WetGroup = nullptr;
    if (!m_Spatialize)
    {
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
            FMOD_CHECKED(m_SpatializerDSP->release());
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Without a spatializer in the settings the source simply plays unspatialized; a warning
        // comes only when one is named but cannot be found or created.
        if (manager != nullptr && !manager->m_SpatializerPlugin.empty())
        {
            if (AudioPluginEffect* plugin = manager->FindSpatializerPlugin())
            {
                m_SpatializerDSP = plugin->CreateDSP(system, nullptr, nullptr, nullptr, &m_SpatializerData);
                if (m_SpatializerDSP != nullptr)
                    ApplyFilters();
                else
                    WarningStringObject("Audio source failed to initialize audio spatializer. Please check that the project audio settings and "
                                        "make sure that the selected spatializer is compatible with the target.",
                                        GetInstanceID());
            }
            else
                WarningStringObject("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                                    "project settings, but the associated plugin was not found or initialized properly. Please make sure "
                                    "that the selected spatializer is compatible with the target.",
                                    GetInstanceID());
        }
    }
    ApplyOutputGroup();
    if (AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->WakeOutputChain();
}

AudioMixerGroup* AudioSource::GetOutputMixerGroup() const
{
    Object* object = m_OutputAudioMixerGroup.Get();
    return object != nullptr && object->IsDerivedFrom(AudioMixerGroup::GetTypeStatic()) ? static_cast<AudioMixerGroup*>(object) : nullptr;
}

void AudioSource::RerouteIfOutputTo(const AudioMixerEntry* mixer)
{
    AudioMixerGroup* group = GetOutputMixerGroup();
    if (mixer == nullptr || (group != nullptr && group->GetAudioMixer() == static_cast<const AudioMixer*>(mixer)))
        ApplyOutputGroup();
}

void AudioSource::ApplyOutputGroup()
{
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    FMOD::ChannelGroup* target = nullptr;
    if (AudioMixerGroup* group = GetOutputMixerGroup())
        if (AudioMixer* mixer = group->GetAudioMixer())
            target = mixer->GetGroupChannelGroup(group->m_GroupID);
    // Reached without a mixer group, and also when the mixer has no channel group for it, so the
    // sound falls back to the manager's groups.
    if (target == nullptr)
        target = m_BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume() : manager->GetChannelGroup_FX_UseVolume();
    FMOD::ChannelGroup* parentGroup = nullptr;
    if (m_BypassEffects)
    {
        if (FMOD_CHECKED(m_DryGroup->getParentGroup(&parentGroup)) && parentGroup != target && target != nullptr)
        {
            FMOD::ChannelGroup* newParentGroup = target;
            FMOD_CHECKED(newParentGroup->addGroup(m_DryGroup));
        }
    }
    else if (FMOD_CHECKED(m_DryGroup->getParentGroup(&parentGroup)) && parentGroup != m_WetGroup)
        FMOD_CHECKED(m_WetGroup->addGroup(m_DryGroup));
    // The wet group is linked to the output even with BypassEffects, when the dry group goes past
    // it, so clearing the flag only has to move the dry group.
    parentGroup = nullptr;
    if (FMOD_CHECKED(m_WetGroup->getParentGroup(&parentGroup)) && parentGroup != target && target != nullptr)
    {
        FMOD::ChannelGroup* newParentGroup = target;
        FMOD_CHECKED(newParentGroup->addGroup(m_WetGroup));
    }
    ApplyFilters();
}

void AudioSource::CollectFilterDSPs(dynamic_array<FMOD::DSP*>& dsps, bool create)
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilterEntry* filter = dynamic_cast<AudioFilterEntry*>(component))
            dsp = filter->GetOrCreateDSP();
        else if (component != nullptr && component->IsDerivedFrom(NovaBehaviour::GetTypeStatic()))
        {
            NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(component);
            dsp = create ? behaviour->GetOrCreateAudioFilterDSP() : behaviour->GetAudioFilterDSP();
        }
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    dynamic_array<FMOD::DSP*> dsps;
    CollectFilterDSPs(dsps, true);
    FMOD::DSP* played = m_PlayedFilter != nullptr ? m_PlayedFilter->GetDSP() : nullptr;
    for (FMOD::DSP* dsp : dsps)
    {
        // Taking this one out would cut off the channel that plays it.
        if (dsp == played)
            continue;
        // Removed before it is added, as ApplyFilters runs many times and a DSP must not stand in
        // the chain twice. Adding them all afresh also lets the chain follow the component order.
        FMOD_CHECKED(dsp->remove());
        FMOD_CHECKED(m_WetGroup->addDSP(dsp, 0));
    }
    if (m_SpatializerDSP != nullptr)
    {
        FMOD_CHECKED(m_SpatializerDSP->remove());
        // The dry group feeds the wet group, so a spatializer there works before the filters, and
        // one in the wet group joins them. With BypassEffects the dry group is the only choice,
        // since the sound no longer passes the wet group.
        if (m_BypassEffects || !m_SpatializePostEffects)
        {
            if (m_DryGroup != nullptr)
                FMOD_CHECKED(m_DryGroup->addDSP(m_SpatializerDSP, NULL));
        }
        else
            FMOD_CHECKED(m_WetGroup->addDSP(m_SpatializerDSP, NULL));
    }
    SetSpatializerActive(!m_SpatializerInactive);
}

// Switches the built-in filters along with the spatializer. BypassEffects turns off only the
// filters: with active and the bypass both true, the spatializer runs and the filters do not.
void AudioSource::SetSpatializerActive(bool active)
{
    if (m_SpatializerDSP != nullptr)
        FMOD_CHECKED(m_SpatializerDSP->setActive(active));
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilterEntry* filter = dynamic_cast<AudioFilterEntry*>(gameObject->GetComponentAt(i)))
            if (FMOD::DSP* dsp = filter->GetOrCreateDSP())
                FMOD_CHECKED(dsp->setActive(active && !m_BypassEffects));
}

void AudioSource::UpdateSpatializerData()
{
    if (m_SpatializerData == nullptr)
        return;
    std::copy(m_Cache.listenerMatrix, m_Cache.listenerMatrix + 16, m_SpatializerData->listenermatrix);
    std::copy(m_Cache.sourceMatrix, m_Cache.sourceMatrix + 16, m_SpatializerData->sourcematrix);
}

void AudioSource::SetupAmbisonicDecoder(const SoundChannel& channel)
{
    // The block is made once and kept for later voices, so parameter values carry over from one
    // start to the next. The decoder gets a pointer to it, so it must outlive the decoder.
    if (m_AmbisonicData == nullptr)
        m_AmbisonicData = NuvroNew<AudioAmbisonicData>(kMemAudio);
    AudioManager* manager = GetAudioManagerPtr();
    const uint32_t kind = static_cast<uint32_t>(kAudioEffectDefinitionFlagAmbisonicDecoder);
    if (AudioPluginEffect* plugin = manager != nullptr ? manager->FindAmbisonicDecoderPlugin(kind) : nullptr)
    {
        const size_t count = static_cast<size_t>(plugin->GetDefinition().numparameters);
        // Infinity marks a value nobody has set yet. The list is reset only when the decoder has
        // another number of parameters, so set values survive a restart.
        if (m_AmbisonicData->parameters.size() != count)
        {
            m_AmbisonicData->parameters.clear();
            m_AmbisonicData->parameters.resize_initialized(count, std::numeric_limits<float>::infinity());
        }
    }
    if (!channel.IsValid())
        return;
    SoundChannelInstance& proxy = *channel.Get();
    if (proxy.GetAmbisonicDSP() == nullptr)
        proxy.AttachAmbisonicDecoder(kind, m_AmbisonicData);
    FMOD::DSP* decoder = proxy.GetAmbisonicDSP();
    if (decoder == nullptr)
    {
        WarningStringObject("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be created successfully. "
                            "Make sure an ambisonic decoder is selected in the audio settings.",
                            GetInstanceID());
        return;
    }
    // Values set earlier go to the decoder; unknown ones are read from it.
    for (size_t i = 0; i < m_AmbisonicData->parameters.size(); ++i)
    {
        float& value = m_AmbisonicData->parameters[i];
        // With infinity, 0.5, infinity the second value is written to the decoder and the other
        // two are read back. Infinity equals itself, so a plain comparison works.
        if (value != std::numeric_limits<float>::infinity())
            FMOD_CHECKED(decoder->setParameter(static_cast<int>(i), value));
        else
        {
            float current = 0;
            if (decoder->getParameter(static_cast<int>(i), &current, nullptr, 0) == FMOD::OK)
                value = current;
        }
    }
}

void AudioSource::UpdateAmbisonicData()
{
    if (m_AmbisonicData == nullptr)
        return;
    std::copy(m_Cache.listenerMatrix, m_Cache.listenerMatrix + 16, m_AmbisonicData->listenermatrix);
    std::copy(m_Cache.sourceMatrix, m_Cache.sourceMatrix + 16, m_AmbisonicData->sourcematrix);
    m_AmbisonicData->ambisonicOutChannels = m_Cache.speakerChannels;
}

void AudioSource::AddExtensionProperty(int32_t extensionName, int32_t propertyName, float value)
{
    m_ExtensionProperties.push_back(ExtensionProperty{extensionName, propertyName, value});
}

// An index out of range gives 0, as in the two readers below, so callers compare with
// GetNumExtensionProperties to tell it from a stored 0.
int32_t AudioSource::ReadExtensionName(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].extensionName : 0;
}

int32_t AudioSource::ReadExtensionPropertyName(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].propertyName : 0;
}

float AudioSource::ReadExtensionPropertyValue(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].value : 0.0f;
}

void AudioSource::ClearExtensionProperties(int32_t extensionName)
{
    // The last record fills each gap, which is why the loop runs backwards: that record has
    // already been checked. Order is not kept: clearing A from A, B, A, C leaves C, B.
    for (size_t i = m_ExtensionProperties.size(); i-- > 0;)
        if (m_ExtensionProperties[i].extensionName == extensionName)
        {
            m_ExtensionProperties[i] = m_ExtensionProperties.back();
            m_ExtensionProperties.pop_back();
        }
}
