/*
 * Tracks the pose of a listener's transform and passes it to the audio manager, and moves the
 * filters beside the listener into the manager's effect group. Registration seeds the last
 * position, links the listener, applies the filters and sends a first set of attributes. After
 * that either Update or FixedUpdate does the sending, never both, as the velocity mode decides.
 * Each send derives the velocity from the position left by the one before, so the order of reading
 * and storing that position matters. The extension properties are a plain list apart from all
 * this.
 */
#include "Modules/Audio/AudioListener.h"

#include <cmath>
#include <cstring>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

TypeRecord AudioBehaviour::s_Type;
TypeRecord AudioListener::s_Type;

namespace
{
// Null when the component sits on no game object or the object has no transform; callers treat
// both cases alike.
Transform* ListenerTransform(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

FMOD::VECTOR ToKitVector(const Vector3f& v)
{
    return FMOD::VECTOR{v.x, v.y, v.z};
}

// The threshold keeps a near-zero vector from being divided by its own length. (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8).
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

// The inverse of the current step's length; a step too short to divide by counts as 1.
float ListenerInverseDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 1.0f;
    const float inverse = time->GetActiveTime().invDeltaTime;
    return inverse > 0.0f ? inverse : 1.0f;
}
} // namespace

void AudioListener::RegisterWithManager()
{
    // Seeding the last position makes the first velocity zero. Without it a listener placed at x =
    // 100 would seem to have jumped there from wherever it was last recorded, by default the
    // origin.
    if (Transform* transform = ListenerTransform(*this))
        m_LastPosition = transform->GetPosition();
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // A listener that registers again is unlinked first, so its one node never sits in two places.
    m_ListenerNode.RemoveFromList();
    manager->AddListener(*this);
    ApplyFilters();
    UpdateAttributes();
}

void AudioListener::UnregisterFromManager()
{
    // The node has to leave its list even when the manager is already gone.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
    else
        m_ListenerNode.RemoveFromList();
}

void AudioListener::Update()
{
    // Whichever of Update and FixedUpdate runs first settles the mode for both. The result is
    // kept, so a Rigidbody added or a parent changed later does not alter it.
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown)
        m_VelocityUpdateMode = GetVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown)
        m_VelocityUpdateMode = GetVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        UpdateAttributes();
}

AudioListener::VelocityUpdateMode AudioListener::GetVelocityUpdateMode() const
{
    // Looked up by name: audio does not depend on the physics module, which may be absent.
    const TypeRecord* rigidbody = FindTypeByName("Rigidbody");
    if (rigidbody == nullptr)
        return kVelocityUpdateDynamic;
    // The walk starts at the listener's own transform and ends at the root. A listener without a
    // transform skips the loop and counts as dynamic.
    for (Transform* transform = ListenerTransform(*this); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObject();
        if (gameObject != nullptr && gameObject->QueryComponentByType(rigidbody) != nullptr)
            return kVelocityUpdateFixed;
    }
    return kVelocityUpdateDynamic;
}

void AudioListener::UpdateAttributes()
{
    Transform* transform = ListenerTransform(*this);
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    // Row 3 is forced to 0, 0, 0, 1 so the stored matrix is strictly affine. The translation lies
    // in column 3 and is untouched.
    worldToLocal.Get(3, 0) = 0;
    worldToLocal.Get(3, 1) = 0;
    worldToLocal.Get(3, 2) = 0;
    worldToLocal.Get(3, 3) = 1;
    std::memcpy(m_ListenerMatrix, worldToLocal.m_Data, sizeof(m_ListenerMatrix));
    // This must run before m_LastPosition is overwritten below, or the difference would be zero.
    // Moving from (5, 0, -2) to (9, 0, 0) with an inverse step of 50 gives (200, 0, 100).
    m_Velocity = (position - m_LastPosition) * ListenerInverseDeltaTime();
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerAttributes(ToKitVector(position), ToKitVector(m_Velocity), ToKitVector(forward), ToKitVector(up));
    m_LastPosition = position;
    // The game object needs no null test: the transform was found through it.
    if (AudioLowPassFilter* lowPass = transform->GetGameObject()->QueryComponent<AudioLowPassFilter>())
        lowPass->SetCutoffParameter(lowPass->GetCutoffFrequency());
}

void AudioListener::ApplyFilters()
{
    GameObject* gameObject = GetGameObject();
    AudioManager* manager = GetAudioManagerPtr();
    // Without the effect group there is nothing to join. RegisterWithManager calls this again, so
    // filters skipped here are picked up at the next registration.
    if (gameObject == nullptr || manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        FMOD::DSP* dsp = nullptr;
        // The cast yields null for a null component as well, which is why only the script branch
        // tests the pointer itself.
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
            dsp = filter->GetOrCreateDSP();
        else if (component != nullptr && component->IsDerivedFrom(NovaBehaviour::GetTypeStatic()))
        {
            NovaBehaviour* behaviour = static_cast<NovaBehaviour*>(component);
            dsp = behaviour->GetOrCreateAudioFilterDSP();
            AudioCustomFilter* custom = FindAudioCustomFilter(*behaviour);
            if (dsp != nullptr && custom != nullptr)
            {
                // A script filter has a single DSP, which can be in one chain only. A source that
                // already plays it keeps it, and the loop goes on with the next component.
                if (custom->m_PlayingSource != nullptr)
                {
                    WarningStringObject("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass "
                                        "are instantiated separately, the custom script DSP filter components may only be used by either the "
                                        "AudioSource or AudioListener at a time. In this case it was attached to the AudioSource firstly, so "
                                        "it remains connected to that.",
                                        GetInstanceID());
                    continue;
                }
                // Marks the filter as taken by this listener before its DSP is moved.
                custom->m_PlayingListener = this;
            }
        }
        if (dsp == nullptr)
            continue;
        // Taking the DSP out of its present place first turns the add into a move. This lets the
        // method run repeatedly, as it does whenever a component is added, without linking a DSP
        // twice.
        FMOD_CHECKED(dsp->remove());
        FMOD_CHECKED(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0));
    }
}

void AudioListener::ReleaseFilters()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    // The manager calls this while closing the kit, so built-in filters drop their DSPs and script
    // filters clean up theirs. Script behaviours without a custom filter are passed over.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
            filter->ReleaseDSP();
        else if (component != nullptr && component->IsDerivedFrom(NovaBehaviour::GetTypeStatic()))
        {
            if (AudioCustomFilter* custom = FindAudioCustomFilter(*static_cast<NovaBehaviour*>(component)))
                custom->Cleanup();
        }
    }
}

void AudioListener::ResetToDefaults()
{
    // Only the extension properties go back to their defaults here; the last position, the
    // velocity and the decided mode stay as they are.
    Super::ResetToDefaults();
    m_ExtensionProperties.clear();
}

void AudioListener::AddExtensionProperty(uint32_t extensionName, uint32_t propertyName, float value)
{
    m_ExtensionProperties.push_back(ExtensionProperty{extensionName, propertyName, value});
}

uint32_t AudioListener::ReadExtensionName(int32_t index) const
{
    // Index -1 or an index equal to the count answers 0, which a caller cannot tell from a stored
    // name of 0.
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].extensionName : 0u;
}

uint32_t AudioListener::ReadExtensionPropertyName(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].propertyName : 0u;
}

float AudioListener::ReadExtensionPropertyValue(int32_t index) const
{
    return index >= 0 && index < GetNumExtensionProperties() ? m_ExtensionProperties[index].value : 0.0f;
}

void AudioListener::ClearExtensionProperties(uint32_t extensionName)
{
    // Going from the back means the record moved into a gap has already been tested and kept, so
    // none is missed. When the match is itself the last record, it is copied onto itself and then
    // dropped.
    for (size_t i = m_ExtensionProperties.size(); i-- > 0;)
        if (m_ExtensionProperties[i].extensionName == extensionName)
        {
            m_ExtensionProperties[i] = m_ExtensionProperties.back();
            m_ExtensionProperties.pop_back();
        }
}

namespace
{
// A component added beside the listener joins its filters at once.
void HandleListenerDidAddComponent(Object* receiver, int32_t, const void*)
{
    // The cast holds because the handler is registered for the listener's type.
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

void InitializeAudioListenerClass()
{
    // The final argument limits the message's data to components.
    GetMessageDispatchTable().RegisterHandler(AudioListener::GetTypeStatic(), GetDidAddComponentMessage(), &HandleListenerDidAddComponent,
                                              Nuvro::Component::GetTypeStatic());
}
} // namespace

void RegisterAudioListenerClasses()
{
    // The base has no producer function, so it is registered as a type but cannot be made by
    // itself.
    RegisterObjectClass({&AudioBehaviour::s_Type, Behaviour::GetTypeStatic(), "AudioBehaviour", "", "Audio", 180, sizeof(AudioBehaviour), nullptr});
    RegisterObjectClass({&AudioListener::s_Type, AudioBehaviour::GetTypeStatic(), "AudioListener", "", "Audio", 81, sizeof(AudioListener),
                         &ProduceObjectOfType<AudioListener>, &InitializeAudioListenerClass});
}
