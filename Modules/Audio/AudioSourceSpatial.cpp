// The audio source's per-frame work: one parameter cache (position, motion, curves,
// distance attenuation, reverb send, Doppler, volume) applied to each live channel, the
// effects of a source whose every channel is virtual switched off, and the low-pass
// cutoff that follows distance.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Audio/AudioFilterParameters.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The speed of sound in units per second.
constexpr float kSpeedOfSound = 340.0f;

// Falls back to 1 without a time manager or when the inverse is not above 0, so a change of
// position then counts unscaled as units per second. With an inverse of 50, a step of 0.5 units
// makes 25 units per second.
float SourceInverseDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 1.0f;
    const float inverse = time->GetActiveTime().invDeltaTime;
    return inverse > 0.0f ? inverse : 1.0f;
}

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A curve over normalized distance; the first key when there is no distance to divide
// by or the curve is a single key. A curve without keys means the value a default curve
// of that kind holds, so that the mix hears what the curve's owner reports.
float EvaluateAtDistance(const AnimationCurve& curve, float distance, float maxDistance, float keylessValue)
{
    // The key count is tested first because GetKey(0) needs a key. A distance beyond the maximum
    // goes on as a time above 1; it is not clamped here.
    if (curve.GetKeyCount() == 0)
        return keylessValue;
    if (maxDistance <= 0 || curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.Evaluate(distance / maxDistance);
}

// A missing system, a failed query and a mode outside 1 to 6 all count as two channels. The mode
// is the table index plus one, so mode 5 gives 6.
int SpeakerChannelCount()
{
    FMOD::System* system = GetFMODSystem();
    int mode = 0;
    if (system == nullptr || system->getSpeakerMode(&mode) != FMOD::OK)
        return 2;
    static const int kChannels[] = {1, 2, 4, 5, 6, 8};
    return mode >= 1 && mode <= 6 ? kChannels[mode - 1] : 2;
}

// The velocity of a Rigidbody on the game object, through the physics interface; false
// without either.
bool BodyVelocity(GameObject& gameObject, Vector3f& velocity)
{
    // The output is written only on success; on false the caller derives the velocity from the
    // change of position instead.
    const TypeRecord* rigidbody = FindTypeByName("Rigidbody");
    IPhysics* physics = GetPhysicsModuleInterface();
    if (rigidbody == nullptr || physics == nullptr)
        return false;
    Nuvro::Component* body = gameObject.QueryComponentByType(rigidbody);
    if (body == nullptr)
        return false;
    // A Rigidbody is a component and nothing else, so the two share one address.
    velocity = physics->GetRigidbodyVelocity(*reinterpret_cast<Rigidbody*>(body));
    return true;
}

// Fetches the plug-in state kept as the DSP's user data. The cast is unchecked, so the DSP must be
// one whose user data is an AudioEffectState or null.
AudioEffectState* EffectStateOf(FMOD::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD::OK)
        return nullptr;
    return static_cast<AudioEffectState*>(userData);
}
} // namespace

// Gives the gain for a distance before any plug-in's answer and before spatial blend. The clamp at
// the end is part of the rule: logarithmic rolloff inside the minimum distance exceeds 1, and
// linear rolloff beyond the maximum is negative. An unknown mode leaves 1.
float AudioSource::ComputeRolloff(float distance) const
{
    const float minimum = m_MinDistance;
    const float maximum = m_MaxDistance;
    float result = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
            // Only the part beyond the minimum distance is stretched: minimum 1, distance 10 and
            // scale 2 give 1 + 2 * 9 = 19, a gain of 1/19.
            if (scale != 1.0f && minimum < distance)
                distance = minimum + scale * (distance - minimum);
            result = minimum / std::max(distance, 1e-6f);
            break;
        }
        case kRolloffLinear:
            // From 1 to 500, a distance of 250.5 gives 249.5 / 499 = 0.5. Equal limits would
            // divide by zero, so they mean full gain.
            result = maximum - minimum > 0 ? (maximum - distance) / (maximum - minimum) : 1.0f;
            break;
        case kRolloffCustom:
            if (maximum <= 0)
                result = 1.0f;
            else if (m_RolloffCustomCurve.GetKeyCount() == 0)
            {
                // A curve without keys rolls off as the default curve does.
                AnimationCurve::Cache cache;
                result = DefaultRolloffCurve().Evaluate(distance / maximum, &cache);
            }
            else
                result = m_RolloffCustomCurve.Evaluate(distance / maximum);
            break;
        default:
            break;
    }
    return std::clamp(result, 0.0f, 1.0f);
}

// Works out once per update what UpdateChannel then copies to each voice. The order matters:
// position gives velocity and distance, distance feeds the curves, the blend feeds Doppler, and
// the attenuation feeds the volume.
void AudioSource::UpdateParameterCache()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;

    // Read before the position is overwritten; afterwards the difference below would be zero.
    const Vector3f previous = m_Cache.position;
    if (transform != nullptr)
        m_Cache.position = transform->GetPosition();
    if (gameObject == nullptr || !BodyVelocity(*gameObject, m_Cache.velocity))
        m_Cache.velocity = (m_Cache.position - previous) * SourceInverseDeltaTime();
    AudioListenerEntry* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    if (listener != nullptr)
    {
        m_Cache.listenerToSource = m_Cache.position - listener->GetListenerPosition();
        m_Cache.relativeVelocity = m_Cache.velocity - listener->GetListenerVelocity();
        m_Cache.distance = Length(m_Cache.listenerToSource);
    }
    else
    {
        // Without a listener the source counts as standing at it, so the curves are read at
        // distance 0 and the Doppler shift is none.
        m_Cache.listenerToSource = Vector3f(0, 0, 0);
        m_Cache.relativeVelocity = Vector3f(0, 0, 0);
        m_Cache.distance = 0;
    }

    const float distance = m_Cache.distance;
    m_Cache.spatialBlendLevel = std::clamp(EvaluateAtDistance(m_PanLevelCustomCurve, distance, m_MaxDistance, 0.0f), 0.0f, 1.0f);
    const float spread = EvaluateAtDistance(m_SpreadCustomCurve, distance, m_MaxDistance, 0.0f);
    m_Cache.spread = spread < 0 ? 0.0f : std::min(spread, 1.0f) * 360.0f;
    m_Cache.stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;

    const float mix = m_BypassReverbZones ? 0.0f : std::clamp(EvaluateAtDistance(m_ReverbZoneMixCustomCurve, distance, m_MaxDistance, 1.0f), 0.0f, 1.1f);
    m_Cache.reverbZoneMix = mix;
    // The reverb room level is in hundredths of a decibel. Up to 1 the mix is converted from gain,
    // so 0.5 gives 2000 * log10(0.5) = -602; above 1 it rises linearly, so 1.1 gives 1000. Zero
    // has no logarithm and takes the floor.
    if (mix > 1.0f)
        m_Cache.reverbRoom = static_cast<int32_t>((mix - 1.0f) * 10000.0f);
    else if (mix > 0.0f)
        m_Cache.reverbRoom = static_cast<int32_t>(std::log10(mix) * 2000.0f);
    else
        m_Cache.reverbRoom = -10000;

    m_Cache.dopplerPitch = 1.0f;
    if (m_DopplerLevel > 0 && m_Cache.spatialBlendLevel > 0)
    {
        // The level of the previous update: a new source starts without Doppler.
        const float k = (manager != nullptr ? manager->m_DopplerFactor : 1.0f) * m_Cache.dopplerLevel;
        const float length = Length(m_Cache.listenerToSource);
        const Vector3f& v = m_Cache.relativeVelocity;
        const Vector3f& d = m_Cache.listenerToSource;
        // The part of the relative velocity along the line from listener to source, positive while
        // they move apart, which lowers the pitch. At distance 0 there is no direction to project
        // on.
        const float s = length > 0 ? (v.x * d.x + v.y * d.y + v.z * d.z) / length : 0.0f;
        const float p = std::max((kSpeedOfSound - k * s) / kSpeedOfSound, 1e-6f);
        // Only the spatial share is shifted: with a blend of 0.5 and a shift of 0.97 the pitch is
        // 0.985.
        m_Cache.dopplerPitch = (1.0f - m_Cache.spatialBlendLevel) + m_Cache.spatialBlendLevel * p;
    }
    // Stored after its use above. A source whose cached level is still 0 therefore ignores the
    // false speed that its first jump to its place would give.
    m_Cache.dopplerLevel = m_DopplerLevel;

    if (transform != nullptr)
    {
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
        std::memcpy(m_Cache.sourceMatrix, localToWorld.m_Data, sizeof(m_Cache.sourceMatrix));
    }
    const float* listenerMatrix = listener != nullptr ? listener->GetWorldToLocalMatrix() : nullptr;
    // Without a listener matrix the source's own stands in, so this copy has to follow the one
    // above.
    std::memcpy(m_Cache.listenerMatrix, listenerMatrix != nullptr ? listenerMatrix : m_Cache.sourceMatrix, sizeof(m_Cache.listenerMatrix));
    m_Cache.speakerChannels = SpeakerChannelCount();

    m_Cache.distanceAttenuation = ComputeRolloff(distance);
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr && m_SpatializerData->distanceattenuationcallback != nullptr)
        if (AudioEffectState* state = EffectStateOf(m_SpatializerDSP))
        {
            float attenuation = 0;
            if (m_SpatializerData->distanceattenuationcallback(state, distance, m_Cache.distanceAttenuation, &attenuation) == 0)
                m_Cache.distanceAttenuation = attenuation;
        }

    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        m_Cache.volume = m_Volume;
    else
    {
        // Blends from no attenuation to the full one: attenuation 0.1 gives 0.1 at blend 1 and
        // 0.55 at blend 0.5. The branches below apply this gain in one place each: the volume, the
        // audibility alone, or the input mix together with the audibility.
        const float g = (m_Cache.distanceAttenuation - 1.0f) * m_SpatializerData->spatialblend + 1.0f;
        float inputMix = 1.0f, audibility = 1.0f;
        m_Cache.volume = m_Volume;
        AudioEffectState* state = EffectStateOf(m_SpatializerDSP);
        const uint64_t flags = state != nullptr && state->adapter != nullptr ? state->adapter->GetDefinition().flags : 0;
        if ((flags & 8u) != 0)
            audibility = g;
        else if (m_SpatializePostEffects && !m_BypassEffects)
            inputMix = audibility = g;
        else
            m_Cache.volume = m_Volume * g;
        FMOD::DSPConnection* dspCon = nullptr;
        if (FMOD_CHECKED(m_SpatializerDSP->getInput(0, NULL, &dspCon)) && dspCon != nullptr)
            FMOD_CHECKED(dspCon->setMix(inputMix));
        if (m_DryGroup != nullptr)
            FMOD_CHECKED(m_DryGroup->setAudibilityFactor(audibility));
    }
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
}

// Applies the cache to one voice, so UpdateParameterCache must have run first. Returns whether the
// voice is virtual; an invalid channel answers true so that it cannot keep the effects switched
// on.
bool AudioSource::UpdateChannel(const SoundChannel& channel)
{
    if (!channel.IsValid())
        return true;
    SoundChannelInstance& proxy = *channel.Get();
    AudioSourceParameterCache& cache = m_Cache;
    const bool spatializer = m_SpatializerDSP != nullptr && m_SpatializerData != nullptr;
    FMOD::DSP* decoder = proxy.GetAmbisonicDSP();
    // The source can hold an ambisonic block although this voice has no decoder, so the voice's
    // own DSP decides.
    AudioAmbisonicData* ambisonic = decoder != nullptr ? m_AmbisonicData : nullptr;

    // With a plug-in the distance gain is applied elsewhere, and 1 here keeps it from counting
    // twice. Otherwise it is blended in: attenuation 0.1 at blend 1 gives 0.1.
    proxy.m_AttenuationVolume =
        spatializer || ambisonic != nullptr ? 1.0f : cache.distanceAttenuation * cache.spatialBlendLevel + (1.0f - cache.spatialBlendLevel);
    proxy.UpdateVolume();

    if (ambisonic != nullptr)
    {
        float attenuation = cache.distanceAttenuation;
        if (ambisonic->distanceattenuationcallback != nullptr)
            if (AudioEffectState* state = EffectStateOf(decoder))
            {
                float answered = 0;
                if (ambisonic->distanceattenuationcallback(state, cache.distance, attenuation, &answered) == 0)
                    attenuation = answered;
            }
        proxy.m_AmbisonicGain = (attenuation - 1.0f) * ambisonic->spatialblend + 1.0f;
    }

    const FMOD::VECTOR position{cache.position.x, cache.position.y, cache.position.z};
    const FMOD::VECTOR velocity{cache.velocity.x, cache.velocity.y, cache.velocity.z};
    FMOD_CHECKED(proxy.set3DAttributes(&position, &velocity));

    if (m_SpatializerDSP != nullptr || decoder != nullptr)
    {
        // The plug-in pans.
        FMOD_CHECKED(proxy.set3DPanLevel(0.0f));
        FMOD_CHECKED(proxy.setPan(0.0f));
    }
    else
    {
        FMOD_CHECKED(proxy.set3DPanLevel(cache.spatialBlendLevel));
        FMOD_CHECKED(proxy.set3DSpread(cache.spread));
        FMOD_CHECKED(proxy.setPan(cache.stereoPan));
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialblend = cache.spatialBlendLevel;
        m_SpatializerData->spread = cache.spread;
        m_SpatializerData->stereopan = cache.stereoPan;
    }
    if (m_AmbisonicData != nullptr)
    {
        m_AmbisonicData->spatialblend = cache.spatialBlendLevel;
        m_AmbisonicData->spread = cache.spread;
        m_AmbisonicData->stereopan = cache.stereoPan;
    }

    FMOD_CHECKED(proxy.set3DMinMaxDistance(cache.minDistance, cache.maxDistance));
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->minDistance = cache.minDistance;
        m_SpatializerData->maxDistance = cache.maxDistance;
    }

    FMOD::REVERB_CHANNELPROPERTIES props{};
    // The present properties are read first so that writing them back changes the room level
    // alone.
    FMOD_CHECKED(proxy.getReverbProperties(&props));
    if (m_SpatializerData != nullptr)
        m_SpatializerData->reverbzonemix = cache.reverbZoneMix;
    if (m_AmbisonicData != nullptr)
        m_AmbisonicData->reverbzonemix = cache.reverbZoneMix;
    props.room = m_SpatializerData != nullptr || m_AmbisonicData != nullptr ? -10000 : cache.reverbRoom;
    FMOD_CHECKED(proxy.setReverbProperties(&props));

    proxy.m_DopplerPitch = cache.dopplerPitch;
    proxy.UpdatePitch();

    if (ambisonic == nullptr)
        proxy.m_Volume = cache.volume;
    else
    {
        proxy.m_Volume = cache.volume * proxy.m_AmbisonicGain;
        ambisonic->volume = cache.mute ? 0.0f : cache.volume;
    }
    proxy.UpdateVolume();
    FMOD_CHECKED(proxy.setMute(cache.mute));
    FMOD_CHECKED(proxy.setPriority(cache.priority));
    if (m_SpatializerDSP != nullptr)
        proxy.m_ChannelFlags |= 2u;
    else
        proxy.m_ChannelFlags &= static_cast<uint8_t>(~2u);

    // Starts as true, so a failed query counts as virtual.
    bool isVirtual = true;
    proxy.isVirtual(&isVirtual);
    return isVirtual;
}

void AudioSource::UpdateChannels()
{
    if (!IsRegistered())
        return;
    // Live channels are gathered before any is updated, and dead one-shots are dropped on the way.
    // With no live channel the update ends early and the cache keeps its old values.
    m_ScratchChannels.clear();
    if (m_Channel.IsValid())
        m_ScratchChannels.push_back(m_Channel);
    else
    {
        m_StartScheduled = false;
        m_ScheduledNode.RemoveFromList();
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_OneShots.size(); ++i)
        if (m_OneShots[i].IsValid())
        {
            m_ScratchChannels.push_back(m_OneShots[i]);
            m_OneShots[kept++] = m_OneShots[i];
        }
    m_OneShots.erase(m_OneShots.begin() + kept, m_OneShots.end());
    for (const SoundChannel& attached : m_AttachedChannels)
        if (attached.IsValid())
            m_ScratchChannels.push_back(attached);
    if (m_ScratchChannels.empty())
        return;

    UpdateParameterCache();
    bool allVirtual = true;
    // UpdateChannel stands on the left of the && so that it runs for each channel; on the right,
    // the first audible voice would stop the updates after it.
    for (const SoundChannel& channel : m_ScratchChannels)
        allVirtual = UpdateChannel(channel) && allVirtual;
    m_ScratchChannels.clear();
    AudioManager* manager = GetAudioManagerPtr();
    allVirtual = allVirtual && manager != nullptr && manager->m_VirtualizeEffects;
    // The switch is thrown only when the state changes, not at each update.
    if (allVirtual != m_SpatializerInactive)
    {
        SetSpatializerActive(!allVirtual);
        m_SpatializerInactive = allVirtual;
    }
    UpdateSpatializerData();
    UpdateAmbisonicData();

    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        AudioFilterEntry* filter = dynamic_cast<AudioFilterEntry*>(gameObject->GetComponentAt(i));
        const AnimationCurve* curve = filter != nullptr ? filter->GetDistanceLevelCurve() : nullptr;
        if (curve == nullptr)
            continue;
        // The first filter with a distance curve is the one driven; later ones are left alone.
        // Level 0.5 gives 10 + 21990 * 0.5 = 11005 Hz, and levels outside 0 to 1 stop at 10 and
        // 22000 Hz.
        const float value = EvaluateAtDistance(*curve, m_Cache.distance, m_MaxDistance, kDefaultLowPassCurveLevel);
        if (FMOD::DSP* dsp = filter->GetDSP())
            FMOD_CHECKED(dsp->setParameter(0, value < 0 ? 10.0f : 10.0f + 21990.0f * std::min(value, 1.0f)));
        break;
    }
}
