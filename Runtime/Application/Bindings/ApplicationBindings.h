#pragma once
// Registers the internal calls of the script class NuvroEngine.Application's folders
// through the engine's registration (the player adds it as a registrar, run at the
// script runtime's start); the runtime forgets the registrations when it stops.

void RegisterApplicationBindings();
