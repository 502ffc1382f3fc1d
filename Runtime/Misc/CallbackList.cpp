/*
 * Logs the full-list error outside the template, sparing the header the logging include.
 */
#include "Runtime/Misc/CallbackList.h"

#include "Runtime/Logging/LogAssert.h"

void callback_detail::ReportListFull()
{
    ErrorString("Callback registration failed. Increase kMaxCallback.");
}
