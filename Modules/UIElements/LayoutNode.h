#pragma once
// Layout nodes as the engine keeps them: each carries the script handle of its script
// wrapper in the node's context (none when the node is made), and releasing a node frees
// that handle before the node's memory goes back. A script-side layout node holds its
// native node and, possibly, a list of child nodes.

#include <vector>

#include "Platform/Yoga/Yoga.h"

struct ScriptObjectHandle;

// A node whose context holds an empty script handle; null when allocation fails.
YGNodeRef NewLayoutNode();
// The node's script handle, null for a node not made by NewLayoutNode.
ScriptObjectHandle* GetLayoutNodeScriptHandle(YGNodeRef node);
// The native side of the script's node release: frees the script handle when set, then
// the node. Null does nothing.
void FreeLayoutNode(YGNodeRef node);

class ScriptLayoutNode
{
public:
    using Children = std::vector<ScriptLayoutNode*>;

    explicit ScriptLayoutNode(YGNodeRef node = nullptr) : m_Node(node) {}

    YGNodeRef GetNode() const { return m_Node; }
    // Null while the node has no child list.
    void SetChildList(Children* children) { m_Children = children; }
    const Children* GetChildList() const { return m_Children; }

    // The two enumerations behave alike: over the child list, or over one shared empty
    // sequence when there is none.
    const Children& GetEnumerator() const;
    const Children& GetChildEnumerator() const { return GetEnumerator(); }

private:
    YGNodeRef m_Node;
    Children* m_Children = nullptr;
};
