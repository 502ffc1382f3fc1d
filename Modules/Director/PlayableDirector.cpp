/*
 * Plays a script-made playable graph on behalf of a game object's component. Registration starts
 * playback when the remembered state is playing: StartPlaying builds the graph through
 * RebuildGraph, which asks the asset's script for a root playable, binds the outputs to scene
 * objects and links the motions in use, and Play then runs it. While a graph is live the root
 * playable holds the current time; without one, m_Time and m_PlayState hold what the next graph
 * starts from. LateUpdate looks for the end of playback. ReleaseGraph tears down on stop,
 * deactivation, destruction and the deletion of a motion in use, so code that needs the live time
 * reads it before that call.
 */
#include "Modules/Director/PlayableDirector.h"

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/Motion.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord PlayableDirector::s_Type;

namespace
{
// Null until SetDirectorAnimatorLookup is called; BindOutputs then gives animation outputs a null
// target.
DirectorAnimatorLookup s_AnimatorLookup = nullptr;

const char kPlayableAssetImage[] = "NuvroEngine.CoreModule.dll";
const char kPlayableAssetNamespace[] = "NuvroEngine.Playables";

// The script object of an asset: the instance a script host carries, or the wrapper of
// any other object.
ScriptingObjectPtr ScriptObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // A script host is asked first because its own instance is the object that carries the asset's
    // script class.
    if (const IManagedObjectHost* host = dynamic_cast<const IManagedObjectHost*>(object))
        return host->GetManagedReference().GetInstance(*object);
    return Scripting::GetScriptingWrapper(object);
}

ScriptingClassPtr PlayableAssetClass()
{
    return Scripting::FindClass(kPlayableAssetImage, kPlayableAssetNamespace, "PlayableAsset");
}

// Whether the object is a script object of a class derived from PlayableAsset.
bool IsPlayableAsset(ScriptingObjectPtr object)
{
    // When the class itself cannot be found the answer is false, the same as for an object of
    // another class.
    ScriptingClassPtr assetClass = PlayableAssetClass();
    return object != nullptr && assetClass != nullptr && ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(object), assetClass);
}

// The script instance of a script component; native components have none.
ScriptingObjectPtr ScriptInstanceOf(Object* component)
{
    const IManagedObjectHost* host = dynamic_cast<const IManagedObjectHost*>(component);
    return host != nullptr ? host->GetManagedReference().GetInstance(*component) : nullptr;
}

// The script components of the bound object's game object that receive notifications.
void AddNotificationReceivers(PlayableOutput& output, Object* bound)
{
    // The bound object may be the game object or one of its components, and both lead to the same
    // set of receivers. A null object fails both casts and ends at the return below.
    GameObject* gameObject = dynamic_cast<GameObject*>(bound);
    if (gameObject == nullptr)
    {
        if (Nuvro::Component* component = dynamic_cast<Nuvro::Component*>(bound))
            gameObject = component->GetGameObject();
    }
    ScriptingClassPtr receiverClass = Scripting::FindClass(kPlayableAssetImage, kPlayableAssetNamespace, "INotificationReceiver");
    if (gameObject == nullptr || receiverClass == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        ScriptingObjectPtr instance = ScriptInstanceOf(gameObject->GetComponentAt(i));
        if (instance != nullptr && ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(instance), receiverClass))
            output.AddNotificationReceiver(instance);
    }
}

// A value out of range becomes 0 and not the nearest bound: with a largest value of 2, an input of
// 2 stays 2, while 3 and -1 both become 0.
int32_t ClampEnum(int32_t value, int32_t largest)
{
    return value < 0 || value > largest ? 0 : value;
}

// One record of the older stored form: an asset with a list of game objects, of which
// TransferOldForms keeps the first.
struct DirectorSceneReferences
{
    PPtr<Object> asset;
    dynamic_array<PPtr<GameObject>> sceneReferences;
};
} // namespace

void SetDirectorAnimatorLookup(DirectorAnimatorLookup lookup)
{
    s_AnimatorLookup = lookup;
}

PlayableDirector::PlayableDirector(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_SceneBindings(kMemDirector), m_ExposedReferences(kMemDirector), m_AssetUsers(this), m_LateNode(this)
{
}

PlayableDirector::~PlayableDirector()
{
    m_AssetUsers.Clear();
}

// Stored form.

template<typename Fields>
void PlayableDirector::TransferOldForms(Fields& fields)
{
    // TransferFields calls this between m_WrapMode and m_DirectorUpdateMode, the place the old
    // fields have in stored data. Version 1 data has its wrap mode under another name, and it is
    // read into the same member.
    CheckedReadTransfer& transfer = fields.GetTransfer();
    if (transfer.IsStoredVersionAtMost(1))
        fields.Basic("m_ExtrapolationMode", m_WrapMode);
    if (!transfer.IsStoredVersionAtMost(2))
        return;
    dynamic_array<DirectorSceneReferences> references(kMemTempAlloc);
    fields.Array("m_SceneReferences", references, [&](DirectorSceneReferences& record) {
        fields.Record("data", "DirectorSceneReferences", &record, [&] {
            fields.Reference("asset", record.asset);
            fields.Array("sceneReferences", record.sceneReferences, [&](PPtr<GameObject>& reference) { fields.Reference("data", reference); });
        });
    });
    // Each usable record becomes one binding from its asset to its first game object. A record for
    // asset A with objects x and y adds A to x, and y is dropped. The search below also sees
    // bindings added earlier in this loop, so a second record for A changes nothing.
    for (const DirectorSceneReferences& record : references)
    {
        if (record.sceneReferences.empty() || record.asset.IsNull())
            continue;
        const bool bound = std::any_of(m_SceneBindings.begin(), m_SceneBindings.end(),
                                       [&](const DirectorGenericBinding& binding) { return binding.key.GetInstanceID() == record.asset.GetInstanceID(); });
        if (!bound)
            m_SceneBindings.push_back(DirectorGenericBinding{record.asset, PPtr<Object>(record.sceneReferences[0].GetInstanceID())});
    }
}

template<typename Fields>
void PlayableDirector::TransferFields(Fields& fields)
{
    // The order of these calls is the layout of the stream form, so moving or adding a field
    // changes how existing data is read and needs a new version with a branch for the old one.
    fields.Version(kVersion);
    fields.Reference("m_PlayableAsset", m_PlayableAsset);
    fields.Basic("m_InitialState", m_InitialState);
    fields.Basic("m_WrapMode", m_WrapMode);
    // TransferOldForms needs the checked reader for its version tests, so it is compiled in just
    // for field visitors that have one.
    if constexpr (Fields::kChecked)
        TransferOldForms(fields);
    fields.Basic("m_DirectorUpdateMode", m_DirectorUpdateMode);
    fields.Basic("m_InitialTime", m_InitialTime);
    fields.Array("m_SceneBindings", m_SceneBindings, [&](DirectorGenericBinding& binding) {
        fields.Record("data", "DirectorGenericBinding", &binding, [&] {
            fields.Reference("key", binding.key);
            fields.Reference("value", binding.value);
        });
    });
    fields.Align();
    fields.Record("m_ExposedReferences", "ExposedReferenceTable", &m_ExposedReferences, [&] {
        fields.Array(
            "m_References", m_ExposedReferences,
            [&](DirectorExposedReference& reference) {
                fields.Record("data", "pair", &reference, [&] {
                    // The ID sits in a record whose type name is "string", although its content is
                    // a single number.
                    fields.Record("first", "string", &reference.propertyId, [&] {
                        fields.Basic("id", reference.propertyId);
                        fields.Align();
                    });
                    fields.Reference("second", reference.value);
                });
            },
            "map");
        fields.Align();
    });
    // Runs after every transfer, writing included, so a read leaves the table in ID order whatever
    // order the data had.
    SortExposedReferences();
}

NUVRO_DEFINE_FIELD_TRANSFERS(PlayableDirector)

void PlayableDirector::SortExposedReferences()
{
    // The sort is stable, so entries that share an ID keep their order: IDs 9, 3, 3 become 3, 3, 9
    // with the two 3s as they were.
    std::stable_sort(m_ExposedReferences.begin(), m_ExposedReferences.end(),
                     [](const DirectorExposedReference& a, const DirectorExposedReference& b) { return a.propertyId < b.propertyId; });
}

// Object life.

void PlayableDirector::CleanupBeforeDestroy()
{
    m_AssetUsers.Clear();
    ReleaseGraph();
    Super::CleanupBeforeDestroy();
}

void PlayableDirector::OnLoaded(int loadMode)
{
    // A live graph is not rebuilt by a load; the new wrap mode is handed to its root instead.
    if (loadMode == 0 && IsGraphLive())
    {
        if (Playable* root = m_Root.Resolve())
            root->SetWrapMode(PlayableWrapMode(ClampEnum(m_WrapMode, kPlayableWrapNone)));
    }
    // Activation keeps what deactivation remembered, so the graph is rebuilt where it was.
    if (loadMode != kDidLoadFromActivation)
    {
        // With a live graph this does not move playback, because GetTime reads the root playable;
        // the values count once there is no graph.
        m_Time = m_InitialTime;
        m_PlayState = m_InitialState;
    }
    Super::OnLoaded(loadMode);
}

void PlayableDirector::CheckConsistency()
{
    Super::CheckConsistency();
    m_InitialState = ClampEnum(m_InitialState, kPlayStatePlaying);
    m_WrapMode = ClampEnum(m_WrapMode, kPlayableWrapNone);
    m_DirectorUpdateMode = ClampEnum(m_DirectorUpdateMode, kDirectorUpdateManual);
    // An asset that resolves to something other than a PlayableAsset is dropped. A reference that
    // does not resolve gives null here and is left as stored.
    Object* asset = m_PlayableAsset;
    if (asset != nullptr && !IsPlayableAsset(ScriptObjectOf(asset)))
        m_PlayableAsset = PPtr<Object>();
}

void PlayableDirector::ResetToDefaults()
{
    // The graph goes before the settings change, so no running graph is left with the earlier wrap
    // and update modes.
    Stop();
    m_InitialState = 1;
    m_WrapMode = 2;
    m_DirectorUpdateMode = 1;
    m_InitialTime = 0;
    // Stop has just copied the earlier m_InitialTime into m_Time, so it has to be cleared again.
    m_Time = 0;
}

bool PlayableDirector::IsActive() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void PlayableDirector::OnDeactivate(int deactivateOperation)
{
    // Either of the two low bits means a full stop: operations 1, 2 and 3 reset the time and state
    // and notify the script. With 0 or 4 the position is kept for the next activation and no stop
    // message is sent.
    if ((deactivateOperation & 3) != 0)
    {
        Stop();
    }
    else if (IsGraphLive())
    {
        // Time and state come from the graph, so both are read before ReleaseGraph empties the
        // handles.
        m_Time = GetTime();
        m_PlayState = m_Graph.Resolve()->IsPlaying() ? kPlayStatePlaying : kPlayStatePaused;
        ReleaseGraph();
    }
    Super::OnDeactivate(deactivateOperation);
}

void PlayableDirector::RegisterWithManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateNode, kEngineBehaviourExecutionOrder);
    // m_PlayState comes from the last load, or from what deactivation or disabling remembered, so
    // a director that was paused then stays paused.
    if (m_PlayState == kPlayStatePlaying)
        StartPlaying();
}

void PlayableDirector::UnregisterFromManager()
{
    m_LateNode.RemoveFromList();
    // Handles a disabled component: its graph is stopped but kept, so enabling it again can go on
    // with the same graph. If the component is still enabled, the graph is left alone here.
    if (!GetEnabled() && IsGraphLive())
    {
        PlayableGraph* graph = m_Graph.Resolve();
        m_Time = GetTime();
        // The state is recorded before the graph is stopped; read afterwards, it would say paused
        // and re-enabling would not resume playback.
        m_PlayState = graph->IsPlaying() ? kPlayStatePlaying : kPlayStatePaused;
        graph->Stop();
    }
}

void PlayableDirector::LateUpdate()
{
    EndCheck();
}

// Falls back to m_Time when there is no live graph or no root, so callers get a usable time in
// both states.
double PlayableDirector::GetTime() const
{
    const Playable* root = IsGraphLive() ? m_Root.Resolve() : nullptr;
    return root != nullptr ? root->GetTime() : m_Time;
}

// Playing.

void PlayableDirector::EndCheck()
{
    // Playback ends by itself just in the wrap mode that neither holds nor repeats, and a graph
    // that is not flagged as playing is left as it is, even at its end.
    if (m_WrapMode != kPlayableWrapNone || !IsGraphLive() || !m_Graph.Resolve()->HasPlayingFlag())
        return;
    const Playable* root = m_Root.Resolve();
    if (root != nullptr && root->HasFlag(kPlayableDone))
        Stop();
}

void PlayableDirector::StartPlaying()
{
    // A graph that has finished but was not yet noticed by LateUpdate is stopped first. That
    // releases it, so the next lines build a new one from m_InitialTime.
    EndCheck();
    if (!IsGraphLive() && IsActive())
        RebuildGraph();
    Play();
}

void PlayableDirector::Play()
{
    // Needs a graph that already exists; StartPlaying is the method that builds one. Without a
    // graph, or on an inactive or disabled component, the call does nothing and m_PlayState stays
    // as it was.
    if (!IsGraphLive() || !IsActive() || !GetEnabled())
        return;
    m_PlayState = kPlayStatePlaying;
    PlayableGraph* graph = m_Graph.Resolve();
    // Read before the graph starts, so the script hears of the change from not playing to playing
    // and a repeated Play sends no second message.
    const bool wasPlaying = graph->IsPlaying();
    graph->Play();
    if (!wasPlaying)
        SendScriptMessage("SendOnPlayableDirectorPlay");
}

void PlayableDirector::Stop()
{
    m_PlayState = m_InitialState;
    m_Time = m_InitialTime;
    // ReleaseGraph empties the handle, so whether there was a graph must be asked first. A stop
    // without one still resets time and state but sends nothing.
    const bool wasLive = IsGraphLive();
    ReleaseGraph();
    // Sent last, so a script that asks for the time from its handler gets m_InitialTime and finds
    // the graph gone.
    if (wasLive)
        SendScriptMessage("SendOnPlayableDirectorStop");
}

void PlayableDirector::SendScriptMessage(const char* name)
{
    // Without a scripting manager, a wrapper or a method of that name, the message is dropped
    // silently and playback goes on.
    if (GetScriptingManager() == nullptr)
        return;
    ScriptingObjectPtr self = Scripting::GetScriptingWrapper(this);
    ScriptingMethodPtr method = self != nullptr ? Scripting::GetMethodByNameAnyParams(Scripting::GetObjectClass(self), name) : nullptr;
    if (method == nullptr)
        return;
    ScriptMethodCall call(self, method);
    call.contextInstanceID = GetInstanceID();
    call.Invoke();
}

void PlayableDirector::RebuildGraph()
{
    // Returns before ReleaseGraph, so a missing asset leaves an existing graph in place.
    Object* asset = m_PlayableAsset;
    if (asset == nullptr)
        return;
    ReleaseGraph();
    PlayableGraphManager& manager = GetPlayableGraphManager();
    const GameObject* gameObject = GetGameObject();
    // A game object called Door gives the graph name "Door.PlayableDirector"; without a game
    // object it is ".PlayableDirector".
    m_Graph = manager.CreateGraph(FormatString("%s.PlayableDirector", gameObject != nullptr ? gameObject->GetName() : "").c_str());
    PlayableGraph* graph = m_Graph.Resolve();
    graph->SetTimeUpdateMode(DirectorUpdateMode(ClampEnum(m_DirectorUpdateMode, kDirectorUpdateManual)));
    graph->SetResolver(Scripting::GetScriptingWrapper(this));

    HPlayable root;
    // The duration stays endless unless the script call below writes another value or the root's
    // own duration is used.
    double duration = std::numeric_limits<double>::infinity();
    ScriptingObjectPtr assetObject = ScriptObjectOf(asset);
    if (IsPlayableAsset(assetObject))
    {
        ScriptingClassPtr assetClass = PlayableAssetClass();
        ScriptingMethodPtr create = Scripting::GetMethodByNameAnyParams(assetClass, "Internal_CreatePlayable");
        if (create == nullptr)
        {
            ErrorString("Could not find Create Playable method");
        }
        else
        {
            // The script gets the address of a local copy, so nothing it writes there can change
            // m_Graph.
            HPlayableGraph graphHandle = m_Graph;
            ScriptMethodCall call(create);
            call.AddObject(assetObject);
            call.AddStruct(&graphHandle);
            call.AddObject(Scripting::GetScriptingWrapper(const_cast<GameObject*>(gameObject)));
            // The script writes the new playable's handle straight into root, which starts empty;
            // if nothing is written, Resolve gives null and the failure branch below runs.
            call.AddOutArgument(reinterpret_cast<ScriptingObjectPtr*>(&root));
            call.contextInstanceID = GetInstanceID();
            call.Invoke();
            if (Playable* created = root.Resolve())
            {
                ScriptingMethodPtr durationMethod = Scripting::GetMethodByNameAnyParams(assetClass, "Internal_GetPlayableAssetDuration");
                if (durationMethod == nullptr)
                {
                    ErrorString("Could not find GetPlayableAssetDuration method");
                    // Without the script method the root's own duration is used, so playback still
                    // goes ahead after the error.
                    duration = created->GetDuration();
                }
                else
                {
                    ScriptMethodCall durationCall(durationMethod);
                    durationCall.AddObject(assetObject);
                    durationCall.AddOutArgument(reinterpret_cast<ScriptingObjectPtr*>(&duration));
                    durationCall.contextInstanceID = GetInstanceID();
                    durationCall.Invoke();
                }
            }
        }
    }

    // Null covers an asset of the wrong class, a missing create method and a script that returned
    // no playable.
    Playable* rootPlayable = root.Resolve();
    // A playable of another graph is not this graph's root.
    if (rootPlayable == nullptr || rootPlayable->GetGraph() != graph)
    {
        // No output has been bound yet, so the graph can be destroyed without UnbindOutputs.
        // m_Root is still empty from ReleaseGraph above.
        manager.DestroyGraph(m_Graph);
        m_Graph = HPlayableGraph();
        ErrorString("PlayableAsset returned a null Playable on Instantiate");
        return;
    }
    m_Root = root;
    // Playback begins at the remembered time: a director deactivated at 4.2 seconds goes on from
    // 4.2, while a stopped one begins at m_InitialTime.
    rootPlayable->SetTime(m_Time);
    rootPlayable->SetWrapMode(PlayableWrapMode(ClampEnum(m_WrapMode, kPlayableWrapNone)));
    rootPlayable->SetDuration(duration);
    // The outputs were made by the script during the create call, so binding has to wait until it
    // has returned.
    BindOutputs();
    // A graph whose script made no output still gets one, with the root playable as its source and
    // the asset as its reference object. It is added after BindOutputs, so scene bindings are not
    // applied to it.
    if (graph->GetOutputs().empty())
    {
        ScriptPlayableOutput* output = ScriptPlayableOutput::Create(*graph, "root");
        output->SetReferenceObject(asset->GetInstanceID());
        output->SetSourcePlayable(rootPlayable);
    }
    LinkAssetUsers();
}

void PlayableDirector::LinkAssetUsers()
{
    // Links of an earlier graph are dropped first, so m_AssetUsers covers the motions of the
    // present graph alone.
    m_AssetUsers.Clear();
    PlayableGraph* graph = m_Graph.Resolve();
    List<Playable>& playables = graph->GetPlayables();
    for (ListNode<Playable>* node = playables.first(); node != nullptr && node != playables.end(); node = node->GetNext())
    {
        // The link is what brings a motion's deletion to HandleMotionDeleted, which then releases
        // the graph that plays it.
        if (Motion* motion = dynamic_cast<Motion*>(node->GetData()->GetAsset()))
            motion->AddObjectUser(m_AssetUsers);
    }
}

Object* PlayableDirector::GetGenericBinding(Object* key) const
{
    if (key == nullptr)
        return nullptr;
    // Keys are compared by instance ID, and the first match decides. A key that is bound to
    // nothing gives null, just like a key that is absent.
    for (const DirectorGenericBinding& binding : m_SceneBindings)
    {
        if (binding.key.GetInstanceID() == key->GetInstanceID())
            return binding.value;
    }
    return nullptr;
}

void PlayableDirector::SetGenericBinding(Object* key, Object* value)
{
    if (key == nullptr)
        return;
    // An existing entry is changed in place, so a key set through here keeps one entry. A null
    // value keeps the entry with an empty reference. Outputs of a live graph are not touched;
    // BindOutputs reads the bindings when a graph is built.
    for (DirectorGenericBinding& binding : m_SceneBindings)
    {
        if (binding.key.GetInstanceID() == key->GetInstanceID())
        {
            binding.value = PPtr<Object>(value);
            return;
        }
    }
    m_SceneBindings.push_back(DirectorGenericBinding{PPtr<Object>(key), PPtr<Object>(value)});
}

namespace
{
// The instance ID of the bound object when it is of the named class, or (when asked) of its
// game object's component of that class; 0 otherwise.
int32_t InstanceIDOfTarget(Object* bound, const char* className, bool componentOfGameObject)
{
    const TypeRecord* type = FindTypeByName(className);
    // An unregistered class name also gives 0, which leaves the output without a target.
    if (bound == nullptr || type == nullptr)
        return 0;
    if (bound->IsDerivedFrom(type))
        return bound->GetInstanceID();
    // A game object bound to an audio output gives the ID of its AudioSource, or 0 if it has none.
    // For a texture output this step is off, so a game object gives 0.
    if (componentOfGameObject && bound->IsDerivedFrom(GameObject::GetTypeStatic()))
    {
        if (Nuvro::Component* component = static_cast<GameObject*>(bound)->QueryComponentByType(type))
            return component->GetInstanceID();
    }
    return 0;
}
} // namespace

void PlayableDirector::BindOutputs()
{
    PlayableGraph* graph = m_Graph.Resolve();
    List<PlayableOutput>& outputs = graph->GetOutputs();
    for (ListNode<PlayableOutput>* node = outputs.first(); node != nullptr && node != outputs.end(); node = node->GetNext())
    {
        PlayableOutput* output = node->GetData();
        // Stays null when no binding has the output's reference object as its key; animation,
        // audio and texture outputs are then given an empty target.
        Object* bound = nullptr;
        for (const DirectorGenericBinding& binding : m_SceneBindings)
        {
            if (binding.key.GetInstanceID() == output->GetReferenceObject())
            {
                bound = binding.value;
                break;
            }
        }
        // Values from scene data are checked by type before they are used.
        if (output->GetDataType() == kPlayableDataAnimation)
        {
            if (AnimationPlayableOutput* animation = dynamic_cast<AnimationPlayableOutput*>(output))
                animation->SetTarget(bound != nullptr && s_AnimatorLookup != nullptr ? s_AnimatorLookup(bound) : nullptr);
        }
        else if (output->GetDataType() == kPlayableDataAudio)
            output->SetTargetInstanceID(InstanceIDOfTarget(bound, "AudioSource", true));
        else if (output->GetDataType() == kPlayableDataTexture)
            output->SetTargetInstanceID(InstanceIDOfTarget(bound, "RenderTexture", false));
        else if (output->GetDataType() == kPlayableDataScript && bound != nullptr)
        {
            if (ScriptingObjectPtr object = ScriptObjectOf(bound))
                output->SetUserData(object);
        }
        // A freshly built graph's outputs have no receivers yet.
        AddNotificationReceivers(*output, bound);
    }
}

void PlayableDirector::UnbindOutputs()
{
    // The graph must be live, since the resolved pointer is used unchecked; ReleaseGraph tests
    // that before calling.
    PlayableGraph* graph = m_Graph.Resolve();
    List<PlayableOutput>& outputs = graph->GetOutputs();
    for (ListNode<PlayableOutput>* node = outputs.first(); node != nullptr && node != outputs.end(); node = node->GetNext())
    {
        PlayableOutput* output = node->GetData();
        if (AnimationPlayableOutput* animation = dynamic_cast<AnimationPlayableOutput*>(output))
            animation->SetTarget(nullptr);
        else if (output->GetDataType() == kPlayableDataAudio || output->GetDataType() == kPlayableDataTexture)
            output->SetTargetInstanceID(0);
    }
}

void PlayableDirector::ReleaseGraph()
{
    if (IsGraphLive())
    {
        UnbindOutputs();
        GetPlayableGraphManager().DestroyGraph(m_Graph);
    }
    // Done even when the graph was already gone, so stale handles do not linger and a repeated
    // call is harmless.
    m_Graph = HPlayableGraph();
    m_Root = HPlayable();
    m_AssetUsers.Clear();
}

namespace
{
// A motion the graph plays is going away: the graph goes first.
void HandleMotionDeleted(Object* receiver, int32_t, const void*)
{
    // Neither m_Time nor m_PlayState is updated and no stop message is sent; GetTime then returns
    // the last remembered m_Time.
    static_cast<PlayableDirector*>(receiver)->ReleaseGraph();
}

void InitializePlayableDirectorClass()
{
    GetMessageDispatchTable().RegisterHandler(PlayableDirector::GetTypeStatic(), GetDidDeleteMotionMessage(), &HandleMotionDeleted, nullptr);
}
} // namespace

void RegisterPlayableDirectorClass()
{
    // A second call ends here, because the ID already leads to this type record, so the class and
    // its message handler are registered once.
    if (FindTypeByPersistentID(320) == &PlayableDirector::s_Type)
        return;
    // The motion messages the director handles are defined with the clip classes.
    RegisterAnimationClipClasses();
    RegisterObjectClass({&PlayableDirector::s_Type, Behaviour::GetTypeStatic(), "PlayableDirector", "", "Director", 320, sizeof(PlayableDirector),
                         &ProduceObjectOfType<PlayableDirector>, &InitializePlayableDirectorClass});
}
