/*
 * Creates and frees layout nodes together with the script handle stored in each node's context, so
 * that handle and node share one lifetime, and gives script-side nodes their child enumeration.
 */
#include "Modules/UIElements/LayoutNode.h"

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/MemoryManager.h"

YGNodeRef NewLayoutNode()
{
    YGNodeRef node = YGNodeNew();
    if (node != nullptr)
        YGNodeSetContext(node, NuvroNew<ScriptObjectHandle>(kMemYoga));
    return node;
}

ScriptObjectHandle* GetLayoutNodeScriptHandle(YGNodeRef node) { return static_cast<ScriptObjectHandle*>(YGNodeGetContext(node)); }

void FreeLayoutNode(YGNodeRef node)
{
    if (node == nullptr)
        return;
    if (ScriptObjectHandle* handle = GetLayoutNodeScriptHandle(node))
    {
        // An empty handle has nothing to release, but its own memory is still freed below.
        if (handle->HasTarget())
            ScriptObjectHandle::Release(*handle);
        NuvroDelete(handle, kMemYoga);
        YGNodeSetContext(node, nullptr);
    }
    YGNodeFree(node);
}

const ScriptLayoutNode::Children& ScriptLayoutNode::GetEnumerator() const
{
    // Static, so the returned reference stays valid after the call.
    static const Children kNoChildren;
    return m_Children != nullptr ? *m_Children : kNoChildren;
}
