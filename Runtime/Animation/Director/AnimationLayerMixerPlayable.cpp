/*
 * Evaluates a stack of inputs in order and blends the output of each onto the result of those
 * before it, with one Blend template serving both the root-motion and the animation pass. Layer
 * settings live in m_Layers, which is kept as long as the input list, while the outputs, value
 * masks and root-motion flags derived from them are built in AllocateMemory and dropped in
 * DeallocateMemory. Changing the layer count or a mask therefore flags a reallocation, and while
 * the buffer count differs from the layer count Blend marks nothing as written. Weights and the
 * additive mode are read at evaluation and need no rebuild.
 */
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"

#include <cstring>

using kolvex::PlayableEvalConstant;
using kolvex::PlayableEvalInput;
using kolvex::PlayableEvalOutput;
using kolvex::ValueSelection;

namespace
{
// Types without a case of their own count as floats, and AllocateMemory leaves floats out of
// skeleton masking, so a new transform-like type needs a case here before a mask can restrict it.
int KindOfBoundValue(int32_t type)
{
    switch (type)
    {
        case kolvex::kBoundValuePosition:
            return kolvex::kValuePosition;
        case kolvex::kBoundValueRotation:
            return kolvex::kValueRotation;
        case kolvex::kBoundValueScale:
            return kolvex::kValueScale;
        case kolvex::kBoundValueInteger:
            return kolvex::kValueInteger;
        default:
            return kolvex::kValueFloat;
    }
}

// Floats always pass a skeleton mask; a transform or integer value passes when some
// element of positive weight covers its path (a value without a path passes any).
bool SkeletonMaskPasses(const AnimationLayer& layer, uint32_t pathHash)
{
    for (uint32_t e = 0; e < layer.skeletonMaskCount; ++e)
    {
        const kolvex::animation::SkeletonMaskElement& element = layer.skeletonMask[e];
        // An element of weight 0 covers nothing, so a mask whose elements all have weight 0
        // rejects even a value with path hash 0.
        if (element.m_Weight > 0 && (pathHash == 0 || pathHash == element.m_PathHash))
            return true;
    }
    return false;
}
} // namespace

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable()
    : m_Layers(kMemAnimation), m_LayerOutputs(kMemAnimation), m_LayerMasks(kMemAnimation), m_RootMotionLayers(kMemAnimation)
{
}

// The base destructor can no longer reach this class's overrides, so the buffers have to go here.
// Skeleton masks are freed separately because DeallocateMemory keeps them.
AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    AnimationLayerMixerPlayable::DeallocateMemory();
    FreeSkeletonMasks();
}

ScriptingClassPtr AnimationLayerMixerPlayable::GetPlayableType() const
{
    return GetAnimationScriptClasses().layerMixerPlayable;
}

// Brings m_Layers to the current input count; the setters call it first so that an index is
// checked against the real number of inputs. Added layers start as override layers of weight 0
// with no skeleton mask. A change of count flags a reallocation because the evaluation buffers
// hold one entry per layer.
void AnimationLayerMixerPlayable::ResizeLayers()
{
    const size_t count = size_t(GetInputCount());
    if (count == m_Layers.size())
        return;
    // AnimationLayer has no destructor, so the masks of dropped layers must be freed before the
    // resize loses their pointers. Going from 3 layers to 1 frees those of layers 1 and 2.
    for (size_t i = count; i < m_Layers.size(); ++i)
        kolvex::memory::DeallocateIfNotNull(m_Allocator, m_Layers[i].skeletonMask);
    m_Layers.resize_initialized(count, AnimationLayer());
    FlagForReallocation();
}

// Pointer and count are reset together, so a second call, such as the destructor's after
// OnDestroy, finds nothing left to free.
void AnimationLayerMixerPlayable::FreeSkeletonMasks()
{
    for (AnimationLayer& layer : m_Layers)
    {
        kolvex::memory::DeallocateIfNotNull(m_Allocator, layer.skeletonMask);
        layer.skeletonMask = nullptr;
        layer.skeletonMaskCount = 0;
    }
}

void AnimationLayerMixerPlayable::SetInputCount(int count)
{
    // The base call must come first, since ResizeLayers reads the count it sets.
    AnimationPlayable::SetInputCount(count);
    ResizeLayers();
}

// The weight is stored twice: Blend reads the base class's input weight, while CollectClipEvents
// tests the layer's copy before it descends.
void AnimationLayerMixerPlayable::SetInputWeight(int index, float weight)
{
    ResizeLayers();
    AnimationPlayable::SetInputWeight(index, weight);
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].weight = weight;
}

bool AnimationLayerMixerPlayable::SetInput(Playable* input, int port, int sourceOutputPort)
{
    const bool connected = AnimationPlayable::SetInput(input, port, sourceOutputPort);
    // Runs after the base call so that any change it made to the input count reaches m_Layers,
    // whether or not the connection succeeded.
    ResizeLayers();
    return connected;
}

void AnimationLayerMixerPlayable::SetLayerWeight(int index, float weight)
{
    ResizeLayers();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].weight = weight;
}

// No reallocation is flagged, because Blend reads the mode from the layer on each evaluation.
void AnimationLayerMixerPlayable::SetLayerAdditive(int index, bool additive)
{
    ResizeLayers();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].additive = additive;
}

// Replaces both masks of a layer. humanPoseMask must point to three readable words, as it is
// copied without a null check.
void AnimationLayerMixerPlayable::SetLayerMask(int index, const uint32_t humanPoseMask[3], const kolvex::animation::SkeletonMask* skeletonMask)
{
    ResizeLayers();
    if (index >= 0 && size_t(index) < m_Layers.size())
    {
        AnimationLayer& layer = m_Layers[index];
        // The size is taken from the member array; the parameter is really a pointer, and its
        // sizeof would give the pointer's size.
        std::memcpy(layer.humanPoseMask, humanPoseMask, sizeof(layer.humanPoseMask));
        // The old copy is released and the fields reset before the new one is made, so a failed
        // allocation leaves the layer with null and 0, the state of a layer without a skeleton
        // mask.
        kolvex::memory::DeallocateIfNotNull(m_Allocator, layer.skeletonMask);
        layer.skeletonMask = nullptr;
        layer.skeletonMaskCount = 0;
        const uint32_t count = skeletonMask != nullptr ? skeletonMask->m_Data.m_Count : 0;
        if (skeletonMask != nullptr)
        {
            // An empty mask still gets room for one element, which keeps the request above zero
            // bytes. Its count stays 0, and AllocateMemory tests the count, so an empty mask
            // restricts nothing.
            void* copy = m_Allocator.Allocate(sizeof(kolvex::animation::SkeletonMaskElement) * (count > 0 ? count : 1), alignof(kolvex::animation::SkeletonMaskElement));
            if (copy != nullptr)
            {
                if (count > 0)
                    std::memcpy(copy, skeletonMask->m_Data.begin(), sizeof(kolvex::animation::SkeletonMaskElement) * count);
                layer.skeletonMask = static_cast<kolvex::animation::SkeletonMaskElement*>(copy);
                layer.skeletonMaskCount = count;
            }
        }
    }
    // The skeleton mask is baked into m_LayerMasks and m_RootMotionLayers, so a new one takes
    // effect only once those are rebuilt.
    FlagForReallocation();
}

void AnimationLayerMixerPlayable::OnDestroy()
{
    FreeSkeletonMasks();
    AnimationPlayable::OnDestroy();
}

void AnimationLayerMixerPlayable::Release()
{
    if (PlayableGraph* graph = GetGraph())
        graph->DestroyPlayable(GetHandle());
}

// Allocation.

void AnimationLayerMixerPlayable::AllocateMemory(const PlayableEvalConstant& constant)
{
    if (m_Allocated)
        return;
    // The layer count must be settled first, because the arrays below are sized from it.
    ResizeLayers();
    const size_t count = m_Layers.size();
    // All slots start empty, so if a later creation fails, DeallocateMemory can walk the arrays
    // and find null masks where the loop never arrived.
    m_LayerOutputs.resize_initialized(count, PlayableEvalOutput());
    m_LayerMasks.resize_initialized(count, nullptr);
    m_RootMotionLayers.resize_initialized(count, 0);
    bool complete = (m_Below = kolvex::CreateValueArray(constant.counts, m_Allocator)) != nullptr;
    for (size_t i = 0; i < count && complete; ++i)
    {
        // The && stops at the first failure, and the result also ends the loop, so nothing more is
        // created once one piece is missing.
        complete = kolvex::CreateEvalOutput(constant, m_LayerOutputs[i], m_Allocator) &&
                   (m_LayerMasks[i] = kolvex::CreateValueArrayMask(constant.counts, m_Allocator)) != nullptr;
        if (!complete)
            break;
        // A lone override layer is given its own previous values as current values, so these must
        // hold the defaults before the first evaluation.
        kolvex::CopyValueArray(*constant.defaultValues, *m_LayerOutputs[i].values);
        kolvex::ValueArrayMask& mask = *m_LayerMasks[i];
        // The mask starts fully open and is only narrowed below, which leaves floats and layers
        // without a skeleton mask unrestricted.
        kolvex::SetValueMask(mask, true);
        const AnimationLayer& layer = m_Layers[i];
        if (layer.skeletonMaskCount > 0)
        {
            for (uint32_t v = 0; v < constant.valueCount; ++v)
            {
                const kolvex::BoundValue& bound = constant.values[v];
                const int kind = KindOfBoundValue(bound.type);
                // Floats keep their open mask, and an index outside the mask's count for its kind
                // is skipped so that the write below stays within the array.
                if (kind == kolvex::kValueFloat || bound.index < 0 || uint32_t(bound.index) >= mask.counts.count[kind])
                    continue;
                mask.kinds[kind][bound.index] = SkeletonMaskPasses(layer, bound.pathHash);
            }
        }
        // Layer 0 and layers without mask elements can always drive root motion. A higher masked
        // layer does so only on a non-human skeleton with a root motion bone, when an element of
        // positive weight names that bone's path. For instance, layer 1 masked to one arm gets 0
        // here.
        bool participates = i == 0 || layer.skeletonMaskCount == 0;
        if (!participates && constant.rootMotionBoneIndex >= 0 && !constant.hasHumanSkeleton)
        {
            for (uint32_t e = 0; e < layer.skeletonMaskCount && !participates; ++e)
                participates = layer.skeletonMask[e].m_PathHash == constant.rootMotionBonePathHash && layer.skeletonMask[e].m_Weight > 0;
        }
        m_RootMotionLayers[i] = participates ? 1 : 0;
    }
    if (!complete)
    {
        // Allocation is all or nothing: a partial set is torn down, and the base call below is
        // reached only when every buffer exists.
        DeallocateMemory();
        return;
    }
    AnimationPlayable::AllocateMemory(constant);
}

// Frees what AllocateMemory built but keeps m_Layers with its skeleton masks, from which the next
// allocation rebuilds. Clearing the arrays also makes GetLayerOutput return null again.
void AnimationLayerMixerPlayable::DeallocateMemory()
{
    for (PlayableEvalOutput& output : m_LayerOutputs)
        kolvex::DestroyEvalOutput(output, m_Allocator);
    for (kolvex::ValueArrayMask* mask : m_LayerMasks)
        kolvex::DestroyValueArrayMask(mask, m_Allocator);
    m_LayerOutputs.clear();
    m_LayerMasks.clear();
    m_RootMotionLayers.clear();
    kolvex::DestroyValueArray(m_Below, m_Allocator);
    m_Below = nullptr;
    AnimationPlayable::DeallocateMemory();
}

// Evaluation.

template<bool RootMotionPass>
void AnimationLayerMixerPlayable::Blend(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    const ValueSelection root = constant.RootSelection();
    const size_t layerCount = m_Layers.size();
    if (!m_Allocated || m_LayerOutputs.size() != layerCount || size_t(GetInputCount()) != layerCount)
    {
        // Not bound for the current layers: nothing is written.
        kolvex::SetValueMask(*output.mask, false);
        return;
    }
    // Each layer gets its own copy of the input, so the caller's stays unchanged. The mode and the
    // human-pose mask are replaced by the layer's, not combined with the incoming ones.
    auto layerInput = [&](size_t i, const kolvex::ValueArray* below) {
        PlayableEvalInput copy = input;
        copy.additive = m_Layers[i].additive;
        std::memcpy(copy.humanPoseMask, m_Layers[i].humanPoseMask, sizeof(copy.humanPoseMask));
        copy.currentValues = below;
        return copy;
    };
    auto evaluate = [&](AnimationPlayable& playable, const PlayableEvalInput& layerInput, PlayableEvalOutput& target) {
        if (RootMotionPass)
            playable.EvaluateRootMotion(constant, layerInput, target);
        else
            playable.EvaluateAnimation(constant, layerInput, target);
    };

    // A lone override layer is applied in full whatever its weight.
    if (layerCount == 1 && !m_Layers[0].additive)
    {
        AnimationPlayable* single = GetAnimationInput(0);
        if (single == nullptr)
            return;
        PlayableEvalOutput& own = m_LayerOutputs[0];
        // The input writes straight into the caller's output, with no blending. Its current values
        // are those kept in own from the evaluation before, which is why the result is copied back
        // into own below.
        evaluate(*single, layerInput(0, own.values), output);
        kolvex::AndValueMask(*m_LayerMasks[0], *output.mask);
        if (RootMotionPass)
        {
            // This pass copies back only root and float values, leaving the other values in own as
            // the last animation pass left them.
            kolvex::CopyValueMask(*output.mask, *own.mask, root);
            kolvex::CopyValueMask(*output.mask, *own.mask, ValueSelection::Floats());
            kolvex::CopyValueArray(*output.values, *own.values, *output.mask, root);
            kolvex::CopyValueArray(*output.values, *own.values, *output.mask, ValueSelection::Floats());
        }
        else
        {
            kolvex::CopyEvalOutput(output, own);
        }
        return;
    }

    if (RootMotionPass)
    {
        kolvex::InitMotionTransforms(output.motion);
        output.hasRootMotion = false;
    }
    else if (output.humanPose != nullptr)
    {
        kolvex::InitHumanPose(*output.humanPose);
    }
    // From here on the mask records only what the layers of this evaluation write.
    kolvex::SetValueMask(*output.mask, false);
    // What a layer sees below it is the output so far where written and, elsewhere, what the
    // output held before the first layer. A blend writes only values it marks written, so
    // the output itself holds exactly that and serves without a copy; an output of another
    // layout than the bound one is copied, and the copy refreshed where written.
    const bool belowInPlace = output.values->counts == m_Below->counts;
    if (!belowInPlace)
        kolvex::CopyValueArray(*output.values, *m_Below);
    // Taken once, before the loop: the pointer stays the same while the values behind it change as
    // layers are blended in.
    const kolvex::ValueArray* below = belowInPlace ? output.values : m_Below;
    const kolvex::ValueArray& defaults = input.Defaults(constant);
    for (size_t i = 0; i < layerCount; ++i)
    {
        const float weight = GetInputWeight(int(i));
        // Written as a negation so that a NaN weight is skipped along with zero and negative ones.
        if (!(weight > 0))
            continue;
        AnimationPlayable* layerPlayable = GetAnimationInput(int(i));
        // The null test must come first, because GetInput's result is dereferenced for the delay.
        if (layerPlayable == nullptr || GetInput(int(i))->GetDelay() > 0)
            continue;
        const AnimationLayer& layer = m_Layers[i];
        PlayableEvalOutput& own = m_LayerOutputs[i];
        kolvex::HumanPoseMask layerPoseMask;
        for (int w = 0; w < 3; ++w)
            layerPoseMask.word[w] = layer.humanPoseMask[w];
        // Refreshes only written values. Before layer 2, for example, this brings over what layers
        // 0 and 1 wrote, and everything else keeps its value from before layer 0.
        if (!belowInPlace)
            kolvex::CopyValueArray(*output.values, *m_Below, *output.mask);
        evaluate(*layerPlayable, layerInput(i, below), own);
        // Must precede the blends: a value unmarked here is left out of them, so the result of the
        // layers below shows through.
        kolvex::AndValueMask(*m_LayerMasks[i], *own.mask);
        if (RootMotionPass)
        {
            // A humanoid also needs bit 0 of the first human-pose mask word: 6 & 1 is 0 and keeps
            // the layer out, 7 & 1 is 1 and lets it in.
            const bool participates = m_RootMotionLayers[i] != 0 && (!constant.humanoid || (layer.humanPoseMask[0] & 1u) != 0);
            // Participation matters only when the root transform is requested; otherwise the root
            // values blend like any others.
            if (!input.rootTransformRequested || participates)
                kolvex::BlendValuesAsLayer(defaults, *own.values, *own.mask, layer.additive, weight, *output.values, *output.mask, root);
            if (input.valuesRequested)
                kolvex::BlendValuesAsLayer(defaults, *own.values, *own.mask, layer.additive, weight, *output.values, *output.mask, ValueSelection::Floats());
            if (own.hasRootMotion)
            {
                if (input.rootMotionRequested && !layer.additive && participates)
                    kolvex::BlendMotionTransforms(output.motion, own.motion, constant.humanoid, kolvex::MotionMaskBits(layerPoseMask), weight);
                // Set even when the motion itself was not blended, as for an additive layer.
                output.hasRootMotion = true;
            }
        }
        else
        {
            kolvex::BlendValuesAsLayer(defaults, *own.values, *own.mask, layer.additive, weight, *output.values, *output.mask);
            if (constant.humanoid)
            {
                // The flags are ORed, so one raised by a lower layer is not lowered by a higher
                // one.
                output.footIK = output.footIK || own.footIK;
                output.playableIK = output.playableIK || own.playableIK;
                output.hasHumanPose = output.hasHumanPose || own.hasHumanPose;
            }
            if (own.hasHumanPose && own.humanPose != nullptr && output.humanPose != nullptr)
            {
                if (layer.additive)
                    kolvex::AddHumanPoseLayer(*output.humanPose, *own.humanPose, layerPoseMask, weight);
                else
                    kolvex::BlendHumanPose(*output.humanPose, *own.humanPose, layerPoseMask, weight);
            }
        }
    }
}

void AnimationLayerMixerPlayable::EvaluateRootMotion(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    Blend<true>(constant, input, output);
}

void AnimationLayerMixerPlayable::EvaluateAnimation(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    Blend<false>(constant, input, output);
}

// Passes the weight down as a product: with 0.5 from above and an input weight of 0.4, the layer's
// events are collected at 0.2. It uses none of the evaluation buffers, so it does not depend on
// AllocateMemory.
void AnimationLayerMixerPlayable::CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    for (int i = 0; i < GetInputCount() && size_t(i) < m_Layers.size(); ++i)
    {
        if (!(m_Layers[i].weight > 0))
            continue;
        if (AnimationPlayable* layer = GetAnimationInput(i))
            layer->CollectClipEvents(events, weight * GetInputWeight(i));
    }
}
