#pragma once
// The internal calls of the script Sprite, over the engine's sprite access (a receiver
// without one raises the empty NullReferenceException). Structures come back through
// the address of their floats:
//
//   "NuvroEngine.Sprite::GetPacked", "...::GetPackingMode": bits 0 and 1 of the render
//       data's settings word
//   "...::GetTextureRect_Injected", "...::get_rect_Injected", "...::get_border_Injected",
//       "...::GetInnerUVs_Injected", "...::GetOuterUVs_Injected", "...::GetPadding_Injected"
//       (out four floats), "...::get_bounds_Injected" (out centre and extents)
//   "...::get_texture", "...::get_associatedAlphaSplitTexture": the wrapper of the render
//       data's texture, null when the reference is empty or does not load
//   "...::get_pixelsPerUnit"; "...::get_pivot_Injected" (out two floats): the pivot in
//       pixels, the rectangle's size times the normalised pivot
//   "...::get_vertices", "...::get_uv" -> Vector2[], "...::get_triangles" -> UInt16[]:
//       new arrays copied from the shared vertex data, held while copying

void RegisterSpriteInternalCalls();
