#pragma once
// Adding components to game objects. So far the one form without rule checks, which
// repairs of loaded game objects use.

class GameObject;
struct TypeRecord;

namespace Nuvro
{
class Component;
}

// Produces a component of the class, appends it to the game object's list and runs
// ResetToDefaults, Reset and OnLoaded (mode 4); no rules, no message. Null when the
// class cannot be produced or is not a component.
Nuvro::Component* AddComponentUnchecked(GameObject& gameObject, const TypeRecord* type);
