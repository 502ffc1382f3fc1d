#pragma once
// The program of "Hidden/Internal-CombineDepthNormals", which a deferred camera's
// depth-normals texture is drawn with, one quad over the whole texture: each pixel's
// linear 0..1 depth ("_CameraDepthTexture" through "_ZBufferParams") and its G-buffer
// normal ("_CameraGBufferTexture2", world space) turned to the camera's view, packed as
//   xy: the view normal projected stereographically, scaled by 1 / 1.7777 into 0..1
//       (0.5, 0.5 faces the camera),
//   zw: the depth in two 8-bit steps (z the coarse part, w the remainder x 255).
// Background pixels (depth at the far plane) keep the texture's clear value (0.5, 0.5, 1, 1).

#include <string>

const std::string& GetCombineDepthNormalsShaderSource();
