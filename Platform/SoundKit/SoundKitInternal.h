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

// The plain accessors: one field read into the caller's pointer (refused when it is
// null), or written, under the system's lock.
template<typename Field, typename Out>
RESULT GetLocked(std::recursive_mutex& mutex, const Field& field, Out* out)
{
    if (out == nullptr)
        return ERR_INVALID_PARAM;
    KitLock lock(mutex);
    *out = field;
    return OK;
}

template<typename Field, typename In>
RESULT SetLocked(std::recursive_mutex& mutex, Field& field, In value)
{
    KitLock lock(mutex);
    field = value;
    return OK;
}

// Fills the description of a built-in effect type (name, parameters, callbacks with
// their state for a mix at sampleRate); false for a type the kit does not make.
bool DescribeBuiltInEffect(DSP_TYPE type, int sampleRate, DSP_DESCRIPTION& description);
} // namespace FMOD

// Returns the injected code of the named call, if a test asked for one.
#define SOUNDKIT_INJECTED(name)                                                      \
    do                                                                              \
    {                                                                               \
        ::FMOD::RESULT injectedResult = ::SoundKit::TakeInjectedFailure(name);      \
        if (injectedResult != ::FMOD::OK)                                           \
            return injectedResult;                                                  \
    } while (0)
