// What the command controllers ask of the application about documents:
// open a file, make a new picture, or make one from a bitmap, each in its
// own window. The application implements it; controllers reach it through
// GetDocumentOpener, so they need not know the application's class.
#pragma once

#include <QString>

#include <memory>

class CCrestollDoc;
class LockedLTB;

class CDocumentOpener {
public:
    virtual ~CDocumentOpener() = default;

    // Opens the file in a new document window (or activates the window
    // already showing it); null when it cannot be opened.
    virtual CCrestollDoc* OpenDocumentFile(const QString& path) = 0;
    // A new picture from the new-document parameters and dialog; null when
    // cancelled.
    virtual CCrestollDoc* OnFileNew() = 0;
    // A new untitled picture made from a bitmap (one layer, transparent or
    // opaque), marked modified, in its own window; null when it cannot be
    // made.
    virtual CCrestollDoc* NewDocumentFromBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent) = 0;
};

// The running application; null before it starts and after it ends. The
// shell, which knows the application, defines it.
CDocumentOpener* GetDocumentOpener();
