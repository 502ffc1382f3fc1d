#pragma once
// Registers the 2D physics classes. The settings class's initialisation creates and
// initialises the manager (its change systems, player-loop callbacks and default scene);
// its cleanup releases and destroys it. The classes' initialisation registers their
// message handlers.
void RegisterPhysics2DClasses();

class EngineMessage;
// "OnCompositeColliderAdded" and "OnCompositeColliderRemoved", with the composite as
// argument; they exist once the classes are registered.
const EngineMessage& GetCompositeColliderAddedMessage();
const EngineMessage& GetCompositeColliderRemovedMessage();
