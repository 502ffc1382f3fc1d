#include "ScriptApi/AudioModule/TestAudioCalls.h"

#include "ScriptApi/AudioModule/AudioListener.h"
#include "ScriptApi/AudioModule/AudioSettings.h"

namespace NuvroEngine
{
namespace
{
using RawObject = ScriptRuntime::Object;

// The cast is not checked, so it may only be used on the receiver of an AudioSource entry.
AudioSource* AsSource(RawObject* object)
{
    return static_cast<AudioSource*>(object);
}
} // namespace

// The names must match what the script side asks for letter by letter, parameter types included.
// In the C++ signature the receiver comes first and the arguments follow.
TestAudioCalls::TestAudioCalls(ScriptRuntime::FakeInternalCalls& fakes)
{
    // The first touch of a source creates its record with the defaults, such as volume 1 and
    // priority 128. The returned reference stays valid when other sources are added, because
    // std::map does not move its elements. The entries below copy this small lambda, since the
    // local one ends with the constructor.
    auto source = [this](RawObject* self) -> SourceState& { return m_Sources[self]; };
    fakes.Add<float(RawObject*)>("NuvroEngine.AudioSource::get_volume()", [source](RawObject* self) { return source(self).volume; });
    fakes.Add<void(RawObject*, float)>("NuvroEngine.AudioSource::set_volume(System.Single)", [source](RawObject* self, float v) { source(self).volume = v; });
    fakes.Add<float(RawObject*)>("NuvroEngine.AudioSource::get_pitch()", [source](RawObject* self) { return source(self).pitch; });
    fakes.Add<void(RawObject*, float)>("NuvroEngine.AudioSource::set_pitch(System.Single)", [source](RawObject* self, float v) { source(self).pitch = v; });
    fakes.Add<RawObject*(RawObject*)>("NuvroEngine.AudioSource::get_clip()", [source](RawObject* self) -> RawObject* { return source(self).clip.Get(); });
    // The record holds a counted reference, so the clip lives on while it is set; a null clip
    // empties it.
    fakes.Add<void(RawObject*, RawObject*)>("NuvroEngine.AudioSource::set_clip(NuvroEngine.AudioClip)",
                                      [source](RawObject* self, RawObject* clip) { source(self).clip = Ref<AudioClip>(static_cast<AudioClip*>(clip)); });
    fakes.Add<void(RawObject*, bool)>("NuvroEngine.AudioSource::set_loop(System.Boolean)", [source](RawObject* self, bool v) { source(self).loop = v; });
    // No body for this one and the next: the call is recorded, but the source's record does not
    // change.
    fakes.Add<void(RawObject*, bool)>("NuvroEngine.AudioSource::set_playOnAwake(System.Boolean)");
    fakes.Add<void(RawObject*, float)>("NuvroEngine.AudioSource::set_panStereo(System.Single)");
    fakes.Add<void(RawObject*, int32_t)>("NuvroEngine.AudioSource::set_priority(System.Int32)", [source](RawObject* self, int32_t v) { source(self).priority = v; });
    fakes.Add<void(RawObject*, bool)>("NuvroEngine.AudioSource::set_mute(System.Boolean)", [source](RawObject* self, bool v) { source(self).mute = v; });
    fakes.Add<float(RawObject*)>("NuvroEngine.AudioSource::get_maxDistance()", [](RawObject*) { return 500.0f; });
    fakes.Add<void(RawObject*, AudioRolloffMode)>("NuvroEngine.AudioSource::set_rolloffMode(NuvroEngine.AudioRolloffMode)",
                                               [source](RawObject* self, AudioRolloffMode v) { source(self).rolloffMode = static_cast<int32_t>(v); });
    fakes.Add<bool(RawObject*)>("NuvroEngine.AudioSource::get_spatializeInternal()", [source](RawObject* self) { return source(self).spatialize; });
    // Playing and paused are separate flags. Play then Pause leaves playing true but reports false
    // here, and UnPause reports true again without a new start.
    fakes.Add<bool(RawObject*)>("NuvroEngine.AudioSource::get_isPlaying()", [source](RawObject* self) {
        const SourceState& state = source(self);
        return state.playing && !state.paused;
    });
    // The record is complete before the play entry is called, so script code that runs from there
    // already sees the source playing. Clearing paused lets a start also wake a paused source.
    auto start = [source](RawObject* self, float delay) {
        SourceState& state = source(self);
        state.playing = true;
        state.paused = false;
        state.lastDelay = delay;
        ++state.starts;
        AudioSettings::InvokeOnAudioSourcePlay(AsSource(self));
    };
    // The delay comes in sample frames at 44100 a second: 44100 becomes 1 second, 22050 becomes
    // 0.5.
    fakes.Add<void(RawObject*, uint64_t)>("NuvroEngine.AudioSource::Play(System.UInt64)",
                                       [start](RawObject* self, uint64_t frames) { start(self, static_cast<float>(frames) / 44100.0f); });
    // A negative delay starts at once: -1 is kept as 0 in lastDelay, while the recorded call still
    // shows -1.
    fakes.Add<void(RawObject*, float)>("NuvroEngine.AudioSource::PlayDelayed(System.Single)",
                                    [start](RawObject* self, float delay) { start(self, delay > 0.0f ? delay : 0.0f); });
    // Both flags are cleared, so a later UnPause cannot bring a stopped source back to playing.
    fakes.Add<void(RawObject*)>("NuvroEngine.AudioSource::Stop()", [source](RawObject* self) {
        source(self).playing = false;
        source(self).paused = false;
    });
    fakes.Add<void(RawObject*)>("NuvroEngine.AudioSource::INTERNAL_CALL_Pause(NuvroEngine.AudioSource)", [source](RawObject* self) { source(self).paused = true; });
    fakes.Add<void(RawObject*)>("NuvroEngine.AudioSource::INTERNAL_CALL_UnPause(NuvroEngine.AudioSource)", [source](RawObject* self) { source(self).paused = false; });
    // One-shots are only listed, null clips included: they do not set playing, count as a start or
    // call the play entry. The clip is kept as a bare address that does not hold it alive, so use
    // it for comparison.
    fakes.Add<void(RawObject*, RawObject*, float)>("NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single)",
                                             [source](RawObject* self, RawObject* clip, float scale) { source(self).oneShots.push_back({clip, scale}); });
    fakes.Add<int32_t(RawObject*)>("NuvroEngine.AudioSource::GetNumExtensionProperties()",
                                [source](RawObject* self) { return static_cast<int32_t>(source(self).extensionProperties.size()); });
    // The name goes out through the pointer. An index outside the list makes at() throw
    // std::out_of_range; a negative one turns into a huge size_t and ends the same way.
    fakes.Add<void(RawObject*, int32_t, PropertyName*)>(
        "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)",
        [source](RawObject* self, int32_t i, PropertyName* name) { name->id = source(self).extensionProperties.at(static_cast<size_t>(i)).extensionName; });
    fakes.Add<void(RawObject*, int32_t, PropertyName*)>(
        "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionPropertyName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)",
        [source](RawObject* self, int32_t i, PropertyName* name) { name->id = source(self).extensionProperties.at(static_cast<size_t>(i)).propertyName; });
    fakes.Add<float(RawObject*, int32_t)>("NuvroEngine.AudioSource::ReadExtensionPropertyValue(System.Int32)",
                                       [source](RawObject* self, int32_t i) { return source(self).extensionProperties.at(static_cast<size_t>(i)).value; });
    // Removes every property of the named extension and closes the gaps, so indices read earlier
    // no longer hold: with extensions 1, 2, 1, clearing 1 leaves the property of 2 at index 0.
    fakes.Add<void(RawObject*, PropertyName*)>(
        "NuvroEngine.AudioSource::INTERNAL_CALL_ClearExtensionProperties(NuvroEngine.AudioSource,NuvroEngine.PropertyName&)",
        [source](RawObject* self, PropertyName* name) {
            std::vector<ExtensionProperty>& properties = source(self).extensionProperties;
            std::erase_if(properties, [name](const ExtensionProperty& p) { return p.extensionName == name->id; });
        });
    // Uses find, so asking about a clip adds no entry; a clip that was not marked counts as not
    // ambisonic.
    fakes.Add<bool(RawObject*)>("NuvroEngine.AudioClip::get_ambisonic()", [this](RawObject* clip) {
        auto found = m_Ambisonic.find(clip);
        return found != m_Ambisonic.end() && found->second;
    });
    // The member is read at each call, so a test may change the plug-in name after construction;
    // the same holds for the decoder's name, the listener and spectrumValue.
    fakes.Add<RawObject*()>("NuvroEngine.AudioSettings::GetSpatializerPluginName()",
                         [this]() -> RawObject* { return System::String::New(spatializerPluginName).DetachFloating(); });
    fakes.Add<RawObject*()>("NuvroEngine.AudioSettings::GetAmbisonicDecoderPluginName()",
                         [this]() -> RawObject* { return System::String::New(ambisonicDecoderPluginName).DetachFloating(); });
    fakes.Add<RawObject*()>("NuvroEngine.AudioExtensionManager::GetAudioListener()", [this]() -> RawObject* { return listener.Get(); });
    fakes.Add<float()>("NuvroEngine.AudioListener::get_volume()", [] { return 1.0f; });
    // The first argument here is the sample array and not a receiver, hence the Static mark.
    // Channel and window are ignored: each element gets the same value, written straight into the
    // caller's array.
    fakes
        .Add<void(RawObject*, int32_t, FFTWindow)>("NuvroEngine.AudioListener::GetSpectrumDataHelper(System.Single[],System.Int32,NuvroEngine.FFTWindow)",
                                                [this](RawObject* samples, int32_t, FFTWindow) {
                                                    for (float& sample : *static_cast<ScriptRuntime::Array<float>*>(samples))
                                                        sample = spectrumValue;
                                                })
        .Static();
}

TestAudioCalls::~TestAudioCalls() = default;

// Also creates the record on first use, so a test can prepare a source before any script call
// touches it. Null is refused because the map would otherwise quietly make a record for it.
TestAudioCalls::SourceState& TestAudioCalls::Of(const AudioSource* source)
{
    if (source == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return m_Sources[source];
}
} // namespace NuvroEngine
