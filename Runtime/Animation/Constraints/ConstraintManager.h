#pragma once
// ConstraintManager: once per frame ("PreLateUpdate/ConstraintManagerUpdate") it gives
// every eligible registered constraint an order value, so that a constraint whose
// transform or sources depend on other constrained transforms sees those solved first,
// cuts the constraints into batches of equal value, solves each batch with one
// parallel job and writes the results into the transforms on the main thread.
//
// Order value of a constraint k: 1 + the eligible constraints after it on its game
// object, plus those on its game object's descendants (its base), plus the base of
// every constraint that depends on k through its sources (a source's game object or
// one of its ancestors carrying k, followed through the sources of each constraint
// found). Larger values are solved earlier.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Concurrency/JobQueue.h"

class IConstraint;

struct ConstraintOrderEntry
{
    int32_t order;
    IConstraint* constraint;
};

class alignas(16) ConstraintManager : public BaseBehaviourManager
{
public:
    ConstraintManager();
    ~ConstraintManager() override;

    void Update() override;

    // The order values of the eligible list, in its order (the value of each entry on
    // entry is ignored).
    static void ComputeOrderValues(std::vector<ConstraintOrderEntry>& eligible);
    // The batches of one update, solved from first to last: the eligible constraints
    // after integrating the lists, sorted and grouped by order value.
    std::vector<std::vector<IConstraint*>> CollectBatches();

private:
    void SolveBatch(const std::vector<IConstraint*>& batch);

    JobFence m_Fence;
};

ConstraintManager& GetConstraintManager();
