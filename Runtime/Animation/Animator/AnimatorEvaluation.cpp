/*
 * Builds the snapshot an animator's playables evaluate against, frees it again, and runs the two
 * traversals that fill it. Creation copies the scene's value layout into the constant, widens each
 * clip's slot maps into index arrays owned by the snapshot, and points the constant at those
 * arrays, so they must not move while the constant is in use. Both traversals write the same
 * result and scratch outputs, so they must not run at the same time on one snapshot. The
 * state-machine traversal also saves its root motion outside the result.
 */
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"

#include <algorithm>

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// A null map gives -1 for every entry, so a clip that lacks a kind reads the same as one whose
// slots are all unmapped. A non-null map must hold at least count entries.
std::vector<int32_t> WidenMap(const int16_t* map, uint32_t count)
{
    std::vector<int32_t> indices(count, -1);
    if (map != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = map[i];
    return indices;
}
} // namespace

AnimatorEvaluationData* CreateAnimatorEvaluationData(const kolvex::ClipBindingSet& clips, const kolvex::SceneBindingSet& scene, const kolvex::AvatarConstant* avatar,
                                                     kolvex::memory::RuntimeBaseAllocator& allocator)
{
    if (scene.defaults.values == nullptr)
        return nullptr;
    AnimatorEvaluationData* data = NuvroNew<AnimatorEvaluationData>(kMemAnimation);
    kolvex::PlayableEvalConstant& constant = data->constant;
    constant.counts = scene.defaults.values->counts;
    constant.defaultValues = scene.defaults.values;
    constant.rootPositionIndex = scene.rootPositionIndex;
    constant.rootRotationIndex = scene.rootRotationIndex;
    constant.rootScaleIndex = scene.rootScaleIndex;
    constant.humanoid = avatar != nullptr && kolvex::AvatarHasHumanSkeleton(*avatar);
    constant.hasHumanSkeleton = constant.humanoid;
    if (const kolvex::ClipSet* set = clips.clipSet)
    {
        constant.gravityWeightIndex = set->gravityWeightIndex;
        // Each clip's slot maps, widened to the playables' curve indices; a kind beyond the
        // layout's count reads as not animated.
        const kolvex::ValueArrayCounts& slots = set->slotCounts;
        data->clipRecords.resize(set->clipCount);
        // Sized once before the loop, because the records keep pointers into the inner vectors.
        // With five kinds each clip takes six of them: clip 2 starts at 12 and its euler indices
        // are at 17.
        data->curveIndices.resize(size_t(set->clipCount) * (kolvex::kValueKindCount + 1));
        data->eulerOrders.resize(set->clipCount);
        for (uint32_t c = 0; c < set->clipCount; ++c)
        {
            const kolvex::ClipSetEntry& entry = set->entries[c];
            kolvex::ClipBindingRecord& record = data->clipRecords[c];
            record.clip = entry.clip;
            // A negative count becomes 0 here; converted straight to unsigned it would turn into a
            // huge one.
            record.valueCount = uint32_t(std::max(entry.usedValueCount, 0));
            const int16_t* maps[kolvex::kValueKindCount] = {entry.positionMap, entry.quaternionMap, entry.scaleMap, entry.floatMap, entry.integerMap};
            std::vector<int32_t>* block = &data->curveIndices[size_t(c) * (kolvex::kValueKindCount + 1)];
            for (int kind = 0; kind < kolvex::kValueKindCount; ++kind)
            {
                // The map is read only up to the smaller of the two counts, then padded to the
                // scene's. With 3 clip slots and 5 scene values, two -1 entries follow the 3
                // mapped ones; with 7 and 5, the last two slots are not read.
                block[kind] = WidenMap(maps[kind], std::min(slots.count[kind], constant.counts.count[kind]));
                block[kind].resize(constant.counts.count[kind], -1);
                record.curveIndices[kind] = block[kind].data();
            }
            const uint32_t rotations = constant.counts.count[kolvex::kValueRotation];
            std::vector<int32_t>& euler = block[kolvex::kValueKindCount];
            euler = WidenMap(entry.eulerMap, std::min(slots.count[kolvex::kValueRotation], rotations));
            // A clip without euler curves leaves its euler indices and orders null, which the
            // value writes read as none and take their rotations' plain loop for.
            if (std::none_of(euler.begin(), euler.end(), [](int32_t index) { return index >= 0; }))
            {
                euler.clear();
                record.eulerCurveIndices = nullptr;
                record.eulerRotationOrders = nullptr;
                continue;
            }
            euler.resize(rotations, -1);
            record.eulerCurveIndices = euler.data();
            std::vector<uint8_t>& orders = data->eulerOrders[c];
            // Rotations beyond the clip's slots, or all of them when it has no order map, keep
            // ZXY, so each rotation index has an order to read.
            orders.assign(rotations, uint8_t(kolvex::kEulerZXY));
            if (entry.eulerOrderMap != nullptr)
                for (uint32_t i = 0; i < std::min(slots.count[kolvex::kValueRotation], rotations); ++i)
                    orders[i] = uint8_t(entry.eulerOrderMap[i]);
            record.eulerRotationOrders = orders.data();
        }
        constant.clipBindings = data->clipRecords.data();
        constant.clipBindingCount = uint32_t(data->clipRecords.size());
    }
    // Float slots are numbered as the float bindings; a human curve is no parameter.
    for (uint32_t i = 0; i < clips.floatBindingCount && i < constant.counts.count[kolvex::kValueFloat]; ++i)
    {
        // The loop index is stored as the parameter's value index, so the float bindings must keep
        // the order of the layout's float slots.
        const GenericBinding& binding = clips.floatBindings[i];
        if (binding.typeID == AnimatorComponent::kClassID && binding.customType == 0)
            data->parameterCurves.push_back(kolvex::ParameterCurveBinding{binding.path, binding.attribute, binding.typeID, int32_t(i)});
    }
    constant.parameterCurves = data->parameterCurves.data();
    constant.parameterCurveCount = uint32_t(data->parameterCurves.size());
    // The second output is not attempted once the first fails, so the cleanup below can meet an
    // output that was never created.
    if (!kolvex::CreateEvalOutput(constant, data->result, allocator) || !kolvex::CreateEvalOutput(constant, data->scratch, allocator))
    {
        DestroyAnimatorEvaluationData(data, allocator);
        return nullptr;
    }
    kolvex::InitMotionTransforms(data->rootMotion);
    return data;
}

void DestroyAnimatorEvaluationData(AnimatorEvaluationData* data, kolvex::memory::RuntimeBaseAllocator& allocator)
{
    if (data == nullptr)
        return;
    // The outputs go before the snapshot that holds them, and through the allocator they were
    // created with.
    kolvex::DestroyEvalOutput(data->result, allocator);
    kolvex::DestroyEvalOutput(data->scratch, allocator);
    NuvroDelete(data, kMemAnimation);
}

void RunStateMachineTraversal(AnimatorEvaluationData& data, const WeightedAnimationSource* sources, size_t count)
{
    kolvex::InitMotionTransforms(data.result.motion);
    data.result.hasRootMotion = false;
    if (count == 0)
    {
        // With nothing to evaluate, the saved motion is reset too, or the previous pass's motion
        // would still read as current.
        kolvex::InitMotionTransforms(data.rootMotion);
        data.hasRootMotion = false;
        return;
    }
    kolvex::PlayableEvalInput input;
    input.rootMotionRequested = true;
    EvaluateWeightedAnimationSources(sources, count, true, data.constant, input, data.scratch, data.result);
    data.rootMotion = data.result.motion;
    data.hasRootMotion = data.result.hasRootMotion;
}

void RunPoseTraversal(AnimatorEvaluationData& data, const WeightedAnimationSource* sources, size_t count)
{
    // The result is left untouched here, so it still holds the values of the previous pass.
    if (count == 0)
        return;
    // Values no playable writes keep their defaults; the playables' requests are the frame's own.
    kolvex::CopyValueArray(*data.constant.defaultValues, *data.result.values);
    // Cleared on each evaluated pass, or a request from an earlier frame would stay set.
    data.result.footIK = false;
    data.result.playableIK = false;
    kolvex::PlayableEvalInput input;
    EvaluateWeightedAnimationSources(sources, count, false, data.constant, input, data.scratch, data.result);
}
