#pragma once
// The script collision objects of the 2D collision messages. With the settings' reused
// callbacks one object and one contact array (first 128 long, replaced by a longer one
// when a message holds more points) serve every message of a run of the script runtime;
// otherwise every message gets an object and an array of its own.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct ContactPairSnapshot2D;

// The collision seen from the snapshot's receiving collider; null when the module's
// script classes are missing.
ScriptingObjectPtr CreateCollision2D(const ContactPairSnapshot2D& snapshot);
// Lets the script host pass collision messages their collision object.
void RegisterCollision2DMessageArgument();
