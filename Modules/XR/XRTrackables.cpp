/*
 * Turns a trackable identity into a seeded 32-bit hash.
 */
#include "Modules/XR/XRTrackables.h"

#include <xxhash.h>

uint32_t HashTrackableId(const TrackableId& id)
{
    // Two 64-bit fields leave no padding, so equal identities hash equally.
    return XXH32(&id, sizeof(id), kTrackableIdHashSeed);
}
