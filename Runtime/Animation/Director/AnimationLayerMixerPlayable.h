#pragma once
// AnimationLayerMixerPlayable: stacks its inputs as layers. Each layer has a weight,
// an override or additive mode, a human-pose mask and a skeleton mask that restricts
// which transform values it may write. Layers are evaluated in order, each seeing the
// result of the layers below as its current values, and blended onto that result.

#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"

struct AnimationLayer
{
    // An owned copy of the layer's skeleton mask (none when null).
    kolvex::animation::SkeletonMaskElement* skeletonMask = nullptr;
    uint32_t skeletonMaskCount = 0;
    uint32_t humanPoseMask[3] = {kolvex::kFullHumanPoseMask[0], kolvex::kFullHumanPoseMask[1], kolvex::kFullHumanPoseMask[2]};
    float weight = 0;
    bool additive = false;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;

    ScriptingClassPtr GetPlayableType() const override;
    void SetInputCount(int count) override;
    // Negative weights are kept as the layer weight but not as the input weight.
    void SetInputWeight(int index, float weight) override;
    bool SetInput(Playable* input, int port, int sourceOutputPort) override;
    void OnDestroy() override;
    void EvaluateRootMotion(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void EvaluateAnimation(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output) override;
    void CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight) override;
    void AllocateMemory(const kolvex::PlayableEvalConstant& constant) override;
    void DeallocateMemory() override;

    void SetLayerWeight(int index, float weight);
    void SetLayerAdditive(int index, bool additive);
    // The mask (null: none) is copied.
    void SetLayerMask(int index, const uint32_t humanPoseMask[3], const kolvex::animation::SkeletonMask* skeletonMask);
    int GetLayerCount() const { return int(m_Layers.size()); }
    AnimationLayer& GetLayer(int index) { return m_Layers[index]; }
    const AnimationLayer& GetLayerConst(int index) const { return m_Layers[index]; }
    // The layer's own output of the last evaluation (null before allocation).
    const kolvex::PlayableEvalOutput* GetLayerOutput(int index) const
    {
        return index >= 0 && size_t(index) < m_LayerOutputs.size() ? &m_LayerOutputs[index] : nullptr;
    }
    bool ParticipatesInRootMotion(int index) const { return index >= 0 && size_t(index) < m_RootMotionLayers.size() && m_RootMotionLayers[index] != 0; }
    // The same as destroying the playable.
    void Release();

private:
    template<bool RootMotionPass>
    void Blend(const kolvex::PlayableEvalConstant& constant, const kolvex::PlayableEvalInput& input, kolvex::PlayableEvalOutput& output);
    void ResizeLayers();
    void FreeSkeletonMasks();

    dynamic_array<AnimationLayer> m_Layers;
    dynamic_array<kolvex::PlayableEvalOutput> m_LayerOutputs;
    dynamic_array<kolvex::ValueArrayMask*> m_LayerMasks;
    dynamic_array<uint8_t> m_RootMotionLayers;
    kolvex::ValueArray* m_Below = nullptr;
};
