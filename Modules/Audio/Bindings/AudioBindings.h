#pragma once
// The internal calls scripts reach the audio components and settings through: what the
// script side's extension manager reads of every source it sees (its clip, whether that
// is ambisonic, its spatializer switch), the listener it hears through and the plug-in
// names of the audio settings.

void RegisterAudioInternalCalls();
