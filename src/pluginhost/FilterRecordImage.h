// The record image: the filter record as its 452-byte 32-bit layout, with
// every pointer slot 0. It is what the editor sees of a run's record and
// what the stored parameters keep.
#pragma once

#include <cstdint>

#include "pluginhost/PluginInterface.h"

constexpr int kFilterRecordImageSize = 452;
void FilterRecordToImage(const FilterRecord& record, uint8_t* image);
// Non-pointer fields from an image; the record's pointers stay.
void FilterRecordFromImage(const uint8_t* image, FilterRecord& record);
