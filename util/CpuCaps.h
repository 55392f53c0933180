#pragma once
// Processor capabilities, read once from the processor identification
// instruction. Portable: on processors without it everything reads as absent.

#include <cstdint>

namespace vb {

// Bits of TCpuInfo::Flags.
enum : uint32_t {
  cfFPU = 0x1,
  cfTSC = 0x2,
  cfCX8 = 0x4,
  cfSEP = 0x8,  // fast system call (not on the early model that misreports it)
  cfCMOV = 0x10,
  cfMMX = 0x20,
  cfFXSR = 0x40 | 0x10000,  // fast save/restore sets both bits
  cfSSE = 0x80,
  cfSSE2 = 0x100,
  cfSSE3 = 0x200,
  cfMONITOR = 0x400,  // monitor/wait, reported for one vendor only
  cfCX16 = 0x800,
  cfLM = 0x1000,  // 64-bit mode
  cfMMXExt = 0x2000,
  cf3DNowExt = 0x4000,
  cf3DNow = 0x8000,
  cfAVX = 0x20000,  // AVX with operating-system support for its registers
  cfSSSE3 = 0x40000,
};

enum TCpuVendor : int {
  cvUnknown,
  cvIntel,
  cvAMD,
  cvCyrix,
  cvCentaur,
  cvNexGen,
  cvTransmeta,
  cvRise,
  cvUMC,
  cvSiS,
  cvNSC,
  cvHygon,
};

// Coarse capability class: the best instruction-set level present.
enum TCpuClass : int { ccX87, ccMMX, ccSSE, ccSSE2, ccSSE3, ccSSSE3, ccAVX };

struct TCpuInfo {
  TCpuVendor Vendor = cvUnknown;
  char VendorText[13] = {};
  int Family = 0;
  int Model = 0;
  int Stepping = 0;
  int L1DataCacheKB = 0;
  int L2CacheKB = 0;
  TCpuClass CpuClass = ccX87;
  uint32_t Flags = 0;
  bool Avx2 = false;              // AVX2 with operating-system support (for the vector primitives)
  bool DenormalsAreZero = false;  // MXCSR accepts the denormals-are-zero bit
};

// Detected on first use; later calls answer the same object.
[[nodiscard]] const TCpuInfo& CpuInfo() noexcept;

// The vendor of a 12-character identification text (cvUnknown when not in the table).
[[nodiscard]] TCpuVendor CpuVendorOf(const char* text) noexcept;

}  // namespace vb
