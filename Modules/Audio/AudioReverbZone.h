#pragma once
// AudioReverbZone: one 3D reverb of the sound kit at the game object's position, with a
// minimum and a maximum distance, its values taken from a preset row or from its own
// stored values (preset 27 and above). While registered it is active and listed with the
// audio manager, whose frame update moves the kit reverb with the Transform.
//
// Stream form after the Behaviour part: min and max distance, preset, room, room HF,
// decay time, decay HF ratio, reflections, reflections delay, reverb, reverb delay, HF
// reference, diffusion, density, LF reference, room LF (4 bytes each).

#include "Modules/Audio/AudioManagedObjects.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Serialization/TransferFwd.h"

class AudioReverbZone : public Behaviour, public AudioReverbZoneEntry
{
public:
    typedef Behaviour Super;

    AudioReverbZone(MemLabelId label, int creationMode);
    ~AudioReverbZone() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // The frame update: the kit reverb follows the position and the distances.
    void Update() override;
    void Init() override;
    void ReleaseReverb() override;

    // The kit record of a preset: a table row whole, or row 0 with the zone's values.
    FMOD::REVERB_PROPERTIES GetReverbProperties(int32_t preset) const;
    void ApplyPreset();
    void UpdateReverb();

    FMOD::Reverb* GetFMODReverb() const { return m_FMODReverb; }

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = -1000;
    int32_t m_RoomHF = -100;
    int32_t m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int32_t m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int32_t m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_LFReference = 250.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;

private:
    FMOD::VECTOR GetWorldPosition() const;

    FMOD::Reverb* m_FMODReverb = nullptr;
};

void RegisterAudioReverbZoneClass();
