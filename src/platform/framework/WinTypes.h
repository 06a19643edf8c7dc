// Win32 value types and the record layouts that travel in files, clipboard
// data and settings values. The stored formats come from a 32-bit Windows
// build, so every integer type here has its Win32 width (LONG is 32 bits even though
// `long` is 64 bits on this platform) and every stored record has its Windows
// size and packing (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// UINT, INT and BOOL are the compiler's own int types, not fixed-width ones. Records such as
// WINDOWPLACEMENT and LOGPEN rely on int being 32 bits, and their size checks fail to compile
// otherwise.
typedef unsigned int UINT;
typedef int INT;
typedef int BOOL;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char16_t WCHAR;  // UTF-16 code unit, as stored by Windows
typedef char TCHAR;      // narrow build: text is UTF-8 in this port
typedef float FLOAT;
typedef double DOUBLE;
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
// These follow the pointer width of the platform, so they must stay out of stored records: on a
// 64-bit build they take 8 bytes where the 32-bit records have 4.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef UINT* PUINT;
typedef BOOL* LPBOOL;

typedef UINT_PTR WPARAM;
// LPARAM and LRESULT are signed while WPARAM is unsigned, so a negative int widens with its sign
// in the first two.
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef COLORREF* LPCOLORREF;
typedef void* HANDLE;
typedef void* HGLOBAL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

// By Win32 convention this count includes the terminating zero, leaving 259 characters of path.
#define MAX_PATH 260

// Word and byte packing, with the Win32 results (unsigned halves).
constexpr WORD MAKEWORD(unsigned a, unsigned b) { return WORD((a & 0xFF) | ((b & 0xFF) << 8)); }
// A high half of 0x8000 or more makes the result negative: MAKELONG(1, 0x8000) is 0x80000001, read
// as -2147483647.
constexpr LONG MAKELONG(unsigned a, unsigned b) { return LONG(DWORD((a & 0xFFFF) | ((b & 0xFFFF) << 16))); }
// The wide parameter lets a WPARAM or LPARAM be passed whole; bits above the lower 32 are ignored
// by both LOWORD and HIWORD.
constexpr WORD LOWORD(DWORD_PTR l) { return WORD(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR l) { return WORD((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR w) { return BYTE(w & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR w) { return BYTE((w >> 8) & 0xFF); }
// The DWORD cast stops the sign of MAKELONG from spreading into the upper half of a 64-bit value:
// MAKELPARAM(0, 0xFFFF) is 0xFFFF0000, not 0xFFFFFFFFFFFF0000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores negative coordinates, which occur left of or above the origin: a low
// word of 0xFFF6 gives -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Colour words are 0x00BBGGRR.
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    // Components are masked, not clamped, so 256 becomes 0. RGB(255, 128, 0) gives 0x000080FF.
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
// The top byte marks how the word is to be read. The Get?Value functions ignore it, so on a
// PALETTEINDEX word they return bytes of the index, not colour components.
constexpr COLORREF PALETTERGB(unsigned r, unsigned g, unsigned b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(unsigned i) { return 0x01000000u | (i & 0xFFFF); }
// RGB() leaves the top byte zero, so no colour it builds can equal this value.
#define CLR_INVALID 0xFFFFFFFFu

// ---------------------------------------------------------------------------
// Geometry records

struct RECT {
    LONG left;
    LONG top;
    // In Win32 usage right and bottom lie just outside the rectangle, so the width is right - left
    // with no + 1.
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

struct POINTS {
    SHORT x;
    SHORT y;
};

struct WINDOWPLACEMENT {
    // Win32 expects the record's own size here, 44: three UINTs (12), two POINTs (16) and one RECT
    // (16).
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// ---------------------------------------------------------------------------
// Fonts

#define LF_FACESIZE 32

struct LOGFONTA {
    // In Win32 a negative height asks for a character height and a positive one for a cell height,
    // so the sign must survive any scaling.
    LONG lfHeight;
    LONG lfWidth;
    // Angles are in tenths of a degree: 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Starts at byte 28, after five LONGs and eight BYTEs. The 32 bytes include the terminating
    // zero, so a name has at most 31.
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONT* LPLOGFONT;

enum : LONG {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_EXTRALIGHT = 200,
    FW_ULTRALIGHT = 200,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_REGULAR = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_DEMIBOLD = 600,
    FW_BOLD = 700,
    FW_EXTRABOLD = 800,
    FW_ULTRABOLD = 800,
    FW_HEAVY = 900,
    FW_BLACK = 900,
};

// Separate groups share this enum and reuse the same numbers, so a value means something only for
// its own LOGFONT field. Pitch and family are combined in lfPitchAndFamily: VARIABLE_PITCH |
// FF_SWISS is 0x22.
enum : BYTE {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    OEM_CHARSET = 255,
    JOHAB_CHARSET = 130,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    RUSSIAN_CHARSET = 204,
    BALTIC_CHARSET = 186,

    OUT_DEFAULT_PRECIS = 0,
    OUT_STRING_PRECIS = 1,
    OUT_CHARACTER_PRECIS = 2,
    OUT_STROKE_PRECIS = 3,
    OUT_TT_PRECIS = 4,
    OUT_DEVICE_PRECIS = 5,
    OUT_RASTER_PRECIS = 6,
    OUT_TT_ONLY_PRECIS = 7,
    OUT_OUTLINE_PRECIS = 8,

    CLIP_DEFAULT_PRECIS = 0,
    CLIP_CHARACTER_PRECIS = 1,
    CLIP_STROKE_PRECIS = 2,
    CLIP_LH_ANGLES = 0x10,

    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,

    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,

    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
};

// ---------------------------------------------------------------------------
// Device-independent bitmaps

struct BITMAPINFOHEADER {
    // The leading size tells the header kinds apart: 40 for this one, 12 for BITMAPCOREHEADER.
    DWORD biSize;
    LONG biWidth;
    // A positive height means rows stored bottom-up, a negative one top-down, so take the absolute
    // value before computing sizes.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero stands for the full table of the bit depth, such as 256 entries at 8 bits per pixel.
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

#pragma pack(push, 2)
// Two-byte packing puts bfSize right after bfType, at offset 2. With default alignment it would
// move to 4 and the record would grow from 14 to 16 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

// Blue comes first, the reverse of a COLORREF's bytes in little-endian memory, so convert by
// component and do not copy the bytes across.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of any length that runs past the struct. Allocate for the real count: 16
    // colours need 40 + 16 * 4 = 104 bytes.
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

enum : DWORD {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
};

// ---------------------------------------------------------------------------
// Palettes, pens, brushes, transforms

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // Also the head of a longer array: 256 entries need 4 + 256 * 4 = 1028 bytes.
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

enum : BYTE {
    PC_RESERVED = 0x01,
    PC_EXPLICIT = 0x02,
    PC_NOCOLLAPSE = 0x04,
};

struct LOGPEN {
    UINT lopnStyle;
    // Win32 uses only x as the pen width; y is there for the layout.
    POINT lopnWidth;
    COLORREF lopnColor;
};

// lbHatch is a ULONG_PTR on Windows; the stored records come from a 32-bit
// program, so it is 32 bits wide here.
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    DWORD lbHatch;
};

// Maps a point as x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
};

// The PS_ values are bit groups to be combined and then separated with the masks: PS_GEOMETRIC |
// PS_ENDCAP_FLAT | PS_DASH is 0x10201, and PS_STYLE_MASK gives back 1. The BS_ and HS_ values are
// plain numbers, to be compared and not combined.
enum : UINT {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_ENDCAP_MASK = 0x00000F00,
    PS_JOIN_ROUND = 0x00000000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_JOIN_MASK = 0x0000F000,
    PS_COSMETIC = 0x00000000,
    PS_GEOMETRIC = 0x00010000,
    PS_TYPE_MASK = 0x000F0000,

    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = 1,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_INDEXED = 4,
    BS_DIBPATTERN = 5,
    BS_DIBPATTERNPT = 6,
    BS_PATTERN8X8 = 7,
    BS_DIBPATTERN8X8 = 8,

    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Stored layouts must match the 32-bit Windows records byte for byte.
static_assert(sizeof(RECT) == 16);
static_assert(sizeof(POINT) == 8);
static_assert(sizeof(SIZE) == 8);
static_assert(sizeof(POINTS) == 4);
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(sizeof(LOGFONTA) == 60);
static_assert(offsetof(LOGFONTA, lfFaceName) == 28);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
// Checked besides the size, because fields could change places without altering the total of 14.
static_assert(offsetof(BITMAPFILEHEADER, bfSize) == 2);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(RGBTRIPLE) == 3);
static_assert(sizeof(BITMAPINFO) == 44);
static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(LOGPALETTE) == 8);
static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(LOGBRUSH) == 12);
static_assert(sizeof(XFORM) == 24);
