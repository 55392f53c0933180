/*
 * Runs the plughost command line: RunPlugHost picks a command by its first word, and the command
 * parses its options, opens the plug-in if it needs one and returns an exit code. Options and
 * input files are checked as far as possible before Open loads the plug-in. render, state save and
 * snapshot write their output file only once the plug-in has delivered its result. Errors travel
 * as exceptions up to RunPlugHost, which prints one line and returns 2; a call that hangs in a
 * session from Open ends the process with 3 instead.
 */
#include "host/PlugHostCommands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "host/AudioDiff.h"
#include "host/Automation.h"
#include "host/CommandLine.h"
#include "host/FileOps.h"
#include "host/HostObject.h"
#include "host/MessageText.h"
#include "host/ParamNames.h"
#include "host/PlugLibrary.h"
#include "host/StateStream.h"
#include "host/Validator.h"
#include "host/Watchdog.h"
#include "host/WavFile.h"

namespace vb {
namespace {

// 1 means that a command ran to its end with a bad result: audio beyond the tolerance or a failed
// check. 2 stands for an error that was thrown and for a call without arguments, 3 for a plug-in
// call that did not return.
constexpr int kExitOk = 0, kExitFailed = 1, kExitError = 2, kExitHung = 3;

// A plug-in call that takes longer than this is taken for a hang (--timeout).
constexpr double kDefaultCallTimeout = 5;

// In each entry the first flag says that the option takes a value, the second that it may be given
// more than once. The repeatable ones are read with Values.
const std::vector<TOptionSpec> kHostOptions = {{"catalogues", true, false}, {"menu", true, true},
                                               {"no-menu", false, false},   {"no-translator", false, false},
                                               {"verbose", false, false},   {"translate", true, true}};

// The host options, and --timeout for the watchdog over each plug-in call
// (validate has a --timeout of its own, per check).
std::vector<TOptionSpec> With(std::vector<TOptionSpec> own, bool callTimeout = true) {
  // validate passes false because its own list already holds a timeout, which would otherwise be
  // listed twice.
  own.insert(own.end(), kHostOptions.begin(), kHostOptions.end());
  if (callTimeout) own.push_back({"timeout", true, false});
  return own;
}

double TimeoutOf(const TParsedArgs& a, double fallback) {
  const double t = a.Number("timeout").value_or(fallback);
  // Written as a negation, the test also turns away NaN, for which every comparison is false;
  // infinity fails on the upper limit. The fallback is 5 seconds for a single call, or the default
  // already in TValidateOptions for a check.
  if (!(t >= 0) || t > 1e6) throw EUsageError("--timeout needs seconds from 0 (no limit) to 1000000");
  return t;
}

// Output files are never replaced behind the user's back: a read-only one
// only with --force (WriteFileAtomic refuses it too, should it become
// read-only meanwhile).
void RequireWritable(const TParsedArgs& a, const std::string& out) {
  if (!a.Has("force") && IsReadOnlyFile(out))
    throw EUsageError(out + " is read-only (add --force to replace it)");
}

struct TInputFile {
  const char* Role;  // "the input file", ...
  std::string Path;
};

// The output may not be a file the command reads, however either is spelled
// (another path, a link): it is compared by identity, not by name.
void RequireDistinctOutput(const TParsedArgs& a, const std::string& out,
                           const std::vector<TInputFile>& inputs) {
  if (a.Has("overwrite-input")) return;
  // The input's path is added only when the spellings differ: if b.wav is a link to a.wav the
  // message says "b.wav is the input file a.wav", otherwise just "a.wav is the input file".
  for (const auto& in : inputs)
    if (SameFile(out, in.Path))
      throw EUsageError(out + " is " + in.Role + (out == in.Path ? "" : " " + in.Path) +
                        ": writing it would replace what is being read (add --overwrite-input to allow it)");
}

void ExpectWords(const TParsedArgs& a, size_t n, const char* form) {
  if (a.Positional.size() != n)
    throw EUsageError(std::string("expected: plughost ") + form + " (" + std::to_string(a.Positional.size()) +
                      " argument(s) given)");
}

// "Caption", "Caption:disabled", "Caption:checked", "Caption:disabled:checked"
THostMenuItem ParseMenuItem(const std::string& text) {
  THostMenuItem item;
  // Flags are peeled off from the right until something that is no flag turns up, so a caption may
  // hold colons itself: "Save: all:checked" gives the caption "Save: all" with hmChecked.
  // ":disabled" leaves no caption and is refused.
  std::string rest = text;
  for (;;) {
    const size_t colon = rest.rfind(':');
    if (colon == std::string::npos) break;
    const std::string flag = rest.substr(colon + 1);
    if (flag == "disabled")
      item.Flags |= hmDisabled;
    else if (flag == "checked")
      item.Flags |= hmChecked;
    else
      break;
    rest.resize(colon);
  }
  if (rest.empty()) throw EUsageError("--menu needs a caption");
  item.Caption = rest;
  return item;
}

THostConfig HostConfig(const TParsedArgs& a) {
  THostConfig c;
  if (auto dir = a.Value("catalogues")) c.CatalogueFolder = *dir;
  if (a.Has("no-menu")) c.MenuEntries.clear();
  if (a.Has("menu")) {
    c.MenuEntries.clear();
    for (const auto& m : a.Values("menu")) c.MenuEntries.push_back(ParseMenuItem(m));
  }
  c.OfferTranslator = !a.Has("no-translator");
  for (const auto& t : a.Values("translate")) {
    // The first equals sign splits, so a translation may contain one but TEXT may not: "a=b=c"
    // translates "a" to "b=c". An empty translation is accepted, and for a TEXT given twice the
    // last one counts.
    const size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0)
      throw EUsageError("--translate needs TEXT=TRANSLATION, got \"" + t + "\"");
    c.Translations[t.substr(0, eq)] = t.substr(eq + 1);
  }
  return c;
}

void PrintRecords(const THost& host) {
  for (const auto& r : host.Records()) {
    const std::string text = Printable(r.Text);
    switch (r.Kind) {
      case TRecordKind::Request:
        std::printf("  request %-16s tag %lld index %lld value %lld\n", RequestName(r.Code),
                    static_cast<long long>(r.Tag), static_cast<long long>(r.Index),
                    static_cast<long long>(r.Value));
        break;
      case TRecordKind::ParamEdited:
        std::printf("  ParamEdited      tag %lld parameter %d value %lld\n", static_cast<long long>(r.Tag),
                    r.Code, static_cast<long long>(r.Value));
        break;
      case TRecordKind::Hint:
        std::printf("  ShowHintText     \"%s\"\n", text.c_str());
        break;
      case TRecordKind::LookupPath:
        std::printf("  LookupPath       kind %d -> %s\n", r.Code,
                    r.Value ? ("\"" + text + "\"").c_str() : "failed");
        break;
      case TRecordKind::Translate:
        std::printf("  Translate        \"%s\"\n", text.c_str());
        break;
      case TRecordKind::Unexpected:
        std::printf("  unexpected call  %s\n", text.c_str());
        break;
    }
  }
}

// Members are destroyed from last to first: the instance, its library, the host it calls back
// into, then the watchdog. Another order could leave the plug-in calling into something already
// gone. The pointers also keep each object at a fixed address when the session is returned from
// Open.
struct TSession {
  std::unique_ptr<TWatchdog> Watch;  // declared first: it outlives every call it watches
  std::unique_ptr<THost> Host;
  std::unique_ptr<TPlugLibrary> Library;
  std::unique_ptr<TPlugInstance> Plug;  // declared last: destroyed before its library
};

// Loads the plug-in and makes an instance, every call into it watched: one
// that does not return within --timeout ends plughost with exit code 3,
// naming the call (and adding hangNote), before anything more is written.
TSession Open(const std::string& path, const TParsedArgs& a, const std::string& hangNote = "") {
  TSession s;
  // The handler runs while a call is stuck, so it cannot unwind the session. _Exit ends the
  // process without running destructors, which would enter the plug-in again; as it need not flush
  // the C streams either, both are flushed by hand. hangNote is captured by value because the
  // handler outlives Open.
  s.Watch = std::make_unique<TWatchdog>(
      TimeoutOf(a, kDefaultCallTimeout), [hangNote](const char* call, double seconds) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "plughost: the plug-in hung: %s did not return within %g s (--timeout S, 0 waits for "
                     "ever)%s\n",
                     call, seconds, hangNote.c_str());
        std::fflush(stderr);
        std::_Exit(kExitHung);
      });
  // Bad --menu and --translate values throw here, before any plug-in code runs. The host has to
  // exist before Create, which takes it by reference.
  s.Host = std::make_unique<THost>(HostConfig(a));
  s.Library = TPlugLibrary::Load(path, s.Watch.get());
  s.Plug = s.Library->Create(*s.Host);
  return s;
}

// The one rule for values from the command line and from automation files:
// whole numbers within the parameter's own range, nothing clamped quietly.
void RequireInRange(TPlugInstance& p, int32_t index, int32_t value, const std::string& where) {
  // Both limits are allowed values. They are asked of the plug-in itself, so this needs a live
  // instance and an index already resolved by ParamIndex.
  const int32_t lo = p.Minimum(index), hi = p.Maximum(index);
  if (value < lo || value > hi)
    throw EUsageError(where + ": " + StripFormatting(p.ParamName(index)) + " goes from " +
                      std::to_string(lo) + " to " + std::to_string(hi) + ", not " + std::to_string(value));
}

void ApplySettings(TPlugInstance& p, const TParsedArgs& a) {
  // Settings are applied one by one in the order written, so of two for the same parameter the
  // later one is applied last. A bad one throws after the earlier ones have reached the plug-in;
  // the command then ends and the instance goes with it.
  for (const auto& text : a.Values("set")) {
    TParamSetting s;
    try {
      s = ParseParamSetting(text);
    } catch (const std::invalid_argument& e) {
      throw EUsageError(std::string("--set: ") + e.what());
    }
    const int32_t index = p.ParamIndex(s.Ref);
    RequireInRange(p, index, s.Value, "--set " + text);
    p.Param(index, s.Value, paApplyState);
  }
}

void PrintValues(TPlugInstance& p) {
  const auto names = p.BareNames();
  for (int i = 0; i < p.ParamCount(); ++i)
    std::printf("  %d %-12s = %d\n", i, Printable(names[i]).c_str(), p.Get(i));
}

// A state file as the command line names it: read before the plug-in is
// loaded, so that a missing or empty one is the first error.
std::vector<uint8_t> ReadStateFile(const std::string& file) {
  auto bytes = ReadFileBytes(file);
  if (bytes.empty()) throw EUsageError(file + " is empty: a state file holds the bytes a plug-in saved");
  return bytes;
}

// Hands the bytes to the plug-in as its state. The host cannot know how long
// a plug-in's state is, but it sees how much of the stream the plug-in read:
// that is reported, and a state longer or shorter than it took is warned of.
void LoadState(TPlugInstance& p, const std::string& file, const std::vector<uint8_t>& bytes,
               const char* label) {
  auto stream = TStateStream::Create(bytes);
  p.TransferState(stream->Stream(), false);
  // The two differ when the plug-in wants more than there is. With a 16-byte file, asking for 20
  // bytes warns of an incomplete state, asking for 12 warns of 4 bytes left unread, and asking for
  // 16 prints neither. These are warnings only: the command goes on with whatever the plug-in
  // took.
  const size_t read = stream->FurthestRead(), asked = stream->FurthestAsked();
  const std::string name = Printable(file);
  std::printf("%s%s (the plug-in read %zu of %zu bytes)\n", label, name.c_str(), read, bytes.size());
  if (asked > bytes.size())
    std::printf(
        "warning:     the plug-in asked for %zu bytes but %s holds only %zu: its state is incomplete\n",
        asked, name.c_str(), bytes.size());
  else if (read < bytes.size())
    std::printf(
        "warning:     the plug-in left %zu of the %zu bytes unread: %s may not be a state of this "
        "plug-in\n",
        bytes.size() - read, bytes.size(), name.c_str());
}

// An input file as the plug-in takes it: stereo, a mono file only when asked (fed to both sides).
TAudioData ReadStereoInput(const std::string& path, bool monoToStereo) {
  TAudioData in = ReadWavFile(path);
  if (in.Channels == 1) {
    if (!monoToStereo)
      throw EUsageError(
          path +
          " is mono; the plug-in takes stereo (add --mono-to-stereo to feed the channel to both sides)");
    // Samples are interleaved, so each mono sample becomes a left and right pair: {a, b} turns
    // into {a, a, b, b}. The sample count doubles while the number of frames stays the same.
    std::vector<float> st(in.Samples.size() * 2);
    for (size_t i = 0; i < in.Samples.size(); ++i) st[2 * i] = st[2 * i + 1] = in.Samples[i];
    in.Samples = std::move(st);
    in.Channels = 2;
  } else if (in.Channels != 2) {
    throw EUsageError(path + " has " + std::to_string(in.Channels) + " channels; the plug-in takes stereo");
  }
  return in;
}

int CmdInfo(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({}));
  ExpectWords(a, 1, "info PLUGIN.dll");
  auto s = Open(a.Positional[0], a);
  auto& p = *s.Plug;
  const TPluginDescriptor* d = p.Descriptor();
  std::printf("plug-in:     %s\n", Printable(a.Positional[0]).c_str());
  std::printf("name:        %s\n", d->LongName ? Printable(d->LongName).c_str() : "(none)");
  std::printf("short name:  %s\n", d->ShortName ? Printable(d->ShortName).c_str() : "(none)");
  std::printf("layout:      %d\n", d->LayoutVersion);
  std::printf("flags:       0x%08X\n", d->Flags);
  std::printf("hcProbe:     %lld\n", static_cast<long long>(p.Command(hcProbe)));
  std::printf("parameters:  %d\n", d->ParamCount);
  // No setting has been applied at this point, so Get returns what the new instance started with,
  // printed as the default. The raw name follows to show the formatting codes that StripFormatting
  // took out.
  for (int i = 0; i < p.ParamCount(); ++i) {
    const std::string raw = p.ParamName(i);
    std::printf("  %d %-12s %6d ... %-6d default %-6d (reported as \"%s\")\n", i,
                Printable(StripFormatting(raw)).c_str(), p.Minimum(i), p.Maximum(i), p.Get(i),
                Printable(raw).c_str());
  }
  std::printf("requests during construction:\n");
  PrintRecords(*s.Host);
  return kExitOk;
}

int CompareWith(const TAudioData& out, const TAudioData& g, const std::string& golden, double tolerance) {
  const TAudioDiff d = DiffAudio(out, g);
  const bool ok = d.Within(tolerance);
  std::printf("compare:     %s: %s\n", Printable(golden).c_str(), d.Describe(out.SampleRate).c_str());
  if (!ok) {
    std::fprintf(stderr, "plughost: the output differs from %s beyond the tolerance of %s\n",
                 Printable(golden).c_str(), FormatDb(tolerance).c_str());
    return kExitFailed;
  }
  return kExitOk;
}

double ToleranceOf(const TParsedArgs& a) {
  const auto t = a.Number("tolerance");
  // Minus infinity decibels is an amplitude of zero, so without --tolerance the limit leaves no
  // room for a difference. Useful values are negative: -90 dB is an amplitude of about 0.00003.
  return t ? *t : -std::numeric_limits<double>::infinity();
}

int CmdRender(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  const auto a = ParseArgs(args, With({{"set", true, true},
                                       {"block", true, false},
                                       {"automation", true, false},
                                       {"state", true, false},
                                       {"mono-to-stereo", false, false},
                                       {"format", true, false},
                                       {"compare", true, false},
                                       {"tolerance", true, false},
                                       {"reset", false, false},
                                       {"quiet", false, false},
                                       {"force", false, false},
                                       {"overwrite-input", false, false}}));
  ExpectWords(a, 3,
              "render PLUGIN.dll IN.wav OUT.wav [--set NAME=VALUE]... [--block N] [--automation FILE] "
              "[--state FILE]");
  const std::string& inPath = a.Positional[1];
  const std::string& outPath = a.Positional[2];
  // Every file the command reads is listed, the plug-in included, because OUT may be none of them.
  // The check comes before anything is read or loaded.
  std::vector<TInputFile> inputs = {{"the input file", inPath}, {"the plug-in", a.Positional[0]}};
  if (auto f = a.Value("state")) inputs.push_back({"the state file", *f});
  if (auto f = a.Value("automation")) inputs.push_back({"the automation file", *f});
  if (auto f = a.Value("compare")) inputs.push_back({"the file to compare with", *f});
  RequireDistinctOutput(a, outPath, inputs);
  RequireWritable(a, outPath);
  // The upper limit of 1048576 keeps each block length within the int32_t that Render takes.
  const size_t block = static_cast<size_t>(a.Integer("block", 1, 1 << 20).value_or(512));
  const double tolerance = ToleranceOf(a);
  std::optional<TSampleFormat> format;
  if (auto f = a.Value("format")) format = ParseSampleFormat(*f);

  TAudioData in = ReadStereoInput(inPath, a.Has("mono-to-stereo"));
  std::vector<TAutomationEvent> events;
  if (auto file = a.Value("automation")) {
    const auto bytes = ReadFileBytes(*file);
    try {
      events = ParseAutomation(std::string(bytes.begin(), bytes.end()), in.SampleRate);
    } catch (const EAutomationError& e) {
      throw EUsageError(*file + ": " + e.what());
    }
  }
  std::vector<uint8_t> state;
  if (auto st = a.Value("state")) state = ReadStateFile(*st);
  std::optional<TAudioData> golden;  // read now: the render may not be in vain, nor replace it first
  if (auto g = a.Value("compare")) golden = ReadWavFile(*g);

  // The note promises that OUT was not written, which obliges this function to keep
  // WriteFileAtomic after the last call into the plug-in.
  auto s = Open(a.Positional[0], a, "; " + Printable(outPath) + " was not written");
  auto& p = *s.Plug;
  // Runs in step with events: eventParams[i] is the index for events[i]. Resolving and
  // range-checking them all here reports a wrong name, even one in the last line of the file, with
  // its line number before any audio is rendered.
  std::vector<int32_t> eventParams;
  for (const auto& e : events) {
    const std::string where = *a.Value("automation") + " line " + std::to_string(e.Line);
    try {
      eventParams.push_back(p.ParamIndex(e.Param));
    } catch (const EHostError& err) {
      throw EUsageError(where + ": " + err.what());
    }
    RequireInRange(p, eventParams.back(), e.Value, where);
  }
  // The rate is set before the effect is switched on, the state goes in before --set so that
  // single settings can override it, and the reset comes last so that it acts on the finished
  // setup.
  p.Command(hcSampleRate, 0, static_cast<intptr_t>(in.SampleRate));
  p.Command(hcEnable, 0, 1);
  if (auto st = a.Value("state")) LoadState(p, *st, state, "state:       ");
  ApplySettings(p, a);
  if (a.Has("reset")) p.Command(hcReset);

  const size_t frames = in.Frames();
  const bool quiet = a.Has("quiet");
  std::printf("render:      %s, %u Hz, %zu frames (%.3f s), blocks of %zu\n", Printable(inPath).c_str(),
              in.SampleRate, frames, double(frames) / in.SampleRate, block);
  std::printf("parameters:\n");
  PrintValues(p);
  // The bar needs a terminal and more than 20 seconds of audio, which is over 882000 frames at
  // 44100 Hz. The ull suffix makes the product 64 bits wide.
  const bool progress = !quiet && platform.StderrIsTerminal() && frames > 20ull * in.SampleRate;
  // Render gets the same buffer as input and output, so after the loop it holds only rendered
  // audio. The copy relies on TStereoFrame being exactly two floats, left then right, as Samples
  // holds them interleaved.
  std::vector<TStereoFrame> buf(frames);
  std::memcpy(buf.data(), in.Samples.data(), frames * sizeof(TStereoFrame));
  size_t next = 0;
  int shown = -1;
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t pos = 0; pos < frames;) {
    // Events are applied at block starts only: with blocks of 512 an event at frame 512 takes
    // effect right there, one at frame 600 at frame 1024. A smaller --block gives finer timing.
    // The index next does not go back, so the events must be in frame order.
    while (next < events.size() && events[next].Frame <= pos) {
      const auto& e = events[next];
      p.Param(eventParams[next], e.Value, e.Mode == TAutomationMode::UserEdit ? paUserEdit : paApplyState);
      ++next;
    }
    const size_t n = std::min(block, frames - pos);
    p.Render(buf.data() + pos, buf.data() + pos, static_cast<int32_t>(n));
    pos += n;
    if (progress) {
      const int pct = static_cast<int>(100.0 * double(pos) / double(frames));
      // Redrawn only when the whole percent changes, so small blocks do not flood the terminal.
      // The bar has 40 cells: 55 percent fills 55 * 40 / 100 = 22 of them.
      if (pct != shown) {
        shown = pct;
        const int bar = pct * 40 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(bar, '#').c_str(),
                     std::string(40 - bar, ' ').c_str(), pct);
      }
    }
  }
  if (progress) std::fprintf(stderr, "\n");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Every call into the plug-in ends before OUT is touched: one that hangs or
  // crashes while the instance goes away leaves OUT as it was.
  s.Plug.reset();
  // The host stays alive, since --verbose prints its records at the end.
  s.Library.reset();
  if (next < events.size())
    std::printf("automation:  %zu event(s) after the end of the file were not applied\n",
                events.size() - next);

  TAudioData out;
  out.SampleRate = in.SampleRate;
  out.Channels = 2;
  out.Format = format.value_or(in.Format);
  out.Samples.resize(frames * 2);
  std::memcpy(out.Samples.data(), buf.data(), frames * sizeof(TStereoFrame));
  float peak[2] = {0, 0};
  double sum[2] = {0, 0};
  size_t nonFinite = 0;
  for (const auto& f : buf) {
    // One NaN would spoil a sum for the whole file, so a frame with a bad side is left out of the
    // peaks and sums of both channels and counted for the warning instead.
    if (!std::isfinite(f.L) || !std::isfinite(f.R)) {
      ++nonFinite;
      continue;
    }
    peak[0] = std::max(peak[0], std::fabs(f.L));
    peak[1] = std::max(peak[1], std::fabs(f.R));
    sum[0] += double(f.L) * f.L;
    sum[1] += double(f.R) * f.R;
  }
  const double count = frames ? double(frames) : 1.0;
  const auto encoded = EncodeWav(out);
  WriteFileAtomic(outPath, encoded.Bytes, a.Has("force"));
  std::printf("time:        %.3f s (%.1fx real time)\n", seconds,
              seconds > 0 ? double(frames) / in.SampleRate / seconds : 0.0);
  std::printf("peak:        left %s, right %s\n", FormatDb(ToDb(peak[0])).c_str(),
              FormatDb(ToDb(peak[1])).c_str());
  std::printf("rms:         left %s, right %s\n", FormatDb(ToDb(std::sqrt(sum[0] / count))).c_str(),
              FormatDb(ToDb(std::sqrt(sum[1] / count))).c_str());
  std::printf("written:     %s (%s)\n", Printable(outPath).c_str(), SampleFormatName(out.Format));
  if (encoded.ClippedSamples)
    std::printf("warning:     %zu sample(s) beyond full scale were clipped in the %s file\n",
                encoded.ClippedSamples, SampleFormatName(out.Format));
  if (nonFinite) std::printf("warning:     %zu frame(s) hold NaN or infinity\n", nonFinite);
  if (a.Has("verbose")) {
    std::printf("host record:\n");
    PrintRecords(*s.Host);
  }
  // The comparison decodes the encoded bytes instead of taking the float buffer, so rounding and
  // clipping by the output format count too. OUT has been written by now and stays in place when
  // the comparison fails.
  if (golden) return CompareWith(ReadWav(encoded.Bytes), *golden, *a.Value("compare"), tolerance);
  return kExitOk;
}

int CmdState(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({{"set", true, true}, {"force", false, false}}));
  // The first word is checked before the count so that ExpectWords can show the form that belongs
  // to save or to load.
  if (a.Positional.empty() || (a.Positional[0] != "save" && a.Positional[0] != "load"))
    throw EUsageError(
        "expected: plughost state save PLUGIN.dll FILE [--set NAME=VALUE]... | state load PLUGIN.dll FILE");
  const bool save = a.Positional[0] == "save";
  ExpectWords(a, 3, save ? "state save PLUGIN.dll FILE [--set NAME=VALUE]..." : "state load PLUGIN.dll FILE");
  if (!save && a.Has("set")) throw EUsageError("state load takes no --set (the file gives the values)");
  if (!save && a.Has("force")) throw EUsageError("state load takes no --force (it writes nothing)");
  const std::string& file = a.Positional[2];
  std::vector<uint8_t> loaded;
  if (save)
    RequireWritable(a, file);
  else
    loaded = ReadStateFile(file);
  auto s = Open(a.Positional[1], a);
  auto& p = *s.Plug;
  if (save) {
    ApplySettings(p, a);
    auto stream = TStateStream::Create();
    p.TransferState(stream->Stream(), true);
    const auto bytes = stream->Bytes();
    // ReadStateFile refuses an empty file, so a save without bytes could not be loaded again.
    // Throwing here also leaves an existing FILE as it was.
    if (bytes.empty()) throw EHostError("the plug-in saved no state");
    WriteFileAtomic(file, bytes, a.Has("force"));
    std::printf("state saved: %s (%zu bytes)\n", Printable(file).c_str(), bytes.size());
  } else {
    LoadState(p, file, loaded, "state loaded: ");
  }
  PrintValues(p);
  return kExitOk;
}

int CmdValidate(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({{"json", true, false},
                                       {"seed", true, false},
                                       {"check", true, true},
                                       {"list", false, false},
                                       {"timeout", true, false},
                                       {"force", false, false}},
                                      false));
  if (a.Has("list")) {
    for (const auto& [name, title] : ValidatorChecks())
      std::printf("%-24s %s\n", name.c_str(), title.c_str());
    return kExitOk;
  }
  ExpectWords(a, 1, "validate PLUGIN.dll [--json REPORT.json] [--seed N]");
  TValidateOptions o;
  // Without --seed the clock picks a number below 1000000000, short enough to retype. The seed is
  // printed before the checks as well as after them, so a run that does not reach its summary can
  // still be repeated.
  if (auto seed = a.Integer("seed", 0, INT64_MAX)) {
    o.Seed = static_cast<uint64_t>(*seed);
  } else {
    o.Seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() % 1000000000);
  }
  o.Only = a.Values("check");
  const auto all = ValidatorChecks();
  for (const auto& c : o.Only)
    if (std::none_of(all.begin(), all.end(), [&](const auto& x) { return x.first == c; }))
      throw EUsageError("no check named \"" + c + "\" (see validate --list)");
  o.Host = HostConfig(a);
  o.Host.EchoExceptions = true;
  o.OnCheck = [](const TCheckResult& c) {
    std::printf("%s %-24s %7.2f s  %s\n", c.Passed ? "PASS" : "FAIL", c.Name.c_str(), c.Seconds,
                Printable(c.Detail).c_str());
    // Flushed after each check so that the results so far are visible, even through a pipe, if a
    // later check takes the process down.
    std::fflush(stdout);
  };
  const bool force = a.Has("force");
  if (auto json = a.Value("json")) {
    RequireWritable(a, *json);
    // Writes the report as it stands at a hang. Path and force are copied into the handler, so it
    // depends on no local variable of this function, and a failed write is swallowed so that its
    // exception does not leave the handler. A run that reaches its end writes the report further
    // down.
    o.OnHang = [path = *json, force](const TValidateReport& r) {
      const std::string text = r.Json();
      try {
        WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()), force);
      } catch (...) {
      }
    };
  }
  o.CheckTimeoutSeconds = TimeoutOf(a, o.CheckTimeoutSeconds);
  auto lib = TPlugLibrary::Load(a.Positional[0]);
  std::printf("validate: %s, seed %llu\n", Printable(a.Positional[0]).c_str(),
              static_cast<unsigned long long>(o.Seed));
  std::fflush(stdout);
  const auto report = Validate(*lib, o);
  std::string failed;
  for (const auto& c : report.Checks)
    if (!c.Passed) failed += (failed.empty() ? "" : ", ") + c.Name;
  if (auto json = a.Value("json")) {
    const std::string& text = report.Json();
    WriteFileAtomic(*json, std::vector<uint8_t>(text.begin(), text.end()), force);
  }
  std::printf("validate: %zu of %zu checks passed%s%s; seed %llu (replay with --seed %llu)\n",
              report.PassedCount(), report.Checks.size(), failed.empty() ? "" : "; failed: ", failed.c_str(),
              static_cast<unsigned long long>(report.Seed), static_cast<unsigned long long>(report.Seed));
  return report.AllPassed() ? kExitOk : kExitFailed;
}

int CmdDiff(const std::vector<std::string>& args) {
  // No plug-in is involved, so neither the host options nor --timeout belong in this list.
  const auto a = ParseArgs(args, {{"tolerance", true, false}});
  ExpectWords(a, 2, "diff A.wav B.wav [--tolerance DB]");
  const double tolerance = ToleranceOf(a);
  const TAudioData x = ReadWavFile(a.Positional[0]);
  const TAudioData y = ReadWavFile(a.Positional[1]);
  const TAudioDiff d = DiffAudio(x, y);
  std::printf("%s\n", d.Describe(x.SampleRate).c_str());
  if (!d.Within(tolerance)) {
    std::fprintf(stderr, "plughost: %s and %s differ beyond the tolerance of %s\n",
                 Printable(a.Positional[0]).c_str(), Printable(a.Positional[1]).c_str(),
                 FormatDb(tolerance).c_str());
    return kExitFailed;
  }
  return kExitOk;
}

std::vector<uint8_t> EncodeBmp(const std::vector<uint8_t>& bottomUp, int w, int h) {
  // Each row in a BMP file fills a multiple of four bytes, while the input rows carry no padding.
  // For a width of 5, row is 15 and stride is (15 + 3) & ~3 = 16, which adds one zero byte; a
  // height of 2 then makes 54 + 32 = 86 bytes.
  const size_t row = static_cast<size_t>(w) * 3, stride = (row + 3) & ~size_t(3);
  const uint32_t size = static_cast<uint32_t>(54 + stride * h);
  std::vector<uint8_t> b(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The 54 bytes are a 14-byte file header and a 40-byte info header, with numbers stored lowest
  // byte first. Fields not set here stay zero, which for the compression field means none. A
  // positive height says that the bottom row comes first, matching the input.
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, static_cast<uint32_t>(stride * h));
  for (int y = 0; y < h; ++y) {
    b.insert(b.end(), bottomUp.begin() + static_cast<std::ptrdiff_t>(y * row),
             bottomUp.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    b.insert(b.end(), stride - row, 0);
  }
  return b;
}

constexpr const char* kSnapshotForm =
    "snapshot PLUGIN.dll OUT.png|OUT.bmp [--set NAME=VALUE]... [--ppi N] [--size W,H] [--input IN.wav --at "
    "SECONDS] [--hover CONTROL|X,Y]";
constexpr const char* kShowForm =
    "show PLUGIN.dll [--ppi N] [--input IN.wav [--loop] [--play]] [--seconds S]";
constexpr long long kLowestPpi = 96, kHighestPpi = 384;
// Sizes may reach this value; hover coordinates count from 0 and must stay below it.
constexpr int32_t kLargestEditor = 8192;

std::string FormatSeconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

const char* kNoEditor =
    "the plug-in has no editor yet: it never set EditorWindow when asked to show one (hcEditor)";

// --ppi N: the plug-in starts with "Main PPI" N, read where it reads its shared settings.
std::unique_ptr<TSettingOverride> PpiOverride(const TParsedArgs& a, TPlugHostPlatform& platform) {
  // Without --ppi the result is null. Both callers make the override before Open and hold it in a
  // variable declared before the session, so it is there when the plug-in loads and is destroyed
  // only after the plug-in is gone.
  const auto ppi = a.Integer("ppi", kLowestPpi, kHighestPpi);
  if (!ppi) return nullptr;
  return platform.OverrideSharedSetting("Main PPI", static_cast<int32_t>(*ppi));
}

// --input IN.wav: the audio the editor sees while it is shown.
TEditorAudio EditorAudio(const TParsedArgs& a) {
  TEditorAudio audio;
  const auto path = a.Value("input");
  if (!path) return audio;
  TAudioData in = ReadStereoInput(*path, a.Has("mono-to-stereo"));
  // PrepareForAudio takes empty Samples to mean that there is no audio, so a file without frames
  // has to be refused here or it would pass for a missing --input.
  if (in.Frames() == 0) throw EUsageError(*path + " holds no audio");
  audio.SampleRate = in.SampleRate;
  audio.Samples = std::move(in.Samples);
  return audio;
}

// The host's side of showing an editor with audio: the rate, then the effect on.
void PrepareForAudio(TPlugInstance& p, const TEditorAudio& audio) {
  if (audio.Samples.empty()) return;
  p.Command(hcSampleRate, 0, static_cast<intptr_t>(audio.SampleRate));
  p.Command(hcEnable, 0, 1);
}

// "W,H" with both from 1 to 8192.
void ParseSize(const std::string& text, int32_t& w, int32_t& h) {
  const size_t comma = text.find(',');
  // stol alone would accept "12x" as 12, so used must reach the end of the text. A failed
  // conversion sets used to 0 and ends in the same error, which quotes the whole option value.
  auto number = [&](const std::string& t) {
    size_t used = 0;
    long v = 0;
    try {
      v = std::stol(t, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != t.size() || v < 1 || v > kLargestEditor)
      throw EUsageError("--size needs W,H with both from 1 to " + std::to_string(kLargestEditor) +
                        ", not \"" + text + "\"");
    return static_cast<int32_t>(v);
  };
  // Called for its exception: an empty text cannot be converted, so a missing comma gets the usual
  // message and the lines below are not reached.
  if (comma == std::string::npos) number("");
  w = number(text.substr(0, comma));
  h = number(text.substr(comma + 1));
}

// "X,Y" (editor coordinates, from 0), or the name of a parameter.
bool ParsePoint(const std::string& text, int32_t& x, int32_t& y) {
  // Returning false is no error: CmdSnapshot then takes the text for a parameter name, "10,b"
  // included, although x may already have been set by then. At most five digits pass, so stol
  // cannot overflow, and the largest coordinate is 8191.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  auto number = [](const std::string& t, int32_t& v) {
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    v = static_cast<int32_t>(std::stol(t));
    return v < kLargestEditor;
  };
  return number(text.substr(0, comma), x) && number(text.substr(comma + 1), y);
}

int CmdSnapshot(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  const auto a = ParseArgs(args, With({{"set", true, true},
                                       {"force", false, false},
                                       {"ppi", true, false},
                                       {"size", true, false},
                                       {"input", true, false},
                                       {"mono-to-stereo", false, false},
                                       {"at", true, false},
                                       {"hover", true, false}}));
  ExpectWords(a, 2, kSnapshotForm);
  const std::string& out = a.Positional[1];
  // Compared in lower case, so OUT.PNG is accepted too. A name shorter than four characters leaves
  // ext empty and is refused. The same value picks the encoder later.
  std::string ext = out.size() >= 4 ? out.substr(out.size() - 4) : "";
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".bmp" && ext != ".png") throw EUsageError(out + ": the picture must be a .png or .bmp file");
  RequireWritable(a, out);
  TSnapshotOptions o;
  if (auto size = a.Value("size")) ParseSize(*size, o.MaxWidth, o.MaxHeight);
  // Either both options are given or neither, which is why the code below can take the value of
  // --at once it has seen --input.
  if (a.Has("at") != a.Has("input")) throw EUsageError("--input IN.wav and --at SECONDS go together");
  o.Audio = EditorAudio(a);
  if (a.Has("input")) {
    const double length = double(o.Audio.Frames()) / o.Audio.SampleRate;
    o.At = *a.Number("at");
    // The end itself is allowed: with 88200 frames at 44100 Hz, --at 2 passes and 2.001 is
    // refused. The negated test also stops NaN.
    if (!(o.At >= 0) || o.At > length)
      throw EUsageError("--at needs a time from 0 to the end of " + *a.Value("input") + " (" +
                        FormatSeconds(length) + "), not " + *a.Value("at"));
  }
  const auto hover = a.Value("hover");
  if (hover) o.Hover = ParsePoint(*hover, o.HoverX, o.HoverY);
  const auto ppi = PpiOverride(a, platform);
  auto s = Open(a.Positional[0], a);
  ApplySettings(*s.Plug, a);
  // A parameter can be looked up only once the plug-in is loaded. The options get its bare name,
  // even if the user wrote an index or another case.
  if (hover && !o.Hover) {
    int32_t index = 0;
    try {
      index = s.Plug->ParamIndex(*hover);
    } catch (const EHostError& e) {
      throw EUsageError(std::string("--hover needs X,Y or a parameter: ") + e.what());
    }
    o.HoverParam = s.Plug->BareNames()[static_cast<size_t>(index)];
  }
  PrepareForAudio(*s.Plug, o.Audio);
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!platform.SnapshotEditor(*s.Host, *s.Plug, o, pixels, w, h)) throw EHostError(kNoEditor);
  std::vector<uint8_t> file;
  if (ext == ".png") {
    file = platform.EncodePng(pixels, w, h);
    if (file.empty()) throw EHostError(out + ": the PNG encoder failed");
  } else {
    file = EncodeBmp(pixels, w, h);
  }
  WriteFileAtomic(out, file, a.Has("force"));
  std::printf("snapshot: %s (%d x %d)\n", Printable(out).c_str(), w, h);
  return kExitOk;
}

int CmdShow(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  const auto a = ParseArgs(args, With({{"set", true, true},
                                       {"seconds", true, false},
                                       {"ppi", true, false},
                                       {"input", true, false},
                                       {"mono-to-stereo", false, false},
                                       {"loop", false, false},
                                       {"play", false, false}}));
  ExpectWords(a, 1, kShowForm);
  TShowOptions o;
  o.Seconds = a.Number("seconds").value_or(0);
  if (!(o.Seconds >= 0)) throw EUsageError("--seconds needs a time of 0 (until closed) or more");
  if ((a.Has("loop") || a.Has("play")) && !a.Has("input"))
    throw EUsageError("--loop and --play go with --input IN.wav");
  o.Audio = EditorAudio(a);
  o.Audio.Loop = a.Has("loop");
  o.Audio.Play = a.Has("play");
  const auto ppi = PpiOverride(a, platform);
  auto s = Open(a.Positional[0], a);
  ApplySettings(*s.Plug, a);
  PrepareForAudio(*s.Plug, o.Audio);
  // ShowEditor reports through this flag whether an editor appeared. If it stays false the command
  // fails instead of ending quietly with 0.
  bool shown = false;
  platform.ShowEditor(*s.Host, *s.Plug, o, shown);
  if (!shown) throw EHostError(kNoEditor);
  return kExitOk;
}

}  // namespace

// This text is separate from the option lists, so a new option must be added both here and in its
// command's ParseArgs call. The default of 5 seconds repeats kDefaultCallTimeout.
std::string PlugHostUsage() {
  return "usage:\n"
         "  plughost info     PLUGIN.dll\n"
         "  plughost render   PLUGIN.dll IN.wav OUT.wav [--set NAME=VALUE]... [--block N] [--automation "
         "FILE]\n"
         "                    [--state FILE] [--mono-to-stereo] [--format s16|s24|s32|f32] [--reset]\n"
         "                    [--compare GOLDEN.wav [--tolerance DB]] [--force] [--overwrite-input]\n"
         "  plughost state    save PLUGIN.dll FILE [--set NAME=VALUE]... [--force]\n"
         "  plughost state    load PLUGIN.dll FILE\n"
         "  plughost validate PLUGIN.dll [--json REPORT.json [--force]] [--seed N] [--check NAME]... "
         "[--list] "
         "[--timeout S]\n"
         "  plughost diff     A.wav B.wav [--tolerance DB]\n"
         "  plughost snapshot PLUGIN.dll OUT.png|OUT.bmp [--set NAME=VALUE]... [--ppi N] [--size W,H]\n"
         "                    [--input IN.wav --at SECONDS] [--hover CONTROL|X,Y] [--force]\n"
         "  plughost show     PLUGIN.dll [--ppi N] [--input IN.wav [--loop] [--play]] [--seconds S]\n"
         "host options: --catalogues DIR  --menu CAPTION[:disabled][:checked]...  --no-menu  --no-translator "
         " --verbose\n"
         "  --timeout S (each call into the plug-in; default 5, 0 for no limit; validate: each check, "
         "default "
         "300)\n";
}

int RunPlugHost(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  try {
    // Help that was asked for succeeds. An empty command line prints the same text but returns 2,
    // so a script that lost its arguments notices.
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
      std::printf("%s", PlugHostUsage().c_str());
      return args.empty() ? kExitError : kExitOk;
    }
    const std::string& cmd = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (cmd == "info") return CmdInfo(rest);
    if (cmd == "render") return CmdRender(rest, platform);
    if (cmd == "state") return CmdState(rest);
    if (cmd == "validate") return CmdValidate(rest);
    if (cmd == "diff") return CmdDiff(rest);
    if (cmd == "snapshot") return CmdSnapshot(rest, platform);
    if (cmd == "show") return CmdShow(rest, platform);
    throw EUsageError("unknown command \"" + cmd + "\" (see plughost help)");
  } catch (const std::exception& e) {
    // Pending report lines go out first, so that the error follows them when both streams end up
    // in the same place.
    std::fflush(stdout);
    // Messages quote their input: escaped, a message stays one line and
    // cannot drive the terminal.
    std::fprintf(stderr, "plughost: %s\n", Printable(e.what()).c_str());
    return kExitError;
  }
}

}  // namespace vb
