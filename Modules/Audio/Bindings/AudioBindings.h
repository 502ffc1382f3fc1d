#pragma once
// The internal calls scripts reach the audio components and settings through: the audio
// source's values, clip, starts, stops, pause and one-shots, the extension property
// records of sources and listeners, the clip's ambisonic flag, the listener the
// extensions follow, the master volume, the plug-in names of the audio settings, the
// built-in filters' values and the script object of a sample provider.
// Values are clamped to the ranges the script side documents; a wrapper without its
// native object raises the null reference.

void RegisterAudioInternalCalls();
