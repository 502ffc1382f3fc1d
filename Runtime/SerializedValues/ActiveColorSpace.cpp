/*
 * Reads the active colour space through an installed function, giving -1 while that function or
 * the player settings object is missing.
 */
#include "Runtime/SerializedValues/ActiveColorSpace.h"

#include "Runtime/BaseClasses/GameManager.h"

namespace
{
ActiveColorSpaceReader s_Reader = nullptr;
}

void SetActiveColorSpaceReader(ActiveColorSpaceReader reader)
{
    s_Reader = reader;
}

int GetActiveColorSpace()
{
    const Object* playerSettings = GetManagerFromContext(kPlayerSettings);
    if (playerSettings == nullptr || s_Reader == nullptr)
        return -1;
    return s_Reader(playerSettings);
}
