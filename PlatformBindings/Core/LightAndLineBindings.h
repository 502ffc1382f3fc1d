#pragma once
// The internal calls of the light, line renderer and trail renderer script classes,
// over the engine's light and line-renderer access (a receiver without one raises the
// empty NullReferenceException). Colours cross as the address of their four floats.
//
//   "NuvroEngine.Light::get_color_Injected" (out colour), "...::set_color_Injected"
//       (colour), "...::get_intensity", "...::set_intensity": the light's settings and
//       setters; "...::set_shadowBias": stored as given; "...::get_shadowStrength",
//       "...::set_shadowStrength": clamped to 0..1 with a warning (NaN gives 1)
//   "NuvroEngine.LineRenderer::set_startColor_Injected" (colour): the colour in 8 bits a
//       channel written back into the gradient's first colour and alpha keys;
//       "...::set_endColor_Injected" (colour): the same into its last keys (a second
//       key at time 1 when there is one)
//   "NuvroEngine.TrailRenderer::get_time", "...::set_time": the trail's time, as given;
//       "...::get_startWidth", "...::get_endWidth": the first / last key of the width
//       curve times the multiplier; "...::set_startWidth", "...::set_endWidth": the width
//       divided by the multiplier into the first / last key (a key at time 1 when the
//       curve has fewer than two); a multiplier of 0 leaves the curve unchanged
//
// Every write first makes the renderer's line record its own. Main thread.

void RegisterLightAndLineInternalCalls();
