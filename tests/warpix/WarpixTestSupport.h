/*
 * Gives tests a shared QApplication and in-memory 32-bit bitmaps whose pixel words are
 * predictable, so a moved or altered pixel shows up.
 */
#pragma once

#include "platform/framework/WinTypes.h"

#include <QApplication>

#include <cstdint>
#include <cstring>
#include <vector>

inline QApplication* WarpixTestApp()
{
    // QApplication keeps references to argc and argv, so they must outlive it; hence static.
    static int argc = 1;
    static char name[] = "test_warpix";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? app : qobject_cast<QApplication*>(QApplication::instance());
}

// A packed 32-bit DIB whose word i holds pattern(i).
struct TestDib {
    std::vector<unsigned char> bytes;

    TestDib(int w, int h, uint32_t (*pattern)(int) = nullptr)
    {
        // Negative height marks a top-down DIB; w=2, h=-3 gives 3 rows and 40+24 bytes, with no
        // row padding at 32 bits.
        const int rows = h < 0 ? -h : h;
        bytes.assign(sizeof(BITMAPINFOHEADER) + size_t(w) * size_t(rows) * 4, 0);
        BITMAPINFOHEADER hdr{};
        hdr.biSize = sizeof(BITMAPINFOHEADER);
        hdr.biWidth = w;
        hdr.biHeight = h;
        hdr.biPlanes = 1;
        hdr.biBitCount = 32;
        std::memcpy(bytes.data(), &hdr, sizeof hdr);
        // The default multiplier is odd, so products wrapping modulo 2^32 stay distinct for each
        // index; word 0 is 0.
        for (int i = 0; i < w * rows; ++i)
            Words()[i] = pattern ? pattern(i) : uint32_t(i * 2654435761u);
    }
    // Points into bytes, so resizing that vector invalidates it.
    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    uint32_t* Words() { return reinterpret_cast<uint32_t*>(bytes.data() + sizeof(BITMAPINFOHEADER)); }
};
