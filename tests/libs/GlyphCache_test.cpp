// The font-cache library loaded by name and used through its exports, against the same
// code linked in.
#include <gtest/gtest.h>

#include <string>

#include "graphics/fonts/AnimClock.h"
#include "graphics/fonts/FontCache.h"
#include "graphics/fonts/GlyphCacheApi.h"
#include "graphics/fonts/TextJob.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vb::font {
namespace {

// Holds the library open for the life of one test. Objects got from it run code inside it, so they
// must be released before this goes out of scope. Sym answers null if the load failed.
struct Lib {
#if defined(_WIN32)
  HMODULE h = LoadLibraryA(VB_GLYPHCACHE);
  void* Sym(const char* n) { return h ? reinterpret_cast<void*>(GetProcAddress(h, n)) : nullptr; }
  ~Lib() {
    if (h) FreeLibrary(h);
  }
#else
  // RTLD_LOCAL keeps the library's symbols out of global lookup, apart from the copy linked into
  // the test.
  void* h = dlopen(VB_GLYPHCACHE, RTLD_NOW | RTLD_LOCAL);
  void* Sym(const char* n) { return h ? dlsym(h, n) : nullptr; }
  ~Lib() {
    if (h) dlclose(h);
  }
#endif
};

TTextJob MeasureJob(const char16_t* text) {
  TTextJob j{};
  j.Text = text;
  // Right and Bottom go in as a box far larger than the text and are read back after the run as
  // the measured size.
  j.Right = j.Bottom = 1048576;
  j.Flags = 0x180000;
  j.YSpacing = 1;
  j.MaxXSpacing = 8;
  return j;
}

void RunJob(void* obj, TTextJob& j) {
  // The call goes through the object's own Operations table, so one helper serves library objects
  // and built-in ones.
  auto* o = static_cast<TFontObject*>(obj);
  o->Operations->RunTextJob(o, &j);
}
void Release(void* obj) {
  auto* o = static_cast<TFontObject*>(obj);
  o->Operations->Release(o);
}

TEST(GlyphCacheLibrary, ExportsMeasureLikeTheBuiltInCode) {
  Lib lib;
  ASSERT_NE(lib.h, nullptr) << VB_GLYPHCACHE;
  auto acquire = reinterpret_cast<TFontCacheAcquireFont>(lib.Sym("FontCache_AcquireFont"));
  auto cleanUp = reinterpret_cast<TFontCacheCleanUp>(lib.Sym("FontCache_CleanUp"));
  auto stats = reinterpret_cast<TFontCacheGetStats>(lib.Sym("FontCache_GetStats"));
  ASSERT_TRUE(acquire && cleanUp && stats);
  const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  TFontParamBlock pb{0, 13, 1, 0, 0, 0, 1, 1, 1, 0};
  void* a = acquire(path, &pb);
  void* b = acquire(path, &pb);  // the same request shares the face
  TFontObject* builtIn = FontCacheAcquire(path, &pb);
  ASSERT_TRUE(a && b && builtIn);
  // jb is copied before either run, because a run overwrites Right and Bottom.
  TTextJob ja = MeasureJob(u"Balance 0.0 dB"), jb = ja;
  RunJob(a, ja);
  RunJob(builtIn, jb);
  EXPECT_GT(ja.Right, 50);
  EXPECT_EQ(ja.Right, jb.Right);
  EXPECT_EQ(ja.Bottom, jb.Bottom);
  TFontCacheStats s{sizeof(TFontCacheStats)};
  stats(&s);
  // a and b count as two objects over one face and one file. builtIn comes from the linked-in
  // code, whose counts are separate.
  EXPECT_EQ(s.Objects, 2u);
  EXPECT_EQ(s.Faces, 1u);
  EXPECT_EQ(s.Files, 1u);
  EXPECT_GT(s.Glyphs, 0u);
  // Every path gives a font object, also one that does not exist.
  void* missing = acquire("no such font.ttf", &pb);
  ASSERT_NE(missing, nullptr);
  TTextJob jm = MeasureJob(u"abc");
  RunJob(missing, jm);
  // Three characters at 0.6 of the size 13 given in pb: 3 * 0.6 * 13 = 23.4.
  EXPECT_NEAR(jm.Right, 3 * 0.6 * 13, 1e-6);
  Release(missing);
  Release(a);
  Release(b);
  Release(builtIn);
  cleanUp();
  stats(&s);
  EXPECT_EQ(s.Objects, 0u);
  EXPECT_EQ(s.Faces, 0u);
}

// The shared animation clock from the library: steps run on this thread's message loop.
TEST(GlyphCacheLibrary, SharedAnimationClock) {
  Lib lib;
  ASSERT_NE(lib.h, nullptr);
  auto acquire = reinterpret_cast<TAcquireSharedAnimTimer>(lib.Sym("AcquireSharedAnimTimer"));
  ASSERT_NE(acquire, nullptr);
  auto* t = static_cast<TAnimTimerObject*>(acquire(nullptr, 0));
  ASSERT_NE(t, nullptr);
  struct Count {
    int calls = 0, frames = 0;
    TAnimTimerObject* t;
    static void Step(void* s) {
      auto* c = static_cast<Count*>(s);
      ++c->calls;
      c->frames += c->t->Operations->FramesElapsed(c->t);
    }
  } n;
  // Step reads the timer through this pointer, so it must be set before the callback can run.
  n.t = t;
  // The timer is handed the address of a local, so the same function and pointer pair is removed
  // below before n goes away.
  ASSERT_EQ(t->Operations->AddCallback(t, &Count::Step, &n), 1);
  t->Operations->VisibleNotification(t);  // a frame at once
  EXPECT_EQ(n.calls, 1);
#if defined(_WIN32)
  // About 200 ms of the message loop at 16 ms frames.
  const DWORD start = GetTickCount();
  // The unsigned difference stays right even if the tick count wraps to zero during the wait.
  while (GetTickCount() - start < 200) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(1);
  }
  // 200 ms at 16 ms is about 12 steps; asking for 5 leaves room for a slow machine.
  EXPECT_GE(n.calls, 5);
  EXPECT_GE(n.frames, n.calls);
#endif
  EXPECT_EQ(t->Operations->RemoveCallback(t, &Count::Step, &n), 1);
  t->Operations->Release(t);
}

}  // namespace
}  // namespace vb::font
