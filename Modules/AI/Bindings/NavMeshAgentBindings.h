#pragma once
// The internal calls scripts reach the navigation agent through: sending it to a
// destination.

void RegisterNavMeshAgentInternalCalls();
