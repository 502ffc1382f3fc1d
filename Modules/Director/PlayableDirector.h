#pragma once
// PlayableDirector: the component that plays a playable asset (a script object whose
// class derives from PlayableAsset). Playing builds a graph named
// "<game object>.PlayableDirector" from the asset's root playable, binds the graph's
// outputs to the scene objects its generic bindings name, and plays it; the graph then
// advances with the director's player-loop systems. The director stops itself at the
// end of a non-wrapping asset and tells its own script object when it starts and stops.
//
// Stored form after the behaviour (version 3): m_PlayableAsset (PPtr), m_InitialState,
// m_WrapMode and m_DirectorUpdateMode (int32 each), m_InitialTime (double),
// m_SceneBindings (count, then key and value PPtrs; aligned), m_ExposedReferences
// (count, then property id and PPtr per entry; aligned), sorted by property id.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Utilities/dynamic_array.h"

class Animator;

struct DirectorGenericBinding
{
    PPtr<Object> key;
    PPtr<Object> value;
};

struct DirectorExposedReference
{
    int32_t propertyId = 0;
    PPtr<Object> value;
};

// How an animation output finds the animator a bound object stands for (the object
// itself or the animator component of a game object); the animator module installs it.
typedef Animator* (*DirectorAnimatorLookup)(Object* bound);
void SetDirectorAnimatorLookup(DirectorAnimatorLookup lookup);

class PlayableDirector : public Behaviour
{
public:
    typedef Behaviour Super;
    static constexpr int kVersion = 3;

    PlayableDirector(MemLabelId label, int creationMode);
    ~PlayableDirector() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivateOperation) override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // The root playable's time while the graph lives, else the remembered time.
    double GetTime() const;
    void RebuildGraph();
    void ReleaseGraph();
    void Play();
    void Stop();
    Object* GetGenericBinding(Object* key) const;
    void SetGenericBinding(Object* key, Object* value);

    HPlayableGraph GetGraphHandle() const { return m_Graph; }
    HPlayable GetRootHandle() const { return m_Root; }
    int32_t GetPlayState() const { return m_PlayState; }

    PPtr<Object> m_PlayableAsset;
    int32_t m_InitialState = 1;
    int32_t m_WrapMode = 2;
    int32_t m_DirectorUpdateMode = 1;
    double m_InitialTime = 0;
    dynamic_array<DirectorGenericBinding> m_SceneBindings;
    dynamic_array<DirectorExposedReference> m_ExposedReferences;

private:
    template<typename Fields>
    void TransferOldForms(Fields& fields);
    void StartPlaying();
    void EndCheck();
    void BindOutputs();
    void UnbindOutputs();
    void LinkAssetUsers();
    void SendScriptMessage(const char* name);
    void SortExposedReferences();
    bool IsGraphLive() const { return m_Graph.IsValid(); }
    bool IsActive() const;

    double m_Time = 0;
    int32_t m_PlayState = 1;
    HPlayableGraph m_Graph;
    HPlayable m_Root;
    UserList m_AssetUsers;
    BehaviourListNode m_LateNode;
};

void RegisterPlayableDirectorClass();
