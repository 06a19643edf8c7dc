// The export optimizer's preview of one pane: the flattened picture as the
// pane's format and options would write it, and the estimated size of the
// file. No widgets.
#pragma once

#include <cstdint>
#include <functional>

#include "interchange/filters/ExportOptions.h"
#include "platform/imagingkit/KitBitmap.h"

// Rows written so far of a height, for the first estimate's progress.
using EstimateProgress = std::function<void(int nRows, int nHeight)>;

// Makes pane a copy of source (32-bit blue-first) as the format shows it:
// transparency kept for PNG and for GIF or TIFF with Transparent on, else
// flattened over white; colours reduced unless JPG or PNG. Answers the
// estimated file size in bytes (times the frame count for an animation),
// or -1 when a step failed (the caller keeps its last label).
int64_t RenderPanePreview(const KitBitmap& source, const ExportOptions& options, bool bAnimation, int nFrameCount,
                          KitBitmap& pane, const EstimateProgress& progress = {});

// The colour reduction the pane's preview applies (none for JPG and PNG);
// false when it failed.
bool ReducePanePreviewColours(KitBitmap& bitmap, const ExportOptions& options, bool bAnimation);

// The estimate alone: saves the pane bitmap (or, for PNG, the source with
// the PNG options) into a private temporary file, reads the written size and
// removes the file on every path. For JPEG the written file is loaded back
// into pane, so the preview shows the compression. -1 on failure.
int64_t EstimateFileSize(KitBitmap& pane, const KitBitmap& source, const ExportOptions& options, bool bAnimation,
                         int nFrameCount, const EstimateProgress& progress = {});
