#pragma once
// The audio data every layer shares: the audio routines work on it, and the
// host contract (plugin/VP_Def.h) passes it between host and plug-in.

namespace vb {

// Interleaved stereo frames of two 32-bit floats, left then right; counts of
// audio are counts of frames.
struct TStereoFrame {
  float L;
  float R;
};
static_assert(sizeof(TStereoFrame) == 8);

}  // namespace vb
