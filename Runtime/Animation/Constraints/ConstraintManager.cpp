/*
 * Solves eligible constraints from a pre-late-update slot of the player loop. Update gets them
 * from CollectBatches, grouped by an order value with the highest first, so that, loops aside, a
 * constraint whose result feeds another falls in an earlier batch. ComputeOrderValues builds that
 * value from the place on the game object, the constraints further down the hierarchy and the
 * dependants through sources. SolveBatch then copies a batch into plain records, solves them in
 * jobs or inline, and writes to the transforms once all its blocks are done. Batches must run one
 * after another, because a later one reads transforms an earlier one wrote.
 */
#include "Runtime/Animation/Constraints/ConstraintManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Constraints/ConstraintSolvers.h"
#include "Runtime/Animation/Constraints/Constraints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
LazyStaticObject<ConstraintManager> s_ConstraintManager(kMemAnimation, "Animation", "ConstraintManager");

// The player loop slot takes a plain function pointer, so this free function forwards to the
// manager instance.
void UpdateConstraintManager() { GetConstraintManager().Update(); }

GameObject* GameObjectOf(const IConstraint& constraint) { return constraint.GetGameObject(); }

Transform* TransformOfGameObject(GameObject* gameObject) { return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr; }

// The eligible constraints on a game object, none when it is inactive in hierarchy.
template<typename Visit>
void ForEachEligibleConstraintOn(GameObject* gameObject, Visit visit)
{
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The eligibility test has to come before the cast: a game object's component list also holds
    // components that are not constraints.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (Nuvro::Component* component = gameObject->GetComponentAt(i); component != nullptr && IsConstraintEligible(*component))
            visit(static_cast<IConstraint*>(component));
}

int32_t CountEligibleConstraintsOn(GameObject* gameObject)
{
    int32_t count = 0;
    ForEachEligibleConstraintOn(gameObject, [&](IConstraint*) { ++count; });
    return count;
}

// Eligible constraints in the subtree of each transform asked for, memoised so that
// nested subtrees are walked once.
class SubtreeConstraintCounts
{
public:
    // Post-order walk with an explicit stack, so a deep hierarchy does not use up the call stack.
    // The result includes constraints on the root itself; a caller that wants only those below
    // must subtract them.
    int32_t Count(Transform* root)
    {
        if (auto found = m_Counts.find(root); found != m_Counts.end())
            return found->second;
        struct Frame
        {
            Transform* transform;
            // Where to resume among the children once the subtree pushed last has been popped.
            size_t nextChild;
        };
        std::vector<Frame> stack{{root, 0}};
        while (!stack.empty())
        {
            Frame& top = stack.back();
            const dynamic_array<Transform*>& children = top.transform->GetChildrenInternal();
            if (top.nextChild < children.size())
            {
                // The index moves on before the push, because push_back can reallocate the stack
                // and leave the reference to the top frame dangling. For the same reason the loop
                // restarts right after it.
                Transform* child = children[top.nextChild++];
                if (child != nullptr && m_Counts.find(child) == m_Counts.end())
                    stack.push_back({child, 0});
                continue;
            }
            // Reached once the children are used up, so each non-null child already has its total
            // in the map. An object with 2 constraints and children totalling 1 and 3 gets 6.
            int32_t count = CountEligibleConstraintsOn(top.transform->GetGameObject());
            for (Transform* child : children)
                if (child != nullptr)
                    count += m_Counts[child];
            m_Counts[top.transform] = count;
            stack.pop_back();
        }
        return m_Counts[root];
    }

private:
    std::unordered_map<Transform*, int32_t> m_Counts;
};

// The constraints reached through sources: for each constraint, the distinct eligible
// constraints on its live sources' game objects and their ancestors.
class ConstraintDependencyGraph
{
public:
    // Returns the existing node or appends a new one. The index stored in the map is the node
    // count before the append, which is exactly the new node's position, so nodes must never be
    // removed or reordered.
    int32_t NodeOf(IConstraint* constraint)
    {
        auto [found, added] = m_Index.emplace(constraint, int32_t(m_Nodes.size()));
        if (added)
            m_Nodes.push_back({constraint, {}, false, 0, false});
        return found->second;
    }

    // Every constraint to be ordered needs its node before this runs, since the search starts from
    // the nodes present and follows their sources outward.
    void Build()
    {
        // The size is read again on every pass because NodeOf appends constraints found on the
        // way, and these need their edges too. Edges gather in a local vector, as a reference into
        // m_Nodes would dangle when it grows.
        for (size_t n = 0; n < m_Nodes.size(); ++n)
        {
            std::vector<int32_t> edges;
            IConstraint* constraint = m_Nodes[n].constraint;
            for (const ConstraintSource& source : constraint->GetSources())
            {
                Transform* transform = source.sourceTransform.Get();
                // Ancestors count as well as the source itself: a constraint that moves a parent
                // also moves the source below it.
                for (; transform != nullptr; transform = transform->GetParent())
                    ForEachEligibleConstraintOn(transform->GetGameObject(), [&](IConstraint* found) { edges.push_back(NodeOf(found)); });
            }
            // One constraint can turn up through several sources or a shared ancestor. Duplicates
            // must go, or PropagateAlongForest would take a repeated edge for a second predecessor
            // and give up.
            std::sort(edges.begin(), edges.end());
            edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
            m_Nodes[n].edges = std::move(edges);
        }
    }

    // Only marked nodes add their base to others. Nodes found just through sources add nothing
    // themselves but still pass on what reaches them.
    void MarkListed(int32_t node, int32_t base)
    {
        m_Nodes[node].listed = true;
        m_Nodes[node].base = base;
    }

    // added[node]: the sum of the bases of the listed constraints that reach the node.
    std::vector<int64_t> Contributions()
    {
        std::vector<int64_t> added(m_Nodes.size(), 0);
        if (PropagateAlongForest(added))
            return added;
        // A pass that stopped at a loop may already have filled in the trees beside it, so the
        // sums start again from zero.
        std::fill(added.begin(), added.end(), 0);
        std::vector<uint32_t> visited(m_Nodes.size(), 0);
        std::vector<int32_t> stack;
        uint32_t epoch = 0;
        for (size_t k = 0; k < m_Nodes.size(); ++k)
        {
            if (!m_Nodes[k].listed)
                continue;
            // A new epoch for each start makes all earlier visit marks stale without clearing the
            // array. It begins at 1, as 0 means never visited.
            ++epoch;
            stack.assign(m_Nodes[k].edges.begin(), m_Nodes[k].edges.end());
            while (!stack.empty())
            {
                const int32_t j = stack.back();
                stack.pop_back();
                // Each start adds its base to a node once, however many paths lead there. The
                // start is not marked beforehand, so on a loop it also receives its own base.
                if (visited[j] == epoch)
                    continue;
                visited[j] = epoch;
                added[j] += m_Nodes[k].base;
                stack.insert(stack.end(), m_Nodes[j].edges.begin(), m_Nodes[j].edges.end());
            }
        }
        return added;
    }

private:
    struct Node
    {
        IConstraint* constraint;
        // Indices into m_Nodes of the constraints that drive this one's sources, which therefore
        // have to be solved before it.
        std::vector<int32_t> edges;
        bool listed;
        int32_t base;
        bool reached;
    };

    // When every constraint is reached from at most one other and nothing loops, what a
    // constraint receives is what its one predecessor received plus its base: one pass.
    bool PropagateAlongForest(std::vector<int64_t>& added)
    {
        std::vector<int32_t> predecessor(m_Nodes.size(), -1);
        for (size_t n = 0; n < m_Nodes.size(); ++n)
            for (int32_t j : m_Nodes[n].edges)
            {
                if (predecessor[j] != -1 || j == int32_t(n))
                    return false;
                predecessor[j] = int32_t(n);
            }
        std::vector<int32_t> queue;
        for (size_t n = 0; n < m_Nodes.size(); ++n)
            if (predecessor[n] == -1)
                queue.push_back(int32_t(n));
        // The queue grows while it is read, so a node is handled only after its predecessor's sum
        // is final. In a chain A to B to C with bases 1, 1 and 2, B receives 1 and C receives 1 +
        // 1 = 2.
        for (size_t head = 0; head < queue.size(); ++head)
        {
            const Node& node = m_Nodes[queue[head]];
            const int64_t passed = added[queue[head]] + (node.listed ? node.base : 0);
            for (int32_t j : node.edges)
            {
                added[j] = passed;
                queue.push_back(j);
            }
        }
        // Nodes left out lie on a loop.
        return queue.size() == m_Nodes.size();
    }

    std::unordered_map<IConstraint*, int32_t> m_Index;
    std::vector<Node> m_Nodes;
};

// The storage access of a transform, which waits for jobs on the storage; a transform
// not yet placed in a storage gets one.
TransformAccess AccessOf(Transform& transform)
{
    if (transform.GetHierarchyUnsynced() == nullptr)
        transform.RebuildHierarchy();
    return transform.GetTransformAccess();
}

float ClampedWeight(float weight)
{
    // NaN fails every comparison and would come through std::min unchanged, hence the explicit
    // test. A weight of -0.5 gives 0 and 1.7 gives 1.
    if (std::isnan(weight) || weight < 0.0f)
        return 0.0f;
    return std::min(weight, 1.0f);
}

// A NaN weight would spread through the blend: it reads as 0, any other value as stored.
float UnclampedWeight(float weight) { return std::isnan(weight) ? 0.0f : weight; }

Vector4f Direction(const Vector3f& v) { return Vector4f(v.x, v.y, v.z, 0); }

TransformAccess UpObjectAccess(const PPtr<Transform>& upObject)
{
    // Without an up object the access has a null hierarchy and index 0.
    Transform* transform = upObject.Get();
    return transform != nullptr ? AccessOf(*transform) : TransformAccess{nullptr, 0};
}

// Copies what the solver needs out of the component. Each branch fills only its own kind's fields
// and the rest keep the record's defaults. The constraint's game object must have a Transform, as
// its access becomes the target.
void PrepareRecord(IConstraint& constraint, ConstraintJobData& record)
{
    if (constraint.IsDerivedFrom(PositionConstraint::GetTypeStatic()))
    {
        const PositionConstraint& c = static_cast<const PositionConstraint&>(constraint);
        record.kind = kConstraintJobPosition;
        record.restTranslation = c.m_TranslationAtRest;
        record.translationOffset = c.m_TranslationOffset;
        record.weight = ClampedWeight(c.GetWeight());
        record.translationMask = int32_t(c.GetTranslationAxes());
    }
    else if (constraint.IsDerivedFrom(RotationConstraint::GetTypeStatic()))
    {
        const RotationConstraint& c = static_cast<const RotationConstraint&>(constraint);
        record.kind = kConstraintJobRotation;
        record.restRotation = c.m_RotationAtRest;
        record.rotationOffset = c.m_RotationOffset;
        record.weight = ClampedWeight(c.GetWeight());
        record.rotationMask = int32_t(c.GetRotationAxes());
    }
    else if (constraint.IsDerivedFrom(ScaleConstraint::GetTypeStatic()))
    {
        const ScaleConstraint& c = static_cast<const ScaleConstraint&>(constraint);
        record.kind = kConstraintJobScale;
        record.restScale = c.m_ScaleAtRest;
        record.scaleOffset = c.m_ScaleOffset;
        record.weight = ClampedWeight(c.GetWeight());
        record.scaleMask = int32_t(c.GetScaleAxes());
    }
    else if (constraint.IsDerivedFrom(ParentConstraint::GetTypeStatic()))
    {
        const ParentConstraint& c = static_cast<const ParentConstraint&>(constraint);
        record.kind = kConstraintJobParent;
        record.restTranslation = c.m_TranslationAtRest;
        record.restRotation = c.m_RotationAtRest;
        record.scaleOffset = Vector3f(0, 0, 0);
        record.weight = ClampedWeight(c.GetWeight());
        record.translationMask = int32_t(c.GetTranslationAxes());
        record.rotationMask = int32_t(c.GetRotationAxes());
    }
    else if (constraint.IsDerivedFrom(AimConstraint::GetTypeStatic()))
    {
        const AimConstraint& c = static_cast<const AimConstraint&>(constraint);
        record.kind = kConstraintJobAim;
        record.restRotation = c.m_RotationAtRest;
        record.rotationOffset = c.m_RotationOffset;
        record.weight = ClampedWeight(c.GetWeight());
        record.rotationMask = int32_t(c.GetRotationAxes());
        record.aimVector = Direction(c.m_AimVector);
        record.upVector = Direction(c.m_UpVector);
        record.worldUpVector = Direction(c.m_WorldUpVector);
        record.upType = c.m_UpType;
        record.upObject = UpObjectAccess(c.m_WorldUpObject);
    }
    else if (constraint.IsDerivedFrom(LookAtConstraint::GetTypeStatic()))
    {
        const LookAtConstraint& c = static_cast<const LookAtConstraint&>(constraint);
        // Look-at shares the aim solver, with the aim vector fixed to +Z and all rotation axes on.
        // Its weight is not clamped, unlike that of the other kinds.
        record.kind = kConstraintJobAim;
        record.restRotation = c.m_RotationAtRest;
        record.rotationOffset = c.m_RotationOffset;
        record.weight = UnclampedWeight(c.GetWeight());
        record.rotationMask = int32_t(kConstraintAllAxes);
        record.aimVector = Vector4f(0, 0, 1, 0);
        record.upVector = Direction(c.GetDerivedWorldUp());
        record.upType = c.m_UseUpObject ? kConstraintUpObject : kConstraintUpScene;
        record.upObject = UpObjectAccess(c.m_WorldUpObject);
    }

    Transform* own = TransformOfGameObject(GameObjectOf(constraint));
    record.target = AccessOf(*own);
    const ParentConstraint* parent =
        record.kind == kConstraintJobParent ? static_cast<const ParentConstraint*>(&constraint) : nullptr;
    const dynamic_array<ConstraintSource>& sources = constraint.GetSources();
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // Null sources are skipped, so the record's four source arrays stay parallel but can be
        // shorter than the source list. Parent offsets are therefore looked up by the original
        // index: with sources A, null, B, the entry for B is 1 but its offsets come from 2.
        Transform* transform = sources[i].sourceTransform.Get();
        if (transform == nullptr)
            continue;
        record.sources.push_back(AccessOf(*transform));
        record.sourceWeights.push_back(sources[i].weight);
        record.sourceTranslationOffsets.push_back(parent != nullptr ? parent->GetTranslationOffset(int32_t(i)) : Vector3f(0, 0, 0));
        record.sourceRotationOffsets.push_back(parent != nullptr ? parent->GetRotationOffset(int32_t(i)) : Vector3f(0, 0, 0));
    }
}

// The write takes a whole local transform, so channels the solver did not produce are filled from
// the current values. A rotation-only mask thus leaves position and scale as they are. The
// hierarchy is queued only when the write returns true.
void WriteBack(const ConstraintJobData& record, const ConstraintOutput& output, int32_t mask)
{
    TransformHierarchy& hierarchy = *record.target.hierarchy;
    const TransformTRS& current = hierarchy.localTRS[record.target.index];
    const float* position = (mask & kConstraintWrotePosition) ? output.position : current.position;
    const float* rotation = (mask & kConstraintWroteRotation) ? output.rotation : current.rotation;
    const float* scale = (mask & kConstraintWroteScale) ? output.scale : current.scale;
    // Copies: the write compares against the node's own storage.
    const float p[3] = {position[0], position[1], position[2]};
    const float r[4] = {rotation[0], rotation[1], rotation[2], rotation[3]};
    const float s[3] = {scale[0], scale[1], scale[2]};
    if (kolvex::SetLocalTRSInHierarchy(hierarchy, int32_t(record.target.index), p, r, s, 0))
        QueueTransformHierarchy(hierarchy);
}
} // namespace

ConstraintManager& GetConstraintManager() { return *s_ConstraintManager; }

ConstraintManager::ConstraintManager()
{
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateConstraintManagerUpdate, &UpdateConstraintManager);
}

ConstraintManager::~ConstraintManager()
{
    // Clears the slot so that the player loop cannot call into a destroyed manager.
    SetPlayerLoopCallback(kPlayerLoopPreLateUpdateConstraintManagerUpdate, nullptr);
}

// A higher value means solved earlier. Take constraints a1 and a2 on a parent, listed in that
// order, and b on its child: the first step gives 2, 1 and 1, and the descendant step makes them
// 3, 2 and 1, so the parent settles before the child.
void ConstraintManager::ComputeOrderValues(std::vector<ConstraintOrderEntry>& eligible)
{
    // Same game object: the last one gets 1, the one before it 2, ...
    std::unordered_map<GameObject*, int32_t> laterOnObject;
    for (size_t i = eligible.size(); i-- > 0;)
        eligible[i].order = 1 + laterOnObject[GameObjectOf(*eligible[i].constraint)]++;

    // Descendants: the eligible constraints below the game object.
    SubtreeConstraintCounts subtrees;
    std::vector<int32_t> bases(eligible.size());
    for (size_t i = 0; i < eligible.size(); ++i)
    {
        GameObject* gameObject = GameObjectOf(*eligible[i].constraint);
        if (Transform* transform = TransformOfGameObject(gameObject))
            eligible[i].order += subtrees.Count(transform) - CountEligibleConstraintsOn(gameObject);
        // The value before any source contributions is kept, as this is what the graph adds to the
        // constraints this one depends on. If D with base 1 has a source driven by S with base 1,
        // S ends at 2 and is solved first.
        bases[i] = eligible[i].order;
    }

    // Dependants through sources.
    ConstraintDependencyGraph graph;
    std::vector<int32_t> nodes(eligible.size());
    for (size_t i = 0; i < eligible.size(); ++i)
        nodes[i] = graph.NodeOf(eligible[i].constraint);
    for (size_t i = 0; i < eligible.size(); ++i)
        graph.MarkListed(nodes[i], bases[i]);
    graph.Build();
    const std::vector<int64_t> added = graph.Contributions();
    // Sums are kept in 64 bits and capped, because a wrapped negative value would sort a
    // much-needed constraint last.
    for (size_t i = 0; i < eligible.size(); ++i)
        eligible[i].order = int32_t(std::min<int64_t>(int64_t(eligible[i].order) + added[nodes[i]], INT32_MAX));
}

std::vector<std::vector<IConstraint*>> ConstraintManager::CollectBatches()
{
    std::vector<std::vector<IConstraint*>> batches;
    std::vector<Behaviour*> listed;
    IntegrateAndCollect(listed);
    std::vector<ConstraintOrderEntry> eligible;
    for (Behaviour* behaviour : listed)
        if (behaviour != nullptr && IsConstraintEligible(*behaviour))
            eligible.push_back({0, static_cast<IConstraint*>(behaviour)});
    if (eligible.empty())
        return batches;
    ComputeOrderValues(eligible);
    // The sort is not stable, so the sequence inside a batch is unspecified. Sorted orders 3, 3,
    // 2, 1 make three batches, the first with two constraints.
    std::sort(eligible.begin(), eligible.end(), [](const ConstraintOrderEntry& a, const ConstraintOrderEntry& b) { return a.order > b.order; });
    int32_t batchOrder = 0;
    for (const ConstraintOrderEntry& entry : eligible)
    {
        if (batches.empty() || entry.order != batchOrder)
        {
            batches.emplace_back();
            batchOrder = entry.order;
        }
        batches.back().push_back(entry.constraint);
    }
    return batches;
}

void ConstraintManager::Update()
{
    // The batches are collected once, before any solving, so the order does not change during the
    // update.
    for (const std::vector<IConstraint*>& batch : CollectBatches())
        SolveBatch(batch);
}

void ConstraintManager::SolveBatch(const std::vector<IConstraint*>& batch)
{
    const int count = int(batch.size());
    dynamic_array<ConstraintJobData> records(kMemDynamicArray);
    records.resize_initialized(batch.size(), ConstraintJobData());
    // All records are prepared before any result is written, so constraints in one batch do not
    // see each other's results.
    for (int i = 0; i < count; ++i)
        PrepareRecord(*batch[i], records[i]);
    dynamic_array<ConstraintOutput> outputs(kMemDynamicArray);
    outputs.resize_initialized(batch.size(), ConstraintOutput());
    dynamic_array<int32_t> masks(kMemDynamicArray);
    masks.resize_initialized(batch.size(), 0);

    const int workers = int(GetJobQueueConcurrentWorkerCount());
    const int jobs = CalculateJobCountLimitedToWorkers(count, 1, workers);
    dynamic_array<JobRange> ranges(kMemTempJobAlloc);
    ranges.resize_initialized(size_t(jobs), JobRange{0, 0, 0});
    const int blocks = ConfigureBlockRanges(ranges.data(), count, jobs);
    SolveConstraintsJobData data{records.data(), outputs.data(), masks.data(), ranges.data()};
    // With no workers or just one block, the same job function runs inline on this thread.
    if (workers > 0 && blocks > 1)
    {
        ScheduleJobForEach(m_Fence, &SolveConstraintsJob, &data, uint32_t(blocks), nullptr);
        // The job data and its arrays are locals of this function, so the jobs must finish before
        // it returns, and before the write-back reads their outputs.
        if (!m_Fence.IsEmpty())
            m_Fence.Sync();
        m_Fence = JobFence();
    }
    else
        for (int b = 0; b < blocks; ++b)
            SolveConstraintsJob(&data, uint32_t(b));

    for (int i = 0; i < count; ++i)
        WriteBack(records[i], outputs[i], masks[i]);
}
