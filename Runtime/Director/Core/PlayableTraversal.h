#pragma once
// The depth-first walk shared by every pass over a playable tree. The visitor's Visit
// (node) runs once per reached node and answers whether to descend; the frame info's
// per-node values (weights, speeds, delays, states) are set for each node before its
// visit. A job traversal stops at the first playable that is not job-safe.

#include <bit>
#include <cstdint>

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Logging/DebugAssert.h"

struct PlayableTraversalState
{
    bool jobSafe = true;
};

namespace PlayableTraversalDetail
{
enum Descent
{
    kDescendNone,
    kDescendAllInputs,
    // A passthrough playable forwards only the input its consumer reads.
    kDescendPortInput,
};

// Notes whether the playable may be prepared in a job and answers whether the walk may
// visit it: a job traversal stops at the first one that may not.
template<typename Visitor>
[[gnu::always_inline]] inline bool MayVisit(Visitor& visitor, const Playable& playable, const PlayableFrameInfo& info)
{
    if (visitor.state.jobSafe && !((playable.GetWalkSteps() & kPlayableWalkBaseJobSafety) != 0 ? playable.Playable::IsJobSafe() : playable.IsJobSafe()))
        visitor.state.jobSafe = false;
    return visitor.state.jobSafe || info.inJob == 0;
}

// Which inputs the walk goes on to after a visit: a passthrough playable (as it was before
// the visit) forwards its port input whatever the visit answered.
[[gnu::always_inline]] inline Descent DescentAfterVisit(bool passthrough, bool descend)
{
    if (passthrough)
        return kDescendPortInput;
    return descend ? kDescendAllInputs : kDescendNone;
}

// Visits one node the walk may visit and answers which of its inputs it goes on to.
template<typename Visitor>
[[gnu::always_inline]] inline Descent VisitAllowedNode(Visitor& visitor, PlayableTraversalNode& node)
{
    const bool passthrough = node.playable->HasFlag(kPlayablePassthrough);
    return DescentAfterVisit(passthrough, visitor.Visit(node));
}

// The same for an input of a visited node. A visitor with a VisitChild is handed the frame
// info and playable the walk holds, which it need not load back from the node.
template<typename Visitor>
[[gnu::always_inline]] inline Descent VisitAllowedChild(Visitor& visitor, PlayableTraversalNode& child, PlayableFrameInfo& info, Playable& input)
{
    const bool passthrough = input.HasFlag(kPlayablePassthrough);
    bool descend;
    if constexpr (requires { visitor.VisitChild(child, info, input); })
        descend = visitor.VisitChild(child, info, input);
    else
        descend = visitor.Visit(child);
    return DescentAfterVisit(passthrough, descend);
}

// Walks the inputs of a visited node. Leaves are visited here without a call of their
// own, since nearly every node of a large tree is one.
template<typename Visitor>
void VisitInputs(Visitor& visitor, PlayableTraversalNode& node, Descent descent)
{
    PlayableFrameInfo& info = *node.frameInfo;
    Playable& playable = *node.playable;
    const int32_t state = info.effectiveState;
    const float speed = info.effectiveSpeed;
    const float weight = info.effectiveWeight;
    const double childDelay = info.effectiveParentDelay + double(speed) * playable.GetDelay();
    const double localDeltaTime = node.localDeltaTime;
    // One record serves every child, its fields set one by one: no record is copied whole
    // right after a narrow store to it. Its changed-connections bit, once set, stays set for
    // the siblings after it and is the parent's at the end.
    PlayableTraversalNode child;
    child.frameInfo = &info;
    child.parent = &playable;
    child.reserved = node.reserved;
    child.connectionsChanged = node.connectionsChanged;
    // The values every child shares; a descent below a child replaces them.
    auto setParentValues = [&] {
        info.effectiveParentDelay = childDelay;
        info.parentEffectiveState = state;
        info.effectiveParentSpeed = speed;
    };
    setParentValues();
    auto visitChild = [&](int index) {
        const PlayableInput& record = playable.GetInputRecord(index);
        Playable& input = *record.playable;
        // Before the child's values are set, so that the visit below sees them as just
        // computed; the check reads nothing of them.
        if (!MayVisit(visitor, input, info))
            return;
        const float inputWeight = record.weight;
        child.playable = &input;
        child.port = record.sourceOutputPort;
        child.localDeltaTime = localDeltaTime;
        child.weight = inputWeight;
        info.effectiveWeight = weight * inputWeight;
        info.weight = inputWeight;
        info.effectiveState = EffectivePlayState(state, input);
        info.effectiveSpeed = speed * float(input.GetSpeed());
        const Descent childDescent = VisitAllowedChild(visitor, child, info, input);
        DebugAssertMsg(std::bit_cast<uint64_t>(info.effectiveParentDelay) == std::bit_cast<uint64_t>(childDelay) && info.parentEffectiveState == state &&
                           std::bit_cast<uint32_t>(info.effectiveParentSpeed) == std::bit_cast<uint32_t>(speed),
                       "a visit changed the parent values its siblings share");
        if (childDescent != kDescendNone && input.GetInputCount() > 0)
        {
            VisitInputs(visitor, child, childDescent);
            setParentValues();
        }
    };
    if (descent == kDescendPortInput)
    {
        const int count = playable.GetInputCount();
        const int index = node.port >= 0 && node.port < count ? node.port : 0;
        if (index < count && playable.GetInput(index) != nullptr)
            visitChild(index);
    }
    else
    {
        for (int i = 0; i < playable.GetInputCount(); ++i)
        {
            if (playable.GetInput(i) != nullptr)
                visitChild(i);
        }
    }
    node.connectionsChanged = child.connectionsChanged;
}
} // namespace PlayableTraversalDetail

template<typename Visitor>
void TraversePlayableTree(Visitor& visitor, PlayableTraversalNode& node)
{
    using namespace PlayableTraversalDetail;
    PlayableFrameInfo& info = *node.frameInfo;
    Playable& playable = *node.playable;
    if (node.parent == nullptr)
    {
        visitor.state.jobSafe = true;
        info.rootTime = playable.GetTime();
        info.effectiveWeight = node.weight;
        info.weight = node.weight;
        info.effectiveParentDelay = 0;
        info.effectiveParentSpeed = 1.0f;
        info.effectiveState = EffectivePlayState(info.effectiveState, playable);
        info.effectiveSpeed = float(playable.GetSpeed());
    }
    if (!MayVisit(visitor, playable, info))
        return;
    const Descent descent = VisitAllowedNode(visitor, node);
    if (descent != kDescendNone && playable.GetInputCount() > 0)
        VisitInputs(visitor, node, descent);
}
