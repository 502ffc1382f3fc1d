#pragma once
// The internal calls scripts make on NuvroEngine.RenderTexture: creation from script,
// the descriptor setters, creation and discarding of the surfaces, the active target and
// the temporary pool. Calls on an existing texture raise the script null-reference error
// when the wrapper has no native texture. The two Graphics.Blit calls go through the
// installed blits (GraphicsBlit.h); a blit without a material raises ArgumentNullException.

// Registers the calls now; the texture calls' registrar registers them with its own.
void RegisterRenderTextureInternalCalls();
