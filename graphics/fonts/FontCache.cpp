/*
 * Hands out font objects that share parsed files and rasterised faces between equal requests. An
 * acquire looks for a live face under the path and parameter bytes, then for a live font under the
 * path, and creates what it does not find. The maps hold weak references: an object keeps its face
 * alive, and the face keeps its font. Table operations that reach a face take the lock, because
 * measuring and drawing fill its caches.
 */
#include "graphics/fonts/FontCache.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "graphics/fonts/GlyphFace.h"
#include "graphics/fonts/TextJob.h"

namespace vb::font {

namespace {

// Font objects are used from the user-interface threads of every plug-in instance in the
// process; one lock keeps the shared maps and glyph caches consistent.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

struct TCache {
  std::map<std::string, std::weak_ptr<const TTrueTypeFont>> Files;
  std::map<std::string, std::weak_ptr<TGlyphFace>> Faces;
  uint32_t Objects = 0;
};
TCache& C() {
  static TCache* c = new TCache;  // lives until the process ends: objects may outlive statics
  return *c;
}

struct Object : TFontObject {
  std::shared_ptr<TGlyphFace> face;
};

TGlyphFace& F(TFontObject* o) { return *static_cast<Object*>(o)->face; }

void NoOp(TFontObject*) {}
// The map entry stays behind, expired, when the last object of a face goes; a later acquire
// replaces it or the clean-up erases it.
void Release(TFontObject* o) {
  std::lock_guard<std::mutex> g(Lock());
  --C().Objects;
  delete static_cast<Object*>(o);
}
void Run(TFontObject* o, TTextJob* job) {
  if (!job) return;
  std::lock_guard<std::mutex> g(Lock());
  try {
    RunTextJob(F(o), *job);
  } catch (...) {
    // Out of memory in the middle of a job: nothing more is drawn.
  }
}
void Metrics(TFontObject* o, float* m) {
  if (!m) return;
  std::lock_guard<std::mutex> g(Lock());
  TGlyphFace& f = F(o);
  m[0] = f.Params().Height;
  m[1] = static_cast<float>(f.Ascent());
  m[2] = static_cast<float>(f.Descent());
  m[3] = static_cast<float>(f.LineHeight());
  m[4] = static_cast<float>(f.LineGap());
  m[5] = static_cast<float>(f.Advance(f.GlyphFor('0')));
  m[6] = m[7] = 0;
}

constexpr TFontOperations kOperations = {&Release, &NoOp, &NoOp, &Run, &Metrics};

}  // namespace

TFontObject* FontCacheAcquire(const char* path, const TFontParamBlock* params) {
  const std::string file = path ? path : "";
  TFontParamBlock pb{};
  if (params) std::memcpy(&pb, params, sizeof pb);
  TFontParams fp;
  fp.Height = pb.Height, fp.Aspect = pb.Aspect, fp.Weight = pb.Weight, fp.WeightAspect = pb.WeightAspect;
  fp.Italic = pb.Italic, fp.Sharpness = pb.Sharpness, fp.Filter = pb.Filter, fp.Hinting = pb.Hinting;
  fp.Flags = pb.Flags;
  // Without a block, the zeros copied above would be clamped to a one-pixel font, so the defaults
  // are put back.
  if (!params) fp = TFontParams{};
  // The zero byte cannot occur in the path, so it separates the two parts. The bytes are those
  // before clamping: heights 1000 and 2000 make two faces that draw alike.
  std::string key = file;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&fp), sizeof fp);

  std::lock_guard<std::mutex> g(Lock());
  TCache& c = C();
  // Owned here until the end, so an exception while loading frees the object before it is counted.
  auto obj = std::make_unique<Object>();
  obj->Operations = &kOperations;
  if (auto it = c.Faces.find(key); it != c.Faces.end()) obj->face = it->second.lock();
  if (!obj->face) {
    std::shared_ptr<const TTrueTypeFont> font;
    if (auto it = c.Files.find(file); it != c.Files.end()) font = it->second.lock();
    if (!font) {
      auto f = std::make_shared<TTrueTypeFont>();
      f->LoadFile(file);  // a file that fails to load gives the fallback face
      font = f;
      // A face drops a font that is not valid, so such an entry expires at once and the next new
      // face reads the file again.
      c.Files[file] = font;
    }
    obj->face = std::make_shared<TGlyphFace>(font, fp);
    c.Faces[key] = obj->face;
  }
  ++c.Objects;
  return obj.release();
}

void FontCacheCleanUp() {
  std::lock_guard<std::mutex> g(Lock());
  TCache& c = C();
  std::erase_if(c.Files, [](const auto& kv) { return kv.second.expired(); });
  std::erase_if(c.Faces, [](const auto& kv) { return kv.second.expired(); });
}

void FontCacheStats(TFontCacheStats* out) {
  // A shorter record is left untouched; a longer one is accepted and only the fields known here
  // are written.
  if (!out || out->Size < sizeof(TFontCacheStats)) return;
  std::lock_guard<std::mutex> g(Lock());
  TCache& c = C();
  out->Files = out->Faces = 0;
  out->Glyphs = out->GlyphBytes = 0;
  for (const auto& kv : c.Files) out->Files += !kv.second.expired();
  for (const auto& kv : c.Faces)
    if (auto f = kv.second.lock()) {
      ++out->Faces;
      out->Glyphs += f->CachedGlyphs();
      out->GlyphBytes += f->CachedBytes();
    }
  out->Objects = c.Objects;
}

}  // namespace vb::font
