/*
 * Attaches script companions to audio sources and to the listener, and drives them from then on.
 * An attach method walks a definition list, has the source or listener create the companion and,
 * for spatializers, hands over the stored properties; StartExtension then announces the play and
 * tracks the companion, and Update ticks and retires what is tracked. The shared state sits in one
 * object reached through ManagerState, which empties it after a runtime restart. A tracked
 * companion's m_ExtensionManagerUpdateIndex must equal its position in the tracked list, and -1
 * marks one that is not tracked.
 */
#include "ScriptApi/AudioModule/AudioExtensionManager.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioSettings.h"
#include "ScriptApi/Calls/AudioModule/AudioExtensionManagerCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<AudioExtensionManagerCalls::GetAudioListener> s_GetAudioListener;

// The manager's static state. It holds script objects, so it belongs to one run of the
// script runtime: a restart leaves the old references (whose objects are gone) untouched.
struct ExtensionManagerState
{
    // The runtime generation that the references below belong to; ManagerState compares it on each
    // access.
    uint64_t generation = 0;
    std::vector<Ref<AudioSpatializerBinding>> listenerSpatializers;
    std::vector<Ref<AudioSpatializerBinding>> sourceSpatializers;
    std::vector<Ref<AudioAmbisonicBinding>> sourceAmbisonicDecoders;
    std::vector<Ref<AudioSourceExtension>> tracked;
    // Where the next retirement slice starts. Update wraps it to 0 before using it, because the
    // list may have shrunk since the last frame.
    int32_t nextIndexToCheck = 0;
    bool builtinsRegistered = false;
    // An id of 0 in the two extension names means not looked up yet; they are filled when stored
    // properties are first handed over.
    PropertyName sourceExtensionName{};
    PropertyName listenerExtensionName{};
    // The two configured plug-in names are valid only once builtinsRegistered is set, so each
    // attach method calls EnsureBuiltinDefinitions before comparing with them.
    PropertyName spatializerPluginName{};
    PropertyName ambisonicDecoderPluginName{};
};

template<typename T>
void Abandon(std::vector<Ref<T>>& references)
{
    // Each reference lets go of its object without touching it. This must come before the clear,
    // which would otherwise run the destructors of references whose objects went with the old
    // runtime.
    for (Ref<T>& reference : references)
        reference.Detach();
    references.clear();
}

void AbandonState(ExtensionManagerState& state)
{
    Abandon(state.listenerSpatializers);
    Abandon(state.sourceSpatializers);
    Abandon(state.sourceAmbisonicDecoders);
    Abandon(state.tracked);
    // The lists are empty by now, so this assignment releases nothing; it resets the names, the
    // flag and the index. It also sets the generation to 0, which the caller must then replace.
    state = ExtensionManagerState{};
}

// Made once and never destroyed, for the same reason: its references may outlive the
// runtime they belong to.
ExtensionManagerState& ManagerState()
{
    // Held through a plain pointer, so no destructor runs at process exit. The object is also
    // never replaced, so a reference to it or to one of its lists stays valid across a restart,
    // though the lists are emptied.
    static auto* s_State = new ExtensionManagerState();
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_State->generation != generation)
    {
        AbandonState(*s_State);
        s_State->generation = generation;
    }
    return *s_State;
}

Ref<System::Type> ResolvedType(AudioExtensionTypeRef* type)
{
    // A definition without a type reference yields a null type, which is passed on to the create
    // call as it is.
    return type != nullptr ? type->GetExtensionType() : Ref<System::Type>();
}

Ref<System::String> TypeNameOf(ScriptRuntime::Object* object)
{
    // The class name includes its namespace, as in "Tests.CountingCompanion". Stored properties
    // are matched under the id of this text.
    return System::String::New(ScriptRuntime::GetObjectClass(object)->FullName());
}

// Hands the source's stored properties of the companion's extension to the companion,
// then clears them on the source. The count is read anew on every step.
void ApplyStoredSourceProperties(AudioSourceExtension* companion, Ref<System::String> typeName)
{
    ExtensionManagerState& state = ManagerState();
    if (state.sourceExtensionName.id == 0)
        state.sourceExtensionName = PropertyNameUtils::PropertyNameFromString(std::move(typeName));
    Ref<AudioSource> source = companion->m_audioSource;
    for (int32_t i = 0;; ++i)
    {
        // The end test comes before any read at i. With three stored entries, i runs over 0, 1 and
        // 2, and at 3 the properties are cleared. Clearing inside the walk would change the
        // entries while they are being indexed.
        if (i >= source->GetNumExtensionProperties())
        {
            source->ClearExtensionProperties(state.sourceExtensionName);
            return;
        }
        // Entries filed under another extension's name are passed over, and the clear by name
        // leaves them on the source.
        if (source->ReadExtensionName(i).id != state.sourceExtensionName.id)
            continue;
        const PropertyName property = source->ReadExtensionPropertyName(i);
        companion->WriteProperty(property, source->ReadExtensionPropertyValue(i));
    }
}

void ApplyStoredListenerProperties(AudioListenerExtension* companion, Ref<System::String> typeName)
{
    // The same steps as for a source, with the listener's own cached extension name and its own
    // stored entries.
    ExtensionManagerState& state = ManagerState();
    if (state.listenerExtensionName.id == 0)
        state.listenerExtensionName = PropertyNameUtils::PropertyNameFromString(std::move(typeName));
    Ref<AudioListener> listener = companion->m_audioListener;
    for (int32_t i = 0;; ++i)
    {
        if (i >= listener->GetNumExtensionProperties())
        {
            listener->ClearExtensionProperties(state.listenerExtensionName);
            return;
        }
        if (listener->ReadExtensionName(i).id != state.listenerExtensionName.id)
            continue;
        const PropertyName property = listener->ReadExtensionPropertyName(i);
        companion->WriteProperty(property, listener->ReadExtensionPropertyValue(i));
    }
}

// A companion keeps running while its source is alive, enabled and playing.
bool KeepsRunning(AudioSourceExtension* companion)
{
    // The destroyed check must come first: the source's script object can outlive its engine
    // object, and the two queries after it are meant for a live source.
    AudioSource* source = companion->m_audioSource.Get();
    return !ScriptRuntime::IsNullOrDestroyed(source) && source->enabled() && source->isPlaying();
}
} // namespace

Ref<System::Type> AudioExtensionTypeRef::GetExtensionType()
{
    // Only a successful lookup is remembered. While the class cannot be found the cache stays
    // null, and the next call searches again.
    if (m_CachedType.Get() != nullptr)
        return m_CachedType;
    // Builds "Namespace.Type, Assembly", for example "Tests.CountingCompanion,
    // AudioExtensionTests".
    const std::string qualified = (System::String::Utf8Of(m_Namespace)) + "." +
                                  (System::String::Utf8Of(m_TypeName)) + ", " +
                                  (System::String::Utf8Of(m_AssemblyName));
    ScriptRuntime::Class* klass = ScriptRuntime::FindClassByTypeName(qualified);
    m_CachedType = Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass)));
    return m_CachedType;
}

void AudioSourceExtension::ctor()
{
    // Must be -1 rather than 0, because 0 is a valid position and TrackExtension adds only
    // companions whose index is -1.
    m_ExtensionManagerUpdateIndex = -1;
    ScriptableObject::ctor();
}

void AudioSourceExtension::Detach()
{
    OnStop();
    AudioExtensionManager::UntrackExtension(this);
    // A local reference, so that the checks below do not read this companion's own field again
    // once the source has let go of it.
    Ref<AudioSource> source = m_audioSource;
    if (source.Get() == nullptr)
        return;
    // Each field is emptied only if it holds this very companion, so one attached later in its
    // place is kept.
    if (source->m_SpatializerExtension.Get() == this)
        source->m_SpatializerExtension = nullptr;
    if (source->m_AmbisonicExtension.Get() == this)
        source->m_AmbisonicExtension = nullptr;
}

// These accessors return the live lists, not copies: a definition pushed through them is seen by
// the next attach.
std::vector<Ref<AudioSpatializerBinding>>& AudioExtensionManager::ListenerSpatializerDefinitions() { return ManagerState().listenerSpatializers; }
std::vector<Ref<AudioSpatializerBinding>>& AudioExtensionManager::SourceSpatializerDefinitions() { return ManagerState().sourceSpatializers; }
std::vector<Ref<AudioAmbisonicBinding>>& AudioExtensionManager::SourceAmbisonicDefinitions() { return ManagerState().sourceAmbisonicDecoders; }
const std::vector<Ref<AudioSourceExtension>>& AudioExtensionManager::TrackedExtensions() { return ManagerState().tracked; }
int32_t AudioExtensionManager::NextIndexToCheck() { return ManagerState().nextIndexToCheck; }

// Reads the configured plug-in names once; no built-in definition is added.
void AudioExtensionManager::EnsureBuiltinDefinitions()
{
    ExtensionManagerState& state = ManagerState();
    if (state.builtinsRegistered)
        return;
    state.spatializerPluginName = PropertyNameUtils::PropertyNameFromString(AudioSettings::GetSpatializerPluginName());
    state.ambisonicDecoderPluginName = PropertyNameUtils::PropertyNameFromString(AudioSettings::GetAmbisonicDecoderPluginName());
    state.builtinsRegistered = true;
}

Ref<AudioSourceExtension> AudioExtensionManager::AttachSpatializer(AudioSource* source)
{
    if (source == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Asked before the existing companion is looked at, so a source that no longer spatializes
    // gets null even if one is attached.
    if (!source->spatialize())
        return nullptr;
    if (source->m_SpatializerExtension)
        return source->m_SpatializerExtension;
    EnsureBuiltinDefinitions();
    ExtensionManagerState& state = ManagerState();
    // A copy, because creating a companion and handing it properties can run script code, and a
    // change to the shared list would invalidate the loop's iterators.
    const std::vector<Ref<AudioSpatializerBinding>> definitions = state.sourceSpatializers;
    for (const Ref<AudioSpatializerBinding>& definition : definitions)
    {
        if (definition->m_PluginName.id != state.spatializerPluginName.id)
            continue;
        Ref<AudioSourceExtension> companion = source->CreateSpatializerExtension(ResolvedType(definition->m_ExtensionType.Get()));
        // A definition whose companion could not be created does not end the search; the next one
        // with the configured name is tried.
        if (!companion)
            continue;
        // The back reference must be set before the stored properties are applied, since that step
        // finds the source through the companion.
        companion->m_audioSource = Ref<AudioSource>(source);
        source->m_SpatializerExtension = companion;
        ApplyStoredSourceProperties(companion.Get(), TypeNameOf(companion.Get()));
        return companion;
    }
    return nullptr;
}

Ref<AudioSourceExtension> AudioExtensionManager::AttachAmbisonicDecoder(AudioSource* source)
{
    if (source == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // There is no spatialize test here: the decoder does not depend on that setting. Below, the
    // companion is attached without a handover of stored properties.
    if (source->m_AmbisonicExtension)
        return source->m_AmbisonicExtension;
    EnsureBuiltinDefinitions();
    ExtensionManagerState& state = ManagerState();
    const std::vector<Ref<AudioAmbisonicBinding>> definitions = state.sourceAmbisonicDecoders;
    for (const Ref<AudioAmbisonicBinding>& definition : definitions)
    {
        if (definition->m_PluginName.id != state.ambisonicDecoderPluginName.id)
            continue;
        Ref<AudioSourceExtension> companion = source->CreateAmbisonicExtension(ResolvedType(definition->m_ExtensionType.Get()));
        if (!companion)
            continue;
        companion->m_audioSource = Ref<AudioSource>(source);
        source->m_AmbisonicExtension = companion;
        return companion;
    }
    return nullptr;
}

Ref<AudioListenerExtension> AudioExtensionManager::AttachSpatializer(AudioListener* listener)
{
    if (listener == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (listener->m_SpatializerExtension)
        return listener->m_SpatializerExtension;
    EnsureBuiltinDefinitions();
    ExtensionManagerState& state = ManagerState();
    const std::vector<Ref<AudioSpatializerBinding>> definitions = state.listenerSpatializers;
    for (const Ref<AudioSpatializerBinding>& definition : definitions)
    {
        const int32_t plugin = definition->m_PluginName.id;
        // A listener definition matches under either configured name, the spatializer's or the
        // ambisonic decoder's, whereas a source's lists are each matched against one.
        if (plugin != state.spatializerPluginName.id && plugin != state.ambisonicDecoderPluginName.id)
            continue;
        Ref<AudioListenerExtension> companion = listener->CreateSpatializerExtension(ResolvedType(definition->m_ExtensionType.Get()));
        if (!companion)
            continue;
        // Set first, as for a source, because the handover reads the listener from the companion.
        companion->m_audioListener = Ref<AudioListener>(listener);
        listener->m_SpatializerExtension = companion;
        ApplyStoredListenerProperties(companion.Get(), TypeNameOf(companion.Get()));
        return companion;
    }
    return nullptr;
}

void AudioExtensionManager::StartExtension(AudioSourceExtension* extension)
{
    if (ScriptRuntime::IsNullOrDestroyed(extension))
        return;
    // Runs on every start, even for a companion already tracked, while TrackExtension adds it just
    // once. Two plays in a row give two OnPlay calls and one list entry.
    extension->OnPlay();
    TrackExtension(extension);
}

void AudioExtensionManager::TrackExtension(AudioSourceExtension* extension)
{
    EnsureBuiltinDefinitions();
    ExtensionManagerState& state = ManagerState();
    // The index doubles as the membership flag, which avoids a search of the list. The extension
    // must not be null here; StartExtension has checked that.
    if (extension->m_ExtensionManagerUpdateIndex != -1)
        return;
    state.tracked.push_back(Ref<AudioSourceExtension>(extension));
    extension->m_ExtensionManagerUpdateIndex = static_cast<int32_t>(state.tracked.size()) - 1;
}

void AudioExtensionManager::UntrackExtension(AudioSourceExtension* extension)
{
    ExtensionManagerState& state = ManagerState();
    // The list may hold the last reference to the companion, and its slot is overwritten below
    // while the index still has to be written.
    Ref<AudioSourceExtension> keep(extension);
    const int32_t index = extension->m_ExtensionManagerUpdateIndex;
    const int32_t count = static_cast<int32_t>(state.tracked.size());
    if (index >= 0 && index < count)
    {
        // Fills the gap with the last entry instead of shifting the rest. With A, B, C tracked,
        // removing A moves C to place 0, gives it index 0 and leaves C, B. Order in the list is
        // therefore not kept.
        state.tracked[static_cast<size_t>(index)] = state.tracked.back();
        state.tracked[static_cast<size_t>(index)]->m_ExtensionManagerUpdateIndex = index;
        state.tracked.pop_back();
    }
    // Must come last: when the companion was itself the last entry, the lines above have just
    // written its old index back. An untracked one passes the range test unchanged and stays at
    // -1, so a second call does no harm to the list.
    extension->m_ExtensionManagerUpdateIndex = -1;
}

void AudioExtensionManager::Update()
{
    EnsureBuiltinDefinitions();
    ExtensionManagerState& state = ManagerState();
    {
        Ref<NuvroEngine::Object> found = GetAudioListener();
        if (found.Get() != nullptr)
        {
            // The engine call yields a plain object, so it is cast with a check; anything that is
            // not a listener is skipped.
            Ref<AudioListener> listener = AsCast<AudioListener>(found.Get());
            if (listener)
            {
                // Attaching on each frame is cheap once done, as the existing companion is
                // returned at once. A listener that appears later, or is replaced, gets its
                // companion here.
                Ref<AudioListenerExtension> companion = AttachSpatializer(listener.Get());
                if (companion.Get() != nullptr)
                    companion->OnUpdate();
            }
        }
    }
    // By index: a companion's update may change the list, and each one present is updated once.
    for (size_t i = 0; i < state.tracked.size(); ++i)
        state.tracked[i]->OnUpdate();

    // Retirement: a slice of count / 8 + 1 entries per frame, from where the last frame stopped.
    if (state.nextIndexToCheck >= static_cast<int32_t>(state.tracked.size()))
        state.nextIndexToCheck = 0;
    if (state.tracked.empty())
        return;
    // Fixed before the loop, so retirements do not shorten this frame's slice. With 20 tracked, 20
    // / 8 + 1 = 3 are examined; the + 1 makes lists shorter than 8 progress too.
    const int32_t toExamine = static_cast<int32_t>(state.tracked.size()) / 8 + 1;
    for (int32_t examined = 0; examined < toExamine && !state.tracked.empty(); ++examined)
    {
        AudioSourceExtension* companion = state.tracked[static_cast<size_t>(state.nextIndexToCheck)].Get();
        if (KeepsRunning(companion))
        {
            ++state.nextIndexToCheck;
            if (state.nextIndexToCheck >= static_cast<int32_t>(state.tracked.size()))
                state.nextIndexToCheck = 0;
            continue;
        }
        // The former last companion moves into this place, so the index stays.
        Ref<AudioSourceExtension> retired(companion);
        // The local reference keeps the companion alive through its stop and its removal. If
        // OnStop already untracked it, the index is -1 and the next call leaves the list alone.
        retired->OnStop();
        UntrackExtension(retired.Get());
        // Needed when the retired entry was the last: at index 8 of 9 the list shrinks to 8, and
        // the check goes on at 0.
        if (state.nextIndexToCheck >= static_cast<int32_t>(state.tracked.size()))
            state.nextIndexToCheck = 0;
    }
}

Ref<Object> AudioExtensionManager::GetAudioListener()
{
    return Ref<NuvroEngine::Object>(static_cast<NuvroEngine::Object*>(s_GetAudioListener()));
}

void AudioExtensionManager::ResetStatics()
{
    ExtensionManagerState& state = ManagerState();
    // Carried over the reset, because a generation of 0 would make the next access treat the state
    // as left from another run.
    const uint64_t generation = state.generation;
    // Unlike AbandonState, this releases the references in the normal way, so it has to run while
    // the runtime that owns the objects is still up.
    state.listenerSpatializers.clear();
    state.sourceSpatializers.clear();
    state.sourceAmbisonicDecoders.clear();
    state.tracked.clear();
    state = ExtensionManagerState{};
    state.generation = generation;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioExtensionTypeRef, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioExtensionTypeRef")
{
    c.Field("m_AssemblyName", &NuvroEngine::AudioExtensionTypeRef::m_AssemblyName);
    c.Field("m_Namespace", &NuvroEngine::AudioExtensionTypeRef::m_Namespace);
    c.Field("m_TypeName", &NuvroEngine::AudioExtensionTypeRef::m_TypeName);
    c.Field("m_CachedType", &NuvroEngine::AudioExtensionTypeRef::m_CachedType);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSpatializerBinding, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSpatializerBinding")
{
    c.Field("m_PluginName", &NuvroEngine::AudioSpatializerBinding::m_PluginName);
    c.Field("m_ExtensionType", &NuvroEngine::AudioSpatializerBinding::m_ExtensionType);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioAmbisonicBinding, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioAmbisonicBinding")
{
    c.Field("m_PluginName", &NuvroEngine::AudioAmbisonicBinding::m_PluginName);
    c.Field("m_ExtensionType", &NuvroEngine::AudioAmbisonicBinding::m_ExtensionType);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSourceExtension, NuvroEngine::ScriptableObject, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSourceExtension")
{
    using NuvroEngine::AudioSourceExtension;
    c.Field("m_audioSource", &AudioSourceExtension::m_audioSource);
    c.Field("m_ExtensionManagerUpdateIndex", &AudioSourceExtension::m_ExtensionManagerUpdateIndex);
    // The virtual methods are those a companion class may override; the base versions do nothing,
    // and its ReadProperty returns 0.
    c.Method("ReadProperty", &AudioSourceExtension::ReadProperty).Virtual();
    c.Method("WriteProperty", &AudioSourceExtension::WriteProperty).Virtual();
    c.Method("OnPlay", &AudioSourceExtension::OnPlay).Virtual();
    c.Method("OnStop", &AudioSourceExtension::OnStop).Virtual();
    c.Method("OnUpdate", &AudioSourceExtension::OnUpdate).Virtual();
    c.Method("get_audioSource", &AudioSourceExtension::audioSource);
    c.Method("set_audioSource", &AudioSourceExtension::set_audioSource);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioListenerExtension, NuvroEngine::ScriptableObject, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioListenerExtension")
{
    using NuvroEngine::AudioListenerExtension;
    c.Field("m_audioListener", &AudioListenerExtension::m_audioListener);
    c.Method("ReadProperty", &AudioListenerExtension::ReadProperty).Virtual();
    c.Method("WriteProperty", &AudioListenerExtension::WriteProperty).Virtual();
    c.Method("OnUpdate", &AudioListenerExtension::OnUpdate).Virtual();
    c.Method("get_audioListener", &AudioListenerExtension::audioListener);
    c.Method("set_audioListener", &AudioListenerExtension::set_audioListener);
}
// Registers the class by name alone, without fields or methods.
NUVRO_SCRIPT_CLASS(NuvroEngine::AudioExtensionManager, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioExtensionManager") {}
