#pragma once
// The records a traversal of a playable tree carries: one PlayableFrameInfo per pass
// and output, whose per-node values are overwritten as the walk descends, and one
// PlayableTraversalNode per visited node on the stack.

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Director/Core/PlayableHandles.h"

enum PlayableEvaluationType : int32_t
{
    kPlayableEvaluationPlayback = 0,
    kPlayableEvaluationGraphStart = 1,
    kPlayableEvaluationGraphStop = 2,
    kPlayableEvaluationEvaluate = 3,
    kPlayableEvaluationGraphDestroy = 4,
};

struct PlayableFrameInfo
{
    uint64_t frameId = 0;
    double deltaTime = 0;
    double rootTime = 0;
    float reserved = 1.0f;
    uint64_t clockPosition = 0;
    uint32_t sampleRate = 0;
    ScriptingObjectPtr playerData = nullptr;
    // Per node, from here on.
    float effectiveWeight = 1.0f;
    float weight = 1.0f;
    double effectiveParentDelay = 0;
    float effectiveParentSpeed = 1.0f;
    int32_t parentEffectiveState = kPlayStatePlaying;
    float effectiveSpeed = 1.0f;
    int32_t effectiveState = kPlayStatePlaying;
    int32_t evaluationType = kPlayableEvaluationPlayback;
    int32_t inJob = 0;
    PlayableOutput* output = nullptr;
};

struct PlayableTraversalNode
{
    PlayableFrameInfo* frameInfo = nullptr;
    Playable* playable = nullptr;
    Playable* parent = nullptr;
    int32_t port = 0;
    int32_t reserved = 0;
    double localDeltaTime = 0;
    float weight = 1.0f;
    bool connectionsChanged = false;
};

// The effective play state of a child under a parent in state `parentState`.
int32_t EffectivePlayState(int32_t parentState, const Playable& child);
