#pragma once
// Registers "NuvroEngine.Application::get_isFocused" (IsPlayerFocused).
void RegisterPlayerInternalCalls();
// Adds the registration to the script runtime's registrars (the player's start-up).
void AddPlayerBindingsRegistrar();
