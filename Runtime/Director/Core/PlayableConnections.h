#pragma once
// The inputs and output ports of a playable, in pooled records of five size classes:
// a record of class k is made with room for 4 << k inputs and output ports. Records
// are taken from and given back to lock-free stacks, one per class, from any thread;
// a class that ran dry is refilled once per frame by PreGrow.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Utilities/dynamic_array.h"

class Playable;

struct PlayableInput
{
    float weight = 0;
    Playable* playable = nullptr;
    // The output port of the input playable that feeds this input.
    int32_t sourceOutputPort = 0;
};

// The first member is the link of its class's pool.
struct PlayableConnections
{
    explicit PlayableConnections(int sizeClass);

    AtomicNode m_PoolLink;
    dynamic_array<PlayableInput> m_Inputs;
    dynamic_array<Playable*> m_Outputs;
    int32_t m_SizeClass;
};

class PlayableConnectionPools
{
public:
    static constexpr int kSizeClassCount = 5;
    static constexpr int kLargestSizeClass = kSizeClassCount - 1;
    static constexpr size_t CapacityOf(int sizeClass) { return size_t(4) << sizeClass; }

    PlayableConnectionPools();
    ~PlayableConnectionPools();
    PlayableConnectionPools(const PlayableConnectionPools&) = delete;
    PlayableConnectionPools& operator=(const PlayableConnectionPools&) = delete;

    // An empty record of the class; a new one when the class's stack is empty.
    PlayableConnections* Take(int sizeClass);
    void Give(PlayableConnections* record);
    // Every class whose stack ran empty receives as many new records as were made for
    // it so far, so an exhausted class doubles at most once per call.
    void PreGrow();

    int CreatedCount(int sizeClass) const { return m_Created[sizeClass].load(std::memory_order_relaxed); }
    bool Grew(int sizeClass) const { return m_Grew[sizeClass].load(std::memory_order_relaxed); }

private:
    AtomicStack* m_Free[kSizeClassCount];
    std::atomic<int> m_Created[kSizeClassCount];
    std::atomic<bool> m_Grew[kSizeClassCount];
};
