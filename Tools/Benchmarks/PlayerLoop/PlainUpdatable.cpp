/*
 * Keeps the one counter class out of its callers' sight and ties its size to the published
 * constant.
 */
#include "Tools/Benchmarks/PlayerLoop/PlainUpdatable.h"

#include <new>

namespace
{
struct PlainCounter final : PlainUpdatable
{
    void Update() override { ++m_UpdateCount; }
    int64_t m_UpdateCount = 0;
};
static_assert(sizeof(PlainCounter) == kPlainCounterSize);
} // namespace

PlainUpdatable* ConstructPlainCounter(void* memory)
{
    return new (memory) PlainCounter();
}
