#pragma once
// Versioned handles of playables, graphs and outputs. Engine and script code never
// keep raw pointers to these objects: a handle is a node pointer and the node's
// version when the handle was taken. A node's version grows by 2 each time its object
// goes away, so every earlier handle stops matching; the lowest bit of a handle's
// version is ignored in the comparison.

#include <cstdint>

#include "Runtime/Concurrency/AtomicContainers.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// The first member is the link of the manager's lock-free pool of free nodes.
struct HandleNode
{
    AtomicNode m_PoolLink;
    uint32_t m_Version = 0;
    void* m_Target = nullptr;
};

template<typename T>
struct VersionedHandle
{
    HandleNode* m_Node = nullptr;
    uint32_t m_Version = 0;

    bool IsValid() const { return m_Node != nullptr && m_Node->m_Version == (m_Version & ~1u); }
    bool IsNull() const { return m_Node == nullptr && m_Version == 0; }
    // The object, or null when the handle no longer matches.
    T* Resolve() const { return IsValid() ? static_cast<T*>(m_Node->m_Target) : nullptr; }
    bool operator==(const VersionedHandle& other) const { return m_Node == other.m_Node && m_Version == other.m_Version; }
};

typedef VersionedHandle<Playable> HPlayable;
typedef VersionedHandle<PlayableGraph> HPlayableGraph;
typedef VersionedHandle<PlayableOutput> HPlayableOutput;
static_assert(sizeof(HPlayable) == 16, "script code passes handles by value as a pointer and a version");

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2,
};

enum PlayableWrapMode : int32_t
{
    kPlayableWrapHold = 0,
    kPlayableWrapLoop = 1,
    kPlayableWrapNone = 2,
};

enum DirectorUpdateMode : int32_t
{
    kDirectorUpdateDSPClock = 0,
    kDirectorUpdateGameTime = 1,
    kDirectorUpdateUnscaledGameTime = 2,
    kDirectorUpdateManual = 3,
};

enum PlayableDataType : int32_t
{
    kPlayableDataAnimation = 0,
    kPlayableDataAudio = 1,
    kPlayableDataTexture = 2,
    // Script playables may feed an output of any data type.
    kPlayableDataScript = 3,
};

// The seven phases in which graphs are prepared and their outputs processed.
enum DirectorUpdatePhase : int32_t
{
    kDirectorPhaseFixedUpdate = 0,
    kDirectorPhaseFixedUpdatePostPhysics = 1,
    kDirectorPhaseUpdate = 2,
    kDirectorPhaseAnimationBegin = 3,
    kDirectorPhaseAnimationEnd = 4,
    kDirectorPhaseLateUpdate = 5,
    kDirectorPhaseRenderImage = 6,
    kDirectorPhaseCount = 7,
};
