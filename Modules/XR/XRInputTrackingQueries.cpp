/*
 * Keeps the current tracking queries as a plain pointer, null until set; whoever sets it must set
 * null before the object dies.
 */
#include "Modules/XR/XRInputTrackingQueries.h"

namespace
{
XRInputTrackingQueries* s_Queries = nullptr;
}

XRInputTrackingQueries* GetXRInputTrackingQueries()
{
    return s_Queries;
}

void SetXRInputTrackingQueries(XRInputTrackingQueries* queries)
{
    s_Queries = queries;
}
