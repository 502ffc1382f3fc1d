/*
 * Keeps one kit reverb in step with a zone's preset, values, distances and Transform.
 * GetReverbProperties builds the kit record from a preset row or the zone's fields; ApplyPreset
 * copies that record back into the fields, and UpdateReverb sends it to the kit. Registration
 * creates the reverb if there is none, activates it in play mode and lists the zone with the
 * manager; unregistering only deactivates and unlists it. A null m_FMODReverb is a normal state,
 * before registration or without audio, and the methods that use the reverb check for it.
 */
#include "Modules/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Modules/Audio/AudioFilterParameters.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AudioReverbZone::s_Type;

namespace
{
// Marks the zone's reverb values in the type tree.
constexpr uint32_t kReverbZoneValueFlags = 0x800000;

// Room LF, the decay LF ratio and both reference frequencies do not come from the row, so they are
// the same for every preset.
FMOD::REVERB_PROPERTIES PropertiesOfRow(const ReverbPresetRow& row)
{
    FMOD::REVERB_PROPERTIES properties{};
    properties.instance = 0;
    properties.environment = row.environment;
    // The kit record has two diffusion values: this one comes from the row's environment
    // diffusion, while diffusionPercent below is the one a zone stores as m_Diffusion.
    properties.diffusion = row.environmentDiffusion;
    properties.room = row.room;
    properties.roomHF = row.roomHF;
    properties.roomLF = kReverbPresetRoomLF;
    properties.decayTime = row.decayTime;
    properties.decayHFRatio = row.decayHFRatio;
    properties.decayLFRatio = 1.0f;
    properties.reflections = row.reflections;
    properties.reflectionsDelay = row.reflectionsDelay;
    properties.reverb = row.reverb;
    properties.reverbDelay = row.reverbDelay;
    properties.hfReference = kReverbPresetHFReference;
    properties.lfReference = kReverbPresetLFReference;
    properties.diffusionPercent = row.diffusion;
    properties.densityPercent = row.density;
    properties.flags = row.flags;
    return properties;
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, int creationMode) : Behaviour(label, creationMode)
{
    // The member initializers have already run, so the preset is 1 and the reverb is null: this
    // fills the values from row 1 and sends nothing to the kit.
    ApplyPreset();
}

AudioReverbZone::~AudioReverbZone() = default;

// The order of these calls is the stream layout. LF reference and room LF come last, apart from
// their HF partners; moving them would misread stored zones.
template<typename Fields>
void AudioReverbZone::TransferFields(Fields& fields)
{
    fields.Basic("m_MinDistance", m_MinDistance);
    fields.Basic("m_MaxDistance", m_MaxDistance);
    fields.Basic("m_ReverbPreset", m_ReverbPreset, kReverbZoneValueFlags);
    fields.Basic("m_Room", m_Room, kReverbZoneValueFlags);
    fields.Basic("m_RoomHF", m_RoomHF, kReverbZoneValueFlags);
    fields.Basic("m_DecayTime", m_DecayTime, kReverbZoneValueFlags);
    fields.Basic("m_DecayHFRatio", m_DecayHFRatio, kReverbZoneValueFlags);
    fields.Basic("m_Reflections", m_Reflections, kReverbZoneValueFlags);
    fields.Basic("m_ReflectionsDelay", m_ReflectionsDelay, kReverbZoneValueFlags);
    fields.Basic("m_Reverb", m_Reverb, kReverbZoneValueFlags);
    fields.Basic("m_ReverbDelay", m_ReverbDelay, kReverbZoneValueFlags);
    fields.Basic("m_HFReference", m_HFReference, kReverbZoneValueFlags);
    fields.Basic("m_Diffusion", m_Diffusion, kReverbZoneValueFlags);
    fields.Basic("m_Density", m_Density, kReverbZoneValueFlags);
    fields.Basic("m_LFReference", m_LFReference, kReverbZoneValueFlags);
    fields.Basic("m_RoomLF", m_RoomLF, kReverbZoneValueFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(AudioReverbZone)

FMOD::REVERB_PROPERTIES AudioReverbZone::GetReverbProperties(int32_t preset) const
{
    // A preset with a row ignores the zone's own values altogether.
    if (const ReverbPresetRow* row = GetReverbPresetRow(preset))
        return PropertiesOfRow(*row);
    // With no row for the preset (27 and above, or negative), row 0 supplies what a zone does not
    // store: instance, environment, environment diffusion, decay LF ratio and flags. Row 0 must
    // exist, as the pointer is used unchecked.
    FMOD::REVERB_PROPERTIES properties = PropertiesOfRow(*GetReverbPresetRow(0));
    properties.room = m_Room;
    properties.roomHF = m_RoomHF;
    properties.roomLF = m_RoomLF;
    properties.decayTime = m_DecayTime;
    properties.decayHFRatio = m_DecayHFRatio;
    properties.reflections = m_Reflections;
    properties.reflectionsDelay = m_ReflectionsDelay;
    properties.reverb = m_Reverb;
    properties.reverbDelay = m_ReverbDelay;
    properties.hfReference = m_HFReference;
    properties.lfReference = m_LFReference;
    properties.diffusionPercent = m_Diffusion;
    properties.densityPercent = m_Density;
    return properties;
}

// With a table preset this overwrites the stored values: preset 1 turns a room of -5 back into
// -1000. With a user preset the fields are read into the record and written back unchanged, so
// only the kit is updated.
void AudioReverbZone::ApplyPreset()
{
    const FMOD::REVERB_PROPERTIES properties = GetReverbProperties(m_ReverbPreset);
    m_Room = properties.room;
    m_RoomHF = properties.roomHF;
    m_RoomLF = properties.roomLF;
    m_DecayTime = properties.decayTime;
    m_DecayHFRatio = properties.decayHFRatio;
    m_Reflections = properties.reflections;
    m_ReflectionsDelay = properties.reflectionsDelay;
    m_Reverb = properties.reverb;
    m_ReverbDelay = properties.reverbDelay;
    m_HFReference = properties.hfReference;
    m_LFReference = properties.lfReference;
    m_Diffusion = properties.diffusionPercent;
    m_Density = properties.densityPercent;
    UpdateReverb();
}

// A zone without a game object, or whose object has no Transform, counts as standing at the
// origin.
FMOD::VECTOR AudioReverbZone::GetWorldPosition() const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return FMOD::VECTOR{0, 0, 0};
    const Vector3f position = transform->GetPosition();
    return FMOD::VECTOR{position.x, position.y, position.z};
}

// Sends position, distances and values together. Returning early without a reverb is what lets
// ApplyPreset run in the constructor and while loading.
void AudioReverbZone::UpdateReverb()
{
    if (m_FMODReverb == nullptr)
        return;
    const FMOD::VECTOR position = GetWorldPosition();
    m_FMODReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    const FMOD::REVERB_PROPERTIES properties = GetReverbProperties(m_ReverbPreset);
    m_FMODReverb->setProperties(&properties);
}

// May be called repeatedly: an existing reverb is kept and only activated and updated again, and a
// new one is made only when the pointer is null.
void AudioReverbZone::Init()
{
    if (IsAudioDisabled())
        return;
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr)
        return;
    if (m_FMODReverb == nullptr)
    {
        FMOD::RESULT result = system->createReverb(&m_FMODReverb);
        if (result != FMOD::OK)
        {
            DebugStringToFile(FMOD::ResultText(result), "", 108, kLogModeError);
            // After a failure the pointer is null again, so the steps below skip the reverb and
            // the next Init tries once more.
            m_FMODReverb = nullptr;
        }
    }
    // Outside play mode the reverb exists but stays inactive.
    if (m_FMODReverb != nullptr)
        m_FMODReverb->setActive(IsPlayModeActive());
    GetAudioManager().RerouteReverbUnits();
    UpdateReverb();
    system->update();
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->release();
    // Clearing the pointer makes a second call harmless and tells the next Init to create a new
    // reverb.
    m_FMODReverb = nullptr;
}

void AudioReverbZone::RegisterWithManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        // Unlinking first keeps a zone that is already listed from being added twice.
        m_ZoneNode.RemoveFromList();
        manager->AddReverbZone(*this);
    }
}

// The reverb is kept for the next registration. Off the list, the zone no longer gets the
// manager's frame update, so a move made while disabled reaches the kit when Init runs again.
void AudioReverbZone::UnregisterFromManager()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->setActive(false);
    m_ZoneNode.RemoveFromList();
}

// Only position and distances are sent each frame. A change to room, decay or another reverb value
// needs UpdateReverb or ApplyPreset to reach the kit.
void AudioReverbZone::Update()
{
    if (IsAudioDisabled() || m_FMODReverb == nullptr)
        return;
    const FMOD::VECTOR position = GetWorldPosition();
    m_FMODReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::CleanupBeforeDestroy()
{
    ReleaseReverb();
    // The node is part of this object, so it must leave the manager's list before the object goes
    // away.
    m_ZoneNode.RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void AudioReverbZone::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // For a table preset the row replaces the values just read, so stored values matter only with
    // a user preset.
    ApplyPreset();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Uses the minimum already corrected above: -3 and -5 become 0 and 0, and 20 and 5 become 20
    // and 20. The order of the two lines matters.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    // The other values need no lines here, because ApplyPreset takes them from row 1 and updates
    // the kit reverb if there is one.
    m_ReverbPreset = 1;
    ApplyPreset();
}

void RegisterAudioReverbZoneClass()
{
    RegisterObjectClass({&AudioReverbZone::s_Type, Behaviour::GetTypeStatic(), "AudioReverbZone", "", "Audio", 167, sizeof(AudioReverbZone),
                         &ProduceObjectOfType<AudioReverbZone>});
}
