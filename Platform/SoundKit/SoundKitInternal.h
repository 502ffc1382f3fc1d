#pragma once
// What the kit's own files share: the lock guard and the injected-failure check that
// open every call.

#include <cmath>

#include "Platform/SoundKit/SoundKit.h"
#include "Platform/SoundKit/SoundKitHooks.h"

namespace FMOD
{
typedef std::lock_guard<std::recursive_mutex> KitLock;

inline bool IsFinite(float value)
{
    return std::isfinite(value);
}
} // namespace FMOD

// Returns the injected code of the named call, if a test asked for one.
#define SOUNDKIT_INJECTED(name)                                                      \
    do                                                                              \
    {                                                                               \
        ::FMOD::RESULT injectedResult = ::SoundKit::TakeInjectedFailure(name);      \
        if (injectedResult != ::FMOD::OK)                                           \
            return injectedResult;                                                  \
    } while (0)
