#pragma once
// The script call "NuvroEngine.ImageConversion::LoadImage": PNG or JPEG bytes into a
// Texture2D. A missing texture raises the script's argument-null error for "tex", a
// missing byte array the one for "data"; textures in a DXT format ask for compression.

// Registers the call now; RegisterTextureInternalCalls does it with the texture calls.
void RegisterImageConversionInternalCalls();
