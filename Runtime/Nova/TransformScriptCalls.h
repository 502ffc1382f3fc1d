#pragma once
// The internal calls of the script class Transform, registered under their names
// without parameter lists through the internal-call registrars; tests call the
// registration after starting the runtime.

void RegisterTransformInternalCalls();
