#pragma once
// Registers the internal calls of the script class NuvroEngine.Application with the
// script runtime. Called by the script runtime's start once its domain exists; the
// runtime forgets the registrations when it stops.

void RegisterApplicationBindings();
