#pragma once
// The optimised-primitives table.
//
// Bulk array and pixel-row operations run through one table of entry points
// that carry the names, parameters and meanings of the IPP functions of the
// same names. The table is filled from the shared library dsp_primv2_x64.dll
// when it is present (LoadPrimitives); every entry the library lacks, and the
// whole table natively or without the library, points at the built-in
// implementation compiled from the same sources. An entry is never null, so
// callers invoke them without checking:
//
//   vb::ippiCopy_8u_C4R(src, srcStep, dst, dstStep, vb::IppiSize{w, h});
//
// Conventions shared by every entry (those of IPP):
// - steps are in bytes, rows may be padded: a ROI narrower than the step
//   touches only roiSize.width pixels of each row;
// - a null pointer argument answers ippStsNullPtrErr, a length or ROI
//   dimension below 1 answers ippStsSizeErr, and nothing is written then;
// - "Sfs" operations compute exactly, multiply by 2^-scaleFactor (a negative
//   scale factor multiplies by 2^|scaleFactor|), round to nearest with halves
//   to even, and saturate to the destination type;
// - "_I" operations work in place on pSrcDst.
//
// Thread safety: the entries are pure functions of their arguments; the table
// itself is written only by LoadPrimitives/UnloadPrimitives at library load
// and unload, before and after every caller.

#include <cstdint>

namespace vb {

// ---- IPP-style types -------------------------------------------------------

using Ipp8u = uint8_t;
using Ipp8s = int8_t;
using Ipp16u = uint16_t;
using Ipp16s = int16_t;
using Ipp32u = uint32_t;
using Ipp32s = int32_t;
using Ipp64u = uint64_t;
using Ipp64s = int64_t;
using Ipp32f = float;
using Ipp64f = double;
using IppStatus = int;

struct IppiSize {
  int width;
  int height;
};
struct IppiPoint {
  int x;
  int y;
};
struct IppiRect {
  int x;
  int y;
  int width;
  int height;
};

struct IppLibraryVersion {
  int major;
  int minor;
  int majorBuild;
  int build;
  char targetCpu[4];
  const char* Name;
  const char* Version;
  const char* BuildDate;
};

// Status codes: 0 is success, negative values are errors (nothing done),
// positive values are warnings (the operation ran, something was odd).
enum : IppStatus {
  ippStsCpuNotSupportedErr = -9998,
  ippStsRoundModeNotSupportedErr = -213,
  ippStsNumThreadsErr = -107,
  ippStsAnchorErr = -34,
  ippStsMaskSizeErr = -33,
  ippStsResizeNoOperationErr = -24,
  ippStsResizeFactorErr = -23,
  ippStsInterpolationErr = -22,
  ippStsStepErr = -14,
  ippStsScaleRangeErr = -13,
  ippStsOutOfRangeErr = -11,
  ippStsDivByZeroErr = -10,
  ippStsMemAllocErr = -9,
  ippStsNullPtrErr = -8,
  ippStsSizeErr = -6,
  ippStsBadArgErr = -5,
  ippStsNoMemErr = -4,
  ippStsErr = -2,
  ippStsNoErr = 0,
  ippStsNoOperation = 1,
  ippStsSqrtNegArg = 3,
  ippStsWrongIntersectROI = 24,
};

enum IppRoundMode : int {
  ippRndZero = 0,      // truncate towards zero
  ippRndNear = 1,      // nearest, halves to even
  ippRndFinancial = 2  // nearest, halves away from zero
};

// Constant-alpha composition types; the *Premul forms take sources whose
// colours are already premultiplied.
enum IppiAlphaType : int {
  ippAlphaOver = 0,
  ippAlphaIn = 1,
  ippAlphaOut = 2,
  ippAlphaATop = 3,
  ippAlphaXor = 4,
  ippAlphaPlus = 5,
  ippAlphaOverPremul = 6,
  ippAlphaInPremul = 7,
  ippAlphaOutPremul = 8,
  ippAlphaATopPremul = 9,
  ippAlphaXorPremul = 10,
  ippAlphaPlusPremul = 11,
};

// Resize interpolation codes (the library's published values).
enum : int {
  IPPI_INTER_NN = 1,
  IPPI_INTER_LINEAR = 2,
  IPPI_INTER_CUBIC = 4,
  IPPI_INTER_CUBIC2P_BSPLINE = 5,
  IPPI_INTER_CUBIC2P_CATMULLROM = 6,
  IPPI_INTER_CUBIC2P_B05C03 = 7,
  IPPI_INTER_SUPER = 8,
  IPPI_INTER_LANCZOS = 16,
  IPPI_ANTIALIASING = 1 << 29,
  IPPI_SUBPIXEL_EDGE = 1 << 30,
  IPPI_SMOOTH_EDGE = static_cast<int>(1u << 31),
};

// ippiCopyManaged flags: hints only, the result is that of a plain copy.
enum : int {
  IPP_TEMPORAL_COPY = 0,
  IPP_NONTEMPORAL_STORE = 1,
  IPP_NONTEMPORAL_LOAD = 2,
};

// ---- The entries -----------------------------------------------------------
//
// X(name, parameter list): the 53 entries this system calls, in table order.
// The same list declares the table, names the library's exports and fills the
// built-in fall-back, so they cannot drift apart.
#define VB_PRIMITIVES(X)                                                                                   \
  X(ippsCopy_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len))                                             \
  X(ippsCopy_32s, (const Ipp32s* pSrc, Ipp32s* pDst, int len))                                             \
  X(ippsMove_8u, (const Ipp8u* pSrc, Ipp8u* pDst, int len))                                                \
  X(ippsZero_8u, (Ipp8u * pDst, int len))                                                                  \
  X(ippsSet_32s, (Ipp32s val, Ipp32s * pDst, int len))                                                     \
  X(ippsSet_64s, (Ipp64s val, Ipp64s * pDst, int len))                                                     \
  X(ippsConvert_32f32s_Sfs,                                                                                \
    (const Ipp32f* pSrc, Ipp32s* pDst, int len, IppRoundMode rndMode, int scaleFactor))                    \
  X(ippsAddC_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len))                                 \
  X(ippsAddC_32f_I, (Ipp32f val, Ipp32f * pSrcDst, int len))                                               \
  X(ippsSub_32f_I, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len))                                         \
  X(ippsSubCRev_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len))                              \
  X(ippsSubCRev_32f_I, (Ipp32f val, Ipp32f * pSrcDst, int len))                                            \
  X(ippsMul_32f, (const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len))                        \
  X(ippsMul_32f_I, (const Ipp32f* pSrc, Ipp32f* pSrcDst, int len))                                         \
  X(ippsMulC_32f, (const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len))                                 \
  X(ippsMulC_32f_I, (Ipp32f val, Ipp32f * pSrcDst, int len))                                               \
  X(ippsExp_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len))                                       \
  X(ippsSqr_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len))                                              \
  X(ippsSqr_32f_I, (Ipp32f * pSrcDst, int len))                                                            \
  X(ippsSqrt_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len))                                      \
  X(ippsSqrt_32f_A21, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len))                                      \
  X(ippsVectorSlope_32f, (Ipp32f * pDst, int len, Ipp64f offset, Ipp64f slope))                            \
  X(ippsThreshold_LT_32f_I, (Ipp32f * pSrcDst, int len, Ipp32f level))                                     \
  X(ippsThreshold_GT_32f, (const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level))                       \
  X(ippsThreshold_GT_32f_I, (Ipp32f * pSrcDst, int len, Ipp32f level))                                     \
  X(ippsThreshold_GT_32s_I, (Ipp32s * pSrcDst, int len, Ipp32s level))                                     \
  X(ippsAtan_32f_A11, (const Ipp32f* pSrc, Ipp32f* pDst, Ipp32s len))                                      \
  X(ippsOrC_32u_I, (Ipp32u val, Ipp32u * pSrcDst, int len))                                                \
  X(ippiSet_8u_C3R, (const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize))                    \
  X(ippiCopy_8u_C3R, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize))         \
  X(ippiCopy_8u_C4R, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize))         \
  X(ippiCopy_8u_C1C4R, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize))       \
  X(ippiCopy_8u_C3AC4R, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize))      \
  X(ippiCopy_8u_AC4C3R, (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize))      \
  X(ippiCopyManaged_8u_C1R,                                                                                \
    (const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, int flags))               \
  X(ippiAlphaPremul_8u_AC4IR, (Ipp8u * pSrcDst, int srcDstStep, IppiSize roiSize))                         \
  X(ippiAlphaCompC_8u_C3R,                                                                                 \
    (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2,       \
     Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType))                                 \
  X(ippiAlphaCompC_8u_C4R,                                                                                 \
    (const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2,       \
     Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType))                                 \
  X(ippiFilterBox_8u_C3IR,                                                                                 \
    (Ipp8u * pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor))           \
  X(ippiFilterBox_8u_C4IR,                                                                                 \
    (Ipp8u * pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor))           \
  X(ippiAddC_8u_C3IRSfs,                                                                                   \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor))             \
  X(ippiAddC_8u_C4IRSfs,                                                                                   \
    (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor))             \
  X(ippiSubC_8u_C3IRSfs,                                                                                   \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor))             \
  X(ippiSubC_8u_C4IRSfs,                                                                                   \
    (const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor))             \
  X(ippiMulC_8u_C3IRSfs,                                                                                   \
    (const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor))             \
  X(ippiResizeSqrPixel_8u_C1R, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,         \
                                Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, \
                                double xShift, double yShift, int interpolation, Ipp8u* pBuffer))          \
  X(ippiResizeSqrPixel_8u_C3R, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,         \
                                Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, \
                                double xShift, double yShift, int interpolation, Ipp8u* pBuffer))          \
  X(ippiResizeSqrPixel_8u_C4R, (const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,         \
                                Ipp8u* pDst, int dstStep, IppiRect dstRoi, double xFactor, double yFactor, \
                                double xShift, double yShift, int interpolation, Ipp8u* pBuffer))          \
  X(ippiResizeGetBufSize,                                                                                  \
    (IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pBufferSize))                 \
  X(ippiCopyConstBorder_8u_C3R,                                                                            \
    (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,   \
     int topBorderHeight, int leftBorderWidth, const Ipp8u value[3]))                                      \
  X(ippiCopyConstBorder_8u_C4R,                                                                            \
    (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,   \
     int topBorderHeight, int leftBorderWidth, const Ipp8u value[4]))                                      \
  X(ippiCopyReplicateBorder_8u_C3R,                                                                        \
    (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,   \
     int topBorderHeight, int leftBorderWidth))                                                            \
  X(ippiCopyReplicateBorder_8u_C4R,                                                                        \
    (const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,   \
     int topBorderHeight, int leftBorderWidth))

// Function-pointer types: vb::ippsCopy_32f_t and so on.
#define VB_PRIM_TYPE(name, params) using name##_t = IppStatus(*) params;
VB_PRIMITIVES(VB_PRIM_TYPE)
#undef VB_PRIM_TYPE

// The table itself: one pointer per entry, named as the function.
#define VB_PRIM_ENTRY(name, params) extern name##_t name;
VB_PRIMITIVES(VB_PRIM_ENTRY)
#undef VB_PRIM_ENTRY

// A whole set of implementations, used to fill the table and, in tests, to
// run the same cases on every variant.
struct TPrimitiveTable {
#define VB_PRIM_FIELD(name, params) name##_t name;
  VB_PRIMITIVES(VB_PRIM_FIELD)
#undef VB_PRIM_FIELD
};

inline constexpr int kPrimitiveCount = 53;

// The name of entry i in table order (0 <= i < kPrimitiveCount).
[[nodiscard]] const char* PrimitiveName(int i) noexcept;

// ---- Built-in implementations ---------------------------------------------

// The portable scalar reference: the meaning every variant must reproduce bit
// for bit.
[[nodiscard]] const TPrimitiveTable& ReferencePrimitives() noexcept;
// The fastest built-in set the processor runs (vector variants where they
// exist, the reference elsewhere).
[[nodiscard]] const TPrimitiveTable& BuiltinPrimitives() noexcept;

// ---- Loading ---------------------------------------------------------------

// Fills the table: first with the built-in set, then with every entry that
// dsp_primv2_x64.dll provides (by name, else "legacy90" + name; a name found
// under neither is reported as "IPP function not found: " + name on the
// debugger output). Resets the floating-point state afterwards. Answers true
// when the library was loaded and had every entry. Does nothing while the
// library is already loaded. Natively no library is looked for: false.
bool LoadPrimitives();
// Frees the library and points the table back at the built-in set.
void UnloadPrimitives();
// The library's module handle, null when it is not loaded (the vector
// renderer looks up its own export there).
[[nodiscard]] void* PrimitivesModule() noexcept;

}  // namespace vb
