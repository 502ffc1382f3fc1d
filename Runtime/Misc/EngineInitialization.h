#pragma once
// The engine's own start and stop: InitializeEngine brings up the services that need no
// graphics device, InitializeEngineGraphics the ones that do, and CleanupEngine destroys
// every live object in a fixed order and takes the services down again. Main thread.

// Always true.
bool InitializeEngine();
// Once per start: a second call before CleanupEngine does nothing. Always true.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
void CleanupEngine();

// Destroys every live object: scene roots (twice, the first pass sparing hide flag 4),
// then every object but the managers (the first sweep again sparing hide flag 4), then
// the managers from the last slot down with the player settings last of all.
void CleanupAllObjects();
