/*
 * Identifies the processor once and keeps the answer for the life of the process. CpuInfo runs
 * Detect on first use; Detect reads the CPUID leaves in turn, each guarded by the highest leaf
 * reported, and derives vendor, model, feature flags, cache sizes and instruction class. On other
 * architectures Detect does nothing and the defaults of TCpuInfo stand.
 */
#include "util/CpuCaps.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VB_HAVE_CPUID 1
#endif

namespace vb {
namespace {

struct TVendorName {
  const char* text;
  TCpuVendor vendor;
};
// Vendor names are exactly 12 characters, so the trailing spaces count in the comparison.
constexpr TVendorName kVendors[] = {
    {"GenuineIntel", cvIntel},   {"AuthenticAMD", cvAMD},    {"CyrixInstead", cvCyrix},
    {"CentaurHauls", cvCentaur}, {"NexGenDriven", cvNexGen}, {"GenuineTMx86", cvTransmeta},
    {"RiseRiseRise", cvRise},    {"UMC UMC UMC ", cvUMC},    {"SiS SiS SiS ", cvSiS},
    {"Geode by NSC", cvNSC},     {"HygonGenuine", cvHygon},
};

#ifdef VB_HAVE_CPUID
// r receives eax, ebx, ecx and edx in that order. The sub-leaf matters for leaves 4 and 7.
void Cpuid(uint32_t leaf, uint32_t sub, uint32_t r[4]) { __cpuid_count(leaf, sub, r[0], r[1], r[2], r[3]); }

// Raises an invalid-opcode fault unless the system has enabled XSAVE, so the caller must test that
// bit first.
uint64_t Xgetbv0() {
  uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
}

// FXSAVE needs a 16-byte aligned area of 512 bytes and stores the mask of permitted MXCSR bits at
// offset 28; bit 6 is denormals-are-zero.
bool MxcsrAcceptsDaz() {
  alignas(16) uint8_t area[512];
  std::memset(area, 0, sizeof area);
  __asm__ volatile("fxsave %0" : "=m"(area));
  uint32_t mask;
  std::memcpy(&mask, area + 28, 4);
  if (mask == 0) mask = 0xFFBF;  // processors that leave the field empty lack the bit
  return (mask & 0x40) != 0;
}

void Detect(TCpuInfo& c) {
  uint32_t r[4];
  if (__get_cpuid_max(0, nullptr) == 0) return;
  Cpuid(0, 0, r);
  const uint32_t maxLeaf = r[0];
  // The name is spread over ebx, edx and ecx, in that order, not in register order.
  std::memcpy(c.VendorText, &r[1], 4);
  std::memcpy(c.VendorText + 4, &r[3], 4);
  std::memcpy(c.VendorText + 8, &r[2], 4);
  c.Vendor = CpuVendorOf(c.VendorText);
  if (maxLeaf < 1) return;
  Cpuid(1, 0, r);
  const uint32_t eax = r[0], ecx = r[2], edx = r[3];
  c.Stepping = eax & 0xF;
  c.Model = (eax >> 4) & 0xF;
  c.Family = (eax >> 8) & 0xF;
  // The extended fields count only for certain families. For eax = 0x000306C3 the family is 6 and
  // the model 0xC + (3 << 4) = 0x3C.
  if (c.Family == 0xF) c.Family += (eax >> 20) & 0xFF;
  if (c.Family == 6 || c.Family >= 0xF) c.Model += ((eax >> 16) & 0xF) << 4;
  uint32_t f = 0;
  if (edx & (1u << 0)) f |= cfFPU;
  if (edx & (1u << 4)) f |= cfTSC;
  if (edx & (1u << 8)) f |= cfCX8;
  // The first model of family 6 reports the fast system call it cannot use.
  if ((edx & (1u << 11)) && !(c.Family == 6 && c.Model < 3 && c.Stepping < 3)) f |= cfSEP;
  if (edx & (1u << 15)) f |= cfCMOV;
  if (edx & (1u << 23)) f |= cfMMX;
  if (edx & (1u << 24)) f |= cfFXSR;
  if (edx & (1u << 25)) f |= cfSSE;
  if (edx & (1u << 26)) f |= cfSSE2;
  if (ecx & (1u << 0)) f |= cfSSE3;
  if ((ecx & (1u << 3)) && c.Vendor == cvIntel) f |= cfMONITOR;
  if (ecx & (1u << 9)) f |= cfSSSE3;
  if (ecx & (1u << 13)) f |= cfCX16;
  // Bit 27 must be tested first, since it permits Xgetbv0. The value 6 means that the system saves
  // both XMM and YMM registers; without that AVX cannot be used even if the processor has it.
  const bool osYmm = (ecx & (1u << 27)) && (Xgetbv0() & 6) == 6;
  if ((ecx & (1u << 28)) && osYmm) f |= cfAVX;
  // Requiring cfAVX passes the operating system check on to AVX2.
  if (maxLeaf >= 7 && (f & cfAVX)) {
    Cpuid(7, 0, r);
    c.Avx2 = (r[1] & (1u << 5)) != 0;
  }
  Cpuid(0x80000000u, 0, r);
  const uint32_t maxExt = r[0];
  if (maxExt >= 0x80000001u) {
    Cpuid(0x80000001u, 0, r);
    if (r[3] & (1u << 29)) f |= cfLM;
    if (r[3] & (1u << 22)) f |= cfMMXExt;
    if (r[3] & (1u << 30)) f |= cf3DNowExt;
    if (r[3] & (1u << 31)) f |= cf3DNow;
  }
  if (c.Vendor == cvIntel && maxLeaf >= 4) {
    for (uint32_t i = 0; i < 16; ++i) {
      Cpuid(4, i, r);
      const uint32_t type = r[0] & 0x1F, level = (r[0] >> 5) & 7;
      if (type == 0) break;
      // Ways, partitions, line size and sets are each stored less one: 8 * 1 * 64 * 64 = 32768
      // bytes, or 32 KB.
      const uint32_t bytes =
          (((r[1] >> 22) & 0x3FF) + 1) * (((r[1] >> 12) & 0x3FF) + 1) * ((r[1] & 0xFFF) + 1) * (r[2] + 1);
      if (level == 1 && type == 1) c.L1DataCacheKB = static_cast<int>(bytes / 1024);
      if (level == 2) c.L2CacheKB = static_cast<int>(bytes / 1024);
    }
  } else {
    if (maxExt >= 0x80000005u) {
      Cpuid(0x80000005u, 0, r);
      // These extended leaves give the sizes directly in KB, in the top byte here and in the upper
      // half for the second level.
      c.L1DataCacheKB = static_cast<int>(r[2] >> 24);
    }
    if (maxExt >= 0x80000006u) {
      Cpuid(0x80000006u, 0, r);
      c.L2CacheKB = static_cast<int>(r[2] >> 16);
    }
  }
  c.Flags = f;
  // Tested from the newest set down, so the highest one present decides.
  c.CpuClass = (f & cfAVX)     ? ccAVX
               : (f & cfSSSE3) ? ccSSSE3
               : (f & cfSSE3)  ? ccSSE3
               : (f & cfSSE2)  ? ccSSE2
               : (f & cfSSE)   ? ccSSE
               : (f & cfMMX)   ? ccMMX
                               : ccX87;
  // The flag is tested first because FXSAVE may not be executed without it.
  c.DenormalsAreZero = (f & cfFXSR) && MxcsrAcceptsDaz();
}
#else
void Detect(TCpuInfo&) {}
#endif

}  // namespace

// Compares at most 12 characters, so a full-length name needs no terminator. Null and unlisted
// names give cvUnknown.
TCpuVendor CpuVendorOf(const char* text) noexcept {
  if (!text) return cvUnknown;
  for (const auto& v : kVendors)
    if (std::strncmp(text, v.text, 12) == 0) return v.vendor;
  return cvUnknown;
}

const TCpuInfo& CpuInfo() noexcept {
  // A local static is initialised once even when several threads make the first call together.
  static const TCpuInfo info = [] {
    TCpuInfo c;
    Detect(c);
    return c;
  }();
  return info;
}

}  // namespace vb
