#pragma once
// The internal calls of game objects, components and behaviours that are not component
// searches or messages: creation, transform and game-object links, layer, activation,
// tags, finding by tag and by path, the enabled switch and adding components by script
// type. Registered through the internal-call registrars; tests call the registration
// after starting the runtime.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;
class Transform;

void RegisterGameObjectInternalCalls();

// Adds a component of the script type to the game object under the engine's rules and
// answers its wrapper, or null with the refusal logged. A script behaviour class gets a
// script asset first when it has none, then the components it requires that the game
// object lacks (a refused one refuses the class); any other class must be an engine
// type's own script class.
ScriptingObjectPtr NovaAddComponentWithType(GameObject& gameObject, ScriptingSystemTypeObjectPtr type);

// The transform at the slash-separated path: the first element names an active game
// object (a root one when the path starts with "/"), the rest walks down its children
// ("" none, ".." the parent). Null when nothing matches.
Transform* FindActiveTransformByPath(const char* path);
