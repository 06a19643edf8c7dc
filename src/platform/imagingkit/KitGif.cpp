// GIF through giflib: every frame with its offset, delay, disposal,
// transparent index and palette, and the NETSCAPE2.0 loop count.
#include <algorithm>
#include <gif_lib.h>

#include <cstring>
#include <string>

#include "platform/imagingkit/KitInternal.h"
#include "platform/imagingkit/KitParallel.h"

using namespace kit;

namespace {

// Read position over a buffer the caller owns. ReadFn clamps each step, so pos never passes size
// and size - pos cannot wrap.
struct MemIn {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// giflib's input callback. A short count is how giflib learns that the data has ended: with 10
// bytes left and 255 asked for, this returns 10, then 0.
int ReadFn(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<MemIn*>(gif->UserData);
  if (n < 0) return 0;
  size_t k = std::min(size_t(n), in->size - in->pos);
  std::memcpy(out, in->data + in->pos, k);
  in->pos += k;
  return int(k);
}

// Closes the decoder on whichever return path Walk takes, so its early returns need no cleanup.
struct GifReader {
  GifFileType* gif = nullptr;
  ~GifReader() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

// giflib's words for its last error.
std::string GifWords(int error) {
  // The lookup gives null for a code giflib does not know, and a std::string must not be built
  // from null.
  const char* text = GifErrorString(error);
  return text ? text : "damaged GIF data";
}

// First row and row step of the four interlace passes, shared by load and save. For height 10 the
// order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
const int kInterlaceStart[4] = {0, 4, 2, 1};
const int kInterlaceStep[4] = {8, 8, 4, 2};

// Walks the records. With `list` null only counts frames (image data skipped
// undecoded), noting each frame's place in `layout` when given; otherwise
// decodes every frame into the list. Data that ends or breaks after
// something was decoded keeps what came before (a cut frame keeps its
// decoded rows) and is reported as incomplete. A frame reaching outside the
// logical screen is whole all the same: what lies outside is simply not
// shown.
int Walk(const uint8_t* data, size_t size, KitBitmapList* list, int& frames, int& loop,
         KitPageLayout* layout = nullptr) {
  // giflib keeps a pointer to this local, so it is declared before the reader and outlives the
  // closing of the decoder.
  MemIn in{data, size, 0};
  GifReader r;
  int err = 0;
  r.gif = DGifOpen(&in, ReadFn, &err);
  if (!r.gif) {
    ReportMessage(GifWords(err));
    return KIT_INVALID_FORMAT;
  }
  GifFileType* gif = r.gif;
  // Information and layout give a screen too large to hold as it is, so
  // that the caller can say how large; only a load refuses it.
  int rc = KitCheckDimensions(gif->SWidth, gif->SHeight, 8);
  if (rc != KIT_SUCCESS && (list || gif->SWidth <= 0 || gif->SHeight <= 0)) return rc;
  frames = 0;
  loop = KIT_LOOP_NONE;
  // Graphic control data arrives in an extension ahead of its image, so it is held here until the
  // next image record uses it.
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  if (list) {
    list->width = gif->SWidth;
    list->height = gif->SHeight;
  }
  if (layout) {
    layout->width = gif->SWidth;
    layout->height = gif->SHeight;
  }
  for (;;) {
    GifRecordType type;
    // A file that merely lacks its terminator ends here: after three good frames the three are
    // kept and reported as incomplete, while before the first frame there is nothing to keep and
    // the call fails.
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      if (frames == 0) {
        ReportMessage(GifWords(gif->Error));
        return KIT_INVALID_FORMAT;
      }
      ReportIncomplete(GifWords(gif->Error));
      break;
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
        ReportMessage(GifWords(gif->Error));
        return KIT_INVALID_FORMAT;
      }
      bool netscape = false;
      // In a giflib block ext[0] is the byte count and the payload starts at ext[1], so the length
      // is tested before any payload byte is used.
      if (ext && code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
      if (ext && code == APPLICATION_EXT_FUNC_CODE && ext[0] == 11 &&
          (std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(ext + 1, "ANIMEXTS1.0", 11) == 0))
        netscape = true;
      // Every sub-block has to be consumed, even for extensions that are ignored, or the next
      // record type would be read from the middle of this one.
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
          ReportMessage(GifWords(gif->Error));
          return KIT_INVALID_FORMAT;
        }
        // Sub-block 1 holds the repeat count, low byte first: the bytes 3, 1, 44, 1 give 44 + 256
        // = 300. A later loop block replaces an earlier one.
        if (ext && netscape && ext[0] >= 3 && ext[1] == 1) loop = ext[2] | ext[3] << 8;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      ReportMessage(GifWords(gif->Error));
      return KIT_INVALID_FORMAT;
    }
    const GifImageDesc& d = gif->Image;
    rc = KitCheckDimensions(d.Width, d.Height, 8);
    // A frame with a zero side counts as a malformed file; other refused sizes keep the code from
    // the check.
    if (rc != KIT_SUCCESS) return rc == KIT_INVALID_DIMENSIONS && (d.Width == 0 || d.Height == 0) ? KIT_INVALID_FORMAT : rc;
    // The GIF field has room for 0 to 7 but only 0 to 3 are defined, so a stored 5 becomes 0.
    const int disposal = gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? gcb.DisposalMode : 0;
    if (!list) {
      if (layout) layout->pages.push_back(KitPageInfo{d.Left, d.Top, d.Width, d.Height, disposal});
      int codeSize = 0;
      GifByteType* block = nullptr;
      // Steps over the compressed blocks without unpacking them; a null block marks the end of the
      // image and leaves the reader at the next record.
      bool cut = DGifGetCode(gif, &codeSize, &block) == GIF_ERROR;
      while (block && !cut) cut = DGifGetCodeNext(gif, &block) == GIF_ERROR;
      if (cut) {
        // Counted as the load counts it: a cut frame keeps what it holds.
        ReportIncomplete(GifWords(gif->Error));
        ++frames;
        break;
      }
    } else {
      KitBitmap b;
      rc = KitCreateBitmap(b, d.Width, d.Height, 8);
      if (rc != KIT_SUCCESS) return rc;
      // A frame's own colour table takes precedence over the file's global one.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (map) {
        // Filled out to 256 entries so that every possible pixel byte has a palette entry, even
        // when the stored table is shorter.
        b.palette.assign(256, KitRGBQuad{});
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
          b.palette[size_t(i)] = {map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
      }
      int rowsRead = 0;
      bool cut = false;
      auto readRow = [&](int y) {
        // A row that fails is not counted, and setting cut stops both the row loop and the pass
        // loop.
        cut = DGifGetLine(gif, b.Row(y), d.Width) == GIF_ERROR;
        if (!cut) ++rowsRead;
      };
      if (d.Interlace) {
        for (int pass = 0; pass < 4 && !cut; ++pass)
          for (int y = kInterlaceStart[pass]; y < d.Height && !cut; y += kInterlaceStep[pass]) readRow(y);
      } else {
        for (int y = 0; y < d.Height && !cut; ++y) readRow(y);
      }
      if (cut) {
        const int error = gif->Error;
        // Only a first frame without a single complete row fails the load. One good row is enough
        // to keep it, and a later cut frame is appended even with none.
        if (frames == 0 && rowsRead == 0) {
          ReportMessage(GifWords(error));
          return KIT_INVALID_FORMAT;
        }
        ReportIncomplete(GifWords(error));
      }
      // NO_TRANSPARENT_COLOR is negative and fails this test. The index is stored with the
      // KIT_PALETTE_INDEX tag, which TransparentIndex recognises on saving.
      if (gcb.TransparentColor >= 0 && gcb.TransparentColor < 256) {
        b.hasTransparentColour = true;
        b.transparentColour = KIT_PALETTE_INDEX | uint32_t(gcb.TransparentColor);
      }
      // GIF delays are in hundredths of a second and list delays in milliseconds, so 7 becomes 70.
      // The bitmap is moved from and must not be used after this.
      rc = KitListAppendMove(*list, std::move(b), gcb.DelayTime * 10, disposal, d.Left, d.Top);
      if (rc != KIT_SUCCESS) return rc;
      if (cut) {
        ++frames;
        break;
      }
    }
    ++frames;
    // Control data applies to one image only; without this reset a frame lacking its own would
    // inherit the previous delay, disposal and transparency.
    gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (frames == 0) return KIT_INVALID_FORMAT;
  if (list) list->loop = loop;
  return KIT_SUCCESS;
}

}  // namespace

// Walks the whole file in counting mode, since GIF stores no frame count. On failure info is left
// untouched.
int kit::GifInfo(const uint8_t* data, size_t size, KitFileInfo& info) {
  int frames = 0, loop = KIT_LOOP_NONE;
  int rc = Walk(data, size, nullptr, frames, loop);
  if (rc != KIT_SUCCESS) return rc;
  MemIn in{data, size, 0};
  (void)in;
  info.format = KIT_FORMAT_GIF;
  // The logical screen size sits at fixed offsets 6 and 8 of the header. Reading them directly
  // relies on Walk having succeeded, which shows the header is present.
  info.width = Le16(data + 6);
  info.height = Le16(data + 8);
  info.bitsPerPixel = 8;
  info.pageCount = frames;
  info.compression = KIT_COMPRESSION_LZW;
  info.colourOrder = KIT_ORDER_RGB;
  info.loop = loop;
  return KIT_SUCCESS;
}

// Collects into a local layout and moves it out on success, so a failed walk leaves the caller's
// layout as it was.
int kit::GifPages(const uint8_t* data, size_t size, KitPageLayout& layout) {
  int frames = 0, loop = KIT_LOOP_NONE;
  KitPageLayout out;
  int rc = Walk(data, size, nullptr, frames, loop, &out);
  if (rc != KIT_SUCCESS) return rc;
  // A cut last frame counts as the load counts it.
  out.pages.resize(size_t(frames));
  layout = std::move(out);
  return KIT_SUCCESS;
}

// The caller's list is replaced only on success. A partly decoded file also counts as success and
// is marked through the load report.
int kit::GifLoadList(const uint8_t* data, size_t size, KitBitmapList& list) {
  KitBitmapList out;
  int frames = 0, loop = KIT_LOOP_NONE;
  int rc = Walk(data, size, &out, frames, loop);
  if (rc != KIT_SUCCESS) return rc;
  list = std::move(out);
  return KIT_SUCCESS;
}

namespace {

// giflib's output callback. An exception must not travel through the C library, so a failed
// allocation becomes a short count, which giflib treats as a write error.
int WriteFn(GifFileType* gif, const GifByteType* data, int n) {
  auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
  try {
    v->insert(v->end(), data, data + n);
  } catch (...) {
    return 0;
  }
  return n;
}

// Closes the encoder on early returns; the success path clears gif first because it needs the
// result of closing.
struct GifWriter {
  GifFileType* gif = nullptr;
  ~GifWriter() {
    int err = 0;
    if (gif) EGifCloseFile(gif, &err);
  }
};

struct MapHolder {
  ColorMapObject* map = nullptr;
  ~MapHolder() {
    if (map) GifFreeMapObject(map);
  }
};

// GIF colour tables hold a power of two entries, so the size is rounded up and the rest filled
// with black: 5 colours with 12 needed give 16 entries. The limit is 256.
ColorMapObject* MakeMap(const std::vector<KitRGBQuad>& pal, int needed) {
  int n = std::max<int>(int(pal.size()), needed);
  int size = 2;
  while (size < n && size < 256) size <<= 1;
  std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
  for (int i = 0; i < size && i < int(pal.size()); ++i)
    colours[size_t(i)] = {pal[size_t(i)].red, pal[size_t(i)].green, pal[size_t(i)].blue};
  return GifMakeMapObject(size, colours.data());
}

// Handles both forms of transparent colour: a tagged palette index is returned directly, and a
// colour with red in the low byte is looked up, first match winning. Without a match the frame is
// written with no transparency.
int TransparentIndex(const KitBitmap& b) {
  if (!b.hasTransparentColour) return NO_TRANSPARENT_COLOR;
  if ((b.transparentColour & 0xFF000000u) == KIT_PALETTE_INDEX) return int(b.transparentColour & 0xFF);
  for (size_t i = 0; i < b.palette.size(); ++i) {
    const KitRGBQuad& q = b.palette[i];
    if ((uint32_t(q.red) | uint32_t(q.green) << 8 | uint32_t(q.blue) << 16) == (b.transparentColour & 0xFFFFFF))
      return int(i);
  }
  return NO_TRANSPARENT_COLOR;
}

}  // namespace

int kit::GifSaveList(const KitBitmapList& list, const KitSaveOptions& options, std::vector<uint8_t>& out) {
  if (list.items.empty()) return KIT_INVALID_PARAMETER;
  int screenW = list.width, screenH = list.height;
  // All frames are checked before anything is written. The screen grows to hold them: width 100
  // with a 50-wide frame at left 80 becomes 130. 65535 is the largest value GIF's 16-bit fields
  // hold.
  for (const KitListItem& it : list.items) {
    if (it.bitmap.IsEmpty() || it.bitmap.bitsPerPixel > 8) return KIT_BAD_BITMAP;
    if (it.left < 0 || it.top < 0 || it.left + it.bitmap.width > 65535 || it.top + it.bitmap.height > 65535)
      return KIT_INVALID_DIMENSIONS;
    screenW = std::max(screenW, it.left + it.bitmap.width);
    screenH = std::max(screenH, it.top + it.bitmap.height);
  }
  // Declared before the writer because closing the encoder still writes into it.
  std::vector<uint8_t> bytes;
  int err = 0;
  GifWriter w;
  w.gif = EGifOpen(&bytes, WriteFn, &err);
  if (!w.gif) return KIT_NO_MEMORY;
  EGifSetGifVersion(w.gif, true);
  MapHolder global;
  if (!options.globalPalette.empty()) global.map = MakeMap(options.globalPalette, 2);
  if (EGifPutScreenDesc(w.gif, screenW, screenH, 8, 0, global.map) == GIF_ERROR) return KIT_FILE_WRITE;
  // A loop count in the options overrides the list's. If both are KIT_LOOP_NONE no loop extension
  // is written and the animation plays once.
  int loop = options.loop != KIT_LOOP_NONE ? options.loop : list.loop;
  if (loop >= 0) {
    const GifByteType sub[3] = {1, GifByteType(loop & 0xFF), GifByteType((loop >> 8) & 0xFF)};
    if (EGifPutExtensionLeader(w.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(w.gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(w.gif, 3, sub) == GIF_ERROR || EGifPutExtensionTrailer(w.gif) == GIF_ERROR)
      return KIT_FILE_WRITE;
  }
  std::vector<GifPixelType> line;
  for (const KitListItem& it : list.items) {
    const KitBitmap& b = it.bitmap;
    GraphicsControlBlock gcb;
    gcb.DisposalMode = it.disposal;
    gcb.UserInputFlag = false;
    // Milliseconds to hundredths, rounded to nearest: 44 gives 4 and 45 gives 5.
    gcb.DelayTime = std::min((it.delay + 5) / 10, 65535);
    gcb.TransparentColor = TransparentIndex(b);
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(w.gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_ERROR) return KIT_FILE_WRITE;
    // The highest index in use decides how much palette to write and whether the global table
    // suffices. Threads keep their own maximum, merged at the end.
    int maxIndex = 0;
    line.assign(size_t(b.width), 0);
#pragma omp parallel for schedule(static) reduction(max : maxIndex) \
    if (size_t(b.bytesPerLine) * size_t(b.height) >= kit::kParallelFromBytes)
    for (int y = 0; y < b.height; ++y) {
      const uint8_t* row = b.Row(y);
      if (b.bitsPerPixel == 8) maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + b.width));
      else
        for (int x = 0; x < b.width; ++x) maxIndex = std::max(maxIndex, IndexAt(row, b.bitsPerPixel, x));
    }
    std::vector<KitRGBQuad> pal = b.palette;
    if (pal.empty()) pal = KitGreyPalette(b.bitsPerPixel);
    MapHolder local;
    // The global table serves a frame whose palette begins with the same colours and whose pixels
    // stay inside it. With 16 global colours, a highest index of 15 can share it but 20 needs a
    // local table.
    bool useGlobal = global.map && pal.size() >= options.globalPalette.size() &&
                     std::equal(options.globalPalette.begin(), options.globalPalette.end(), pal.begin(),
                                [](const KitRGBQuad& a, const KitRGBQuad& c) {
                                  return a.red == c.red && a.green == c.green && a.blue == c.blue;
                                }) &&
                     maxIndex < global.map->ColorCount;
    if (!useGlobal) {
      // Palette entries beyond the last one used need not be written.
      std::vector<KitRGBQuad> used(pal.begin(), pal.begin() + std::min<size_t>(pal.size(), size_t(maxIndex) + 1));
      // Keeps the transparent index inside the table even if no pixel uses it: highest index 3
      // with transparent index 10 keeps 11 entries, which MakeMap rounds to 16.
      if (gcb.TransparentColor >= 0 && size_t(gcb.TransparentColor) < pal.size() && size_t(gcb.TransparentColor) >= used.size())
        used.assign(pal.begin(), pal.begin() + gcb.TransparentColor + 1);
      local.map = MakeMap(used, maxIndex + 1);
      if (!local.map) return KIT_NO_MEMORY;
    }
    // A null local map tells giflib that the frame uses the global table.
    if (EGifPutImageDesc(w.gif, it.left, it.top, b.width, b.height, options.interlaced, local.map) == GIF_ERROR)
      return KIT_FILE_WRITE;
    auto putRow = [&](int y) {
      uint8_t* row = b.Row(y);
      // giflib reads the line only; 8-bit rows go out as they are.
      if (b.bitsPerPixel == 8) return EGifPutLine(w.gif, row, b.width) != GIF_ERROR;
      // giflib takes one byte per pixel, so packed rows are expanded into the shared line buffer
      // first.
      for (int x = 0; x < b.width; ++x) line[size_t(x)] = GifPixelType(IndexAt(row, b.bitsPerPixel, x));
      return EGifPutLine(w.gif, line.data(), b.width) != GIF_ERROR;
    };
    if (options.interlaced) {
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kInterlaceStart[pass]; y < b.height; y += kInterlaceStep[pass])
          if (!putRow(y)) return KIT_FILE_WRITE;
    } else {
      for (int y = 0; y < b.height; ++y)
        if (!putRow(y)) return KIT_FILE_WRITE;
    }
  }
  GifFileType* gif = w.gif;
  // Ownership is dropped before closing by hand so the destructor cannot close twice. Closing
  // writes the trailer and can fail, so out is assigned only afterwards.
  w.gif = nullptr;
  if (EGifCloseFile(gif, &err) == GIF_ERROR) return KIT_FILE_WRITE;
  out = std::move(bytes);
  return KIT_SUCCESS;
}
