#pragma once
// What an animator keeps of the graphs that drive it: a record per animation output
// (the output, its source and the port read), and its weighted inputs, the input of its
// own controller playable first.

#include <cstdint>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationPlayable;
class AnimationPlayableOutput;
class Playable;

struct AnimationOutputRecord
{
    HPlayableOutput output;
    // Null when the output has no source or its source is destroyed.
    HPlayable source;
    // The output's source port, never below 0.
    int32_t sourceInputPort = 0;
};
AnimationOutputRecord MakeAnimationOutputRecord(AnimationPlayableOutput& output);

// The animation playable a handle names; null for the null handle, a stale handle and a
// playable of another data type.
AnimationPlayable* GetAnimationPlayable(const HPlayable& handle);

struct AnimatorInput
{
    float weight = 0;
    HPlayable playable;
};

class AnimatorInputList
{
public:
    explicit AnimatorInputList(MemLabelId label = kMemAnimation) : m_Inputs(label) {}

    // The animator's own controller playable goes to the front, any other to the end.
    void Add(const Animator& animator, Playable& playable, float weight);
    const dynamic_array<AnimatorInput>& GetInputs() const { return m_Inputs; }
    void Clear() { m_Inputs.clear(); }

private:
    dynamic_array<AnimatorInput> m_Inputs;
};
