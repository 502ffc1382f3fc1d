#pragma once
// The built-in filter components: each owns one kit DSP of a fixed effect type, which the
// audio source or listener of the same game object puts into its own chain. The filter
// makes the DSP on demand, keeps its bypass in step with the enabled state, pushes its
// stored values when it is enabled or loaded, and releases the DSP when destroyed.
// Disabling only bypasses the DSP: it stays in the owner's chain.
//
// Stream forms after the Behaviour part (4 bytes per value):
//   chorus: dry mix, wet mix 1, 2, 3, delay, rate, depth
//   high-pass: cutoff, resonance Q
//   low-pass (version 3): resonance Q, the level curve over normalized distance
//   distortion: level
//   echo: delay (unsigned), decay ratio, wet mix, dry mix
//   reverb: dry level, room, room HF, decay time, decay HF ratio, reflections, reverb,
//           reverb delay, diffusion, density, HF reference, room LF, LF reference,
//           reflections delay, preset

#include <cstdint>

#include "Modules/Audio/AudioFilterParameters.h"
#include "Modules/Audio/AudioManagedObjects.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/TransferFwd.h"

class AudioFilter : public Behaviour, public AudioFilterEntry
{
public:
    typedef Behaviour Super;

    AudioFilter(MemLabelId label, int creationMode, FMOD::DSP_TYPE type) : Behaviour(label, creationMode), m_Type(type) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Makes the DSP when audio runs and there is none yet; bypassed unless enabled.
    void Init();
    FMOD::DSP* GetOrCreateDSP() override;
    FMOD::DSP* GetDSP() const override { return m_DSP; }
    void ReleaseDSP() override;
    // Pushes the stored values to the DSP, when there is one.
    void Update() override = 0;

    FMOD::DSP_TYPE GetEffectType() const { return m_Type; }

protected:
    void SetParameter(int index, float value);

    FMOD::DSP* m_DSP = nullptr;
    FMOD::DSP_TYPE m_Type;
};

class AudioChorusFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioChorusFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_CHORUS) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};

class AudioHighPassFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioHighPassFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_HIGHPASS) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;

    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;
};

class AudioLowPassFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioLowPassFilter(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnLoaded(int loadMode) override;
    // Pushes the resonance only: the cutoff is set by the owner from the curve.
    void Update() override;
    const AnimationCurve* GetDistanceLevelCurve() const override { return &m_LowpassLevelCustomCurve; }

    // The cutoff of the curve's first key (the default curve's when it has none).
    float GetCutoffFrequency() const;
    // Makes the curve one key at time 0 of the cutoff's level; the DSP is left alone.
    void SetCutoffFrequency(float hz);
    // Sets the DSP's cutoff, when there is a DSP.
    void SetCutoffParameter(float hz);
    void SetDefaultCurve();

    AnimationCurve m_LowpassLevelCustomCurve;
    float m_LowpassResonanceQ = 1.0f;
    // Data of version 2 and older kept the curve in distance units.
    bool m_NeedToNormalizeCurve = false;
};

class AudioDistortionFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioDistortionFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_DISTORTION) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;

    float m_DistortionLevel = 0.5f;
};

class AudioEchoFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioEchoFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_ECHO) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Update() override;

    uint32_t m_Delay = 500;
    float m_DecayRatio = 0.5f;
    float m_DryMix = 1.0f;
    float m_WetMix = 1.0f;
};

class AudioReverbFilter : public AudioFilter
{
public:
    typedef AudioFilter Super;
    AudioReverbFilter(MemLabelId label, int creationMode) : AudioFilter(label, creationMode, FMOD::DSP_TYPE_SFXREVERB) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    // Applies the preset, then pushes the 14 values.
    void Update() override;
    void SetReverbPreset(int32_t preset);

    ReverbFilterParameters m_Parameters;
};

void RegisterAudioFilterClasses();
