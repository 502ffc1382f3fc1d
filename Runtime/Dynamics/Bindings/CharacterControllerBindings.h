#pragma once
// The internal calls scripts reach the character controller through (its move, velocity,
// flags and capsule settings), and the script objects of the hits a move tells.

void RegisterCharacterControllerInternalCalls();
