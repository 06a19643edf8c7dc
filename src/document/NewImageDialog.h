// The "New Image" dialog as the document runs it. The dialog belongs to the
// commands above the document and runs for the model host (ModelHost.h);
// without a host the preset values come back as if the user pressed OK.
#pragma once

struct CNewImageValues {
    int width = 0;       // pixels
    int height = 0;      // pixels
    int resolution = 0;  // dots per inch
    int sizeUnit = 0;
    int resolutionUnit = 0;
    int background = 0;  // 0 white, 1 background colour, 2 transparent
    int animation = 0;   // 1 animation
    bool embedding = false;
};

// Shows the dialog preset with values; 1 (OK) with the chosen values in
// values, anything else for Cancel.
int RunNewImageDialog(CNewImageValues& values);
