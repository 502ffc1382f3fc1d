#pragma once
// The GUI's clipping materials and the clip texture they share. Each material is made on
// first use from its hidden shader and kept; each getter also makes sure the clip
// texture exists. The clip texture is 16 x 16 alpha texels, opaque inside and clear on
// its outer ring, bound as the global "_GUIClipTexture"; the current clip rect maps onto
// its opaque inner 14 x 14 texels through the device's GUI clip-texture matrix, so
// whatever lies outside the rect samples the clear ring and the clip shaders fade it out.

#include "Runtime/Math/Rect.h"

class Material;
class Texture2D;

// Clipped textures (style backgrounds, cursor, selection): "Hidden/Internal-GUITextureClip".
Material* GetGUIBlendMaterial();
// "Hidden/Internal-GUITextureBlit".
Material* GetGUIBlitMaterial();
// "Hidden/Internal-GUIRoundedRect".
Material* GetGUIRoundedRectMaterial();
// GUI text: "Hidden/Internal-GUITextureClipText", without the colour-space property.
Material* GetGUITextClipMaterial();
// Each getter answers null while its shader is missing and tries again next time. The
// first three set "_ManualTex2SRGB" to 1 in a linear project, else 0, when they are made.

// "NuvroGUIClip", made on first use and bound as the global "_GUIClipTexture".
Texture2D* GetGUIClipTexture();

// Makes the rect (GUI space, snapped to pixels first) the current clip rect and loads the
// device's clip-texture matrix for it. The clip rect starts as (0, 0, 1, 1).
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();

// Forgets the clip materials, the clip texture and the clip rect (part of the GUI
// material cache's clean-up), so that they are made again on next use.
void ClearGUIClipMaterials();
