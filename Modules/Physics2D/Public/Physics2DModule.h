#pragma once
// Registers the 2D physics classes. The settings class's initialisation creates and
// initialises the manager (its change systems, player-loop callbacks and default scene);
// its cleanup releases and destroys it.
void RegisterPhysics2DClasses();
