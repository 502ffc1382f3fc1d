/*
 * Drives a frame of animation for a list of playable outputs: a state-machine pass, then a pose
 * pass, either of which can be left out. Each pass gathers the outputs into one record per
 * animator, prepares the records on the calling thread, evaluates them in jobs, and returns to the
 * calling thread for callbacks. Records hold raw animator pointers, so instance IDs are taken
 * before events, behaviours and IK callbacks run, and are looked up again afterwards. Transform
 * writes are grouped by hierarchy, which keeps two jobs from writing to the same one.
 */
#include "Runtime/Animation/Animator/AnimatorFrame.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "Runtime/Animation/Animator/AnimatorBehaviourMessages.h"
#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Animator/AnimatorEvaluation.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

// Not a plain query: it binds an animator that is not initialised and passes the current speed to
// its controller, so a refused animator may still have been changed. The forced flag lifts only
// the enabled check; binding and visibility still count.
bool AnimatorTakesPart(AnimatorComponent& animator, AnimatorPassKind pass, bool forced)
{
    if (!forced && !animator.GetEnabled())
        return false;
    if (!animator.IsInitialized())
        animator.Rebind();
    if (AnimatorControllerPlayable* controller = animator.GetControllerPlayable(); controller != nullptr && animator.m_Controller.Get() != nullptr)
        controller->SetSpeed(animator.m_Speed);
    if (!animator.IsInitialized())
        return false;
    // The state machine is skipped only for an animator that is set to cull completely, invisible
    // and past its first evaluation. The pose pass depends on IsVisible alone.
    if (pass == kAnimatorStateMachinePass)
        return animator.m_CullingMode != kCullingCullCompletely || animator.IsVisible() || animator.IsFirstEvaluation();
    return animator.IsVisible();
}

void CollectAnimatorRecords(const dynamic_array<AnimationPlayableOutput*>& outputs, AnimatorPassKind pass, bool forced,
                            std::vector<AnimatorJobRecord>& records)
{
    // Where each animator's record is, for animators fed by several outputs: a lookup per
    // output keeps the collection linear in the number of outputs.
    std::unordered_map<const AnimatorComponent*, size_t> recordOf;
    for (AnimationPlayableOutput* output : outputs)
    {
        Playable* source = output != nullptr ? output->GetSourcePlayable() : nullptr;
        AnimatorComponent* animator = output != nullptr ? dynamic_cast<AnimatorComponent*>(output->GetTarget()) : nullptr;
        if (source == nullptr || animator == nullptr)
            continue;
        if (!AnimatorTakesPart(*animator, pass, forced))
            continue;
        const AnimatorPlayableEntry entry{output->GetWeight(), source->GetHandle()};
        const bool own = source == animator->GetOwnControllerPlayable();
        AnimatorJobRecord* record = nullptr;
        const bool severalOutputs = animator->GetOutputs().GetOutputs().size() >= 2;
        if (severalOutputs)
        {
            const auto found = recordOf.find(animator);
            // The map stores an index, since a pointer into records would dangle once the vector
            // grows. For outputs A1, B1, A2 the records are A and B, and A2 finds index 0.
            if (found != recordOf.end())
                record = &records[found->second];
        }
        // Merging matters beyond the blending: two records for one animator could let two jobs
        // write the same evaluation data.
        if (record != nullptr)
        {
            // The animator's own controller playable goes first even when its output comes later
            // in the list; the others keep list order.
            if (own)
                record->entries.insert(record->entries.begin(), entry);
            else
                record->entries.push_back(entry);
            continue;
        }
        AnimatorJobRecord created;
        created.animator = animator;
        if (animator->m_UpdateMode == Animator::kUpdateAnimatePhysics)
            if (const TransformChangeDispatch* changes = GetTransformChangeDispatch())
                created.interestMask = changes->SystemsInterestedInKinds(1u << kTransformChangeAnimation);
        created.entries.push_back(entry);
        if (pass == kAnimatorStateMachinePass)
        {
            created.eventsPending = animator->HasAnimationEvents();
            created.behavioursPending = animator->HasStateMachineBehaviours();
        }
        // Must come before the push_back: records.size() is then the index the new record will
        // get.
        if (severalOutputs)
            recordOf.emplace(animator, records.size());
        records.push_back(std::move(created));
    }
}

int SplitAnimatorRecords(int count, int workers, JobRange* ranges)
{
    if (count <= 0)
        return 0;
    // The minimum grows with the square root of the count: 100 records give 10, and 10 records
    // give 4, as 3.16 is rounded up.
    const int minimum = int(std::ceil(std::sqrt(double(count))));
    return ConfigureBlockRanges(ranges, count, CalculateJobCountForWorkers(count, minimum, workers));
}

namespace
{
// Shared by all jobs of one pass. Its record pointers lead into the records vector, so that vector
// must not grow or be reordered while they are in use.
struct AnimatorRecordJobs
{
    std::vector<AnimatorJobRecord>* records = nullptr;
    JobRange ranges[kMaxAnimatorJobRanges];
    // Buckets of the writers: the records of one transform hierarchy each.
    std::vector<std::vector<AnimatorJobRecord*>> buckets;
    // The records of human avatars, with their own ranges and buckets.
    std::vector<AnimatorJobRecord*> humans;
    JobRange humanRanges[kMaxAnimatorJobRanges];
    std::vector<std::vector<AnimatorJobRecord*>> humanBuckets;
};

// Reads record.sources, not record.entries, so the records must be prepared before the jobs start.
// An animator without evaluation data is skipped whole, root motion and events included.
void StateMachineRange(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    const JobRange& range = jobs.ranges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        AnimatorJobRecord& record = (*jobs.records)[size_t(i)];
        AnimatorEvaluationData* data = record.animator->GetEvaluationData();
        if (data == nullptr)
            continue;
        RunStateMachineTraversal(*data, record.sources.data(), record.sources.size());
        record.animator->ComputeRootMotionResults(record);
        // Events are only gathered in the job. They are fired after all jobs have ended, since a
        // callback may destroy an animator that another job is using.
        if (record.eventsPending)
            for (const WeightedAnimationSource& source : record.sources)
                if (source.source != nullptr)
                    source.source->CollectClipEvents(record.events, source.weight);
    }
}

void PoseRange(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    const JobRange& range = jobs.ranges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
    {
        AnimatorJobRecord& record = (*jobs.records)[size_t(i)];
        if (AnimatorEvaluationData* data = record.animator->GetEvaluationData())
            RunPoseTraversal(*data, record.sources.data(), record.sources.size());
    }
}

void RetargetHumanRange(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    const JobRange& range = jobs.humanRanges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        jobs.humans[size_t(i)]->animator->RetargetHumanPose(*jobs.humans[size_t(i)]);
}

void SolveHumanRange(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    const JobRange& range = jobs.humanRanges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        jobs.humans[size_t(i)]->animator->SolveHumanIK();
}

void WriteHumanBucket(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    // The write stands left of the ||, so it runs even if the flag is already set. Swapped, a
    // later IK round would skip the write for a record whose earlier one changed something.
    for (AnimatorJobRecord* record : jobs.humanBuckets[index])
        record->transformsChanged = record->animator->WriteHumanSkeleton(*record) || record->transformsChanged;
}

void WriteBucket(void* userData, uint32_t index)
{
    AnimatorRecordJobs& jobs = *static_cast<AnimatorRecordJobs*>(userData);
    for (AnimatorJobRecord* record : jobs.buckets[index])
        record->transformsChanged = record->animator->WriteTransforms(*record) || record->transformsChanged;
}

// Every range (or bucket) as a job of the engine's queue; on the calling thread without one.
void RunJobs(JobForEachFunc function, AnimatorRecordJobs& jobs, uint32_t count)
{
    if (count == 0)
        return;
    if (GetJobQueueConcurrentWorkerCount() == 0 || count == 1)
    {
        for (uint32_t i = 0; i < count; ++i)
            function(&jobs, i);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, function, &jobs, count, nullptr);
    // Waits for all jobs before returning: they hold a pointer to jobs, which lives on the
    // caller's stack, and the caller's next step uses what they wrote.
    SyncFences(&fence, 1);
}

uint32_t SplitIntoRanges(AnimatorRecordJobs& jobs)
{
    const int workers = int(GetJobQueueConcurrentWorkerCount());
    return uint32_t(SplitAnimatorRecords(int(jobs.records->size()), workers, jobs.ranges));
}

// Hierarchies X, Y, X give two buckets, one with the first and third record and one with the
// second. The list is taken by value, so sorting leaves the caller's order alone. The buckets must
// be empty on entry, because records are appended to a last bucket of the same hierarchy.
void BucketByHierarchy(std::vector<AnimatorJobRecord*> sorted, std::vector<std::vector<AnimatorJobRecord*>>& buckets)
{
    // The stable sort keeps the incoming order within a hierarchy, so its records are written in
    // that order. std::less gives a consistent order even for pointers to unrelated objects.
    std::stable_sort(sorted.begin(), sorted.end(), [](const AnimatorJobRecord* a, const AnimatorJobRecord* b) { return std::less<>()(a->hierarchy, b->hierarchy); });
    for (AnimatorJobRecord* record : sorted)
    {
        if (buckets.empty() || buckets.back().front()->hierarchy != record->hierarchy)
            buckets.emplace_back();
        buckets.back().push_back(record);
    }
}

void BucketByHierarchy(AnimatorRecordJobs& jobs)
{
    std::vector<AnimatorJobRecord*> sorted;
    for (AnimatorJobRecord& record : *jobs.records)
        if (record.animator != nullptr)
            sorted.push_back(&record);
    BucketByHierarchy(std::move(sorted), jobs.buckets);
}

// Re-checked after every callback: one may unbind or destroy the animator.
bool StillBound(int32_t animatorID)
{
    AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(animatorID));
    return animator != nullptr && animator->IsInitialized();
}

// The step of the animator's pass: game time not scaled by the time scale for an animator
// that runs in unscaled time while the world plays, else the scaled step.
float StepOf(const AnimatorComponent& animator, float scaled, float unscaled)
{
    return animator.m_UpdateMode == Animator::kUpdateUnscaledTime && IsPlayModeActive() ? unscaled : scaled;
}

// Callbacks and root motion run in separate loops after the jobs, so the events and behaviours of
// all records are done before the first root motion is applied.
void RunStateMachinePass(const dynamic_array<AnimationPlayableOutput*>& outputs, bool forced, float scaled, float unscaled)
{
    for (AnimationPlayableOutput* output : outputs)
    {
        AnimatorComponent* animator = output != nullptr ? dynamic_cast<AnimatorComponent*>(output->GetTarget()) : nullptr;
        // Collection passes over outputs with no source playable, so an unbound animator behind
        // one is bound here first.
        if (animator != nullptr && output->GetSourcePlayable() == nullptr && !animator->IsInitialized())
            animator->Rebind();
    }
    std::vector<AnimatorJobRecord> records;
    CollectAnimatorRecords(outputs, kAnimatorStateMachinePass, forced, records);
    for (AnimatorJobRecord& record : records)
    {
        record.step = StepOf(*record.animator, scaled, unscaled);
        record.animator->PlayBackRecordedFrame(record.step);
        record.evaluationDelta = record.animator->EvaluationDelta(record.step);
        record.animator->PrepareRecord(record);
    }
    AnimatorRecordJobs jobs;
    jobs.records = &records;
    RunJobs(&StateMachineRange, jobs, SplitIntoRanges(jobs));

    std::vector<int32_t> ids;
    // Taken while the pointers are still good; later checks go through the ID. Entry i of ids
    // belongs to entry i of records.
    for (AnimatorJobRecord& record : records)
        ids.push_back(record.animator->GetInstanceID());
    for (size_t i = 0; i < records.size(); ++i)
    {
        AnimatorJobRecord& record = records[i];
        // Checked for each record, as one animator's event may destroy another: if A's event
        // destroys B, B's events are cleared without being fired.
        if (record.eventsPending && StillBound(ids[i]))
            record.animator->FireCollectedEvents(record.events);
        record.events.clear();
        if (record.behavioursPending && StillBound(ids[i]))
            DispatchBehaviours(*record.animator, kStateMessageEnter | kStateMessageExit | kStateMessageUpdate, -1);
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The marker advances for an animator that still exists, even if it is no longer
        // initialised; the root motion below also needs it bound.
        if (AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(ids[i])))
            for (AnimatorControllerPlayable* controller : animator->GetOutputs().GetControllers())
                if (controller != nullptr)
                    controller->AdvanceEvaluationMarker();
        if (!StillBound(ids[i]))
            continue;
        records[i].animator->ApplyRootMotion();
        // Looked up afresh, so an animator that did not survive ApplyRootMotion is not touched.
        if (AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(ids[i])); animator != nullptr)
            animator->EndStateMachinePass(records[i].step);
    }
}

// The records of human avatars: the retarget, the first IK step and the skeleton writes in
// jobs; then for every IK pass the callbacks on the main thread, and the IK step and the
// writes again in jobs.
void RunHumanPath(AnimatorRecordJobs& jobs, const std::vector<int32_t>& ids)
{
    std::vector<AnimatorJobRecord>& records = *jobs.records;
    for (AnimatorJobRecord& record : records)
    {
        if (!record.animator->IsHumanoid())
            continue;
        record.animator->GetAvatarOutput()->m_FirstIKPass = true;
        record.animator->GetAvatarOutput()->m_RunIK = true;
        jobs.humans.push_back(&record);
    }
    if (jobs.humans.empty())
        return;
    const int workers = int(GetJobQueueConcurrentWorkerCount());
    uint32_t ranges = uint32_t(SplitAnimatorRecords(int(jobs.humans.size()), workers, jobs.humanRanges));
    BucketByHierarchy(jobs.humans, jobs.humanBuckets);
    RunJobs(&RetargetHumanRange, jobs, ranges);
    RunJobs(&WriteHumanBucket, jobs, uint32_t(jobs.humanBuckets.size()));
    // The animator with the most passes sets the number of rounds: counts of 0, 2 and 1 give two.
    // Each round calls the solve and the write for all human records still in the list, also those
    // that counted fewer.
    int passes = 0;
    for (const AnimatorJobRecord* record : jobs.humans)
        passes = std::max(passes, record->animator->CountIKPasses());
    for (int pass = 0; pass < passes; ++pass)
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].animator->IsHumanoid() && StillBound(ids[i]))
                records[i].animator->RunIKCallbacks(pass);
        // A callback may have unbound or destroyed an animator: its record leaves the path.
        std::vector<AnimatorJobRecord*> live;
        // The pointers in humans lead into records, so the pointer difference is the record's
        // index and picks its ID.
        for (AnimatorJobRecord* record : jobs.humans)
            if (StillBound(ids[size_t(record - records.data())]))
                live.push_back(record);
        if (live.size() != jobs.humans.size())
        {
            jobs.humans = std::move(live);
            ranges = uint32_t(SplitAnimatorRecords(int(jobs.humans.size()), workers, jobs.humanRanges));
            // Cleared because the grouping appends. If no human record is left, the ranges and
            // buckets come to 0 and RunJobs does nothing.
            jobs.humanBuckets.clear();
            BucketByHierarchy(jobs.humans, jobs.humanBuckets);
        }
        RunJobs(&SolveHumanRange, jobs, ranges);
        RunJobs(&WriteHumanBucket, jobs, uint32_t(jobs.humanBuckets.size()));
    }
}

void RunEvaluationPass(const dynamic_array<AnimationPlayableOutput*>& outputs, bool forced, float scaled, float unscaled)
{
    std::vector<AnimatorJobRecord> records;
    CollectAnimatorRecords(outputs, kAnimatorEvaluationPass, forced, records);
    for (AnimatorJobRecord& record : records)
    {
        record.step = StepOf(*record.animator, scaled, unscaled);
        record.evaluationDelta = record.animator->EvaluationDelta(record.step);
        record.animator->PrepareRecord(record);
    }
    AnimatorRecordJobs jobs;
    jobs.records = &records;
    RunJobs(&PoseRange, jobs, SplitIntoRanges(jobs));
    for (AnimatorJobRecord& record : records)
        record.needsWrite = true;
    std::vector<int32_t> ids;
    for (AnimatorJobRecord& record : records)
        ids.push_back(record.animator->GetInstanceID());
    RunHumanPath(jobs, ids);
    // The IK callbacks may have destroyed animators: their records are written no more.
    for (size_t i = 0; i < records.size(); ++i)
        if (dynamic_cast<AnimatorComponent*>(Object::IDToPointer(ids[i])) == nullptr)
            records[i].animator = nullptr;
    // Must follow the loop that nulls destroyed animators: the grouping drops those records, and
    // WriteBucket dereferences the pointer unchecked.
    BucketByHierarchy(jobs);
    RunJobs(&WriteBucket, jobs, uint32_t(jobs.buckets.size()));
    for (size_t i = 0; i < records.size(); ++i)
        if (AnimatorComponent* animator = dynamic_cast<AnimatorComponent*>(Object::IDToPointer(ids[i])))
            animator->FinishRecord(records[i]);
}
} // namespace

void ProcessAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass, bool forced)
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager both steps are 0, and the requested passes still run.
    const float scaled = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float unscaled = time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f;
    // This pass ends, callbacks included, before the pose pass collects its own records.
    if (statePass)
        RunStateMachinePass(outputs, forced, scaled, unscaled);
    if (evaluatePass)
        RunEvaluationPass(outputs, forced, scaled, unscaled);
}

void ProcessAnimatorOutputs(const dynamic_array<AnimationPlayableOutput*>& outputs, bool statePass, bool evaluatePass, bool forced, float step)
{
    // The given step stands in for both times, so StepOf returns it for every update mode.
    if (statePass)
        RunStateMachinePass(outputs, forced, step, step);
    if (evaluatePass)
        RunEvaluationPass(outputs, forced, step, step);
}
