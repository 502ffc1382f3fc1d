/*
 * Passes the layout engine's measure and baseline questions to a node's script wrapper through one
 * file-wide set of hooks. Each question first resolves the wrapper from the node's context and
 * then calls its hook.
 */
#include "Modules/UIElements/LayoutNodeQuestions.h"

#include "Modules/UIElements/LayoutNode.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"

namespace
{
LayoutNodeScriptHooks s_Hooks;

ScriptingObjectPtr WrapperOf(YGNodeRef node)
{
    const ScriptObjectHandle* handle = node != nullptr ? GetLayoutNodeScriptHandle(node) : nullptr;
    return handle != nullptr ? handle->Resolve() : nullptr;
}
} // namespace

void SetLayoutNodeScriptHooks(const LayoutNodeScriptHooks& hooks)
{
    s_Hooks = hooks;
}

bool MeasureLayoutNode(YGNodeRef node, float width, int32_t widthMode, float height, int32_t heightMode, LayoutNodeSize& size)
{
    // With no hook installed the handle is not even resolved, and the null wrapper stops the
    // return expression before the hook is called.
    ScriptingObjectPtr wrapper = s_Hooks.measure != nullptr ? WrapperOf(node) : nullptr;
    return wrapper != nullptr && s_Hooks.measure(wrapper, width, widthMode, height, heightMode, size);
}

bool GetLayoutNodeBaseline(YGNodeRef node, float width, float height, float& baseline)
{
    ScriptingObjectPtr wrapper = s_Hooks.baseline != nullptr ? WrapperOf(node) : nullptr;
    return wrapper != nullptr && s_Hooks.baseline(wrapper, width, height, baseline);
}
