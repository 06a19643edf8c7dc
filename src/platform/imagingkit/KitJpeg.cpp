// JPEG through libjpeg-turbo. Errors leave through error_exit by longjmp,
// so the functions that set the jump point hold no objects with destructors.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imagingkit/KitInternal.h"

using namespace kit;

namespace {

// `pub` has to stay the first member. libjpeg only knows the `jpeg_error_mgr` it was given, and
// ErrorExit and EmitMessage cast that pointer back to reach `jump` and the damage fields.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  // The first warning that lost picture data, in libjpeg's words.
  bool damaged;
  char damage[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, so control jumps to the setjmp of whichever
// function is running. Only decoding errors reach the load report; a failed save answers with its
// return code alone.
void ErrorExit(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    char text[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, text);
    ReportMessage(text);
  }
  longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void OutputMessage(j_common_ptr) {}

// Warnings after which the rest of the picture is not the file's (libjpeg
// fills what it could not decode with grey); others are harmless.
void EmitMessage(j_common_ptr cinfo, int level) {
  // Levels of 0 and above are trace messages; warnings come as -1.
  if (level >= 0) return;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  ++err->pub.num_warnings;
  switch (err->pub.msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
      // One damaged spot often sets off further warnings, so the first one's text is kept.
      if (!err->damaged) {
        err->damaged = true;
        err->pub.format_message(cinfo, err->damage);
      }
      break;
    default:
      break;
  }
}

// `created` guards the destructor: when creation itself fails, cinfo was never set up and must not
// be destroyed.
struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  bool created = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Leaves the decoder just past the header, with size, component count and colour space known and
// no pixels decoded. The memory source keeps a pointer into `data` instead of copying it, so the
// bytes must outlive the decoder's use.
int ReadHeader(Decoder& d, const uint8_t* data, size_t size) {
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = ErrorExit;
  d.err.pub.output_message = OutputMessage;
  d.err.pub.emit_message = EmitMessage;
  d.err.damaged = false;
  // The jump is armed before creation because jpeg_create_decompress can already fail through
  // ErrorExit.
  if (setjmp(d.err.jump)) return KIT_INVALID_FORMAT;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  jpeg_mem_src(&d.cinfo, data, (unsigned long)size);
  // APP2 segments carry the ICC profile, in pieces.
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d.cinfo, TRUE);
  return KIT_SUCCESS;
}

int DpiOf(const jpeg_decompress_struct& c) {
  // JFIF unit 1 is dots per inch and 2 dots per centimetre, rounded: 118 per cm gives (118 * 254 +
  // 50) / 100 = 300. Unit 0 states only an aspect ratio and falls through to 96.
  if (c.saw_JFIF_marker && c.X_density > 0) {
    if (c.density_unit == 1) return c.X_density;
    if (c.density_unit == 2) return int((c.X_density * 254 + 50) / 100);
  }
  return 96;
}

// The profile the APP2 segments hold, joined; must run before the decode,
// which frees the saved segments. Null when there is none.
int ReadProfile(Decoder& d, JOCTET** profile, unsigned int* length) {
  *profile = nullptr;
  *length = 0;
  // Each function that calls into libjpeg arms the jump anew, since the earlier setjmp's frame is
  // gone once ReadHeader has returned.
  if (setjmp(d.err.jump)) return KIT_INVALID_FORMAT;
  if (!jpeg_read_icc_profile(&d.cinfo, profile, length)) {
    *profile = nullptr;
    *length = 0;
  }
  return KIT_SUCCESS;
}

// The caller supplies the row pointers, so this frame owns nothing that a longjmp would skip over.
int Decode(Decoder& d, J_COLOR_SPACE space, uint8_t** rows, int height) {
  if (setjmp(d.err.jump)) return KIT_INVALID_FORMAT;
  // Must come after the header is read, which sets a default, and before the start, which fixes
  // the conversion.
  d.cinfo.out_color_space = space;
  jpeg_start_decompress(&d.cinfo);
  while (int(d.cinfo.output_scanline) < height) {
    JSAMPROW row = rows[d.cinfo.output_scanline];
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return KIT_SUCCESS;
}

}  // namespace

int kit::JpegInfo(const uint8_t* data, size_t size, KitFileInfo& info) {
  Decoder d;
  int rc = ReadHeader(d, data, size);
  if (rc != KIT_SUCCESS) return rc;
  info.format = KIT_FORMAT_JPEG;
  // The sides of the picture as it is shown, upright.
  const bool swap = OrientationSwapsSides(JpegExifOrientation(data, size));
  // A picture stored 4000 x 3000 with an orientation that swaps the sides is reported as 3000 x
  // 4000, matching what JpegLoad delivers.
  info.width = int(swap ? d.cinfo.image_height : d.cinfo.image_width);
  info.height = int(swap ? d.cinfo.image_width : d.cinfo.image_height);
  info.bitsPerPixel = d.cinfo.num_components == 1 ? 8 : 24;
  info.pageCount = 1;
  info.xResolution = info.yResolution = DpiOf(d.cinfo);
  info.compression = KIT_COMPRESSION_JPEG;
  info.colourOrder = KIT_ORDER_RGB;
  return KIT_SUCCESS;
}

int kit::JpegLoad(const uint8_t* data, size_t size, const LoadRequest& req, KitBitmap& out) {
  Decoder d;
  int rc = ReadHeader(d, data, size);
  if (rc != KIT_SUCCESS) return rc;
  int w = int(d.cinfo.image_width), h = int(d.cinfo.image_height);
  // Checked at 32 bits, the deepest result possible here, before any pixel memory is claimed.
  rc = KitCheckDimensions(w, h, 32);
  if (rc != KIT_SUCCESS) return rc;
  bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  bool grey = d.cinfo.num_components == 1;
  bool bgr = req.colourOrder == KIT_ORDER_BGR;
  int bits;
  J_COLOR_SPACE space;
  // libjpeg turns YCCK into CMYK but not into RGB, so the four inks are decoded into a 32-bit
  // bitmap and converted in place below, whatever depth was requested.
  if (cmyk) {
    bits = 32;
    space = JCS_CMYK;
  } else if (grey && (req.bitsPerPixel == 0 || req.bitsPerPixel == 8)) {
    bits = 8;
    space = JCS_GRAYSCALE;
  } else if (req.bitsPerPixel == 32) {
    bits = 32;
    space = bgr ? JCS_EXT_BGRA : JCS_EXT_RGBA;
  } else {
    bits = 24;
    space = bgr ? JCS_EXT_BGR : JCS_EXT_RGB;
  }
  KitBitmap bmp;
  rc = CreateUncleared(bmp, w, h, bits, req.colourOrder);
  if (rc != KIT_SUCCESS) return rc;
  JOCTET* profile = nullptr;
  unsigned int profileLength = 0;
  rc = ReadProfile(d, &profile, &profileLength);
  if (rc != KIT_SUCCESS) return rc;
  // The joined profile is a malloc block owned by the caller; without a profile this copies an
  // empty range and frees null.
  std::vector<uint8_t> icc(profile, profile + profileLength);
  free(profile);
  std::vector<uint8_t*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = bmp.Row(y);
  rc = Decode(d, space, rows.data(), h);
  if (rc != KIT_SUCCESS) return rc;
  // A damaged picture is still delivered with KIT_SUCCESS; the report alone tells that part of it
  // is missing.
  if (d.err.damaged) ReportIncomplete(d.err.damage);
  if (cmyk) {
    // Adobe writes CMYK inverted; convert to colour with alpha 255.
    bool inverted = d.cinfo.saw_Adobe_marker;
    for (int y = 0; y < h; ++y) {
      uint8_t* p = bmp.Row(y);
      for (int x = 0; x < w; ++x, p += 4) {
        int c = p[0], m = p[1], yy = p[2], k = p[3];
        if (!inverted) { c = 255 - c; m = 255 - m; yy = 255 - yy; k = 255 - k; }
        // The values now count absence of ink, so 255 is none. With c = 200 and k = 128, red is
        // 200 * 128 / 255 = 100.
        int r = c * k / 255, g = m * k / 255, b = yy * k / 255;
        p[0] = uint8_t(bgr ? b : r); p[1] = uint8_t(g); p[2] = uint8_t(bgr ? r : b); p[3] = 255;
      }
    }
  }
  bmp.xResolution = bmp.yResolution = DpiOf(d.cinfo);
  rc = ApplyOrientation(bmp, JpegExifOrientation(data, size));
  if (rc != KIT_SUCCESS) return rc;
  bmp.iccProfile = std::move(icc);
  out = std::move(bmp);
  return KIT_SUCCESS;
}

namespace {

// jpeg_mem_dest allocates `buffer` because it starts out null, and the destructor frees it on
// success and failure alike.
struct Encoder {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    free(buffer);
  }
};

int Encode(Encoder& e, const KitBitmap& b, int quality, bool progressive) {
  e.cinfo.err = jpeg_std_error(&e.err.pub);
  e.err.pub.error_exit = ErrorExit;
  e.err.pub.output_message = OutputMessage;
  if (setjmp(e.err.jump)) return KIT_FILE_WRITE;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
  e.cinfo.image_width = JDIMENSION(b.width);
  e.cinfo.image_height = JDIMENSION(b.height);
  bool bgr = b.colourOrder == KIT_ORDER_BGR;
  switch (b.bitsPerPixel) {
    case 8: e.cinfo.input_components = 1; e.cinfo.in_color_space = JCS_GRAYSCALE; break;
    case 24: e.cinfo.input_components = 3; e.cinfo.in_color_space = bgr ? JCS_EXT_BGR : JCS_EXT_RGB; break;
    // The X formats skip the fourth byte, so alpha is not saved.
    default: e.cinfo.input_components = 4; e.cinfo.in_color_space = bgr ? JCS_EXT_BGRX : JCS_EXT_RGBX; break;
  }
  // The defaults depend on in_color_space and overwrite quality and sampling, so this call stays
  // between the two.
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  // At the high qualities the colour keeps its full resolution (4:4:4):
  // halving it would cost more than the quantizing saves.
  if (quality >= 90)
    for (int c = 0; c < e.cinfo.num_components; ++c) {
      e.cinfo.comp_info[c].h_samp_factor = 1;
      e.cinfo.comp_info[c].v_samp_factor = 1;
    }
  if (progressive) jpeg_simple_progression(&e.cinfo);
  e.cinfo.density_unit = 1;
  e.cinfo.X_density = UINT16(b.xResolution > 0 && b.xResolution < 65536 ? b.xResolution : 96);
  e.cinfo.Y_density = UINT16(b.yResolution > 0 && b.yResolution < 65536 ? b.yResolution : 96);
  // Writes the leading headers; the profile's markers must follow it and precede the first
  // scanline.
  jpeg_start_compress(&e.cinfo, TRUE);
  if (KitProfileFits(b.iccProfile, b.bitsPerPixel == 8))
    jpeg_write_icc_profile(&e.cinfo, b.iccProfile.data(), unsigned(b.iccProfile.size()));
  while (int(e.cinfo.next_scanline) < b.height) {
    JSAMPROW row = b.Row(int(e.cinfo.next_scanline));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return KIT_SUCCESS;
}

}  // namespace

int kit::JpegSave(const KitBitmap& bitmap, const KitSaveOptions& options, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty() || (bitmap.bitsPerPixel != 8 && bitmap.bitsPerPixel != 24 && bitmap.bitsPerPixel != 32))
    return KIT_BAD_BITMAP;
  // The kit's quality factor runs from 2 (best) to 255 (smallest file).
  int quality = 90;
  // Maps the factor onto libjpeg's 100..1: 2 gives 100, 29 gives 90 (the last with full colour
  // resolution), and 255 gives 0, raised to 1 below.
  if (options.quality >= 2 && options.quality <= 255) quality = 100 - (options.quality - 2) * 100 / 253;
  if (quality < 1) quality = 1;
  Encoder e;
  int rc = Encode(e, bitmap, quality, options.interlaced);
  if (rc != KIT_SUCCESS) return rc;
  try {
    out.assign(e.buffer, e.buffer + e.size);
  } catch (const std::bad_alloc&) {
    return KIT_NO_MEMORY;
  }
  return KIT_SUCCESS;
}
