#pragma once
// The script side of the Game Center completion queue: each completion becomes a call
// of the static method it names on the script class GameCenterPlatform
// ("NuvroEngine.GameCenterModule.dll"), with its callback object first when it passes
// one, then its arguments (whole numbers, or strings where marked), then its loaded
// records as an array of the script record class.

#include <memory>

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct GameCenterCompletion;
class Texture2D;

void InvokeGameCenterCompletion(const GameCenterCompletion& completion);
// Installs InvokeGameCenterCompletion as the queue's invoker.
void InstallGameCenterScriptInvoker();

// A new 76 x 76 ARGB32 texture without mipmaps, pixels unset: the image a player has
// until the photo arrives. A new texture on every call.
ScriptingObjectPtr CreateGameCenterPlaceholderTexture();
Texture2D* NewGameCenterPlaceholderTexture();
// The user's image: the texture of the local player's photo after sign-in, or the last
// placeholder handed out; null when none is held or it was destroyed.
void SetGameCenterUserImage(Texture2D* texture);
Texture2D* GameCenterUserImage();

// A strong hold on a script callback object, released when the last copy goes; null
// for a null object.
std::shared_ptr<void> HoldGameCenterCallback(ScriptingObjectPtr callback);
ScriptingObjectPtr GameCenterCallbackObject(const std::shared_ptr<void>& held);
