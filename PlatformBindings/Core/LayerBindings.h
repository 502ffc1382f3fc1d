#pragma once
// The internal calls of the layer and sorting-layer names, answered by the tag manager:
//
//   "NuvroEngine.LayerMask::LayerToName" (int) -> string: the layer's name (possibly
//       empty); outside 0 to 31 the error "Layer index out of bounds" and ""
//   "NuvroEngine.LayerMask::NameToLayer" (string) -> int: the layer of that name, or -1
//   "NuvroEngine.SortingLayer::GetLayerValueFromID" (int id) -> int: the layer's place
//       relative to the default layer; 0 for id 0 and for unknown ids
//
// Without a tag manager no layer has a name and every value is 0.

void RegisterLayerInternalCalls();
