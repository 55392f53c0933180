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
#include "host/ParamNames.h"
#include "host/PlugLibrary.h"
#include "host/StateStream.h"
#include "host/Validator.h"
#include "host/WavFile.h"

namespace vb {
namespace {

constexpr int kExitOk = 0, kExitFailed = 1, kExitError = 2;

const std::vector<TOptionSpec> kHostOptions = {{"catalogues", true, false}, {"menu", true, true},
                                               {"no-menu", false, false},   {"no-translator", false, false},
                                               {"verbose", false, false},   {"translate", true, true}};

std::vector<TOptionSpec> With(std::vector<TOptionSpec> own, bool hostOptions = true) {
  if (hostOptions) own.insert(own.end(), kHostOptions.begin(), kHostOptions.end());
  return own;
}

void ExpectWords(const TParsedArgs& a, size_t n, const char* form) {
  if (a.Positional.size() != n)
    throw EUsageError(std::string("expected: plughost ") + form + " (" + std::to_string(a.Positional.size()) +
                      " argument(s) given)");
}

// "Caption", "Caption:disabled", "Caption:checked", "Caption:disabled:checked"
THostMenuItem ParseMenuItem(const std::string& text) {
  THostMenuItem item;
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
    const size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0)
      throw EUsageError("--translate needs TEXT=TRANSLATION, got \"" + t + "\"");
    c.Translations[t.substr(0, eq)] = t.substr(eq + 1);
  }
  return c;
}

void PrintRecords(const THost& host) {
  for (const auto& r : host.Records()) {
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
        std::printf("  ShowHintText     \"%s\"\n", r.Text.c_str());
        break;
      case TRecordKind::LookupPath:
        std::printf("  LookupPath       kind %d -> %s\n", r.Code,
                    r.Value ? ("\"" + r.Text + "\"").c_str() : "failed");
        break;
      case TRecordKind::Translate:
        std::printf("  Translate        \"%s\"\n", r.Text.c_str());
        break;
      case TRecordKind::Unexpected:
        std::printf("  unexpected call  %s\n", r.Text.c_str());
        break;
    }
  }
}

struct TSession {
  std::unique_ptr<THost> Host;
  std::unique_ptr<TPlugLibrary> Library;
  std::unique_ptr<TPlugInstance> Plug;  // declared last: destroyed before its library
};

TSession Open(const std::string& path, const TParsedArgs& a) {
  TSession s;
  s.Host = std::make_unique<THost>(HostConfig(a));
  s.Library = TPlugLibrary::Load(path);
  s.Plug = s.Library->Create(*s.Host);
  return s;
}

void ApplySettings(TPlugInstance& p, const TParsedArgs& a) {
  for (const auto& text : a.Values("set")) {
    TParamSetting s;
    try {
      s = ParseParamSetting(text);
    } catch (const std::invalid_argument& e) {
      throw EUsageError(std::string("--set: ") + e.what());
    }
    const int32_t index = p.ParamIndex(s.Ref);
    const int32_t lo = p.Minimum(index), hi = p.Maximum(index);
    if (s.Value < lo || s.Value > hi)
      throw EUsageError("--set " + text + ": " + StripFormatting(p.ParamName(index)) + " goes from " +
                        std::to_string(lo) + " to " + std::to_string(hi));
    p.Param(index, s.Value, paApplyState);
  }
}

void PrintValues(TPlugInstance& p) {
  const auto names = p.BareNames();
  for (int i = 0; i < p.ParamCount(); ++i) std::printf("  %d %-12s = %d\n", i, names[i].c_str(), p.Get(i));
}

int CmdInfo(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({}));
  ExpectWords(a, 1, "info PLUGIN.dll");
  auto s = Open(a.Positional[0], a);
  auto& p = *s.Plug;
  const TPluginDescriptor* d = p.Descriptor();
  std::printf("plug-in:     %s\n", a.Positional[0].c_str());
  std::printf("name:        %s\n", d->LongName ? d->LongName : "(none)");
  std::printf("short name:  %s\n", d->ShortName ? d->ShortName : "(none)");
  std::printf("layout:      %d\n", d->LayoutVersion);
  std::printf("flags:       0x%08X\n", d->Flags);
  std::printf("hcProbe:     %lld\n", static_cast<long long>(p.Command(hcProbe)));
  std::printf("parameters:  %d\n", d->ParamCount);
  for (int i = 0; i < p.ParamCount(); ++i) {
    const std::string raw = p.ParamName(i);
    std::printf("  %d %-12s %6d ... %-6d default %-6d (reported as \"%s\")\n", i,
                StripFormatting(raw).c_str(), p.Minimum(i), p.Maximum(i), p.Get(i), raw.c_str());
  }
  std::printf("requests during construction:\n");
  PrintRecords(*s.Host);
  return kExitOk;
}

int CompareWith(const TAudioData& out, const std::string& golden, double tolerance) {
  const TAudioData g = ReadWavFile(golden);
  const TAudioDiff d = DiffAudio(out, g);
  const bool ok = d.Within(tolerance);
  std::printf("compare:     %s: %s\n", golden.c_str(), d.Describe(out.SampleRate).c_str());
  if (!ok) {
    std::fprintf(stderr, "plughost: the output differs from %s beyond the tolerance of %s\n", golden.c_str(),
                 FormatDb(tolerance).c_str());
    return kExitFailed;
  }
  return kExitOk;
}

double ToleranceOf(const TParsedArgs& a) {
  const auto t = a.Number("tolerance");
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
                                       {"quiet", false, false}}));
  ExpectWords(a, 3,
              "render PLUGIN.dll IN.wav OUT.wav [--set NAME=VALUE]... [--block N] [--automation FILE] "
              "[--state FILE]");
  const std::string& inPath = a.Positional[1];
  const std::string& outPath = a.Positional[2];
  const size_t block = static_cast<size_t>(a.Integer("block", 1, 1 << 20).value_or(512));
  const double tolerance = ToleranceOf(a);
  std::optional<TSampleFormat> format;
  if (auto f = a.Value("format")) format = ParseSampleFormat(*f);

  TAudioData in = ReadWavFile(inPath);
  if (in.Channels == 1) {
    if (!a.Has("mono-to-stereo"))
      throw EUsageError(
          inPath +
          " is mono; the plug-in takes stereo (add --mono-to-stereo to feed the channel to both sides)");
    std::vector<float> st(in.Samples.size() * 2);
    for (size_t i = 0; i < in.Samples.size(); ++i) st[2 * i] = st[2 * i + 1] = in.Samples[i];
    in.Samples = std::move(st);
    in.Channels = 2;
  } else if (in.Channels != 2) {
    throw EUsageError(inPath + " has " + std::to_string(in.Channels) + " channels; the plug-in takes stereo");
  }
  std::vector<TAutomationEvent> events;
  if (auto file = a.Value("automation")) {
    const auto bytes = ReadFileBytes(*file);
    try {
      events = ParseAutomation(std::string(bytes.begin(), bytes.end()), in.SampleRate);
    } catch (const EAutomationError& e) {
      throw EUsageError(*file + ": " + e.what());
    }
  }

  auto s = Open(a.Positional[0], a);
  auto& p = *s.Plug;
  std::vector<int32_t> eventParams;
  for (const auto& e : events) {
    try {
      eventParams.push_back(p.ParamIndex(e.Param));
    } catch (const EHostError& err) {
      throw EUsageError(*a.Value("automation") + " line " + std::to_string(e.Line) + ": " + err.what());
    }
  }
  p.Command(hcSampleRate, 0, static_cast<intptr_t>(in.SampleRate));
  p.Command(hcEnable, 0, 1);
  if (auto st = a.Value("state")) {
    auto stream = TStateStream::Create(ReadFileBytes(*st));
    p.TransferState(stream->Stream(), false);
  }
  ApplySettings(p, a);
  if (a.Has("reset")) p.Command(hcReset);

  const size_t frames = in.Frames();
  const bool quiet = a.Has("quiet");
  std::printf("render:      %s, %u Hz, %zu frames (%.3f s), blocks of %zu\n", inPath.c_str(), in.SampleRate,
              frames, double(frames) / in.SampleRate, block);
  std::printf("parameters:\n");
  PrintValues(p);
  const bool progress = !quiet && platform.StderrIsTerminal() && frames > 20ull * in.SampleRate;
  std::vector<TStereoFrame> buf(frames);
  std::memcpy(buf.data(), in.Samples.data(), frames * sizeof(TStereoFrame));
  size_t next = 0;
  int shown = -1;
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t pos = 0; pos < frames;) {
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
  WriteFileAtomic(outPath, encoded.Bytes);
  std::printf("time:        %.3f s (%.1fx real time)\n", seconds,
              seconds > 0 ? double(frames) / in.SampleRate / seconds : 0.0);
  std::printf("peak:        left %s, right %s\n", FormatDb(ToDb(peak[0])).c_str(),
              FormatDb(ToDb(peak[1])).c_str());
  std::printf("rms:         left %s, right %s\n", FormatDb(ToDb(std::sqrt(sum[0] / count))).c_str(),
              FormatDb(ToDb(std::sqrt(sum[1] / count))).c_str());
  std::printf("written:     %s (%s)\n", outPath.c_str(), SampleFormatName(out.Format));
  if (encoded.ClippedSamples)
    std::printf("warning:     %zu sample(s) beyond full scale were clipped in the %s file\n",
                encoded.ClippedSamples, SampleFormatName(out.Format));
  if (nonFinite) std::printf("warning:     %zu frame(s) hold NaN or infinity\n", nonFinite);
  if (a.Has("verbose")) {
    std::printf("host record:\n");
    PrintRecords(*s.Host);
  }
  if (auto golden = a.Value("compare")) return CompareWith(ReadWav(encoded.Bytes), *golden, tolerance);
  return kExitOk;
}

int CmdState(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({{"set", true, true}}));
  if (a.Positional.empty() || (a.Positional[0] != "save" && a.Positional[0] != "load"))
    throw EUsageError(
        "expected: plughost state save PLUGIN.dll FILE [--set NAME=VALUE]... | state load PLUGIN.dll FILE");
  const bool save = a.Positional[0] == "save";
  ExpectWords(a, 3, save ? "state save PLUGIN.dll FILE [--set NAME=VALUE]..." : "state load PLUGIN.dll FILE");
  if (!save && a.Has("set")) throw EUsageError("state load takes no --set (the file gives the values)");
  const std::string& file = a.Positional[2];
  std::vector<uint8_t> loaded;
  if (!save) loaded = ReadFileBytes(file);  // before the plug-in: a missing file is the first error
  auto s = Open(a.Positional[1], a);
  auto& p = *s.Plug;
  if (save) {
    ApplySettings(p, a);
    auto stream = TStateStream::Create();
    p.TransferState(stream->Stream(), true);
    const auto bytes = stream->Bytes();
    if (bytes.empty()) throw EHostError("the plug-in saved no state");
    WriteFileAtomic(file, bytes);
    std::printf("state saved: %s (%zu bytes)\n", file.c_str(), bytes.size());
  } else {
    auto stream = TStateStream::Create(loaded);
    p.TransferState(stream->Stream(), false);
    std::printf("state loaded: %s (%zu bytes)\n", file.c_str(), loaded.size());
  }
  PrintValues(p);
  return kExitOk;
}

int CmdValidate(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, With({{"json", true, false},
                                       {"seed", true, false},
                                       {"check", true, true},
                                       {"list", false, false},
                                       {"timeout", true, false}}));
  if (a.Has("list")) {
    for (const auto& [name, title] : ValidatorChecks())
      std::printf("%-24s %s\n", name.c_str(), title.c_str());
    return kExitOk;
  }
  ExpectWords(a, 1, "validate PLUGIN.dll [--json REPORT.json] [--seed N]");
  TValidateOptions o;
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
                c.Detail.c_str());
    std::fflush(stdout);
  };
  if (auto json = a.Value("json"))
    o.OnHang = [path = *json](const TValidateReport& r) {
      const std::string text = r.Json();
      try {
        WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
      } catch (...) {
      }
    };
  if (auto t = a.Number("timeout")) o.CheckTimeoutSeconds = *t;
  auto lib = TPlugLibrary::Load(a.Positional[0]);
  std::printf("validate: %s, seed %llu\n", a.Positional[0].c_str(), static_cast<unsigned long long>(o.Seed));
  std::fflush(stdout);
  const auto report = Validate(*lib, o);
  std::string failed;
  for (const auto& c : report.Checks)
    if (!c.Passed) failed += (failed.empty() ? "" : ", ") + c.Name;
  if (auto json = a.Value("json")) {
    const std::string& text = report.Json();
    WriteFileAtomic(*json, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::printf("validate: %zu of %zu checks passed%s%s; seed %llu (replay with --seed %llu)\n",
              report.PassedCount(), report.Checks.size(), failed.empty() ? "" : "; failed: ", failed.c_str(),
              static_cast<unsigned long long>(report.Seed), static_cast<unsigned long long>(report.Seed));
  return report.AllPassed() ? kExitOk : kExitFailed;
}

int CmdDiff(const std::vector<std::string>& args) {
  const auto a = ParseArgs(args, {{"tolerance", true, false}});
  ExpectWords(a, 2, "diff A.wav B.wav [--tolerance DB]");
  const double tolerance = ToleranceOf(a);
  const TAudioData x = ReadWavFile(a.Positional[0]);
  const TAudioData y = ReadWavFile(a.Positional[1]);
  const TAudioDiff d = DiffAudio(x, y);
  std::printf("%s\n", d.Describe(x.SampleRate).c_str());
  if (!d.Within(tolerance)) {
    std::fprintf(stderr, "plughost: %s and %s differ beyond the tolerance of %s\n", a.Positional[0].c_str(),
                 a.Positional[1].c_str(), FormatDb(tolerance).c_str());
    return kExitFailed;
  }
  return kExitOk;
}

std::vector<uint8_t> EncodeBmp(const std::vector<uint8_t>& bottomUp, int w, int h) {
  const size_t row = static_cast<size_t>(w) * 3, stride = (row + 3) & ~size_t(3);
  const uint32_t size = static_cast<uint32_t>(54 + stride * h);
  std::vector<uint8_t> b(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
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

const char* kNoEditor =
    "the plug-in has no editor yet: it never set EditorWindow when asked to show one (hcEditor)";

int CmdSnapshot(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  const auto a = ParseArgs(args, With({{"set", true, true}}));
  ExpectWords(a, 2, "snapshot PLUGIN.dll OUT.png|OUT.bmp [--set NAME=VALUE]...");
  const std::string& out = a.Positional[1];
  std::string ext = out.size() >= 4 ? out.substr(out.size() - 4) : "";
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".bmp" && ext != ".png") throw EUsageError(out + ": the picture must be a .png or .bmp file");
  auto s = Open(a.Positional[0], a);
  ApplySettings(*s.Plug, a);
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (!platform.SnapshotEditor(*s.Host, *s.Plug, pixels, w, h)) throw EHostError(kNoEditor);
  std::vector<uint8_t> file;
  if (ext == ".png") {
    file = platform.EncodePng(pixels, w, h);
    if (file.empty()) throw EHostError(out + ": the PNG encoder failed");
  } else {
    file = EncodeBmp(pixels, w, h);
  }
  WriteFileAtomic(out, file);
  std::printf("snapshot: %s (%d x %d)\n", out.c_str(), w, h);
  return kExitOk;
}

int CmdShow(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  const auto a = ParseArgs(args, With({{"set", true, true}, {"seconds", true, false}}));
  ExpectWords(a, 1, "show PLUGIN.dll [--seconds S]");
  const double seconds = a.Number("seconds").value_or(0);
  auto s = Open(a.Positional[0], a);
  ApplySettings(*s.Plug, a);
  bool shown = false;
  platform.ShowEditor(*s.Host, *s.Plug, seconds, shown);
  if (!shown) throw EHostError(kNoEditor);
  return kExitOk;
}

}  // namespace

std::string PlugHostUsage() {
  return "usage:\n"
         "  plughost info     PLUGIN.dll\n"
         "  plughost render   PLUGIN.dll IN.wav OUT.wav [--set NAME=VALUE]... [--block N] [--automation "
         "FILE]\n"
         "                    [--state FILE] [--mono-to-stereo] [--format s16|s24|s32|f32] [--reset]\n"
         "                    [--compare GOLDEN.wav [--tolerance DB]]\n"
         "  plughost state    save PLUGIN.dll FILE [--set NAME=VALUE]...\n"
         "  plughost state    load PLUGIN.dll FILE\n"
         "  plughost validate PLUGIN.dll [--json REPORT.json] [--seed N] [--check NAME]... [--list] "
         "[--timeout S]\n"
         "  plughost diff     A.wav B.wav [--tolerance DB]\n"
         "  plughost snapshot PLUGIN.dll OUT.png|OUT.bmp [--set NAME=VALUE]...\n"
         "  plughost show     PLUGIN.dll [--seconds S]\n"
         "host options: --catalogues DIR  --menu CAPTION[:disabled][:checked]...  --no-menu  --no-translator "
         " --verbose\n";
}

int RunPlugHost(const std::vector<std::string>& args, TPlugHostPlatform& platform) {
  try {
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
    std::fflush(stdout);
    std::string message = e.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::fprintf(stderr, "plughost: %s\n", message.c_str());
    return kExitError;
  }
}

}  // namespace vb
