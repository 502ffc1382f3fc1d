#pragma once
// The script side of the engine's playable graphs: value handles that name a node or an
// output by native pointer and version, the Playable and PlayableOutput values around
// them, the PlayableAsset base from which the engine makes playables, the
// PlayableBehaviour base whose callbacks the engine calls by name, and the constants of
// PlayableBinding.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class GameObject;
}

namespace NuvroEngine::Playables
{
// A node of a playable graph: equal handles have the same pointer and version; the null
// handle has neither.
struct PlayableHandle
{
    intptr_t m_Handle;
    uint32_t m_Version;

    static PlayableHandle Null() { return PlayableHandle{0, 0}; }
    static bool CompareVersion(PlayableHandle lhs, PlayableHandle rhs) { return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version; }
    friend bool operator==(const PlayableHandle& a, const PlayableHandle& b) { return CompareVersion(a, b); }
    bool Equals(PlayableHandle other) const { return CompareVersion(*this, other); }
    // Only a boxed PlayableHandle can be equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    bool IsValid() const;
    // Raises ArgumentNullException for the null handle, ArgumentException for a stale one.
    Ref<ScriptRuntime::Object> GetPlayableType() const;
    // True when the playable's type is T's own type object; a base class of it is not.
    template<typename T>
    bool IsOfPlayableType() const
    {
        return GetPlayableType().Get() == TypeObjectOf<T>().Get();
    }
};

// An output of a playable graph, with the same identity rules as a node's handle.
struct PlayableOutputHandle
{
    intptr_t m_Handle;
    uint32_t m_Version;

    static PlayableOutputHandle Null() { return PlayableOutputHandle{0, 0}; }
    static bool CompareVersion(PlayableOutputHandle lhs, PlayableOutputHandle rhs) { return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version; }
    friend bool operator==(const PlayableOutputHandle& a, const PlayableOutputHandle& b) { return CompareVersion(a, b); }
    bool Equals(PlayableOutputHandle other) const { return CompareVersion(*this, other); }
    // Only a boxed PlayableOutputHandle can be equal.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
};

// The graph a playable asset builds into, by native pointer and version.
struct PlayableGraph
{
    intptr_t m_Handle;
    uint32_t m_Version;
};

struct Playable
{
    PlayableHandle m_Handle;

    static Playable New(PlayableHandle handle) { return Playable{handle}; }
    static Playable Null() { return Playable{PlayableHandle::Null()}; }
    PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(Playable other) const { return m_Handle == other.m_Handle; }
};
static_assert(sizeof(Playable) == 16, "the engine reads a playable as its 16-byte handle");

struct PlayableOutput
{
    PlayableOutputHandle m_Handle;

    static PlayableOutput New(PlayableOutputHandle handle) { return PlayableOutput{handle}; }
    static PlayableOutput Null() { return PlayableOutput{PlayableOutputHandle::Null()}; }
    PlayableOutputHandle GetHandle() const { return m_Handle; }
    bool Equals(PlayableOutput other) const { return m_Handle == other.m_Handle; }
};

struct ScriptPlayableOutput
{
    PlayableOutputHandle m_Handle;
};

// What a playable asset's outputs bind to; the constants are shared by every asset.
struct PlayableBinding
{
    Ref<ScriptRuntime::Object> m_SourceBindingType;

    static constexpr double UnboundedDuration = __builtin_inf();
    // One empty array per start of the script runtime.
    static Ref<ScriptRuntime::Array<PlayableBinding>> EmptyBindingList();
};

// What the graph tells a behaviour about the pass it prepares or processes. The engine
// hands it over by value in exactly this layout (64 bytes), so the fields follow the
// engine's record one for one.
struct FrameData
{
    enum Flags : int32_t
    {
        kEvaluate = 0x1,
        kSeekOccurred = 0x2,
        kLooped = 0x4,
        kReachedHoldEnd = 0x8,
        kEffectiveDelayed = 0x10,
        kEffectivePlaying = 0x20,
    };

    uint64_t m_FrameID;
    double m_DeltaTime;
    float m_Weight;
    float m_EffectiveWeight;
    double m_EffectiveParentDelay;
    float m_EffectiveParentSpeed;
    float m_EffectiveSpeed;
    int32_t m_Flags;
    PlayableOutput m_Output;
};
static_assert(sizeof(FrameData) == 64, "the engine passes the frame record by value in this layout");

struct INotificationReceiverTag;
struct IPlayableBehaviourTag;

// The callbacks a playable graph makes on the script behaviour of a script playable; the
// base class does nothing in any of them.
class PlayableBehaviour : public ScriptRuntime::Object
{
public:
    virtual void OnGraphStart(Playable) {}
    virtual void OnGraphStop(Playable) {}
    virtual void OnPlayableCreate(Playable) {}
    virtual void OnPlayableDestroy(Playable) {}
    virtual void OnBehaviourPlay(Playable, FrameData) {}
    virtual void OnBehaviourPause(Playable, FrameData) {}
    virtual void PrepareFrame(Playable, FrameData) {}
    virtual void ProcessFrame(Playable, FrameData, Ref<ScriptRuntime::Object>) {}
    // A member-wise copy of this behaviour, of its own class.
    Ref<ScriptRuntime::Object> Clone() const { return ScriptRuntime::MemberwiseClone<ScriptRuntime::Object>(this); }
};

// An asset that makes the playables of a graph; the engine asks it for a playable and
// for its duration by name.
class PlayableAsset : public ScriptableObject
{
public:
    // Unbounded unless a subclass knows better.
    virtual double duration();
    virtual Ref<ScriptRuntime::Array<PlayableBinding>> outputs();
    // Subclasses build their playable here; the base class has none to give.
    virtual Playable CreatePlayable(PlayableGraph graph, Ref<GameObject> owner);

    // A destroyed or missing asset gives the null playable.
    static void Internal_CreatePlayable(Ref<PlayableAsset> asset, PlayableGraph graph, Ref<GameObject> owner, Playable* result);
    static void Internal_GetPlayableAssetDuration(Ref<PlayableAsset> asset, double* result);
};
} // namespace NuvroEngine::Playables
