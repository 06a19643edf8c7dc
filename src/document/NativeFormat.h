// The native document file: a compound file with the summary information, a
// stored preview and the "Contents" stream holding the document.
//
// "Contents" starts with a container schema. Files written before the
// container existed (schema 16 and below) hold the body right away; 17 holds
// the older compressed body; 18 and 19 a header and the compressed body; 20
// a header and the body. Anything newer is refused rather than misread.
#pragma once

#include <memory>

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"

class CArchive;
class CCrestollDoc;
class TCBitmap;
class TCFFStorage;
struct KitBitmapList;

// The canvas size written ahead of the body, so that file previews can show
// it without reading the document.
class CCrestollDocHeader : public CObject {
    DECLARE_SERIAL(CCrestollDocHeader)
public:
    static constexpr int nSchema = 10;

    CCrestollDocHeader() = default;
    CCrestollDocHeader(int width, int height) : m_nWidth(width), m_nHeight(height) {}

    // Schema, then width and height.
    void Serialize(CArchive& ar) override;

    int m_nWidth = 0;
    int m_nHeight = 0;
};

namespace NativeFormat {

constexpr const char* kContentsStream = "Contents";
// What this program writes and the newest it reads.
constexpr int kContentsSchema = 20;
constexpr int kBodySchema = 20;
// Container schemas of the older layouts.
constexpr int kLastBareBodySchema = 16;
constexpr int kCompressedSchema = 17;
constexpr int kFirstHeaderSchema = 18;
// The value the writer sets in the stream object behind the archive.
constexpr int kStreamTag = 11;
// Side of the square the preview is fitted into.
constexpr int kPreviewBox = 100;

// The header of a stored document, or null (no "Contents", a schema-17 file,
// an unreadable or implausible header). Never throws.
std::unique_ptr<CCrestollDocHeader> ReadDocHeader(TCFFStorage& storage);
std::unique_ptr<CCrestollDocHeader> ReadDocHeader(const char* path);

// The preview size of a canvas: 100 x 100 with the shorter side reduced to
// keep the aspect.
CSize PreviewSize(CSize canvas);

// The thumbnail of a still picture: the visible layers over white.
std::unique_ptr<TCBitmap> MakeThumbnail(CCrestollDoc& doc);
// The frames of an animation, each fitted into the preview box, with their
// delays and disposal.
std::unique_ptr<KitBitmapList> MakeFramePreviewList(CCrestollDoc& doc);

// Tells the user that opening or saving `path` failed, with the reason.
void ReportSaveLoadFailure(const char* path, bool saving, const CString& reason);
// The text of the last failure reported (tests and the shell's status).
const CString& GetLastFailure();

}  // namespace NativeFormat
