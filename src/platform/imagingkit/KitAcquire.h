// Acquisition from scanners and cameras through SANE.
#pragma once

#include <string>
#include <vector>

#include "platform/imagingkit/KitBitmap.h"

struct KitScanDevice {
  std::string name;    // what KitAcquire takes
  std::string vendor;
  std::string model;
  std::string type;
};

// The devices SANE reports, in its order. An empty list is a success.
int KitListScanDevices(std::vector<KitScanDevice>& devices);

// Scans one image from the device (the first reported one when the name is
// empty) into a 32-bit bitmap with alpha 255. KIT_NO_DEVICE when no device
// answers; KIT_FAILURE for a scan that fails or is cancelled.
int KitAcquire(const std::string& deviceName, KitBitmap& bitmap, int colourOrder = KIT_ORDER_BGR);

// Stops a KitAcquire running on another thread, which then fails with
// KIT_FAILURE; once KitAcquire has begun, a cancel that comes before the
// device is open stops the scan as soon as it is. Harmless when no scan runs.
void KitCancelAcquire();

// Whether SANE initialises at all: the program's scanner session.
bool KitScanAvailable();
