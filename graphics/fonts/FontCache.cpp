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

struct Cache {
  std::map<std::string, std::weak_ptr<const TTrueTypeFont>> files;
  std::map<std::string, std::weak_ptr<TGlyphFace>> faces;
  uint32_t objects = 0;
};
Cache& C() {
  static Cache* c = new Cache;  // lives until the process ends: objects may outlive statics
  return *c;
}

struct Object : TFontObject {
  std::shared_ptr<TGlyphFace> face;
};

TGlyphFace& F(TFontObject* o) { return *static_cast<Object*>(o)->face; }

void NoOp(TFontObject*) {}
void Release(TFontObject* o) {
  std::lock_guard<std::mutex> g(Lock());
  --C().objects;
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
  m[0] = f.Params().height;
  m[1] = static_cast<float>(f.Ascent());
  m[2] = static_cast<float>(f.Descent());
  m[3] = static_cast<float>(f.LineHeight());
  m[4] = static_cast<float>(f.LineGap());
  m[5] = static_cast<float>(f.Advance(f.GlyphFor('0')));
  m[6] = m[7] = 0;
}

template <class Fn>
void* P(Fn f) {
  return reinterpret_cast<void*>(f);
}
void* const kTable[5] = {P(&Release), P(&NoOp), P(&NoOp), P(&Run), P(&Metrics)};

}  // namespace

TFontObject* FontCacheAcquire(const char* path, const TFontParamBlock* params) {
  const std::string file = path ? path : "";
  TFontParamBlock pb{};
  if (params) std::memcpy(&pb, params, sizeof pb);
  FontParams fp;
  fp.height = pb.height, fp.aspect = pb.aspect, fp.weight = pb.weight, fp.weightAspect = pb.weightAspect;
  fp.italic = pb.italic, fp.sharpness = pb.sharpness, fp.filter = pb.filter, fp.hinting = pb.hinting;
  fp.flags = pb.flags;
  if (!params) fp = FontParams{};
  std::string key = file;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&fp), sizeof fp);

  std::lock_guard<std::mutex> g(Lock());
  Cache& c = C();
  auto obj = std::make_unique<Object>();
  obj->vtbl = kTable;
  if (auto it = c.faces.find(key); it != c.faces.end()) obj->face = it->second.lock();
  if (!obj->face) {
    std::shared_ptr<const TTrueTypeFont> font;
    if (auto it = c.files.find(file); it != c.files.end()) font = it->second.lock();
    if (!font) {
      auto f = std::make_shared<TTrueTypeFont>();
      f->LoadFile(file);  // a file that fails to load gives the fallback face
      font = f;
      c.files[file] = font;
    }
    obj->face = std::make_shared<TGlyphFace>(font, fp);
    c.faces[key] = obj->face;
  }
  ++c.objects;
  return obj.release();
}

void FontCacheCleanUp() {
  std::lock_guard<std::mutex> g(Lock());
  Cache& c = C();
  std::erase_if(c.files, [](const auto& kv) { return kv.second.expired(); });
  std::erase_if(c.faces, [](const auto& kv) { return kv.second.expired(); });
}

void FontCacheStats(TFontCacheStats* out) {
  if (!out || out->size < sizeof(TFontCacheStats)) return;
  std::lock_guard<std::mutex> g(Lock());
  Cache& c = C();
  out->files = out->faces = 0;
  out->glyphs = out->glyphBytes = 0;
  for (const auto& kv : c.files) out->files += !kv.second.expired();
  for (const auto& kv : c.faces)
    if (auto f = kv.second.lock()) {
      ++out->faces;
      out->glyphs += f->CachedGlyphs();
      out->glyphBytes += f->CachedBytes();
    }
  out->objects = c.objects;
}

}  // namespace vb::font
