#pragma once
// The ears of the scene. AudioBehaviour is the common base of the listener and the audio
// source. A registered listener is listed with the audio manager, whose frame update or
// fixed step (decided once: the fixed step when a Rigidbody sits on its game object or
// above it) hands the kit its position, velocity and orientation as kit listener 0. With
// several listeners the last registered one is the active one.

#include "Modules/Audio/AudioManagedObjects.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioBehaviour : public Behaviour
{
public:
    typedef Behaviour Super;
    AudioBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

class AudioListener : public AudioBehaviour, public AudioListenerEntry
{
public:
    typedef AudioBehaviour Super;

    enum VelocityUpdateMode : int32_t
    {
        kVelocityUpdateUnknown = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2,
    };

    AudioListener(MemLabelId label, int creationMode) : AudioBehaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    // Moves the DSPs of the game object's built-in and script filters into the group
    // that every sound not bypassing listener effects passes through.
    void ApplyFilters() override;
    void ReleaseFilters() override;
    const float* GetWorldToLocalMatrix() const override { return m_ListenerMatrix; }
    Vector3f GetListenerPosition() const override { return m_LastPosition; }
    Vector3f GetListenerVelocity() const override { return m_Velocity; }

    void UpdateAttributes();
    VelocityUpdateMode GetVelocityUpdateMode() const;

    // Extension properties: (extension name, property name, value) records, names as
    // 32-bit IDs. Reads outside [0, count) answer 0.
    struct ExtensionProperty
    {
        uint32_t extensionName;
        uint32_t propertyName;
        float value;
    };
    void ResetToDefaults() override;
    void AddExtensionProperty(uint32_t extensionName, uint32_t propertyName, float value);
    int32_t GetNumExtensionProperties() const { return static_cast<int32_t>(m_ExtensionProperties.size()); }
    uint32_t ReadExtensionName(int32_t index) const;
    uint32_t ReadExtensionPropertyName(int32_t index) const;
    float ReadExtensionPropertyValue(int32_t index) const;
    // Removes every record of the extension; the last record fills each gap.
    void ClearExtensionProperties(uint32_t extensionName);

    VelocityUpdateMode GetDecidedVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

private:
    Vector3f m_LastPosition{0, 0, 0};
    Vector3f m_Velocity{0, 0, 0};
    VelocityUpdateMode m_VelocityUpdateMode = kVelocityUpdateUnknown;
    // Column-major, as the transform gives it.
    dynamic_array<ExtensionProperty> m_ExtensionProperties;
    float m_ListenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

void RegisterAudioListenerClasses();
