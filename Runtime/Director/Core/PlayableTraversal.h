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

// Visits one node and answers which of its inputs the walk goes on to.
template<typename Visitor>
[[gnu::always_inline]] inline Descent VisitNode(Visitor& visitor, PlayableTraversalNode& node)
{
    const Playable& playable = *node.playable;
    if (visitor.state.jobSafe && !playable.IsJobSafe())
        visitor.state.jobSafe = false;
    if (!visitor.state.jobSafe && node.frameInfo->inJob != 0)
        return kDescendNone;
    const bool passthrough = playable.HasFlag(kPlayablePassthrough);
    const bool descend = visitor.Visit(node);
    if (passthrough)
        return kDescendPortInput;
    return descend ? kDescendAllInputs : kDescendNone;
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
    // One record serves every child, its fields set one by one, and the changed-connections
    // bit is gathered in a local: no record is copied whole right after a narrow store to it.
    bool connectionsChanged = node.connectionsChanged;
    PlayableTraversalNode child;
    child.frameInfo = &info;
    child.parent = &playable;
    child.reserved = node.reserved;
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
        const float inputWeight = record.weight;
        child.playable = &input;
        child.port = record.sourceOutputPort;
        child.localDeltaTime = node.localDeltaTime;
        child.weight = inputWeight;
        child.connectionsChanged = connectionsChanged;
        info.effectiveWeight = weight * inputWeight;
        info.weight = inputWeight;
        info.effectiveState = EffectivePlayState(state, input);
        info.effectiveSpeed = speed * float(input.GetSpeed());
        const Descent childDescent = VisitNode(visitor, child);
        DebugAssertMsg(std::bit_cast<uint64_t>(info.effectiveParentDelay) == std::bit_cast<uint64_t>(childDelay) && info.parentEffectiveState == state &&
                           std::bit_cast<uint32_t>(info.effectiveParentSpeed) == std::bit_cast<uint32_t>(speed),
                       "a visit changed the parent values its siblings share");
        if (childDescent != kDescendNone && child.playable->GetInputCount() > 0)
        {
            VisitInputs(visitor, child, childDescent);
            setParentValues();
        }
        connectionsChanged = connectionsChanged || child.connectionsChanged;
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
    node.connectionsChanged = connectionsChanged;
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
    const Descent descent = VisitNode(visitor, node);
    if (descent != kDescendNone && playable.GetInputCount() > 0)
        VisitInputs(visitor, node, descent);
}
