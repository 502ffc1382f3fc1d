#pragma once
// Drives the Game Center stand-in from tests: presence of the framework, the sign-in
// state, and the framework's calls of the sign-in handler and the photo completion, each
// made on a worker thread that has finished when the call returns.

#include <string>

namespace GameKitFeed
{
// Absent again, signed out, no handler, the load attempts counted from 0.
void Reset();
void SetPresent(bool present);
int LoadAttempts();
// The load's answer; counts the attempt.
bool RecordLoadAttempt();

// Sets the sign-in state and calls the installed handler (nothing without one); false
// when no handler was installed. A null error means none.
bool SignIn(bool authenticated, bool hasViewController, const char* error);
// Completes a pending photo load; false when none is pending.
bool CompletePhoto(bool hasPhoto, const char* error);
} // namespace GameKitFeed
