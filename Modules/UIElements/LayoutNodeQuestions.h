#pragma once
// The layout engine's two questions to a node that sizes itself: the size it takes within
// the offered width and height (each with its mode, passed through as given: 0 undefined,
// 1 exactly, 2 at most), and its baseline at a given size. The node's script wrapper (the
// handle in the node's context) answers through the hooks the script bindings install.
// Without hooks (no script runtime), for a node without a wrapper, and when the wrapper
// raises instead of answering, there is no answer: false, and the caller keeps its value.

#include <cstdint>

#include "Platform/Yoga/Yoga.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

struct LayoutNodeSize
{
    float width = 0;
    float height = 0;
};

struct LayoutNodeScriptHooks
{
    // Each answers false when the wrapper gave no answer.
    bool (*measure)(ScriptingObjectPtr wrapper, float width, int32_t widthMode, float height, int32_t heightMode, LayoutNodeSize& size) = nullptr;
    bool (*baseline)(ScriptingObjectPtr wrapper, float width, float height, float& baseline) = nullptr;
};
// Empty hooks remove them.
void SetLayoutNodeScriptHooks(const LayoutNodeScriptHooks& hooks);

bool MeasureLayoutNode(YGNodeRef node, float width, int32_t widthMode, float height, int32_t heightMode, LayoutNodeSize& size);
bool GetLayoutNodeBaseline(YGNodeRef node, float width, float height, float& baseline);
