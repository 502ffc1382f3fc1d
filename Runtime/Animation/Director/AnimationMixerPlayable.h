#pragma once
// AnimationMixerPlayable: the weighted average of its animation inputs. An input takes
// part when its weight is above 0 and it has no pending delay; a single input of
// weight exactly 1 is evaluated straight into the output, otherwise every input is
// evaluated into a scratch output and accumulated, and values whose weights sum below
// 1 are completed with the defaults.

#include "Runtime/Animation/Director/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    AnimationMixerPlayable();
    ~AnimationMixerPlayable() override;

    ScriptingClassPtr GetPlayableType() const override;
    bool SetInput(Playable* input, int port, int sourceOutputPort) override;
    void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void AllocateMemory(const kolvex::PlayableEvalConstant& constant) override;
    void DeallocateMemory() override;

private:
    template<bool RootMotionPass>
    void Blend(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output);
    void CollectActiveInputs();

    kolvex::ValueArrayWeights* m_Weights = nullptr;
    kolvex::ValueArrayMask* m_SavedFloatMask = nullptr;
    kolvex::PlayableEvalOutput m_Scratch;
    dynamic_array<float> m_ActiveWeights;
    dynamic_array<AnimationPlayable*> m_ActiveInputs;
};
