#pragma once
// When a spin lock's waiter gives its processor away.

#include "Runtime/Concurrency/Mutex.h"

// True where a waiter that has failed `attempts` times (a multiple of
// SpinLock::kAttemptsBeforeYield) on `currentProcessor` yields to a writer noted on
// `holderProcessor`: the holder may need this processor where it was noted here or nowhere,
// and every kAttemptsBeforeAnyYield attempts in any case, as it may have moved here since.
constexpr bool SpinLockYieldsToHolder(int holderProcessor, int currentProcessor, int attempts)
{
    return holderProcessor == SpinLock::kUnknownProcessor || attempts % SpinLock::kAttemptsBeforeAnyYield == 0 ||
           holderProcessor == currentProcessor;
}
