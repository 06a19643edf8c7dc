// Metafile handles in the platform's shape: a Windows metafile (WMF) or an
// enhanced metafile (EMF) is a block of records held behind a handle. The
// handles are made from bytes, copied, handed back as bytes, played into a
// device context and deleted, with the platform's function names, so the
// picture classes read as they did on Windows.
//
// Every function that takes outside bytes checks the header and every
// record size against the bytes it was given before a record is used.
#pragma once

#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

#include <cstdint>
#include <vector>

class CDC;

struct GdiMetafileData;
struct GdiEnhMetafileData;
typedef GdiMetafileData* HMETAFILE;
typedef GdiEnhMetafileData* HENHMETAFILE;

// Clipboard form of a Windows metafile: mapping mode, extents, the handle.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};

// The standard metafile header (the first 18 bytes of a WMF).
#pragma pack(push, 2)
struct METAHEADER {
    WORD mtType;          // 1 memory, 2 disk
    WORD mtHeaderSize;    // in 16-bit words (9)
    WORD mtVersion;       // 0x0100 or 0x0300
    DWORD mtSize;         // whole metafile in 16-bit words
    WORD mtNoObjects;
    DWORD mtMaxRecord;    // in 16-bit words
    WORD mtNoParameters;
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);

// The header record of an enhanced metafile, as stored.
struct ENHMETAHEADER {
    DWORD iType;          // 1
    DWORD nSize;          // bytes of this record
    RECT rclBounds;      // device units of the reference device
    RECT rclFrame;       // 0.01 mm
    DWORD dSignature;     // " EMF"
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription;   // UTF-16 characters
    DWORD offDescription;
    DWORD nPalEntries;
    SIZE szlDevice;      // reference device, pixels
    SIZE szlMillimeters; // reference device, millimetres
};
static_assert(sizeof(ENHMETAHEADER) == 88);

enum : DWORD { ENHMETA_SIGNATURE = 0x464D4520 };

// ---- Windows metafiles ----------------------------------------------------

// A metafile made from a copy of the bytes; null when they do not start
// with a valid METAHEADER or, when the size field fits the bytes, the
// records up to the end record do not fit it. A size field larger than the
// bytes keeps the records present up to the end record or the last whole
// record (an end record is added when missing); the copy's size field is
// its own length.
HMETAFILE SetMetaFileBitsEx(UINT nSize, const BYTE* lpData);
// The metafile's byte count when lpData is null; otherwise copies the
// bytes when nSize holds them all and returns their count, else 0.
UINT GetMetaFileBitsEx(HMETAFILE hMF, UINT nSize, LPVOID lpData);
// A new handle with the same records; with a file name the bytes are also
// written there (null when that fails).
HMETAFILE CopyMetaFile(HMETAFILE hMF, LPCTSTR lpszFile);
BOOL DeleteMetaFile(HMETAFILE hMF);
// Plays the records into the DC with its current mapping. Objects and
// attributes the records change are put back when the play ends. Unknown
// records are skipped; FALSE when a record is malformed (what came before
// it stays drawn).
BOOL PlayMetaFile(CDC* pDC, HMETAFILE hMF);

// ---- Enhanced metafiles ---------------------------------------------------

// A metafile made from a copy of the bytes; null unless they start with a
// valid EMF header. When the header's byte count is not the length of
// whole records within the bytes, and differs from nSize, the records
// present are kept up to the end-of-file record or the last whole record
// (an end-of-file record is added when missing) and the copy's header
// counts them; a count equal to nSize with a record running past it is
// refused.
HENHMETAFILE SetEnhMetaFileBits(UINT nSize, const BYTE* lpData);
// Reads a whole .emf file; null when it cannot be read or is not valid.
HENHMETAFILE GetEnhMetaFile(LPCTSTR lpszPath);
UINT GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData);
// Copies at most nSize bytes of the header record; returns the count
// copied, or the header size when lpHeader is null.
UINT GetEnhMetaFileHeader(HENHMETAFILE hEMF, UINT nSize, ENHMETAHEADER* lpHeader);
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE hEMF, LPCTSTR lpszFile);
BOOL DeleteEnhMetaFile(HENHMETAFILE hEMF);
// Plays the records so that the picture's frame fills lpRect (logical
// units of the DC). The DC's state is the same afterwards. Unknown records
// are skipped; FALSE when a record is malformed.
BOOL PlayEnhMetaFile(CDC* pDC, HENHMETAFILE hEMF, LPCRECT lpRect);

// The records of a handle, for the players and for tests.
const std::vector<BYTE>* GetMetaFileBytes(HMETAFILE hMF);
const std::vector<BYTE>* GetEnhMetaFileBytes(HENHMETAFILE hEMF);
// True when the handle was made from bytes that end before the end record
// (a cut file): what the missing records would draw is not there.
bool IsMetaFileCut(HMETAFILE hMF);
bool IsEnhMetaFileCut(HENHMETAFILE hEMF);
// Wrap bytes already checked by the recorder.
HMETAFILE MakeMetaFileHandle(std::vector<BYTE> bytes);
HENHMETAFILE MakeEnhMetaFileHandle(std::vector<BYTE> bytes);
// Structure checks of bytes as the makers keep them (counts exact), for
// the players.
bool IsValidMetaFileBytes(const BYTE* p, size_t n);
bool IsValidEnhMetaFileBytes(const BYTE* p, size_t n);
