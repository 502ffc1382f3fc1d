#pragma once
// Records the animator hands to scripts (their field order is the script side's), and
// the event window a clip playable collects for the animator to fire.

#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClip.h"

struct AnimatorStateInfo
{
    int32_t shortNameHash = 0;
    int32_t pathHash = 0;
    int32_t fullPathHash = 0;
    float normalizedTime = 0;
    float length = 0;
    float speed = 0;
    float speedMultiplier = 0;
    int32_t tagHash = 0;
    int32_t loop = 0;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "nine 32-bit fields");

struct AnimatorTransitionInfo
{
    int32_t fullPathHash = 0;
    int32_t userNameHash = 0;
    int32_t nameHash = 0;
    bool hasFixedDuration = false;
    float duration = 0;
    float normalizedTime = 0;
    bool anyState = false;
    int32_t transitionType = 0;
};

struct AnimatorClipInfo
{
    int32_t instanceID = 0;
    float weight = 0;
};

// What a clip playable learns of the transition of the state machine that plays it.
struct ClipTransitionTiming
{
    float exitTime = 0;
    float duration = 0;
    bool fixedDuration = false;
};

// One clip's event window of a frame, in clip-local seconds.
struct ClipEventRecord
{
    AnimationClip* clip = nullptr;
    float endTime = 0;
    float startTime = 0;
    AnimatorStateInfo stateInfo;
    AnimatorClipInfo clipInfo;
    float speed = 1.0f;
    bool fireAtZero = true;

    // The window the clip fires events over; the state and clip records are this one's.
    ClipEventWindow ToWindow()
    {
        ClipEventWindow window;
        window.clip = clip;
        window.currentTime = endTime;
        window.previousTime = startTime;
        window.stateRecord = &stateInfo;
        window.clipReference = &clipInfo;
        window.speed = speed;
        window.fireAtZero = fireAtZero;
        return window;
    }
};
