#pragma once
// The plain side of the behaviour update benchmark: objects with a virtual update whose
// class lives in a file of its own, so that the loop calling them cannot see which class
// it calls and makes a real virtual call, as the behaviour managers do. (With the class in
// view the compiler knows the only override and turns the loop into a counter increment
// that never reads the objects.)

#include <cstddef>
#include <cstdint>

struct PlainUpdatable
{
    virtual ~PlainUpdatable() = default;
    virtual void Update() = 0;
};

// Constructs at `memory` (at least kPlainCounterSize bytes, aligned for a pointer) an
// object whose update counts its calls in a field of its own, as the engine side's
// behaviours do.
inline constexpr size_t kPlainCounterSize = sizeof(void*) + sizeof(int64_t);
PlainUpdatable* ConstructPlainCounter(void* memory);
