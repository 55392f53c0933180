/*
 * Runs plughost commands end to end through test::RunHost and judges them by exit code, captured
 * output and the files they leave. Exit code 0 means success, 1 that a comparison did not hold,
 * and 2 that the command was refused or failed. Tests that write files do so in a scratch folder
 * of their own, and those that need a real editor window pass a Win32 platform. Several run a
 * chain of commands on the same files, so later steps depend on what earlier ones wrote.
 */
#include "host/PlugHostCommands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/FileOps.h"
#include "host/WavFile.h"
#include "tests/host/HostTestSupport.h"

namespace vb {
namespace {

namespace fs = std::filesystem;

// An empty part is found in every text, so table rows with "" pass this check and need a second
// one to show that nothing was printed.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A message for people: one line, ending in a newline, nothing else below a space.
bool OneCleanLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  // The last newline is left out of the search. The cast keeps the bytes of UTF-8 letters above
  // 0x20; as signed char they would be negative and count as control characters.
  return std::none_of(text.begin(), text.end() - 1,
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

TEST(PlugHost, InfoListsTheDescriptorAndParameters) {
  const auto r = test::RunHost({"info", test::PlugPath("gain_plug")});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(Has(r.Out, "name:        Gain Test")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "0 Gain              0 ... 400    default 100")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "hcProbe:     1")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "request hrConstructEnd")) << r.Out;
}

TEST(PlugHost, RenderAppliesSettingsAndAutomationAtBlockBoundaries) {
  const std::string dir = test::ScratchDir("render");
  const std::string in = test::SoxFile("stereo_f32.wav"), out = dir + "\\out.wav";
  const std::string automation = dir + "\\auto.txt";
  // Times come as seconds or, with an f, as frames: at 44100 Hz, 0.25 s is frame 11025 and 22050f
  // is 0.5 s. Upper and lower case don't matter in names: gain here, Gain in --set.
  const std::string text = "# halve, then invert at 0.5 s\n0.25 gain 50\n22050f polarity 1 edit\n";
  WriteFileAtomic(automation, std::vector<uint8_t>(text.begin(), text.end()));
  const auto r = test::RunHost({"render", test::PlugPath("gain_plug"), in, out, "--set", "Gain=200",
                                "--block", "441", "--automation", automation, "--reset"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(Has(r.Out, "peak:        left")) << r.Out;
  const auto src = ReadWavFile(in), dst = ReadWavFile(out);
  ASSERT_EQ(dst.Frames(), src.Frames());
  EXPECT_EQ(dst.Format, TSampleFormat::Float32);
  // Samples are interleaved, left at 2 * frame and right one after, so output divided by input
  // gives the gain at that frame.
  auto gainAt = [&](size_t frame, int ch) {
    return dst.Samples[2 * frame + ch] / src.Samples[2 * frame + ch];
  };
  // Find frames with enough signal to divide by.
  auto at = [&](size_t from, int ch) {
    // Only a loud enough sample ends this loop: the source must exceed 0.1 somewhere at or after
    // from.
    for (size_t f = from;; ++f)
      if (std::fabs(src.Samples[2 * f + ch]) > 0.1f) return gainAt(f, ch);
  };
  // Gain 200 is a factor of 2, gain 50 one of 0.5, and polarity 1 turns the sign, so the last
  // stretch is at -0.5. The two later checks look 2000 frames on, to let the change finish.
  EXPECT_NEAR(at(100, 0), 2.0f, 1e-5);  // from the start, after --reset
  EXPECT_NEAR(at(11025 + 2000, 1), 0.5f, 1e-5);
  EXPECT_NEAR(at(22050 + 2000, 0), -0.5f, 1e-5);
  // 0.25 s = frame 11025 = 25 blocks of 441: the change starts exactly there.
  EXPECT_NEAR(gainAt(11024, 0), 2.0f, 1e-5);
  // One frame into the new block the change only has to have begun; the final 0.5 is not asked for
  // yet.
  EXPECT_LT(gainAt(11026, 0), 2.0f);
}

TEST(PlugHost, StateSavedAndLoadedGivesTheSameRender) {
  const std::string dir = test::ScratchDir("state");
  const std::string state = dir + "\\gain.state", in = test::SoxFile("stereo_s24.wav");
  auto r = test::RunHost(
      {"state", "save", test::PlugPath("gain_plug"), state, "--set", "gain=37", "--set", "1=1"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // Two 32-bit numbers, low byte first: gain 37 and polarity 1, the second set by its index in
  // 1=1.
  EXPECT_EQ(ReadFileBytes(state), (std::vector<uint8_t>{37, 0, 0, 0, 1, 0, 0, 0}));
  r = test::RunHost({"state", "load", test::PlugPath("gain_plug"), state});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(Has(r.Out, "0 Gain         = 37")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "1 Polarity     = 1")) << r.Out;
  // The reference is made with --set alone. b.wav then gets its values from the state file alone,
  // so equal output shows that the state carries both.
  ASSERT_EQ(test::RunHost({"render", test::PlugPath("gain_plug"), in, dir + "\\a.wav", "--set", "Gain=37",
                           "--set", "Polarity=1", "--format", "f32"})
                .Code,
            0);
  r = test::RunHost({"render", test::PlugPath("gain_plug"), in, dir + "\\b.wav", "--state", state, "--format",
                     "f32", "--compare", dir + "\\a.wav"});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_TRUE(Has(r.Out, "identical")) << r.Out;
  // The plug-in that ignores state renders something else: --compare says so.
  r = test::RunHost({"render", test::PlugPath("gain_plug_ignores_state"), in, dir + "\\c.wav", "--state",
                     state, "--format", "f32", "--compare", dir + "\\a.wav", "--tolerance", "-120"});
  // 1 and not 2: the render itself worked, only the comparison failed.
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(Has(r.Err, "beyond the tolerance")) << r.Err;
}

TEST(PlugHost, DiffMeasuresAndHoldsToTheTolerance) {
  const std::string dir = test::ScratchDir("diff");
  const std::string in = test::SoxFile("stereo_f32.wav");
  ASSERT_EQ(test::RunHost({"render", test::PlugPath("gain_plug"), in, dir + "\\half.wav", "--set", "gain=50",
                           "--reset"})
                .Code,
            0);
  // Without --tolerance this difference is enough for exit code 1; with 0 dB, full scale, the same
  // pair passes.
  auto r = test::RunHost({"diff", in, dir + "\\half.wav"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(Has(r.Out, "largest difference")) << r.Out;
  r = test::RunHost({"diff", in, dir + "\\half.wav", "--tolerance", "0"});
  EXPECT_EQ(r.Code, 0) << r.Out;  // half of a -6 dB sine differs by at most -12 dB
  r = test::RunHost({"diff", in, in});
  EXPECT_EQ(r.Code, 0);
  EXPECT_TRUE(Has(r.Out, "identical"));
  // Files that can't be compared give 1 like a difference, not the 2 of a refused command.
  r = test::RunHost({"diff", in, test::SoxFile("stereo_s16.wav")});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(Has(r.Out, "not comparable")) << r.Out;
}

TEST(PlugHost, ErrorsAreOneLineAndLeaveNoOutputBehind) {
  const std::string dir = test::ScratchDir("errors");
  const std::string plug = test::PlugPath("gain_plug"), out = dir + "\\out.wav";
  // Every failing render below names this file as its output, so its three bytes show at the end
  // whether one of them touched it.
  WriteFileAtomic(out, std::vector<uint8_t>{'o', 'l', 'd'});
  struct Case {
    std::vector<std::string> args;
    const char* words;
  };
  // The rows fail at different stages: reading the input, checking an option, loading the plug-in,
  // picking the command. 401 is one above the top of the range.
  const Case cases[] = {
      {{"render", plug, test::SoxFile("mono_s16.wav"), out}, "is mono"},
      {{"render", plug, test::SoxFile("stereo_u8.wav"), out}, "8-bit PCM"},
      {{"render", plug, dir + "\\missing.wav", out}, "cannot open"},
      {{"render", plug, test::SoxFile("stereo_f32.wav"), out, "--set", "Width=3"}, "no parameter \"Width\""},
      {{"render", plug, test::SoxFile("stereo_f32.wav"), out, "--set", "gain=401"}, "goes from 0 to 400"},
      {{"render", plug, test::SoxFile("stereo_f32.wav"), out, "--block", "0"}, "--block"},
      {{"render", dir + "\\nothing.dll", test::SoxFile("stereo_f32.wav"), out}, "no such plug-in"},
      {{"render", test::SoxFile("stereo_f32.wav"), test::SoxFile("stereo_f32.wav"), out}, "cannot load"},
      {{"info"}, "expected: plughost info"},
      {{"frobnicate"}, "unknown command"},
      {{"validate", plug, "--check", "everything"}, "no check named"},
      {{"state", "load", plug, dir + "\\none.state"}, "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const auto r = test::RunHost(c.args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, c.words)) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  EXPECT_EQ(ReadFileBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
  // Asked, mono is fed to both sides.
  const auto r = test::RunHost({"render", plug, test::SoxFile("mono_s16.wav"), out, "--mono-to-stereo"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadWavFile(out).Channels, 2);
}

TEST(PlugHost, SnapshotAndShowSayThatThereIsNoEditor) {
  const std::string dir = test::ScratchDir("snapshot");
  for (const auto& args : {std::vector<std::string>{"snapshot", test::PlugPath("gain_plug"), dir + "\\e.png"},
                           std::vector<std::string>{"show", test::PlugPath("gain_plug")}}) {
    const auto r = test::RunHost(args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, "no editor yet")) << r.Err;
    EXPECT_TRUE(Has(r.Err, "EditorWindow")) << r.Err;
  }
  EXPECT_FALSE(fs::exists(dir + "\\e.png"));
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The caller must leave four bytes from at on. The top byte is widened first, since 128 << 24
  // does not fit a signed int; 120, 0, 0, 0 gives 120.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  // High byte first, the order PNG uses: 0, 0, 0, 120 gives 120.
  return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST(PlugHost, SnapshotAndShowWorkWithAnEditor) {
  const std::string dir = test::ScratchDir("editor");
  const auto platform = CreateWin32Platform();
  const std::string plug = test::PlugPath("gain_plug_editor");
  auto r = test::RunHost({"snapshot", plug, dir + "\\e.bmp", "--set", "gain=77"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(Has(r.Out, "(120 x 80)")) << r.Out;
  const auto bmp = ReadFileBytes(dir + "\\e.bmp");
  // A 54-byte header, then 80 rows of 120 * 3 = 360 bytes. 360 divides by 4, so the rows have no
  // padding: 54 + 28800 = 28854.
  ASSERT_EQ(bmp.size(), 54u + 120 * 3 * 80);
  EXPECT_EQ(Le32(bmp, 18), 120u);
  EXPECT_EQ(Le32(bmp, 22), 80u);  // positive: bottom row first, as the plug-in delivers it
  // The top-left pixel of the picture is the last row in the file: blue 0, green 0, red = gain.
  const size_t topLeft = 54 + 79 * 360;
  EXPECT_EQ(bmp[topLeft], 0);
  EXPECT_EQ(bmp[topLeft + 1], 0);
  EXPECT_EQ(bmp[topLeft + 2], 77);
  EXPECT_EQ(bmp[54 + 2 * 3], 4);   // bottom row, x = 2: blue 2x
  EXPECT_EQ(bmp[54 + 1], 3 * 79);  // bottom row: green 3y with y = 79
  r = test::RunHost({"snapshot", plug, dir + "\\e.png"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto png = ReadFileBytes(dir + "\\e.png");
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, whose width and height sit
  // at 16 and 20.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  EXPECT_EQ(Be32(png, 16), 120u);
  EXPECT_EQ(Be32(png, 20), 80u);
  // The ending of the file name picks the format, and .gif is not accepted.
  r = test::RunHost({"snapshot", plug, dir + "\\e.gif"}, platform.get());
  EXPECT_EQ(r.Code, 2);
  // show runs the editor's window until it is closed, here by the clock.
  r = test::RunHost({"show", plug, "--seconds", "0.3"}, platform.get());
  EXPECT_EQ(r.Code, 0) << r.Err;
  // Without an editor, the real platform says so too.
  r = test::RunHost({"snapshot", test::PlugPath("gain_plug"), dir + "\\none.bmp"}, platform.get());
  EXPECT_EQ(r.Code, 2);
  EXPECT_TRUE(Has(r.Err, "no editor yet")) << r.Err;
}

// A stereo float file of `seconds` of a sine at amplitude `level`.
std::string ToneFile(const std::string& dir, const std::string& name, float level, double seconds) {
  TAudioData d;
  d.SampleRate = 44100;
  d.Channels = 2;
  const size_t frames = static_cast<size_t>(seconds * d.SampleRate);
  for (size_t i = 0; i < frames; ++i) {
    // 441 Hz at 44100 samples a second repeats every 100 frames, with the peak at frame 25. A
    // level of 1 thus reaches full scale in each period, and 0 gives silence.
    const float v = level * static_cast<float>(std::sin(2 * 3.14159265358979 * 441.0 * double(i) / 44100));
    d.Samples.push_back(v);
    d.Samples.push_back(v);
  }
  const std::string path = dir + "\\" + name;
  WriteFileAtomic(path, EncodeWav(d).Bytes, false);
  return path;
}

// The picture of a BMP file: 24-bit, bottom row first, rows padded to 4 bytes.
struct TBmp {
  std::vector<uint8_t> Bytes;
  uint32_t Width() const { return Le32(Bytes, 18); }
  uint32_t Height() const { return Le32(Bytes, 22); }
  // Red of the pixel (x, y) counted from the top.
  uint8_t Red(uint32_t x, uint32_t y) const {
    // Rounds the row up to a multiple of 4: 50 pixels are 150 bytes and take 152, while 120 pixels
    // take 360 as they are.
    const size_t stride = (Width() * 3 + 3) & ~size_t(3);
    // The top row is stored last: y = 0 in a picture of 20 rows is stored row 19. A pixel is blue,
    // green, red, hence the + 2. The caller keeps x and y inside the picture.
    return Bytes[54 + (Height() - 1 - y) * stride + 3 * x + 2];
  }
  uint32_t RedRun(uint32_t y) const {  // full-red pixels from the left of row y
    // The loop tests the width before it reads, so a row that is red all over gives Width() and
    // isn't read past its end.
    uint32_t n = 0;
    while (n < Width() && Red(n, y) == 255) ++n;
    return n;
  }
};

TEST(PlugHost, SnapshotTakesItsSizeAudioMomentAndPointerFromTheCommandLine) {
  const std::string dir = test::ScratchDir("editor_options");
  const auto platform = CreateWin32Platform();
  const std::string plug = test::PlugPath("gain_plug_editor"), out = dir + "\\e.bmp";
  const std::string tone = ToneFile(dir, "tone.wav", 1.0f, 0.6),
                    silence = ToneFile(dir, "silence.wav", 0, 0.6);
  auto snap = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"snapshot", plug, out, "--force"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = test::RunHost(args, platform.get());
    // EXPECT and not ASSERT, which returns without a value and so does not compile in a lambda
    // that returns a TBmp.
    EXPECT_EQ(r.Code, 0) << r.Err;
    return TBmp{ReadFileBytes(out)};
  };
  // --size is the record's largest size; the editor gives what fits.
  auto b = snap({"--size", "50,20"});
  EXPECT_EQ(b.Width(), 50u);
  EXPECT_EQ(b.Height(), 20u);
  // The meter row shows the last block before --at: full for a 0 dBFS tone, dark for silence.
  b = snap({"--input", tone, "--at", "0.3"});
  ASSERT_EQ(b.Width(), 120u);
  EXPECT_EQ(b.RedRun(40), 120u);
  EXPECT_EQ(b.RedRun(41), 0u);  // the pointer is elsewhere
  b = snap({"--input", silence, "--at", "0.3"});
  EXPECT_EQ(b.RedRun(40), 0u);
  // The pointer over the control whose hint names the parameter, found by its hint; or a point.
  b = snap({"--hover", "gain"});
  // Row 41 turns red when the pointer is over the control: the hint text and the point 50,30 both
  // reach it, 5,5 misses.
  EXPECT_EQ(b.RedRun(41), 120u);
  b = snap({"--hover", "50,30"});
  EXPECT_EQ(b.RedRun(41), 120u);
  b = snap({"--hover", "5,5"});
  EXPECT_EQ(b.RedRun(41), 0u);
  // Bad combinations and values are refused before anything is written.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"--at", "0.1"},
                                                               {"--input", tone},
                                                               {"--input", tone, "--at", "5"},
                                                               {"--size", "0,20"},
                                                               {"--size", "50"},
                                                               {"--ppi", "50"},
                                                               {"--hover", "nosuch"}}) {
    // The seven rows share never.bmp, so one check after the loop covers them. --at and --input
    // need each other, 5 s lies past the end of the 0.6 s file, and a size needs two numbers above
    // 0.
    std::vector<std::string> args = {"snapshot", plug, dir + "\\never.bmp"};
    args.insert(args.end(), bad.begin(), bad.end());
    const auto r = test::RunHost(args, platform.get());
    EXPECT_EQ(r.Code, 2) << bad[0];
    EXPECT_TRUE(OneCleanLine(r.Err)) << r.Err;
  }
  EXPECT_FALSE(fs::exists(dir + "\\never.bmp"));
}

// The shared setting as a test reads it back: the DWORD, or -1 when absent.
int64_t MainPpiSetting() {
  // The function's result is wider than a DWORD, so that -1 can't be mistaken for a stored
  // 0xFFFFFFFF.
  DWORD v = 0, size = sizeof v;
  // The flag accepts a REG_DWORD only, so a value of another type also reads as absent.
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", L"Main PPI", RRF_RT_REG_DWORD,
                   nullptr, &v, &size) != ERROR_SUCCESS)
    return -1;
  return v;
}

TEST(PlugHost, PpiIsTheSharedSettingForTheRunAndIsPutBackAfter) {
  const std::string dir = test::ScratchDir("editor_ppi");
  const auto platform = CreateWin32Platform();
  const std::string plug = test::PlugPath("gain_plug_editor"), out = dir + "\\e.bmp";
  // Removed first so that the run starts without a value. The call fails if there is none, which
  // doesn't matter: the next line checks the result.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", L"Main PPI");
  ASSERT_EQ(MainPpiSetting(), -1);
  // The plug-in reads it where it always does: its editor comes out at 1.5 times the size.
  auto r = test::RunHost({"snapshot", plug, out, "--ppi", "144"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(Has(r.Out, "(180 x 120)")) << r.Out;
  EXPECT_EQ(MainPpiSetting(), -1) << "absent before, absent after";
  // A value the user had is put back, also when the run fails later on.
  const DWORD mine = 120;
  // 120 is neither the usual 96 nor the 192 of the next run, so a value left behind or set to the
  // default would show.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", L"Main PPI", REG_DWORD,
                            &mine, sizeof mine),
            ERROR_SUCCESS);
  r = test::RunHost({"snapshot", plug, out, "--force", "--ppi", "192"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  // 192 is twice 96, so 120 x 80 doubles.
  EXPECT_TRUE(Has(r.Out, "(240 x 160)")) << r.Out;
  EXPECT_EQ(MainPpiSetting(), 120);
  // gain_plug has no editor, so this run fails after --ppi was given and must still leave 120 in
  // place.
  r = test::RunHost({"snapshot", test::PlugPath("gain_plug"), out, "--force", "--ppi", "192"},
                    platform.get());
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(MainPpiSetting(), 120);
  // The 120 is the test's own and must not outlive it.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Ovrintek\\Shared\\General", L"Main PPI");
}

TEST(PlugHost, ShowRunsAudioThroughTheEditorAndSaysWhereItGoes) {
  const std::string dir = test::ScratchDir("editor_show");
  const auto platform = CreateWin32Platform();
  const std::string plug = test::PlugPath("gain_plug_editor");
  const std::string tone = ToneFile(dir, "tone.wav", 0.5f, 0.2);
  // Real time by the clock; with --loop the file starts again, so the run outlasts it.
  auto r = test::RunHost({"show", plug, "--input", tone, "--loop", "--seconds", "0.6"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  double rendered = 0;
  const size_t at = r.Out.find("rendered ");
  ASSERT_NE(at, std::string::npos) << r.Out;
  rendered = std::stod(r.Out.substr(at + 9));
  // The file has 0.2 s, so 0.4 or more is reached only by starting it again. The range round 0.6
  // is wide because the run follows the clock.
  EXPECT_GE(rendered, 0.4) << r.Out;
  EXPECT_LE(rendered, 1.2) << r.Out;
  // Without --loop it stops at the end of the file.
  r = test::RunHost({"show", plug, "--input", tone, "--seconds", "0.5"}, platform.get());
  // Here the count is exact: the file ends at 0.2 s, well before the 0.5 s of the run.
  EXPECT_TRUE(Has(r.Out, "rendered 0.20 s")) << r.Out;
  // --play goes to the default device, or says there is none and keeps time by the clock.
  r = test::RunHost({"show", plug, "--input", tone, "--play", "--seconds", "0.3"}, platform.get());
  ASSERT_EQ(r.Code, 0) << r.Err;
  // Either line will do, so the test can pass on machines with and without an audio device.
  EXPECT_TRUE(Has(r.Out, "playing to the default audio device") || Has(r.Out, "keeping time by the clock"))
      << r.Out;
  r = test::RunHost({"show", plug, "--loop"}, platform.get());
  EXPECT_EQ(r.Code, 2);
}

TEST(PlugHost, RenderNeverReplacesAFileItReadsUnlessAskedWhateverItsPath) {
  const std::string dir = test::ScratchDir("same_file");
  const std::string plug = test::PlugPath("gain_plug"), in = dir + "\\in.wav";
  fs::copy_file(test::SoxFile("stereo_f32.wav"), in);
  fs::create_directories(dir + "\\sub");
  // A second name for the same file: comparing paths as text would miss it.
  fs::create_hard_link(in, dir + "\\hard.wav");
  // Kept in memory because the last check needs the input after it has been replaced on disk.
  const auto original = ReadFileBytes(in);
  const std::string state = dir + "\\gain.state", automation = dir + "\\auto.txt";
  WriteFileAtomic(state, std::vector<uint8_t>{50, 0, 0, 0, 0, 0, 0, 0});
  WriteFileAtomic(automation, Bytes("0 gain 60\n"));
  struct Case {
    std::string Out;
    std::vector<std::string> More;
    std::string Kept;  // the file that must come through unchanged
    const char* Words;
  };
  const Case cases[] = {
      {in, {}, in, "is the input file:"},
      {dir + "\\.\\in.wav", {}, in, "is the input file"},
      {dir + "\\sub\\..\\in.wav", {}, in, "is the input file"},
      {dir + "\\IN.WAV", {}, in, "is the input file"},  // the file system ignores case
      {dir + "\\hard.wav", {}, in, "is the input file"},
      {state, {"--state", state}, state, "is the state file"},
      {automation, {"--automation", automation}, automation, "is the automation file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Out);
    // Read again for each row, so that damage done by one row is not blamed on the next.
    const auto before = ReadFileBytes(c.Kept);
    std::vector<std::string> args = {"render", plug, in, c.Out};
    args.insert(args.end(), c.More.begin(), c.More.end());
    const auto r = test::RunHost(args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, c.Words)) << r.Err;
    EXPECT_TRUE(Has(r.Err, "add --overwrite-input")) << r.Err;
    EXPECT_TRUE(OneCleanLine(r.Err)) << r.Err;
    EXPECT_EQ(ReadFileBytes(c.Kept), before);
  }
  // A golden file that is also the output would be replaced before the
  // comparison: that is refused too.
  const std::string golden = dir + "\\golden.wav";
  fs::copy_file(in, golden);
  auto r = test::RunHost({"render", plug, in, golden, "--compare", golden});
  EXPECT_EQ(r.Code, 2);
  EXPECT_TRUE(Has(r.Err, "is the file to compare with")) << r.Err;
  // Asked, the input is replaced by the render.
  r = test::RunHost(
      {"render", plug, in, dir + "\\.\\in.wav", "--set", "gain=50", "--reset", "--overwrite-input"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto src = ReadWav(original), dst = ReadWavFile(in);
  ASSERT_EQ(dst.Frames(), src.Frames());
  // Gain 50 holds from the first frame because of --reset. Halving a float of ordinary size is
  // exact, so no tolerance is needed; sample 1000 is the left side of frame 500.
  EXPECT_EQ(dst.Samples[1000], src.Samples[1000] * 0.5f);
}

TEST(PlugHost, AReadOnlyOutputIsReplacedOnlyWithForceAndStaysReadOnly) {
  const std::string dir = test::ScratchDir("read_only");
  const std::string plug = test::PlugPath("gain_plug"), in = test::SoxFile("stereo_f32.wav");
  const std::string out = dir + "\\out.wav", state = dir + "\\out.state";
  for (const auto& f : {out, state}) {
    WriteFileAtomic(f, Bytes("keep me"));
    // Only the right to read is left, which on Windows sets the read-only attribute.
    fs::permissions(f, fs::perms::owner_read);
  }
  const std::vector<std::string> refused[] = {{"render", plug, in, out}, {"state", "save", plug, state}};
  for (const auto& args : refused) {
    const auto r = test::RunHost(args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, "is read-only (add --force to replace it)")) << r.Err;
    EXPECT_EQ(ReadFileBytes(args.back()), Bytes("keep me"));
  }
  auto r = test::RunHost({"render", plug, in, out, "--force"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadWavFile(out).Frames(), ReadWavFile(in).Frames());
  // The content is new but the attribute is the old file's: it has to survive the replacement.
  EXPECT_TRUE(IsReadOnlyFile(out));
  r = test::RunHost({"state", "save", plug, state, "--force"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(ReadFileBytes(state).size(), 8u);
  EXPECT_TRUE(IsReadOnlyFile(state));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
  // Makes the files writable again, so that ScratchDir can delete them on the next run.
  for (const auto& f : {out, state}) fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
}

TEST(PlugHost, StateFilesSayHowMuchOfThemThePlugInRead) {
  const std::string dir = test::ScratchDir("state_sizes");
  const std::string plug = test::PlugPath("gain_plug"), in = test::SoxFile("stereo_f32.wav");
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Read;
    const char* Warning;  // "" when none is due
  };
  const std::string text(1 << 20, 'x');
  // The plug-in asks for 8 bytes, two 4-byte numbers. Seven fall one short, nine leave 1, and 1 <<
  // 20 = 1048576 leave 1048568. A wrong size gives a warning and still exit code 0.
  const Case cases[] = {
      {"eight.state", {42, 0, 0, 0, 1, 0, 0, 0}, "read 8 of 8 bytes", ""},
      {"seven.state", {42, 0, 0, 0, 1, 0, 0}, "read 7 of 7 bytes", "asked for 8 bytes but"},
      {"nine.state", {42, 0, 0, 0, 1, 0, 0, 0, 9}, "read 8 of 9 bytes", "left 1 of the 9 bytes unread"},
      {"text.state", Bytes(text), "read 8 of 1048576 bytes", "left 1048568 of the 1048576 bytes unread"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir + "\\" + c.Name;
    WriteFileAtomic(file, c.Bytes);
    for (const auto& args :
         {std::vector<std::string>{"state", "load", plug, file},
          std::vector<std::string>{"render", plug, in, dir + "\\out.wav", "--state", file}}) {
      const auto r = test::RunHost(args);
      ASSERT_EQ(r.Code, 0) << r.Err;
      EXPECT_TRUE(Has(r.Out, std::string("(the plug-in ") + c.Read + ")")) << r.Out;
      // Holds both ways: a row without a warning fails if one is printed. The next line alone
      // would let that pass, since "" is found anywhere.
      EXPECT_EQ(Has(r.Out, "warning:"), *c.Warning != 0) << r.Out;
      EXPECT_TRUE(Has(r.Out, c.Warning)) << r.Out;
    }
  }
  EXPECT_TRUE(Has(test::RunHost({"state", "load", plug, dir + "\\eight.state"}).Out, "0 Gain         = 42"));
  // A plug-in that reads nothing: all of the file is left over.
  const auto r =
      test::RunHost({"state", "load", test::PlugPath("gain_plug_ignores_state"), dir + "\\eight.state"});
  EXPECT_TRUE(Has(r.Out, "read 0 of 8 bytes")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "left 8 of the 8 bytes unread")) << r.Out;
  // An empty file is no state: refused before the plug-in sees it, and the output is not written.
  const std::string empty = dir + "\\empty.state";
  WriteFileAtomic(empty, std::vector<uint8_t>{});
  for (const auto& args :
       {std::vector<std::string>{"state", "load", plug, empty},
        std::vector<std::string>{"render", plug, in, dir + "\\none.wav", "--state", empty}}) {
    const auto e = test::RunHost(args);
    EXPECT_EQ(e.Code, 2);
    EXPECT_TRUE(Has(e.Err, "empty.state is empty")) << e.Err;
    EXPECT_FALSE(Has(e.Out, "state loaded")) << e.Out;
  }
  EXPECT_FALSE(fs::exists(dir + "\\none.wav"));
}

TEST(PlugHost, AutomationAndSetHoldValuesToTheParametersRange) {
  const std::string dir = test::ScratchDir("automation_range");
  const std::string plug = test::PlugPath("gain_plug"), in = test::SoxFile("stereo_f32.wav");
  const std::string out = dir + "\\out.wav", automation = dir + "\\auto.txt";
  struct Case {
    std::string Text;
    const char* Words;  // "" when it renders
  };
  const Case cases[] = {
      {"0 gain 400\n0.1 polarity 0\n0.2 gain 0 edit\n", ""},
      {"# ends\n0 gain 400\n\n0.5 gain 401\n", "auto.txt line 4: Gain goes from 0 to 400, not 401"},
      {"0.1 polarity -1 edit\n", "auto.txt line 1: Polarity goes from 0 to 1, not -1"},
      {"0.1 1 2\n", "line 1: Polarity goes from 0 to 1, not 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    WriteFileAtomic(automation, Bytes(c.Text));
    const auto r = test::RunHost({"render", plug, in, out, "--automation", automation});
    if (!*c.Words) {
      EXPECT_EQ(r.Code, 0) << r.Err;
      continue;
    }
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, c.Words)) << r.Err;
  }
  const auto r = test::RunHost({"render", plug, in, out, "--set", "gain=-1"});
  EXPECT_EQ(r.Code, 2);
  // The same limits hold for --set, whose message quotes the option in place of a line number.
  EXPECT_TRUE(Has(r.Err, "--set gain=-1: Gain goes from 0 to 400, not -1")) << r.Err;
}

TEST(PlugHost, InputQuotedInMessagesIsEscapedAndSystemMessagesAreComplete) {
  const std::string dir = test::ScratchDir("escapes");
  const std::string plug = test::PlugPath("gain_plug"), in = test::SoxFile("stereo_f32.wav");
  // A WAV file (16-bit stereo) whose cut-off chunk is named ESC [ 2 J, "clear the screen".
  const std::vector<uint8_t> wav = {'R',  'I',  'F', 'F', 38,   0,    0, 0, 'W', 'A', 'V', 'E',
                                    'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   2,   0,
                                    0x44, 0xAC, 0,   0,   0x10, 0xB1, 2, 0, 4,   0,   16,  0,
                                    0x1B, '[',  '2', 'J', 0xFF, 0,    0, 0, 1,   2};
  const std::string hostile = dir + "\\hostile.wav", automation = dir + "\\auto.txt";
  // The outer size is true: 46 bytes in all, 38 after the first 8. Only the last chunk is wrong:
  // it claims 255 bytes and has 2, so the message has to quote its name.
  WriteFileAtomic(hostile, wav);
  WriteFileAtomic(automation, Bytes("0 ga\x1b]0;owned\x07in 3\n"));
  struct Case {
    std::vector<std::string> Args;
    const char* Words;
  };
  // Control characters come in by four ways: file contents, an option, the automation file and a
  // file name. The newline in the last must turn into \x0a, or the message would take two lines.
  const Case cases[] = {
      {{"render", plug, hostile, dir + "\\o.wav"}, "chunk \"\\x1b[2J\" is cut off"},
      {{"render", plug, in, dir + "\\o.wav", "--set", "g\x1b[2Jain=3"}, "no parameter \"g\\x1b[2Jain\""},
      {{"render", plug, in, dir + "\\o.wav", "--automation", automation}, "\"ga\\x1b]0;owned\\x07in\""},
      {{"info", std::string("no\x1b[31m\n.dll")}, "no\\x1b[31m\\x0a.dll: no such plug-in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Words);
    const auto r = test::RunHost(c.Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_TRUE(Has(r.Err, c.Words)) << r.Err;
    EXPECT_TRUE(OneCleanLine(r.Err)) << r.Err;
  }
  // A file that is not a library: the system's message names it, no "%1" is left.
  const auto r = test::RunHost({"info", in});
  EXPECT_EQ(r.Code, 2);
  EXPECT_TRUE(Has(r.Err, "cannot load the library: ")) << r.Err;
  EXPECT_FALSE(Has(r.Err, "%1")) << r.Err;
  // Stricter than the line before: no percent sign at all, which needs a path without one.
  EXPECT_FALSE(Has(r.Err, "%")) << r.Err;
  // The path is expected twice, the second time inside the system's message. The ASSERT keeps npos
  // + 1, which is 0, out of the second search.
  const size_t first = r.Err.find(in);
  ASSERT_NE(first, std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(in, first + 1), std::string::npos) << "the message does not name the file: " << r.Err;
  EXPECT_TRUE(OneCleanLine(r.Err)) << r.Err;
}

}  // namespace
}  // namespace vb
