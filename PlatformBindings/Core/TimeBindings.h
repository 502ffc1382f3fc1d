#pragma once
// The internal calls of the script class Time, all static reads of the time manager
// ("NuvroEngine.Time::get_time", "...::get_deltaTime" and the others of the same
// meaning): times kept in double precision are narrowed to float; the real time since
// start-up is computed in double on the manager's clock before it is narrowed. The
// setter of the time scale refuses negative values with a logged error and keeps the
// old scale. Without a time manager every read is 0. The reads of a value the manager
// keeps as it is read (the deltas but the real time, the maximum step, the scale and the
// frame count) are marked as reads in place of the manager's slot, which script code
// takes without a call.

void RegisterTimeInternalCalls();
