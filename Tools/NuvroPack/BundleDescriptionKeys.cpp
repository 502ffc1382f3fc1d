/*
 * Holds the one table of description keys and hands it out in two forms: as a view of the rows for
 * code, and as formatted text for people. Both functions read the same constant array, so they
 * agree on which keys exist and in what order, and neither needs a call to the other first. The
 * table is plain text throughout: ranges and defaults are strings to be read, and nothing here
 * parses a description or checks a value against them. Row order matters, because the examples
 * taken from top to bottom are meant to form one description.
 */
#include "Tools/NuvroPack/BundleDescription.h"

namespace
{
// In the order a description usually lists them: each entry that names a scene object
// stands before the entries that describe it, so the examples read as one description.
const BundleDescriptionKey kKeys[] = {
    {"product-name", "the product's name in the player settings", "any text", "Nuvro", "Figure Battle"},
    {"company-name", "the company's name in the player settings", "any text", "Nuvro", "Nuvro Games"},
    {"bundle-version", "the bundle's version text in the player settings", "any text", "1.0", "2.3"},
    {"scene", "a scene of the build, in build order; the first is level0 (repeats)", "a path; at least one", "none", "Assets/Scenes/Main.nuvro"},
    {"data-version", "the engine version the data claims to come from", "a version such as 5.0.0f1, not older than the oldest the player reads",
     "5.0.0f1", "5.0.0f1"},
    {"boot", "a line of Data/boot.config (repeats)", "key=value", "none", "wait-for-native-debugger=0"},
    {"tag", "a user tag, numbered from 20000 in order (repeats)", "a name, each once; at most 10001", "none", "Enemy"},
    {"layer", "a user layer, numbered from 8 in order (repeats)", "a name, each once, not a built-in layer's; at most 24", "none", "CutIn"},
    {"level0-object", "the name of the first scene's root game object", "any text", "Main", "Stage"},
    {"active-color-space", "the colour space the player renders in", "0 gamma, 1 linear", "0", "0"},
    {"target-pixel-density", "the pixel density the player aims for", "30 to 1000", "30", "30"},
    {"default-screen-width", "the player settings' screen width in pixels", "1 to 16384", "1024", "1024"},
    {"default-screen-height", "the player settings' screen height in pixels", "1 to 16384", "768", "768"},
    {"default-orientation", "the orientation the player starts in",
     "0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left, 4 auto-rotation", "4", "4"},
    {"run-in-background", "whether the player keeps running while inactive", "true or false (also 1 or 0)", "false", "false"},
    {"show-splash", "the start-up splash while the first scene loads", "true or false", "true", "false"},
    {"fixed-timestep", "the fixed update step in seconds", "0.0001 to 10", "0.02", "0.02"},
    {"maximum-timestep", "the longest step a frame advances game time by, in seconds", "from the fixed step to 10", "0.3333333", "0.3333333"},
    {"time-scale", "the speed of game time", "0 to 100", "1", "1"},
    {"graphics-api", "a renderer the player tries, in order (repeats)", "gles3, gles2 or metal; at most 3",
     "none (the player then takes OpenGL ES 2, which the engine's own OpenGL ES 3 programs do not run on)", "gles3"},
    {"camera", "a camera game object in the first scene, clearing to a solid colour", "a name; one camera", "none", "Main Camera"},
    {"camera-position", "where the camera stands", "x y z, each within -100000 to 100000", "0 0 -10", "1.5 2 -4"},
    {"camera-target", "the point the camera looks at (up is +y)", "x y z, each within -100000 to 100000, away from the position", "0 0 0",
     "0.3 0.1 0"},
    {"camera-fov", "the camera's vertical field of view in degrees", "1 to 179", "60", "60"},
    {"camera-near", "the near clip distance", "0.01 to 1000", "0.3", "0.3"},
    {"camera-far", "the far clip distance", "beyond camera-near, to 1000000", "1000", "100"},
    {"camera-background", "the colour the camera clears to", "r g b a, each 0 to 1", "0 0 0 1", "0.2 0.4 0.6 1"},
    {"camera-tone", "an audio listener on the camera and an audio source beside it that plays on awake a sine tone, written as a mono 16-bit WAV clip",
     "frequency in Hz (20 to 20000), length in seconds (0.01 to 10), peak level (above 0 to 1)", "none", "440 0.5 0.5"},
    {"camera-force-into-texture", "whether the camera renders into an intermediate texture that is then blitted to the screen", "true or false", "false",
     "false"},
    {"cube", "a textured cube game object in the first scene", "a name; one cube; needs cube-shader-source unless cube-shader is Standard", "none",
     "Cube"},
    {"cube-position", "where the cube stands", "x y z, each within -100000 to 100000", "0 0 0", "0 0 0"},
    {"cube-rotation", "the cube's rotation in degrees about x, y and z", "x y z, each -360 to 360", "0 0 0", "0 30 0"},
    {"cube-size", "the cube's edge length", "0.001 to 1000", "1", "1.5"},
    {"cube-mesh", "whether the cube has its mesh (false leaves the filter empty)", "true or false", "true", "true"},
    {"cube-checker", "the two colours of the cube's 4 x 4 checker texture", "r g b a r g b a, whole numbers 0 to 255",
     "255 255 255 255 0 0 0 255", "255 255 255 255 255 128 0 255"},
    {"cube-color", "the material's _Color, multiplied with the texture", "r g b a, each 0 to 1", "1 1 1 1", "1 1 0.8 1"},
    {"cube-texture-filter", "how the cube's texture is filtered", "point or bilinear", "point", "bilinear"},
    {"cube-texture-mips", "whether the cube's texture has its mip chain (4 x 4, 2 x 2, 1 x 1)", "true or false", "false", "true"},
    {"cube-shader", "the name of the cube's shader, as the script mapper finds it", "a name", "Nuvro/Unlit Texture", "Nuvro/Unlit Texture"},
    {"cube-shader-source", "the program text of the cube's shader, compiled when the bundle is written",
     "a file beside the description, 1 byte to 1 MiB, with #ifdef VERTEX and #ifdef FRAGMENT blocks", "none", "CubeShader.glsl"},
    {"cube-shader-platform", "the renderer the cube's program is written for", "gles3, gles2 or metal", "gles3", "gles3"},
    {"script-assembly", "a script assembly the player opens after the engine's own, in order (repeats)",
     "Name.dll, each once, one the tool's code registers", "none",
     "Game.Samples.dll"},
    {"behaviour", "a game object in the first scene with a script behaviour", "a name; one behaviour; needs the two keys below", "none",
     "PlayProbe"},
    {"behaviour-class", "the behaviour's script class; the namespace is what stands before the last point", "Namespace.Class or Class",
     "none", "Game.Samples.PlayProbe"},
    {"behaviour-assembly", "the assembly that holds the class", "one of the script-assembly entries", "none", "Game.Samples.dll"},
    {"run-on-load", "a parameterless static script method the player runs once the first scene is loaded, in order (repeats)",
     "Name.dll Namespace.Class.Method, the assembly one of the script-assembly entries, the method one the tool's code registers", "none",
     "Game.Samples.dll Game.Samples.FirstScene.Build"},
    {"game-content", "the game's content written into the bundle's resources, with the literals of this content manifest",
     "a file beside the description, at most 1 MiB, of key = value lines", "none (no game content)", "ContentManifest.txt"},
    {"shader", "a shader of the bundle that scripts find by name to make materials of their own (positions and UVs, with _Color and _MainTex)",
     "a name; one shader; needs shader-source", "none", "Nuvro/Unlit Color"},
    {"shader-source", "the program text of that shader, compiled when the bundle is written",
     "a file beside the description, 1 byte to 1 MiB, with #ifdef VERTEX and #ifdef FRAGMENT blocks", "none", "CubeShader.glsl"},
    {"ground", "a ground plane game object in the first scene, drawn with the built-in lit shader (Standard)", "a name; one ground", "none",
     "Ground"},
    {"ground-position", "where the ground's centre lies", "x y z, each within -100000 to 100000", "0 0 0", "0 -0.75 0"},
    {"ground-size", "the ground's edge length", "0.001 to 100000", "10", "12"},
    {"ground-checker", "the two colours of the ground's 4 x 4 checker texture (bilinear, with mips)", "r g b a r g b a, whole numbers 0 to 255",
     "255 255 255 255 0 0 0 255", "200 200 200 255 150 150 150 255"},
    {"ground-color", "the ground material's _Color, multiplied with the texture", "r g b a, each 0 to 1", "1 1 1 1", "1 1 1 1"},
    {"directional-light", "a directional light game object in the first scene", "a name; one directional light", "none", "Sun"},
    {"directional-light-rotation", "the light's rotation in degrees about x, y and z; it shines along the rotated forward axis",
     "x y z, each -360 to 360", "50 -30 0", "50 -30 0"},
    {"directional-light-color", "the light's colour", "r g b, each 0 to 1", "1 1 1", "1 0.95 0.85"},
    {"directional-light-intensity", "the light's intensity", "0 to 8", "1", "1"},
    {"directional-light-shadows", "the shadows the light casts", "none, hard or soft", "none", "soft"},
    {"directional-light-shadow-strength", "how dark its shadows are, from none (0) to full (1)", "0 to 1", "1", "0.8"},
    {"shadow-distance", "how far from the camera shadows are drawn (with directional-light-shadows)", "0.01 to 100000", "20", "20"},
    {"point-light", "a point light game object in the first scene (no shadows)", "a name; one point light", "none", "Lamp"},
    {"point-light-position", "where the light stands", "x y z, each within -100000 to 100000", "0 0 0", "-1.5 1 -1.5"},
    {"point-light-color", "the light's colour", "r g b, each 0 to 1", "1 1 1", "0.3 0.6 1"},
    {"point-light-intensity", "the light's intensity", "0 to 8", "1", "1.5"},
    {"point-light-range", "the distance at which its light has fallen to nothing", "0.001 to 100000", "10", "5"},
    {"label", "a text label in the first scene on a screen-space canvas of that name, whose child \"Text\" has a canvas renderer that a script writes the text into",
     "a name; one label", "none", "Label"},
    {"label-size", "the label's width and height in pixels", "w h, each 1 to 16384", "320 48", "320 48"},
    {"label-margin", "how far in from the screen's top and right edges the label's top right corner lies, in pixels", "0 to 16384", "8", "8"},
    {"sprite", "a sprite game object in the first scene with a dynamic 2D rigid body and a box collider of its size", "a name; one sprite", "none",
     "Crate"},
    {"sprite-position", "where the sprite's centre starts", "x y z, each within -100000 to 100000", "0 0 0", "-2 2.5 0"},
    {"sprite-size", "the sprite's edge length in world units", "0.001 to 1000", "1", "0.5"},
    {"sprite-color", "the sprite's colour", "r g b a, each 0 to 1", "1 1 1 1", "0.9 0.2 0.2 1"},
    {"box-collider", "a static 2D box collider game object in the first scene, drawn as a sprite of its size", "a name; one box collider", "none",
     "Shelf"},
    {"box-collider-position", "where the box's centre lies", "x y z, each within -100000 to 100000", "0 0 0", "-2 0.5 0"},
    {"box-collider-size", "the box's width and height in world units", "w h, each 0.001 to 1000", "1 1", "1 0.2"},
    {"box-collider-color", "the colour the box is drawn in", "r g b a, each 0 to 1", "1 1 1 1", "0.3 0.3 0.3 1"},
    {"figure",
     "a skinned figure game object in the first scene: a bar of two bones, drawn with the built-in lit shader, whose animator bends it once the "
     "float parameter Bend rises above 0.5",
     "a name; one figure", "none", "Figure"},
    {"figure-position", "where the foot of the bar stands", "x y z, each within -100000 to 100000", "0 0 0", "2 -0.75 1"},
    {"figure-height", "the bar's height in world units (each bone holds half of it)", "0.01 to 1000", "2", "1.6"},
    {"figure-width", "the bar's width and depth in world units", "0.001 to 1000", "0.3", "0.3"},
    {"figure-color", "the bar's colour", "r g b a, each 0 to 1", "1 1 1 1", "0.2 0.8 0.4 1"},
    {"figure-bend", "how far the bend turns the upper bone about z, in degrees", "-180 to 180", "60", "60"},
    {"particle-system", "a game object in the first scene with a seeded particle system and its renderer, which draws the particles as quads facing the camera",
     "a name; one system", "none", "Sparks"},
    {"particle-system-position", "where the system emits from", "x y z, each within -100000 to 100000", "0 0 0", "-0.5 1 -1"},
    {"particle-system-seed", "the seed every play of the system starts from", "1 to 2147483647", "1", "7"},
    {"particle-system-rate", "particles emitted a second", "0 to 10000", "10", "20"},
    {"particle-system-burst", "particles emitted at once when the system starts (0 for no burst)", "0 to 10000", "0", "30"},
    {"particle-system-color", "the particles' start colour", "r g b a, each 0 to 1", "1 1 1 1", "1 0.8 0.2 1"},
    {"particle-system-size", "the particles' start size in world units", "0.001 to 1000", "1", "0.1"},
    {"particle-system-speed", "the particles' start speed in world units a second", "0 to 1000", "5", "2"},
    {"particle-system-lifetime", "how long a particle lives, in seconds", "0.01 to 1000", "5", "1.5"},
};
} // namespace

// Gives a view of the table itself, not a copy. The array has static storage and is built from
// string literals, so the span and the pointers in its rows stay valid for the whole run, and
// callers free nothing. When a row changes, its example must still fit its neighbours: the
// behaviour-assembly and run-on-load examples name Game.Samples.dll, which the script-assembly
// example lists, and the camera-far example of 100 lies beyond the camera-near example of 0.3.
// Renaming the assembly in one row alone would break the set.
std::span<const BundleDescriptionKey> GetBundleDescriptionKeys()
{
    // The array converts to a span that takes its length from the array's type, so a new row is
    // counted without a separate constant to update. The rows are const, which matches the span's
    // element type and keeps callers from editing the shared table.
    return kKeys;
}

// Builds the text anew on each call by walking the table once and appending four of a row's five
// fields. It changes no shared state, and the caller owns the returned string. A new row therefore
// shows up in the help with no change here, while a new field in BundleDescriptionKey appears only
// once it is appended below.
std::string BundleDescriptionKeysHelp()
{
    // The heading ends with its own newline because each entry starts straight away with its
    // indentation; without it the first key would run on from the heading.
    std::string text = "Description keys (one \"key = value\" a line; blank lines and lines starting with # are skipped):\n";
    // Rows are printed in table order, not sorted, which keeps an object's entry directly above
    // the ones that describe it: "camera" comes before "camera-position" and "camera-target".
    // Sorting by name would part related keys, for instance putting "boot" between "behaviour" and
    // "box-collider".
    for (const BundleDescriptionKey& key : kKeys)
    {
        // Each entry takes three lines, the key indented by two spaces and its details by six so
        // that keys stand out when scanning. The first row becomes "  product-name", then "
        // the product's name in the player settings", then "      range: any text; default:
        // Nuvro".
        text += "  ";
        text += key.key;
        text += "\n      ";
        // The meaning is appended as it stands, with no wrapping, so a long one such as the
        // figure's stays on one long line even though its literal is split over two source lines.
        // A key that may be given more than once is marked only by "(repeats)" in this text; the
        // struct has no field for it, so dropping the word from a row loses that fact from the
        // help.
        text += key.meaning;
        text += "\n      range: ";
        text += key.range;
        // A range may itself contain a semicolon: the camera's prints as "range: a name; one
        // camera; default: none". Anything that takes this output apart has to look for the whole
        // "; default: " and not for the first semicolon.
        text += "; default: ";
        // Appending a null pointer to a std::string is undefined, so a key without a default
        // carries the word "none" and not a null. A row written with too few strings still
        // compiles and leaves its last members null, and a comma lost between two literals joins
        // them and shifts the later fields up by one. The defaults are also separate from the
        // member initialisers in BundleDescription: 0.02 stands here as text and there as
        // fixedTimestep's value, so a change to one has to be made to the other.
        text += key.defaultValue;
        // The entry ends here without the row's example, which reaches callers only through
        // GetBundleDescriptionKeys. A null or mistaken example would therefore not show in the
        // help text.
        text += "\n";
    }
    // Said once for the whole list, since the range strings give limits but not what happens
    // beyond them. With target-pixel-density at "30 to 1000", a reader might otherwise expect 20
    // to be raised to 30.
    text += "Values outside a key's range are refused, never clamped.\n";
    // The text already ends with a newline, so a caller that prints it and adds another gets a
    // blank line at the end.
    return text;
}
