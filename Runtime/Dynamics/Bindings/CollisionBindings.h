#pragma once
// The script objects of collision records: the script's Collision (and its ContactPoint
// array) for the side of the record that receives a collision message.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct CollisionRecord;

// Hands the module the maker of script collisions; run with the module's internal calls.
void RegisterCollisionScriptObjects();
// Null when the script classes are missing.
ScriptingObjectPtr MakeScriptCollisionObject(const CollisionRecord& record);
