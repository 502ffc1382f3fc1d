#pragma once
// The Game Center script calls ("NuvroEngine.SocialPlatforms.GameCenter.
// GameCenterPlatform::…") for the local player: sign-in and its state, alias, ID and age
// flag.

void RegisterGameCenterInternalCalls();
