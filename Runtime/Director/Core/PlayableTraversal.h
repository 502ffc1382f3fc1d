#pragma once
// The depth-first walk shared by every pass over a playable tree. The visitor's Visit
// (node) runs once per reached node and answers whether to descend; the frame info's
// per-node values (weights, speeds, delays, states) are set for each node before its
// visit. A job traversal stops at the first playable that is not job-safe.

#include "Runtime/Director/Core/Playable.h"

struct PlayableTraversalState
{
    bool jobSafe = true;
};

template<typename Visitor>
void TraversePlayableTree(Visitor& visitor, PlayableTraversalNode& node)
{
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
    visitor.state.jobSafe = visitor.state.jobSafe && playable.IsJobSafe();
    if (!visitor.state.jobSafe && info.inJob != 0)
        return;
    const bool passthrough = playable.HasFlag(kPlayablePassthrough);
    if (!visitor.Visit(node) && !passthrough)
        return;

    const int32_t state = info.effectiveState;
    const float speed = info.effectiveSpeed;
    const float weight = info.effectiveWeight;
    const double childDelay = info.effectiveParentDelay + double(speed) * playable.GetDelay();
    auto visitChild = [&](int index) {
        const PlayableInput input = playable.GetInputRecord(index);
        PlayableTraversalNode child = node;
        child.playable = input.playable;
        child.parent = &playable;
        child.weight = input.weight;
        child.port = input.sourceOutputPort;
        info.effectiveWeight = weight * input.weight;
        info.weight = input.weight;
        info.effectiveParentDelay = childDelay;
        info.parentEffectiveState = state;
        info.effectiveParentSpeed = speed;
        info.effectiveState = EffectivePlayState(state, *input.playable);
        info.effectiveSpeed = speed * float(input.playable->GetSpeed());
        TraversePlayableTree(visitor, child);
        node.connectionsChanged = node.connectionsChanged || child.connectionsChanged;
    };
    if (passthrough)
    {
        const int count = playable.GetInputCount();
        const int index = node.port >= 0 && node.port < count ? node.port : 0;
        if (index < count && playable.GetInput(index) != nullptr)
            visitChild(index);
        return;
    }
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        if (playable.GetInput(i) != nullptr)
            visitChild(i);
    }
}
