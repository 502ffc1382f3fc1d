#pragma once
// Registration of the Transform class with the type registry and the messages
// transforms send.

class EngineMessage;

// Registers the class (with its initialise and cleanup callbacks) and defines the three
// transform messages; the engine's type registration calls it with the core classes.
void RegisterTransformClasses();
void UnregisterTransformMessages();

// Valid between RegisterTransformClasses and UnregisterTransformMessages.
const EngineMessage& GetBeforeTransformParentChangedMessage();
const EngineMessage& GetTransformParentChangedMessage();
const EngineMessage& GetTransformChildrenChangedMessage();
bool TransformMessagesDefined();
