#pragma once
// The internal calls scripts make on NuvroEngine.QualitySettings: the shadow distance of
// the current level and the player's active colour space.

// Registers the calls now; the texture calls' registrar registers them with its own.
void RegisterQualitySettingsInternalCalls();
