/*
 * Keeps an intrusive doubly linked list of nodes and runs their callbacks in sorted sequence.
 * Registration pushes at the head, so the links say nothing about run order; each run copies the
 * node pointers into a temporary array and sorts that. The ran flag ties the two kinds of run
 * together: initializers set it, and cleanups act only on nodes that carry it and then clear it.
 */
#include "Runtime/Utilities/StaticInit.h"

#include <algorithm>
#include <functional>

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Constant-initialised, so static constructors of any unit can register into it.
constinit StaticInitList s_EngineList;

bool RunsBefore(const StaticInitNode* a, const StaticInitNode* b)
{
    if (a->order != b->order)
        return a->order < b->order;
    // std::less gives a total order even for pointers into unrelated objects, where the built-in <
    // promises none.
    return std::less<const StaticInitNode*>()(a, b);
}

void CollectSorted(StaticInitNode* head, dynamic_array<StaticInitNode*>& nodes)
{
    for (StaticInitNode* node = head; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), RunsBefore);
}
}

StaticInitList& GetStaticInitList()
{
    return s_EngineList;
}

void StaticInitNode::Register(StaticInitNode* node, StaticInitCallback init, StaticInitCallback cleanup, int32_t order, void* userData)
{
    s_EngineList.Register(node, init, cleanup, order, userData);
}

void StaticInitNode::Unregister(StaticInitNode* node)
{
    if (node->list != nullptr)
        node->list->Unregister(node);
}

StaticInitList::~StaticInitList()
{
    // Nodes that outlive the list must not point back into it.
    while (m_Head != nullptr)
        Unregister(m_Head);
}

void StaticInitList::Register(StaticInitNode* node, StaticInitCallback init, StaticInitCallback cleanup, int32_t order, void* userData)
{
    // A node has a single pair of links, so it must leave its former list before they are
    // overwritten, or its old neighbours would still point at it.
    if (node->list != nullptr)
        node->list->Unregister(node);
    node->order = order;
    node->userData = userData;
    node->init = init;
    node->cleanup = cleanup;
    node->ran = false;
    node->previous = nullptr;
    node->next = m_Head;
    node->list = this;
    if (m_Head != nullptr)
        m_Head->previous = node;
    m_Head = node;
}

void StaticInitList::Unregister(StaticInitNode* node)
{
    // A node of another list, or of none, is left alone; unlinking it here could move the wrong
    // m_Head.
    if (node->list != this)
        return;
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_Head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    node->list = nullptr;
}

void StaticInitList::RunInitializers()
{
    dynamic_array<StaticInitNode*> nodes(kMemTempAlloc);
    CollectSorted(m_Head, nodes);
    for (StaticInitNode* node : nodes)
    {
        if (node->ran)
            continue;
        if (node->init != nullptr)
            node->init(node->userData);
        // Set even when there is no init callback, so that the node's cleanup still runs.
        node->ran = true;
    }
}

void StaticInitList::RunCleanups()
{
    dynamic_array<StaticInitNode*> nodes(kMemManager);
    CollectSorted(m_Head, nodes);
    // The decrement sits in the test, so the body sees size - 1 down to 0 and is never entered for
    // an empty array.
    for (size_t i = nodes.size(); i-- > 0;)
    {
        StaticInitNode* node = nodes[i];
        if (!node->ran)
            continue;
        if (node->cleanup != nullptr)
            node->cleanup(node->userData);
        node->ran = false;
    }
}

void RunStaticInitializers()
{
    s_EngineList.RunInitializers();
}

void RunStaticCleanups()
{
    s_EngineList.RunCleanups();
}
