/*
 * Implements the built-in audio effects as components whose stored fields are the source of truth
 * and whose kit DSP is a disposable copy of them. Loading fills the fields, CheckConsistency
 * brings them into range, and each effect's Update pushes them to the DSP by parameter index. The
 * base class handles the DSP's life: it is made on request or on enabling, bypassed on disabling
 * and released before destruction. A DSP may be absent at any time, so every Update checks for it
 * before calling SetParameter. The low-pass cutoff is the exception to the pushing: it comes from
 * a curve and is set separately.
 */
#include "Modules/Audio/AudioFilter.h"

#include <algorithm>
#include <type_traits>

#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Serialization/FieldTransfer.h"

// Storage for the records that GetTypeStatic returns. RegisterAudioFilterClasses passes their
// addresses to the class registry.
TypeRecord AudioFilter::s_Type;
TypeRecord AudioChorusFilter::s_Type;
TypeRecord AudioHighPassFilter::s_Type;
TypeRecord AudioLowPassFilter::s_Type;
TypeRecord AudioDistortionFilter::s_Type;
TypeRecord AudioEchoFilter::s_Type;
TypeRecord AudioReverbFilter::s_Type;

namespace
{
// The version written with low-pass data. Stored versions up to 2 have their curve rescaled after
// loading.
constexpr int kLowPassFilterVersion = 3;
// Marks the reverb filter's preset in the type tree.
constexpr uint32_t kReverbFilterPresetFlags = 0x800000;

void ClampField(float& value, float lowest, float highest)
{
    value = std::clamp(value, lowest, highest);
}
} // namespace

// The filter base.

void AudioFilter::Init()
{
    // An existing DSP is kept, so repeated calls are harmless and never leak one.
    if (m_DSP != nullptr || IsAudioDisabled())
        return;
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr)
        return;
    // A failed creation leaves no DSP; the next request tries again.
    if (system->createDSPByType(m_Type, &m_DSP) != FMOD::OK)
    {
        // Cleared explicitly, because every other method takes a non-null m_DSP to mean a usable
        // DSP.
        m_DSP = nullptr;
        return;
    }
    // A DSP made on request for a disabled component must not be heard, so its bypass is set from
    // the enabled state at once.
    m_DSP->setBypass(!GetEnabled());
}

// Can return null, when audio is disabled, there is no system or creation failed, so callers have
// to check the result.
FMOD::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
        m_DSP->release();
    // Clearing the pointer lets a later GetOrCreateDSP make a fresh DSP and makes a second release
    // do nothing.
    m_DSP = nullptr;
}

void AudioFilter::CleanupBeforeDestroy()
{
    // Released before the base cleanup runs. From then on m_DSP is null, and an
    // UnregisterFromManager call would find nothing to bypass.
    ReleaseDSP();
    Super::CleanupBeforeDestroy();
}

void AudioFilter::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loading does not create a DSP. This only refreshes one that already exists, for instance
    // when data is loaded again into a live component.
    Update();
}

// Runs when the component is enabled: makes the DSP if needed, pushes the fields, and only then
// lifts the bypass.
void AudioFilter::RegisterWithManager()
{
    if (IsAudioDisabled())
        return;
    if (m_DSP == nullptr)
        Init();
    // The values reach the DSP before it is heard.
    Update();
    // Needed even after Init, because a DSP kept from an earlier enabling was bypassed by
    // UnregisterFromManager.
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::UnregisterFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

// Does not check m_DSP, so each caller must have made sure that it is not null.
void AudioFilter::SetParameter(int index, float value)
{
    m_DSP->setParameter(index, value);
}

// Chorus.

template<typename Fields>
void AudioChorusFilter::TransferFields(Fields& fields)
{
    // The order of these calls is the order of the values in the stream, so it must not change
    // without a new version of the data.
    fields.Basic("m_DryMix", m_DryMix);
    fields.Basic("m_WetMix1", m_WetMix1);
    fields.Basic("m_WetMix2", m_WetMix2);
    fields.Basic("m_WetMix3", m_WetMix3);
    fields.Basic("m_Delay", m_Delay);
    fields.Basic("m_Rate", m_Rate);
    fields.Basic("m_Depth", m_Depth);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioChorusFilter)

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_DryMix, 0.0f, 1.0f);
    ClampField(m_WetMix1, 0.0f, 1.0f);
    ClampField(m_WetMix2, 0.0f, 1.0f);
    ClampField(m_WetMix3, 0.0f, 1.0f);
    ClampField(m_Delay, 0.1f, 100.0f);
    ClampField(m_Rate, 0.0f, 20.0f);
    ClampField(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // The position in this array is the kit's parameter index, from 0 for the dry mix to 6 for the
    // depth. The loop's bound is written by hand and must match the number of entries.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

// High-pass.

template<typename Fields>
void AudioHighPassFilter::TransferFields(Fields& fields)
{
    fields.Basic("m_CutoffFrequency", m_CutoffFrequency);
    fields.Basic("m_HighpassResonanceQ", m_HighpassResonanceQ);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioHighPassFilter)

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_CutoffFrequency, 10.0f, 22000.0f);
    ClampField(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Unlike the low-pass filter, the cutoff here is a plain stored field, so both parameters are
    // pushed together.
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

// Low-pass.

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_LOWPASS)
{
}

template<typename Fields>
void AudioLowPassFilter::TransferFields(Fields& fields)
{
    fields.Version(kLowPassFilterVersion);
    // Only field types with kChecked look at the stored version. For the others the branch is not
    // compiled, so they need no GetTransfer.
    if constexpr (Fields::kChecked)
    {
        if (fields.GetTransfer().IsStoredVersionAtMost(2))
            m_NeedToNormalizeCurve = true;
    }
    fields.Basic("m_LowpassResonanceQ", m_LowpassResonanceQ);
    TransferMemberValue(fields, "lowpassLevelCustomCurve", m_LowpassLevelCustomCurve);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioLowPassFilter)

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_LowpassResonanceQ, 1.0f, 10.0f);
    // A curve without keys has no level to give, so data that stored an empty one gets the one-key
    // default.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        SetDefaultCurve();
}

void AudioLowPassFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LowpassResonanceQ = 1.0f;
    SetDefaultCurve();
}

void AudioLowPassFilter::OnLoaded(int loadMode)
{
    // The base pushes values before the curve is rescaled. That order does no harm, because Update
    // sends the resonance and not the curve.
    Super::OnLoaded(loadMode);
    if (!m_NeedToNormalizeCurve)
        return;
    GameObject* gameObject = GetGameObject();
    // The distance range belongs to the AudioSource on the same game object. Without one there is
    // nothing to scale by, and the curve stays as loaded.
    AudioSource* source = gameObject != nullptr ? gameObject->QueryComponent<AudioSource>() : nullptr;
    // Turns distances into fractions of the source's maximum: with a maximum of 500, a key at 250
    // moves to 0.5.
    if (source != nullptr)
        m_LowpassLevelCustomCurve.ScaleTimeAxis(1.0f / source->m_MaxDistance);
}

void AudioLowPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Index 1 is the resonance. Index 0, the cutoff, is written only by SetCutoffParameter, so
    // this call cannot overwrite the value the owner set.
    SetParameter(1, m_LowpassResonanceQ);
}

float AudioLowPassFilter::GetCutoffFrequency() const
{
    // Computed from the curve and not read from the DSP, so a value given to SetCutoffParameter
    // does not show here.
    return GetLowPassCutoffFrequency(m_LowpassLevelCustomCurve);
}

void AudioLowPassFilter::SetCutoffFrequency(float hz)
{
    // Maps 10 to 22000 Hz onto a level of 0 to 1: 11005 Hz gives 10995 / 21990 = 0.5. Values
    // outside that range are held at the ends by the next line.
    float level = (hz - 10.0f) / 21990.0f;
    level = level < 0.0f ? 0.0f : std::min(level, 1.0f);
    const Keyframe key(0.0f, level);
    m_LowpassLevelCustomCurve.AssignKeys(&key, &key + 1);
    // A NaN frequency passes through the comparisons above unchanged, so the key made from it has
    // to be dropped here.
    m_LowpassLevelCustomCurve.DropNonFiniteKeys();
    m_LowpassLevelCustomCurve.InvalidateCache();
}

void AudioLowPassFilter::SetCutoffParameter(float hz)
{
    if (m_DSP != nullptr)
        SetParameter(0, hz);
}

void AudioLowPassFilter::SetDefaultCurve()
{
    // A single key at time 0 gives the same level at every distance. The pair of pointers below is
    // a range of exactly one key.
    const Keyframe key(0.0f, kDefaultLowPassCurveLevel);
    m_LowpassLevelCustomCurve.AssignKeys(&key, &key + 1);
    m_LowpassLevelCustomCurve.InvalidateCache();
}

// Distortion.

template<typename Fields>
void AudioDistortionFilter::TransferFields(Fields& fields)
{
    fields.Basic("m_DistortionLevel", m_DistortionLevel);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioDistortionFilter)

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampField(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    if (m_DSP != nullptr)
        SetParameter(0, m_DistortionLevel);
}

// Echo.

template<typename Fields>
void AudioEchoFilter::TransferFields(Fields& fields)
{
    // The wet mix is stored before the dry mix, while Update sends the dry mix first, at the lower
    // index.
    fields.Basic("m_Delay", m_Delay);
    fields.Basic("m_DecayRatio", m_DecayRatio);
    fields.Basic("m_WetMix", m_WetMix);
    fields.Basic("m_DryMix", m_DryMix);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioEchoFilter)

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The stored delay is compared as a signed value, so a wrapped negative one rises to 10.
    const int32_t delay = static_cast<int32_t>(m_Delay);
    // A stored 4294967295 reads as -1 and becomes 10, while 6000 becomes 5000. The result is
    // always positive, so the cast back to unsigned keeps its value.
    m_Delay = static_cast<uint32_t>(std::clamp<int32_t>(delay, 10, 5000));
    ClampField(m_DecayRatio, 0.0f, 1.0f);
    ClampField(m_WetMix, 0.0f, 1.0f);
    ClampField(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(0, static_cast<float>(m_Delay));
    SetParameter(1, m_DecayRatio);
    // The indices jump from 1 to 3. Parameter 2 is not stored by this component and keeps the
    // value the kit gave it.
    SetParameter(3, m_DryMix);
    SetParameter(4, m_WetMix);
}

// Reverb.

template<typename Fields>
void AudioReverbFilter::TransferFields(Fields& fields)
{
    ReverbFilterParameters& p = m_Parameters;
    fields.Basic("m_DryLevel", p.dryLevel);
    fields.Basic("m_Room", p.room);
    fields.Basic("m_RoomHF", p.roomHF);
    fields.Basic("m_DecayTime", p.decayTime);
    fields.Basic("m_DecayHFRatio", p.decayHFRatio);
    fields.Basic("m_ReflectionsLevel", p.reflectionsLevel);
    fields.Basic("m_ReverbLevel", p.reverbLevel);
    fields.Basic("m_ReverbDelay", p.reverbDelay);
    fields.Basic("m_Diffusion", p.diffusion);
    fields.Basic("m_Density", p.density);
    fields.Basic("m_HFReference", p.hfReference);
    fields.Basic("m_RoomLF", p.roomLF);
    fields.Basic("m_LFReference", p.lfReference);
    // The reflections delay comes near the end of the stream, but it is the seventh value that
    // Update sends. The two orders must be kept apart.
    fields.Basic("m_ReflectionsDelay", p.reflectionsDelay);
    fields.Basic("m_ReverbPreset", p.preset, kReverbFilterPresetFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioReverbFilter)

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ReverbFilterParameters& p = m_Parameters;
    ClampField(p.dryLevel, -10000.0f, 0.0f);
    ClampField(p.room, -10000.0f, 0.0f);
    ClampField(p.roomHF, -10000.0f, 0.0f);
    ClampField(p.decayTime, 0.1f, 20.0f);
    ClampField(p.decayHFRatio, 0.1f, 2.0f);
    ClampField(p.reflectionsLevel, -10000.0f, 1000.0f);
    ClampField(p.reverbLevel, -10000.0f, 2000.0f);
    ClampField(p.reverbDelay, 0.0f, 0.1f);
    ClampField(p.diffusion, 0.0f, 100.0f);
    ClampField(p.density, 0.0f, 100.0f);
    ClampField(p.hfReference, 20.0f, 20000.0f);
    ClampField(p.roomLF, -10000.0f, 0.0f);
    ClampField(p.lfReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ResetToDefaults()
{
    Super::ResetToDefaults();
    // Takes the defaults from the struct's own initializers, so they are kept in one place.
    m_Parameters = ReverbFilterParameters();
}

void AudioReverbFilter::Update()
{
    // Runs before the DSP check, so the stored parameters follow the preset even while there is no
    // DSP.
    ApplyReverbPreset(m_Parameters);
    if (m_DSP == nullptr)
        return;
    const ReverbFilterParameters& p = m_Parameters;
    // Listed in the kit's parameter order, index 0 to 13, which differs from the stream's. The
    // preset itself is not sent, only the values it leads to.
    const float values[] = {p.dryLevel,   p.room,        p.roomHF,    p.decayTime, p.decayHFRatio, p.reflectionsLevel, p.reflectionsDelay,
                            p.reverbLevel, p.reverbDelay, p.diffusion, p.density,   p.hfReference,  p.roomLF,           p.lfReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

void AudioReverbFilter::SetReverbPreset(int32_t preset)
{
    m_Parameters.preset = preset;
    ApplyReverbPreset(m_Parameters);
    Update();
}

void RegisterAudioFilterClasses()
{
    // The base has no factory function, because its Update is pure virtual and no object of it can
    // be made. The effect classes name it as their parent.
    RegisterObjectClass({&AudioFilter::s_Type, Behaviour::GetTypeStatic(), "AudioFilter", "", "Audio", 181, sizeof(AudioFilter), nullptr});
    RegisterObjectClass({&AudioReverbFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioReverbFilter", "", "Audio", 164, sizeof(AudioReverbFilter),
                         &ProduceObjectOfType<AudioReverbFilter>});
    RegisterObjectClass({&AudioHighPassFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioHighPassFilter", "", "Audio", 165,
                         sizeof(AudioHighPassFilter), &ProduceObjectOfType<AudioHighPassFilter>});
    RegisterObjectClass({&AudioChorusFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioChorusFilter", "", "Audio", 166, sizeof(AudioChorusFilter),
                         &ProduceObjectOfType<AudioChorusFilter>});
    RegisterObjectClass({&AudioEchoFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioEchoFilter", "", "Audio", 168, sizeof(AudioEchoFilter),
                         &ProduceObjectOfType<AudioEchoFilter>});
    RegisterObjectClass({&AudioLowPassFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioLowPassFilter", "", "Audio", 169,
                         sizeof(AudioLowPassFilter), &ProduceObjectOfType<AudioLowPassFilter>});
    RegisterObjectClass({&AudioDistortionFilter::s_Type, AudioFilter::GetTypeStatic(), "AudioDistortionFilter", "", "Audio", 170,
                         sizeof(AudioDistortionFilter), &ProduceObjectOfType<AudioDistortionFilter>});
}
