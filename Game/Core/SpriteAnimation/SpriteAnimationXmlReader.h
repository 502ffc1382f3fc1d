#pragma once
// Reads an exported layered-animation document into the sprite animation model.
//
// Layout (element and attribute names as the exporter writes them):
//   <animation>
//     <settings frameDuration="s" frameCount="n" value="v"/>
//     <composition id="i" width="w" height="h">            main clip
//       <settings frameCount="n"/>
//       <layer type="composition|image" id="clip id" image="file.png" index="k"
//              parent="k|none" width="w" height="h" name="text" mode="Normal"
//              start="s" end="s">
//         <key frame="f">
//           <image>                                            the key's properties
//             <property name="anchor|position|scale" x="" y="" z=""/>
//             <property name="rotation|opacity" value=""/>
//   ...  <compositions> <composition .../> ... </compositions>
//
// Everything is checked against the document before it is used: a missing element or
// attribute, text that is no number, an unknown mode or layer type, a layer index outside
// the document's bounds, a parent index that names no layer of its composition, negative
// counts, and compositions that refer to missing compositions or, through others, to
// themselves give an error naming the element, never a partial file.

#include <string>
#include <string_view>

#include "Game/Core/SpriteAnimation/SpriteAnimationData.h"

namespace Game::Core
{
class SpriteAnimationXmlReader
{
public:
    // The file read, or null with the reason in *error.
    static std::unique_ptr<SpriteAnimationFile> ParseFile(std::string_view xml, std::string* error);

    // The frame duration of the document read last: the compositions read afterwards
    // take it.
    static float CurrentFrameDuration();
};
} // namespace Game::Core
