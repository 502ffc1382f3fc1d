#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Director/PlayableDirector.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Director/Core/DirectorTestSupport.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

using ScriptRuntime::Ref;

namespace DirectorTestClasses
{
// What the test asset's creation does.
enum class CreateMode
{
    // A plain script playable as root and no output, which leaves the director to add the root
    // output itself.
    kScriptRoot,
    // The same root plus one animation output that refers to s_OutputKey and takes the root as its
    // source.
    kAnimationOutput,
    // An animation clip playable of s_RootClip as root, so that the graph depends on a clip the
    // test can destroy.
    kClipRoot,
    // The creation call returns without writing the handle, as an asset that fails to give a
    // playable does.
    kNothing,
    // One audio and one texture recording output, in that order, referring to s_OutputKey and
    // s_SecondOutputKey.
    kAudioAndTextureOutputs,
};
int32_t s_SecondOutputKey = 0;
AnimationClip* s_RootClip = nullptr;
CreateMode s_Mode = CreateMode::kScriptRoot;
// Instance ID of the object that the created output names as its reference. A test makes it the ID
// of the key it passes to SetGenericBinding, and that is how the director matches an output to a
// bound value.
int32_t s_OutputKey = 0;
double s_Duration = 2.0;
int s_CreateCalls = 0;

class PlayableAsset : public ScriptRuntime::Object
{
public:
    static void Internal_CreatePlayable(Ref<ScriptRuntime::Object>, HPlayableGraph graph, Ref<ScriptRuntime::Object>, HPlayable* handle)
    {
        // Counted before the early return, so a creation that gives no playable still counts as
        // one call.
        ++s_CreateCalls;
        PlayableGraph* target = graph.Resolve();
        if (target == nullptr || s_Mode == CreateMode::kNothing)
            return;
        Playable* root = s_Mode == CreateMode::kClipRoot ? static_cast<Playable*>(CreatePlayable<AnimationClipPlayable>(*target, s_RootClip))
                                                         : CreatePlayable<Playable>(*target, kPlayableDataScript);
        if (s_Mode == CreateMode::kAnimationOutput)
        {
            // Outputs are made in the asset's own creation call. Once the graph has one, the
            // director adds no root output, which the animation test checks by expecting exactly
            // one.
            AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*target, "animation");
            output->SetReferenceObject(s_OutputKey);
            output->SetSourcePlayable(root);
        }
        if (s_Mode == CreateMode::kAudioAndTextureOutputs)
        {
            // The audio output comes first and the texture output second. The targets are later
            // read in the graph's list order and compared with pairs written as audio, then
            // texture, so swapping these two lines would break that test.
            RecordingOutput::Create(*target, kPlayableDataAudio)->SetReferenceObject(s_OutputKey);
            RecordingOutput::Create(*target, kPlayableDataTexture)->SetReferenceObject(s_SecondOutputKey);
        }
        *handle = root->GetHandle();
    }
    // The value reaches the root playable's duration, so s_Duration decides when a playing
    // director arrives at its end.
    static void Internal_GetPlayableAssetDuration(Ref<ScriptRuntime::Object>, double* duration) { *duration = s_Duration; }
};
class TimelineAsset : public PlayableAsset
{
};
// Derives straight from the script object class and not from PlayableAsset, so the director never
// calls a creation method for it and CheckConsistency clears a reference to it.
class NotAnAsset : public ScriptRuntime::Object
{
};
// Messages in the order they were sent. SetUp clears the list, so a test sees only what its own
// directors said.
std::vector<std::string> s_DirectorMessages;
class EngineObject : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
// The director's own script class: it hears when playing starts and stops.
class DirectorScript : public EngineObject
{
public:
    void SendOnPlayableDirectorPlay() { s_DirectorMessages.push_back("play"); }
    void SendOnPlayableDirectorStop() { s_DirectorMessages.push_back("stop"); }
};
struct INotificationReceiverTag;
// Has the same OnNotify as Deaf; the difference lies in the registration below, where only this
// class implements the receiver interface. The pair shows that the interface, and not the method's
// name, makes a receiver.
class MarkerListener : public ScriptRuntime::Object
{
public:
    void OnNotify(HPlayable, Ref<ScriptRuntime::Object>, Ref<ScriptRuntime::Object>) {}
};
class Deaf : public ScriptRuntime::Object
{
public:
    void OnNotify(HPlayable, Ref<ScriptRuntime::Object>, Ref<ScriptRuntime::Object>) {}
};
} // namespace DirectorTestClasses

using namespace DirectorTestClasses;

// The signature of Internal_CreatePlayable uses both handle types, the graph by value and the
// playable through a pointer, so each is registered as a script struct with no fields of its own
// listed.
NUVRO_SCRIPT_STRUCT(HPlayable, "Director.Module.Tests.dll", "NuvroEngine.Playables", "PlayableHandle") {}
NUVRO_SCRIPT_STRUCT(HPlayableGraph, "Director.Module.Tests.dll", "NuvroEngine.Playables", "PlayableGraph") {}
// Registered under the assembly and namespace of the engine's own class, while TimelineAsset
// derives from it in the test assembly. The director therefore meets a user class that is a
// playable asset only through its base.
NUVRO_SCRIPT_CLASS(PlayableAsset, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "PlayableAsset")
{
    c.Method("Internal_CreatePlayable", &PlayableAsset::Internal_CreatePlayable);
    c.Method("Internal_GetPlayableAssetDuration", &PlayableAsset::Internal_GetPlayableAssetDuration);
}
NUVRO_SCRIPT_CLASS(TimelineAsset, PlayableAsset, "Director.Module.Tests.dll", "Tests", "TimelineAsset") {}
NUVRO_SCRIPT_CLASS(NotAnAsset, ScriptRuntime::Object, "Director.Module.Tests.dll", "Tests", "NotAnAsset") {}
NUVRO_SCRIPT_CLASS(EngineObject, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
// The script side knows this class as PlayableDirector; the C++ name differs because the native
// component already has that name. The two methods registered here are the ones the director calls
// by name on its own script object.
NUVRO_SCRIPT_CLASS(DirectorScript, EngineObject, "NuvroEngine.DirectorModule.dll", "NuvroEngine.Playables", "PlayableDirector")
{
    c.Method("SendOnPlayableDirectorPlay", &DirectorScript::SendOnPlayableDirectorPlay);
    c.Method("SendOnPlayableDirectorStop", &DirectorScript::SendOnPlayableDirectorStop);
}
NUVRO_SCRIPT_INTERFACE(INotificationReceiverTag, "NuvroEngine.CoreModule.dll", "NuvroEngine.Playables", "INotificationReceiver") {}
NUVRO_SCRIPT_CLASS(MarkerListener, ScriptRuntime::Object, "Director.Module.Tests.dll", "Tests", "MarkerListener")
{
    c.Implements<INotificationReceiverTag>();
    c.Method("OnNotify", &MarkerListener::OnNotify);
}
NUVRO_SCRIPT_CLASS(Deaf, ScriptRuntime::Object, "Director.Module.Tests.dll", "Tests", "Deaf")
{
    c.Method("OnNotify", &Deaf::OnNotify);
}

namespace
{
// A script reference that only holds its instance.
class HeldInstanceRef : public SerializableManagedRef
{
public:
    ~HeldInstanceRef() override { ScriptObjectHandle::Release(m_Instance); }
    // The answer comes from the handle alone and the host argument is ignored, so one reference
    // object serves exactly one host.
    bool IsInstanceNull(const Object&) const override { return !m_Instance.HasTarget(); }
    bool HasInstance(const Object& host) const override { return !IsInstanceNull(host); }
    ScriptingObjectPtr GetInstance(const Object&) const override { return m_Instance.Resolve(); }
    void SetInstance(Object&, ScriptingObjectPtr instance) override
    {
        // The old instance is released first, so setting a new one never leaks a handle. A null
        // instance stops after the release, which is how the hosts below drop their script object.
        ScriptObjectHandle::Release(m_Instance);
        if (instance != nullptr)
            ScriptObjectHandle::Acquire(m_Instance, instance, ScriptObjectHandle::kStrong);
    }
    core::string GetStatusMessage() const override { return core::string(); }

private:
    // Acquired as a strong handle, so the script object stays alive as long as the host keeps it,
    // even when nothing else refers to it.
    ScriptObjectHandle m_Instance;
};

// An asset object that hosts a script instance.
class ScriptAssetHost : public Object, public IManagedObjectHost
{
public:
    ScriptAssetHost(MemLabelId label, int creationMode) : Object(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Drops the strong handle while the host is being destroyed, which lets go of the script
    // object before the native one is gone.
    void CleanupBeforeDestroy() override { m_Reference.SetInstance(*this, nullptr); }
    SerializableManagedRef& GetManagedReference() override { return m_Reference; }
    const SerializableManagedRef& GetManagedReference() const override { return m_Reference; }
    void ReleaseManagedObject() override { m_Reference.SetInstance(*this, nullptr); }

    HeldInstanceRef m_Reference;
};

// Stand in for the audio source and render texture classes, which outputs target by name.
class AudioSourceStandIn : public Behaviour
{
public:
    AudioSourceStandIn(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
class RenderTextureStandIn : public Object
{
public:
    RenderTextureStandIn(MemLabelId label, int creationMode) : Object(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// A script component on a game object.
class ScriptComponentHost : public Behaviour, public IManagedObjectHost
{
public:
    ScriptComponentHost(MemLabelId label, int creationMode) : Behaviour(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void CleanupBeforeDestroy() override
    {
        // The script instance is let go before the base class cleans up, so the component is still
        // whole when its handle is released.
        m_Reference.SetInstance(*this, nullptr);
        Behaviour::CleanupBeforeDestroy();
    }
    SerializableManagedRef& GetManagedReference() override { return m_Reference; }
    const SerializableManagedRef& GetManagedReference() const override { return m_Reference; }
    void ReleaseManagedObject() override { m_Reference.SetInstance(*this, nullptr); }

    HeldInstanceRef m_Reference;
};

// Any object bound to this stands for the test animator.
class BoundAnimator : public Animator
{
public:
    UpdateMode GetUpdateMode() const override { return kUpdateNormal; }
    void AddOutput(AnimationPlayableOutput&) override { ++m_Outputs; }
    void RemoveOutput(AnimationPlayableOutput&) override { --m_Outputs; }
    void OnOutputRebind(AnimationPlayableOutput&) override {}
    void PrepareAnimation(int) override {}
    void EvaluateAnimation(int) override {}
    // Outputs now attached: one more for each AddOutput, one less for each RemoveOutput. A bound
    // output gives 1, and 0 after the graph's release shows that the director detached it.
    int m_Outputs = 0;
};
// One instance serves all the tests and outlives each of them, so SetUp sets its output count back
// to zero.
BoundAnimator s_Animator;
int32_t s_AnimatorObjectID = 0;
// Matches by instance ID, so only the object whose ID a test stored in s_AnimatorObjectID finds
// the animator. A null or different object gives null, which leaves an animation output without a
// target.
Animator* LookUpAnimator(Object* bound)
{
    return bound != nullptr && bound->GetInstanceID() == s_AnimatorObjectID ? &s_Animator : nullptr;
}

// Each sample reports a step of 0.5 seconds, scaled and unscaled alike. A one-second asset thus
// reaches its end after two advancing frames, and results do not depend on the real clock.
DirectorTimeSample SixtyHertz()
{
    DirectorTimeSample sample;
    sample.deltaTime = 0.5f;
    sample.unscaledDeltaTime = 0.5f;
    return sample;
}

class PlayableDirectorTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The hooks go in before the domain starts, and the manager opens the assemblies only once
        // the domain exists. TearDown undoes this in reverse: the domain is shut down first, then
        // the hooks are removed.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Director Tests");
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> names(kMemTempAlloc);
        // These are the assemblies named in the script registrations above. A test class
        // registered under another assembly name needs that name here as well.
        for (const char* name : {"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.DirectorModule.dll", "Director.Module.Tests.dll"})
            names.push_back(core::string(name, kMemString));
        dynamic_array<int32_t> flags(kMemTempAlloc);
        // One zero flag per assembly, sized from the names so that the two arrays stay the same
        // length when a name is added.
        flags.resize_initialized(names.size(), 0);
        m_Manager->SetAssemblies(names, flags);
        m_Manager->OpenAssemblies();
        // Comes after OpenAssemblies, because the tables pair native types with script classes
        // that the open assemblies supply.
        m_Manager->BuildNativeTypeClassTables();
        s_DirectorMessages.clear();
        GetPlayableGraphManager().SetTimeSource(&SixtyHertz);
        SetDirectorAnimatorLookup(&LookUpAnimator);
        // Puts back the statics that nearly every test relies on. The output keys and s_RootClip
        // are not reset here, so a test whose mode reads them sets them before it activates a
        // director.
        s_Mode = CreateMode::kScriptRoot;
        s_Duration = 2.0;
        s_CreateCalls = 0;
        s_Animator.m_Outputs = 0;
    }
    void TearDown() override
    {
        SetDirectorAnimatorLookup(nullptr);
        // Directors release their graphs before the graph manager goes.
        DestroyCreatedGameObjects();
        // The hosts hold strong script handles, so they go while the script runtime is still up;
        // Shutdown comes near the end for that reason. They also outlast the directors destroyed
        // just before, which refer to them as assets and binding keys.
        for (ScriptAssetHost* host : m_Hosts)
            Object::DestroyPersistentAware(host);
        DestroyPlayableGraphManager();
        Object::DestroyPersistentAware(m_Manager);
        GameObjectTest::TearDown();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    void RegisterMoreTestClasses() override
    {
        RegisterNovaManagerClass();
        RegisterAnimationClipClasses();
        RegisterPlayableDirectorClass();
        RegisterObjectClass({&ScriptAssetHost::s_Type, Object::GetTypeStatic(), "ScriptAssetHost", "", "Director", 990320, sizeof(ScriptAssetHost),
                             &ProduceObjectOfType<ScriptAssetHost>});
        RegisterObjectClass({&ScriptComponentHost::s_Type, Behaviour::GetTypeStatic(), "ScriptComponentHost", "", "Director", 990321,
                             sizeof(ScriptComponentHost), &ProduceObjectOfType<ScriptComponentHost>});
        RegisterObjectClass({&AudioSourceStandIn::s_Type, Behaviour::GetTypeStatic(), "AudioSource", "", "Audio", 82, sizeof(AudioSourceStandIn),
                             &ProduceObjectOfType<AudioSourceStandIn>});
        RegisterObjectClass({&RenderTextureStandIn::s_Type, Object::GetTypeStatic(), "RenderTexture", "", "Core", 84, sizeof(RenderTextureStandIn),
                             &ProduceObjectOfType<RenderTextureStandIn>});
    }

    // T selects only the script class of the instance; the native object is a ScriptAssetHost in
    // every case. TearDown destroys the host through m_Hosts, so a test must not destroy it
    // itself.
    template<typename T>
    ScriptAssetHost* NewAsset()
    {
        ScriptAssetHost* host = NewObject<ScriptAssetHost>();
        host->m_Reference.SetInstance(*host, Scripting::NewObject(ScriptRuntime::ClassOf<T>()));
        m_Hosts.push_back(host);
        return host;
    }
    // A director on an inactive game object named "Stage".
    PlayableDirector* NewDirector(Object* asset, int32_t initialState = 1, int32_t wrapMode = 2)
    {
        // Each call makes a new game object and points m_Stage at it. Activate then acts on the
        // newest director's object only, while earlier ones keep their state until TearDown.
        m_Stage = MakeGameObject("Stage");
        PlayableDirector* director = NewObject<PlayableDirector>();
        director->m_PlayableAsset = PPtr<Object>(asset);
        // With 1 the director starts playing as soon as its object is activated; with 0 it builds
        // no graph then and waits for a call to play.
        director->m_InitialState = initialState;
        director->m_WrapMode = wrapMode;
        m_Stage->AppendComponent(director);
        // Called by hand once the fields are set and the component is on its game object, since
        // the director is made in code and not loaded from a scene.
        director->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return director;
    }
    void Activate() { m_Stage->Activate(); }
    // One frame of the graph manager: commands, the update phase's preparation, late update.
    void Frame(PlayableDirector& director)
    {
        PlayableGraphManager& manager = GetPlayableGraphManager();
        // Runs first, so a start or stop queued since the last frame takes effect before time
        // moves on. SampleFrameTime then asks the fixed time source for its half second, the
        // update phase is prepared with it, and the director's LateUpdate follows on the advanced
        // graph.
        manager.ProcessCommands();
        manager.SampleFrameTime();
        manager.PrepareUpdatePhase(kDirectorPhaseUpdate);
        director.LateUpdate();
    }
    // Resolves the handle anew on each call and gives null once the graph has been released, so
    // tests use it to ask whether a graph exists.
    static PlayableGraph* GraphOf(const PlayableDirector& director) { return director.GetGraphHandle().Resolve(); }

    NovaManager* m_Manager = nullptr;
    GameObject* m_Stage = nullptr;
    // Owned by the fixture until TearDown. Google Test makes a new fixture object for each test,
    // so the list starts empty.
    std::vector<ScriptAssetHost*> m_Hosts;
};
} // namespace

TEST_F(PlayableDirectorTest, AnEnabledDirectorPlaysItsAssetInANamedGraphWithARootOutput)
{
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    EXPECT_EQ(nullptr, GraphOf(*director)) << "nothing plays while the game object is inactive";
    Activate();
    PlayableGraph* graph = GraphOf(*director);
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ("Stage.PlayableDirector", std::string(graph->GetName().c_str()));
    // The director still has its default m_DirectorUpdateMode of 1, which corresponds to game
    // time.
    EXPECT_EQ(kDirectorUpdateGameTime, graph->GetTimeUpdateMode());
    // The asset's creation made no output in this mode, so the single one here was added by the
    // director, with the root as its source and the asset itself as its reference object.
    ASSERT_EQ(1u, graph->GetOutputs().size());
    PlayableOutput* output = graph->GetOutputs().first()->GetData();
    EXPECT_EQ(kPlayableDataScript, output->GetDataType());
    EXPECT_EQ(director->GetRootHandle(), output->GetSourceHandle());
    EXPECT_EQ(director->m_PlayableAsset.GetInstanceID(), output->GetReferenceObject());
    EXPECT_EQ(2.0, director->GetRootHandle().Resolve()->GetDuration());
    // Playing only queues a command, so the graph reports that it plays after the commands have
    // been processed.
    GetPlayableGraphManager().ProcessCommands();
    EXPECT_TRUE(graph->IsPlaying());

    PlayableDirector* waiting = NewDirector(NewAsset<TimelineAsset>(), 0);
    Activate();
    EXPECT_EQ(nullptr, GraphOf(*waiting)) << "initial state paused waits to be played";
}

// Both ways of getting no playable end alike. In the first case the asset's creation runs once and
// writes no handle; in the second the class is no playable asset, so creation is never called.
// Either way the director logs the error and gives up the graph.
TEST_F(PlayableDirectorTest, AssetsThatGiveNoPlayableLeaveNoGraph)
{
    const struct
    {
        bool scriptAsset;
        CreateMode mode;
        int creations;
    } cases[] = {
        {true, CreateMode::kNothing, 1},
        {false, CreateMode::kScriptRoot, 0},
    };
    for (const auto& c : cases)
    {
        s_Mode = c.mode;
        s_CreateCalls = 0;
        Object* asset = c.scriptAsset ? NewAsset<TimelineAsset>() : NewAsset<NotAnAsset>();
        LogCapture log;
        PlayableDirector* director = NewDirector(asset);
        Activate();
        EXPECT_EQ(nullptr, GraphOf(*director));
        GetPlayableGraphManager().ProcessCommands();
        EXPECT_EQ(0u, GetPlayableGraphManager().GetStoppedGraphCount() + GetPlayableGraphManager().GetPlayingGraphCount()) << "the graph is destroyed";
        // Checked before RebuildGraph, so that it covers the activation alone. The error count
        // below covers both attempts and is therefore 2.
        EXPECT_EQ(c.creations, s_CreateCalls);
        director->RebuildGraph();
        size_t errors = 0;
        for (const CapturedLog& record : log.Records())
            errors += record.message == "PlayableAsset returned a null Playable on Instantiate" ? 1 : 0;
        EXPECT_EQ(2u, errors) << "once per attempt";
    }
}

// Six half-second frames cover more than the one-second asset. Without wrapping the graph is
// released and the time returns to 0; holding keeps the graph with its time at the duration, 1.0;
// looping keeps it with a time inside the asset.
TEST_F(PlayableDirectorTest, TheWrapModeDecidesWhatHappensAtTheEnd)
{
    const struct
    {
        int32_t wrapMode;
        bool playingAfterEnd;
        double timeAfterEnd;
    } cases[] = {
        {kPlayableWrapNone, false, 0.0},
        {kPlayableWrapHold, true, 1.0},
        {kPlayableWrapLoop, true, 0.5},
    };
    s_Duration = 1.0;
    for (const auto& c : cases)
    {
        PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>(), 1, c.wrapMode);
        Activate();
        // Half a second a frame: the end is reached within the first few frames.
        for (int frame = 0; frame < 6; ++frame)
            Frame(*director);
        EXPECT_EQ(c.playingAfterEnd, GraphOf(*director) != nullptr) << c.wrapMode;
        if (c.wrapMode == kPlayableWrapLoop)
        {
            // A looping time stays in the range from 0 up to but not including 1, because reaching
            // the end takes it back to the start.
            EXPECT_GE(director->GetTime(), 0.0);
            EXPECT_LT(director->GetTime(), 1.0);
        }
        else
        {
            EXPECT_DOUBLE_EQ(c.timeAfterEnd, director->GetTime()) << c.wrapMode;
        }
        director->Stop();
    }
}

// Follows one position through two kinds of pause. Disabling stops the graph but keeps it, so
// enabling resumes the same object; deactivating the game object releases the graph, and the next
// activation creates the playables again at the remembered time.
TEST_F(PlayableDirectorTest, DisablingKeepsTheTimeAndDeactivatingRebuildsAtIt)
{
    s_Duration = 10.0;
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    Activate();
    Frame(*director);
    Frame(*director);
    const double reached = director->GetTime();
    EXPECT_GT(reached, 0.0);
    PlayableGraph* graph = GraphOf(*director);
    director->SetEnabled(false);
    GetPlayableGraphManager().ProcessCommands();
    EXPECT_EQ(graph, GraphOf(*director)) << "a disabled director keeps its graph";
    EXPECT_FALSE(graph->IsPlaying());
    director->SetEnabled(true);
    GetPlayableGraphManager().ProcessCommands();
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_DOUBLE_EQ(reached, director->GetTime());

    m_Stage->Deactivate(0);
    EXPECT_EQ(nullptr, GraphOf(*director)) << "deactivation releases the graph";
    // There is no root playable to ask any more, so this value is the remembered time, which shows
    // that the release stored it.
    EXPECT_DOUBLE_EQ(reached, director->GetTime());
    // Set to zero so that the count of 1 below belongs to the rebuild and not to the first
    // activation.
    s_CreateCalls = 0;
    Activate();
    EXPECT_EQ(1, s_CreateCalls);
    ASSERT_NE(nullptr, GraphOf(*director));
    EXPECT_DOUBLE_EQ(reached, director->GetTime()) << "the rebuilt graph starts where it was";
}

TEST_F(PlayableDirectorTest, AnimationOutputsTakeTheAnimatorOfTheirFirstBinding)
{
    s_Mode = CreateMode::kAnimationOutput;
    GameObject* animated = MakeGameObject("Animated");
    GameObject* other = MakeGameObject("Other");
    s_AnimatorObjectID = animated->GetInstanceID();
    ScriptAssetHost* track = NewAsset<TimelineAsset>();
    s_OutputKey = track->GetInstanceID();
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    director->SetGenericBinding(track, animated);
    // Pushed straight into the array to get a second entry for the same key. SetGenericBinding
    // replaces the value of a key that is already bound, as the later call with the other object
    // relies on, so it could not make this duplicate.
    director->m_SceneBindings.push_back(DirectorGenericBinding{PPtr<Object>(track), PPtr<Object>(other)});
    EXPECT_EQ(animated, director->GetGenericBinding(track)) << "only the first binding of a key counts";
    Activate();
    PlayableGraph* graph = GraphOf(*director);
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(1u, graph->GetOutputs().size()) << "an asset that makes outputs gets no root output";
    EXPECT_EQ(&s_Animator, static_cast<AnimationPlayableOutput*>(graph->GetOutputs().first()->GetData())->GetTarget());
    EXPECT_EQ(1, s_Animator.m_Outputs);
    director->Stop();
    EXPECT_EQ(0, s_Animator.m_Outputs) << "releasing the graph unbinds its outputs";

    director->SetGenericBinding(track, other);
    director->Play();
    director->RebuildGraph();
    EXPECT_EQ(nullptr, static_cast<AnimationPlayableOutput*>(GraphOf(*director)->GetOutputs().first()->GetData())->GetTarget())
        << "a value that is no animator leaves the output without a target";
}

TEST_F(PlayableDirectorTest, OldStoredFormsAreConverted)
{
    // No asset is needed: this director is only the object that the old data is read into, once
    // for each version.
    PlayableDirector* director = NewDirector(nullptr);
    ScriptAssetHost* asset = NewAsset<TimelineAsset>();
    GameObject* target = MakeGameObject("Target");
    // Version 1 with the wrap mode under its former name, and version 2's scene references.
    for (int version : {1, 2})
    {
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "PlayableDirector", nullptr, 0);
            build.SetVersion(version);
            TypeTreeFields fields(build);
            int32_t value = 0;
            if (version == 1)
                fields.Basic("m_ExtrapolationMode", value);
            build.BeginField("m_SceneReferences", "vector", nullptr, 0);
            build.BeginArray("Array", "Array", nullptr, 0);
            build.BeginField("data", "DirectorSceneReferences", nullptr, 0);
            PPtr<Object> reference;
            fields.Reference("asset", reference);
            build.BeginField("sceneReferences", "vector", nullptr, 0);
            build.BeginArray("Array", "Array", nullptr, 0);
            PPtr<GameObject> gameObject;
            fields.Reference("data", gameObject);
            // These close the inner array, sceneReferences, data, the outer array,
            // m_SceneReferences and Base, in that order. The writer below must put out values in
            // the same order as the fields declared here.
            build.EndArray();
            build.EndField();
            build.EndField();
            build.EndArray();
            build.EndField();
            build.EndField();
        }
        StreamWriteTransfer writer;
        if (version == 1)
            writer.Write<int32_t>(1);
        // Two records for the same asset, then one without scene references.
        writer.WriteCount(3);
        for (int record = 0; record < 3; ++record)
        {
            PPtr<Object>(record == 2 ? nullptr : static_cast<Object*>(asset)).TransferStreamWrite(writer);
            writer.WriteCount(record == 2 ? 0 : 1);
            if (record != 2)
                PPtr<GameObject>(target).TransferStreamWrite(writer);
        }
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        // Version 2 data here holds no wrap mode, so the 2 must survive the read, while version 1
        // must replace it with the stored 1. The bindings are cleared because both versions read
        // into the same director.
        director->m_WrapMode = 2;
        director->m_SceneBindings.clear();
        EXPECT_TRUE(ReadObjectChecked(*director, tree, bytes)) << version;
        EXPECT_EQ(version == 1 ? 1 : 2, director->m_WrapMode) << version;
        ASSERT_EQ(1u, director->m_SceneBindings.size()) << "one binding per asset";
        EXPECT_EQ(target, director->GetGenericBinding(asset));
    }
}

TEST_F(PlayableDirectorTest, TheStoredFormRoundTripsWithSortedReferences)
{
    // The initial state, wrap mode, update mode and time (0, 1, 2 and 1.5) all differ from a new
    // director's 1, 2, 1 and 0, so the copy can only have them from the stream.
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>(), 0, 1);
    const int32_t stageID = m_Stage->GetInstanceID();
    director->m_InitialTime = 1.5;
    director->m_DirectorUpdateMode = 2;
    // Added with property id 9 before 3, so the order has to change. Writing sorts the director's
    // own array in place, and the copy therefore finds 9 at index 1.
    director->m_ExposedReferences.push_back(DirectorExposedReference{9, PPtr<Object>(m_Stage)});
    director->m_ExposedReferences.push_back(DirectorExposedReference{3, PPtr<Object>()});
    StreamWriteTransfer writer;
    director->WriteToStream(writer);
    EXPECT_EQ(3, director->m_ExposedReferences[0].propertyId) << "writing sorts the references";

    // A director of no game object: the stored component fields name the original's.
    PlayableDirector* copy = NewObject<PlayableDirector>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size(), 0);
    copy->ReadFromStream(reader);
    copy->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(director->m_PlayableAsset.GetInstanceID(), copy->m_PlayableAsset.GetInstanceID());
    EXPECT_EQ(0, copy->m_InitialState);
    EXPECT_EQ(1, copy->m_WrapMode);
    EXPECT_EQ(2, copy->m_DirectorUpdateMode);
    EXPECT_EQ(1.5, copy->m_InitialTime);
    ASSERT_EQ(2u, copy->m_ExposedReferences.size());
    EXPECT_EQ(9, copy->m_ExposedReferences[1].propertyId);
    EXPECT_EQ(stageID, copy->m_ExposedReferences[1].value.GetInstanceID());

    // Out-of-range enumerations and an asset that is no playable asset are corrected.
    copy->m_WrapMode = 7;
    copy->m_DirectorUpdateMode = -1;
    copy->m_PlayableAsset = PPtr<Object>(NewAsset<NotAnAsset>());
    copy->CheckConsistency();
    EXPECT_EQ(0, copy->m_WrapMode);
    EXPECT_EQ(0, copy->m_DirectorUpdateMode);
    EXPECT_TRUE(copy->m_PlayableAsset.IsNull());
}

// The director must not keep a graph that plays a destroyed clip. The graph is gone as soon as the
// clip is, with no ProcessCommands in between.
TEST_F(PlayableDirectorTest, DeletingAPlayedMotionReleasesTheGraph)
{
    s_Mode = CreateMode::kClipRoot;
    s_RootClip = NewObject<AnimationClip>();
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    Activate();
    ASSERT_NE(nullptr, GraphOf(*director));
    Object::DestroyPersistentAware(s_RootClip);
    // Cleared so that the static does not go on pointing at the destroyed clip.
    s_RootClip = nullptr;
    EXPECT_EQ(nullptr, GraphOf(*director));
}

TEST_F(PlayableDirectorTest, ScriptComponentsOfTheBoundObjectReceiveNotifications)
{
    GameObject* listener = MakeGameObject("Listener");
    for (ScriptingClassPtr klass : {ScriptRuntime::ClassOf<MarkerListener>(), ScriptRuntime::ClassOf<Deaf>()})
    {
        ScriptComponentHost* component = Add<ScriptComponentHost>(listener);
        component->m_Reference.SetInstance(*component, Scripting::NewObject(klass));
    }
    s_Mode = CreateMode::kAnimationOutput;
    ScriptAssetHost* track = NewAsset<TimelineAsset>();
    s_OutputKey = track->GetInstanceID();
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    // The bound value is the listener's transform, not the game object. The director still finds
    // the script components beside it on the same object.
    director->SetGenericBinding(track, TransformOf(listener));
    Activate();
    PlayableGraph* graph = GraphOf(*director);
    ASSERT_NE(nullptr, graph);
    PlayableOutput* output = graph->GetOutputs().first()->GetData();
    EXPECT_EQ(1u, output->GetReceiverCount()) << "only the component whose class implements the receiver interface";
}

// Activation sends the first "play", enabling again sends the second, and only the first of the
// two stops sends "stop". Disabling sends nothing, because the graph is kept.
TEST_F(PlayableDirectorTest, TheDirectorsScriptHearsPlayAndStop)
{
    s_Duration = 10.0;
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    Activate();
    EXPECT_EQ(std::vector<std::string>{"play"}, s_DirectorMessages);
    director->Play();
    EXPECT_EQ(std::vector<std::string>{"play"}, s_DirectorMessages) << "playing a graph that already plays says nothing";
    director->SetEnabled(false);
    GetPlayableGraphManager().ProcessCommands();
    director->SetEnabled(true);
    EXPECT_EQ((std::vector<std::string>{"play", "play"}), s_DirectorMessages) << "re-enabling plays again";
    director->Stop();
    director->Stop();
    EXPECT_EQ((std::vector<std::string>{"play", "play", "stop"}), s_DirectorMessages) << "only a stop that released a graph is told";
}

TEST_F(PlayableDirectorTest, AudioAndTextureOutputsTargetTheirBoundObjectsByInstanceID)
{
    s_Mode = CreateMode::kAudioAndTextureOutputs;
    GameObject* speaker = MakeGameObject("Speaker");
    AudioSourceStandIn* source = Add<AudioSourceStandIn>(speaker);
    RenderTextureStandIn* screen = NewObject<RenderTextureStandIn>();
    // Music and video serve only as binding keys through their instance IDs; the graph comes from
    // the director's own asset.
    ScriptAssetHost* music = NewAsset<TimelineAsset>();
    ScriptAssetHost* video = NewAsset<TimelineAsset>();
    s_OutputKey = music->GetInstanceID();
    s_SecondOutputKey = video->GetInstanceID();
    PlayableDirector* director = NewDirector(NewAsset<TimelineAsset>());
    // Lists the targets in the order the outputs were created, audio then texture. The cast is
    // valid because in this mode the asset makes nothing but recording outputs.
    auto targets = [&] {
        PlayableGraph* graph = GraphOf(*director);
        std::vector<int32_t> result;
        for (ListNode<PlayableOutput>* node = graph->GetOutputs().first(); node != graph->GetOutputs().end(); node = node->GetNext())
            result.push_back(static_cast<RecordingOutput*>(node->GetData())->m_Target);
        return result;
    };
    const struct
    {
        Object* audioValue;
        Object* textureValue;
        int32_t audioTarget, textureTarget;
    } cases[] = {
        {speaker, screen, source->GetInstanceID(), screen->GetInstanceID()}, // a game object gives its audio source
        {source, speaker, source->GetInstanceID(), 0},                      // a game object is no render texture
        {screen, source, 0, 0},                                             // values of the wrong type: no target
    };
    for (const auto& c : cases)
    {
        director->SetGenericBinding(music, c.audioValue);
        director->SetGenericBinding(video, c.textureValue);
        director->Play();
        // From the second case on, the graph of the case before is still alive, so the rebuild is
        // what makes new outputs that take up the changed bindings.
        director->RebuildGraph();
        ASSERT_EQ(2u, GraphOf(*director)->GetOutputs().size());
        EXPECT_EQ((std::vector<int32_t>{c.audioTarget, c.textureTarget}), targets());
    }
    PlayableGraph* graph = GraphOf(*director);
    RecordingOutput* audio = static_cast<RecordingOutput*>(graph->GetOutputs().first()->GetData());
    director->Stop();
    EXPECT_EQ(0, audio->m_Target) << "releasing the graph clears the targets first";
    // The render texture is neither a component of a game object nor in m_Hosts, so nothing in
    // TearDown destroys it and the test does so itself.
    Object::DestroyPersistentAware(screen);
}
