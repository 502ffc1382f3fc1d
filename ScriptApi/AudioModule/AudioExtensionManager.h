#pragma once
// Script companions of audio plug-ins: objects attached to a source (or the listener)
// that receive the plug-in's stored properties and hear when their source plays, stops
// and updates. The manager matches the configured plug-in names against its definition
// lists, creates and attaches companions, keeps the companions of playing sources in a
// tracked list, updates them every audio frame and retires those whose source stopped,
// a bounded slice of the list per frame. Nothing in the game fills the definition lists;
// tests do.

#include <cstdint>
#include <vector>

#include "ScriptApi/AudioModule/AudioListener.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
// Names a companion class by assembly, namespace and type name; resolved on first use.
class AudioExtensionTypeRef : public ScriptRuntime::Object
{
public:
    // The cached type, else the class found by its assembly-qualified name (null when
    // none), cached.
    Ref<System::Type> GetExtensionType();

    Ref<System::String> m_AssemblyName;
    Ref<System::String> m_Namespace;
    Ref<System::String> m_TypeName;
    Ref<System::Type> m_CachedType;
};

class AudioSpatializerBinding : public ScriptRuntime::Object
{
public:
    PropertyName m_PluginName;
    Ref<AudioExtensionTypeRef> m_ExtensionType;
};

class AudioAmbisonicBinding : public ScriptRuntime::Object
{
public:
    PropertyName m_PluginName;
    Ref<AudioExtensionTypeRef> m_ExtensionType;
};

class AudioSourceExtension : public ScriptableObject
{
public:
    // Untracked (-1), then the scriptable object's construction.
    void ctor();

    virtual float ReadProperty(PropertyName) { return 0.0f; }
    virtual void WriteProperty(PropertyName, float) {}
    virtual void OnPlay() {}
    virtual void OnStop() {}
    virtual void OnUpdate() {}
    // Stops, untracks itself and leaves its source's field that holds it empty.
    void Detach();

    Ref<AudioSource> audioSource() { return m_audioSource; }
    void set_audioSource(Ref<AudioSource> value) { m_audioSource = std::move(value); }

    Ref<AudioSource> m_audioSource;
    int32_t m_ExtensionManagerUpdateIndex;
};

class AudioListenerExtension : public ScriptableObject
{
public:
    virtual float ReadProperty(PropertyName) { return 0.0f; }
    virtual void WriteProperty(PropertyName, float) {}
    virtual void OnUpdate() {}

    Ref<AudioListener> audioListener() { return m_audioListener; }
    void set_audioListener(Ref<AudioListener> value) { m_audioListener = std::move(value); }

    Ref<AudioListener> m_audioListener;
};

class AudioExtensionManager : public ScriptRuntime::Object
{
public:
    // The definition lists, in the order they are tried.
    static std::vector<Ref<AudioSpatializerBinding>>& ListenerSpatializerDefinitions();
    static std::vector<Ref<AudioSpatializerBinding>>& SourceSpatializerDefinitions();
    static std::vector<Ref<AudioAmbisonicBinding>>& SourceAmbisonicDefinitions();
    // The companions of playing sources; each one's index is its position here.
    static const std::vector<Ref<AudioSourceExtension>>& TrackedExtensions();
    static int32_t NextIndexToCheck();

    static void EnsureBuiltinDefinitions();
    static Ref<AudioSourceExtension> AttachSpatializer(AudioSource* source);
    static Ref<AudioSourceExtension> AttachAmbisonicDecoder(AudioSource* source);
    static Ref<AudioListenerExtension> AttachSpatializer(AudioListener* listener);
    static void StartExtension(AudioSourceExtension* extension);
    static void TrackExtension(AudioSourceExtension* extension);
    static void UntrackExtension(AudioSourceExtension* extension);
    static void Update();
    static Ref<NuvroEngine::Object> GetAudioListener();

    // Forgets every list, cached name and the configured names (a runtime restart).
    static void ResetStatics();
};
} // namespace NuvroEngine
