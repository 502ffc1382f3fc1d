// The texts of the kit's result codes, one per code from 0 to 95.

#include "Platform/SoundKit/SoundKit.h"

namespace FMOD
{
namespace
{
// The position in this list is the result code, so the order is part of the contract: a text
// inserted or removed in the middle shifts the meaning of every later code. Mind the commas too.
// The language joins neighbouring string literals, so a lost comma would merge two texts, move the
// following ones down by one and leave a null pointer in the last slot, all without a compile
// error. More texts than kResultCodeCount do not compile, while fewer do and leave nulls at the
// end. The trailing numbers let the position be checked by eye.
const char* const kResultTexts[kResultCodeCount] = {
    "No errors.",                                                                        // 0
    "Tried to call lock a second time before unlock was called.",                        // 1
    "Tried to call a function on a data type that does not allow this type of functionality.", // 2
    "Error trying to allocate a CDDA track.",                                            // 3
    "Error initializing the CDDA driver.",                                               // 4
    "A CDDA drive was not found.",                                                       // 5
    "A CDDA device reported no audio tracks.",                                           // 6
    "A CDDA device read failed.",                                                        // 7
    "The channel could not be found or was lost.",                                       // 8
    "The channel has been stolen or freed.",                                             // 9
    "Error trying to allocate a channel: no free channel is left.",                      // 10
    "The specified channel has been reused to play another sound.",                      // 11
    "A flag passed to the channel is not supported.",                                    // 12
    "A channel group could not be found.",                                               // 13
    "A sound could not be decompressed: the decoder is missing.",                        // 14
    "DMA failure: the sound device is in use elsewhere.",                                // 15
    "A DSP connection would have created a cycle.",                                      // 16
    "A DSP unit could not be found.",                                                    // 17
    "A DSP unit was asked for a format it cannot handle.",                               // 18
    "Error loading file: the data is bad or the read failed.",                           // 19
    "Could not seek in the file.",                                                       // 20
    "The media was ejected while reading.",                                              // 21
    "End of file reached while reading.",                                                // 22
    "File not found.",                                                                   // 23
    "The file is unwritable.",                                                           // 24
    "Unsupported file or audio format.",                                                 // 25
    "A call to the HTTP layer failed.",                                                  // 26
    "The server refused access.",                                                        // 27
    "The server needs authentication.",                                                  // 28
    "The server could not be found.",                                                    // 29
    "The HTTP request timed out.",                                                       // 30
    "The system is already initialized; this call must come before init.",               // 31
    "The system has not been initialized yet.",                                          // 32
    "An invalid parameter was passed to this function.",                                 // 33
    "An invalid object handle was used: it does not belong to this system.",             // 34
    "An invalid floating-point value was passed (NaN or infinity).",                     // 35
    "An invalid object handle was used.",                                                // 36
    "An invalid seek position was passed, or the request was refused.",                  // 37
    "A position outside the allowed range was passed.",                                  // 38
    "The operation needs a 3D sound and the sound is 2D.",                               // 39
    "An invalid speaker was passed for the current speaker mode.",                       // 40
    "An invalid sync point was used.",                                                   // 41
    "The vector is not normalised.",                                                     // 42
    "Not enough memory or resources.",                                                   // 43
    "The memory is in use elsewhere and cannot be moved.",                               // 44
    "Not enough memory in the sample pool.",                                             // 45
    "Not enough sound-card memory.",                                                     // 46
    "The operation needs a specific sample format that the sound does not have.",        // 47
    "The network layer failed to connect.",                                              // 48
    "A socket operation on the network failed.",                                         // 49
    "The requested network URL could not be resolved.",                                  // 50
    "The network read would block.",                                                     // 51
    "The operation could not be completed: the object is still starting.",               // 52
    "The operation is not allowed while the object is playing.",                         // 53
    "The operation could not be performed because the object is not ready yet.",         // 54
    "The output driver could not allocate its hardware channels.",                       // 55
    "The output driver could not create its buffers.",                                   // 56
    "The output driver failed to start.",                                                // 57
    "The output driver's format is not supported.",                                      // 58
    "The output driver has no more voices.",                                             // 59
    "Error initializing the output device.",                                             // 60
    "The output device does not support this speaker mode or format.",                   // 61
    "A call to the output device's stop function failed.",                               // 62
    "A call to the output device's write function failed.",                              // 63
    "The playlist ran out of entries.",                                                  // 64
    "The playlist has no more entries to play.",                                         // 65
    "A plug-in could not be found.",                                                     // 66
    "A plug-in was asked for a resource it does not have.",                              // 67
    "A plug-in was built with an unsupported interface version.",                        // 68
    "The recording device failed.",                                                      // 69
    "The reverb properties are out of range.",                                           // 70
    "A reverb instance index was out of range.",                                         // 71
    "The sub-sound is already in use by another container.",                             // 72
    "The sub-sound is not allocated.",                                                   // 73
    "The sub-sound cannot be played or read directly.",                                  // 74
    "The tag could not be found.",                                                       // 75
    "The sound is too many channels for the output.",                                    // 76
    "The object was used before it was initialized.",                                    // 77
    "The caller's buffer was too small.",                                                // 78
    "An internal error occurred in the mixer.",                                          // 79
    "The call is not supported by this object or this build of the kit.",                // 80
    "A channel could not be set to the requested state.",                                // 81
    "The event system could not be found.",                                              // 82
    "The event was refused: too many instances.",                                        // 83
    "The event could not be found.",                                                     // 84
    "The event data is corrupt or of another version.",                                  // 85
    "The event project could not be loaded.",                                            // 86
    "The event was stolen by a newer instance.",                                         // 87
    "The event category could not be found.",                                            // 88
    "The event parameter could not be found.",                                           // 89
    "The music system could not find the cue.",                                          // 90
    "The music entity could not be found.",                                              // 91
    "The music system is not initialized.",                                              // 92
    "The music data could not be loaded.",                                               // 93
    "The music data is corrupt.",                                                        // 94
    "The music system was asked for a feature it does not have.",                        // 95
};
} // namespace

// Turns a result code into a text for logs and messages by direct lookup, with no allocation and
// no state, so it can be called at any time and from any thread. The pointer refers to a string
// literal: it stays valid for the whole run, and the caller must neither free nor change it. Code
// 0 gives "No errors.", 23 gives "File not found." and 96 gives "Unknown error.". Decide on the
// code rather than on the text, since some texts are nearly the same, such as those of 34 and 36.
const char* ResultText(RESULT result)
{
    // The code is taken as a signed number so that a negative value, which a cast or an
    // uninitialised result can produce, shows up as negative in the test below. It also makes the
    // comparison and the indexing plain integer work, whatever form the result type has.
    int code = static_cast<int>(result);
    // Both ends are tested before the table is touched. The upper bound is exclusive: with codes
    // from 0 to 95, 95 is the last that passes and 96 the first that is refused. The limit is the
    // same constant that sizes the table, so a change to the number of codes moves both together.
    // A value outside gets a fixed text instead of null, so callers can print the result without a
    // test of their own.
    if (code < 0 || code >= kResultCodeCount)
        return "Unknown error.";
    // The code is the index with no offset, because the codes start at 0 and have no gaps. A new
    // code therefore needs its text at exactly its own number, and a code that falls out of use
    // has to keep its slot so that the later ones stay in place.
    return kResultTexts[code];
}
} // namespace FMOD
