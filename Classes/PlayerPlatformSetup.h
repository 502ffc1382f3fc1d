#pragma once
// The shell fills the player's platform table (Application/Player/PlayerPlatform.h) from
// the engine's iOS side and the UI module: the player preferences over user defaults, the
// touch input, the main screen's gamut, the displays, the display surfaces' queries
// and camera detacher, and the canvases. Before the engine starts; main thread.

void InstallPlayerPlatform();
