#pragma once
// Engine start-up does not rely on the order of the compilers' static constructors.
// A static constructor only links a StaticInitNode into a list; RunStaticInitializers
// (during engine start-up, once the memory manager is up) calls the init callbacks in
// ascending order, equal orders by node address, and RunStaticCleanups calls the
// cleanups in exactly the reverse sequence at shutdown.
//
// Orders in use: -1,000,000 thread-local keys, -1,000 the object model, -2 the transform
// dispatchers, -1 the CRC-32 table and the common-string registry, 0 lazy statics.

#include <cstdint>

inline constexpr int32_t kObjectModelStaticInitOrder = -1000;
inline constexpr int32_t kCommonStringRegistryStaticInitOrder = -1;

class StaticInitList;

typedef void (*StaticInitCallback)(void* userData);

struct StaticInitNode
{
    int32_t order = 0;
    void* userData = nullptr;
    StaticInitCallback init = nullptr;
    StaticInitCallback cleanup = nullptr;
    bool ran = false;
    StaticInitNode* next = nullptr;
    StaticInitNode* previous = nullptr;
    StaticInitList* list = nullptr;

    StaticInitNode() = default;
    StaticInitNode(const StaticInitNode&) = delete;
    StaticInitNode& operator=(const StaticInitNode&) = delete;
    // A node leaves its list when its unit is torn down.
    ~StaticInitNode() { Unregister(this); }

    // Fills the node (not run yet) and links it at the head of the engine's list.
    static void Register(StaticInitNode* node, StaticInitCallback init, StaticInitCallback cleanup, int32_t order, void* userData);
    static void Unregister(StaticInitNode* node);
};

// A list of nodes. The engine has one (GetStaticInitList); tests build their own.
class StaticInitList
{
public:
    constexpr StaticInitList() = default;
    StaticInitList(const StaticInitList&) = delete;
    StaticInitList& operator=(const StaticInitList&) = delete;
    ~StaticInitList();

    void Register(StaticInitNode* node, StaticInitCallback init, StaticInitCallback cleanup, int32_t order, void* userData);
    void Unregister(StaticInitNode* node);
    // Runs the init callbacks of the nodes that have not run; may be called again after
    // more nodes were registered.
    void RunInitializers();
    // Runs the cleanups of the nodes that ran, last first.
    void RunCleanups();

    StaticInitNode* Head() const { return m_Head; }

private:
    StaticInitNode* m_Head = nullptr;
};

StaticInitList& GetStaticInitList();

void RunStaticInitializers();
void RunStaticCleanups();

// Registers one node from a static constructor: a global of this type is all a unit needs.
class StaticInitRegistration
{
public:
    StaticInitRegistration(StaticInitCallback init, StaticInitCallback cleanup, int32_t order, void* userData = nullptr)
    {
        StaticInitNode::Register(&m_Node, init, cleanup, order, userData);
    }
    const StaticInitNode& Node() const { return m_Node; }

private:
    StaticInitNode m_Node;
};
