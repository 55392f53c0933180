#pragma once
// Golden pictures: a drawing held against a PNG stored beside its test.
//
//   EXPECT_TRUE(vbtest::MatchesGolden(dib, VB_GOLDEN_DIR "/name.png"));
//
// (`vb_golden_dir(target dir)` in cmake/VbTargets.cmake links this library and defines
// VB_GOLDEN_DIR as the absolute path of the test's golden folder.)
//
// What is compared: the decoded pixels, four bytes each, blue, green, red, alpha as a
// 32-bit surface holds them (premultiplied), byte for byte. Never the PNG file's bytes:
// libpng natively and the Windows Imaging Component in the Windows build compress
// differently, but both decode a golden to the same pixels, so one golden serves both
// builds. A surface of another depth is compared as its 32-bit conversion (opaque).
//
// What a golden holds: 8-bit RGB when every pixel is opaque (the usual case, and what any
// image viewer shows as it is); 8-bit RGBA otherwise, with the surface's premultiplied
// bytes stored unchanged as the PNG's straight colour, so that nothing is lost on the way
// through the file (a viewer shows such a picture's translucent parts a little dark).
//
// On a mismatch (size or any byte) the failure names the first differing pixel, the number
// of differing pixels and the largest channel difference (pixels as 0xAARRGGBB, the form
// colours take in code), and writes two pictures under
// <build>/golden-failures/, at the golden's path inside the source tree (for example
// build/native/golden-failures/tests/graphics/golden/primitives.png):
//   NAME.png       this run's picture, in the golden's format (copying it over the
//                  golden is what a refresh does)
//   NAME.diff.png  differing pixels in red over a dimmed grey copy of the golden, each
//                  ringed in light red so a lone one shows; where the sizes differ, the
//                  pixels only one of the two pictures has in magenta
// A passing comparison removes that pair, so the folder holds the current failures only.
// A missing or unreadable golden fails the same way (this run's picture written).
//
// Refreshing: with the environment variable VB_UPDATE_GOLDENS=1 (`./run goldens`) a
// missing or differing golden is written from the actual picture (its folder created) and
// the comparison passes with a note on stdout; a golden that matches is left untouched, so
// `git status` lists exactly the pictures that changed. Look at each before committing it.
//
// Threads: one comparison at a time per golden; the user-interface thread like any drawing.

#include <gtest/gtest.h>

#include <string>

#include "graphics/DIBmp.h"

namespace vbtest {

::testing::AssertionResult MatchesGolden(const vb::TDIB& actual, const std::string& goldenPath);

// The same comparison with its surroundings given instead of taken from the build and the
// environment (the tests of this library keep their failure pictures in folders of their own).
struct TGoldenSettings {
  std::string FailureFolder;  // where NAME.png and NAME.diff.png go; empty: nowhere
  std::string SourceRoot;     // goldens under it keep their relative path in FailureFolder
  bool Refresh = false;       // what VB_UPDATE_GOLDENS=1 asks for
};
::testing::AssertionResult MatchesGolden(const vb::TDIB& actual, const std::string& goldenPath,
                                         const TGoldenSettings& settings);

// What the build and the environment say: <build>/golden-failures, the source tree,
// VB_UPDATE_GOLDENS.
[[nodiscard]] TGoldenSettings DefaultGoldenSettings();

}  // namespace vbtest
