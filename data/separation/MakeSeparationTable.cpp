// make_separation_table PROFILE.icc OUT
//
// Writes the colour-separation table: for every node (r, g, b) of the
// 86 x 86 x 86 grid, in that order, the colour (3r, 3g, 3b) of sRGB as the
// four ink amounts 0-255 (cyan, magenta, yellow, black) of the CMYK profile,
// relative colorimetric.
#include <lcms2.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 86;

void Quiet(cmsContext, cmsUInt32Number, const char* text)
{
    std::fprintf(stderr, "make_separation_table: %s\n", text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_separation_table PROFILE.icc OUT\n");
        return 2;
    }
    cmsSetLogErrorHandler(Quiet);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE press = cmsOpenProfileFromFile(argv[1], "r");
    if (!srgb || !press) {
        std::fprintf(stderr, "make_separation_table: cannot open %s\n", argv[1]);
        return 1;
    }
    if (cmsGetColorSpace(press) != cmsSigCmykData) {
        std::fprintf(stderr, "make_separation_table: %s is not a CMYK profile\n", argv[1]);
        return 1;
    }
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8, press, TYPE_CMYK_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_HIGHRESPRECALC);
    if (!transform) {
        std::fprintf(stderr, "make_separation_table: no transform into %s\n", argv[1]);
        return 1;
    }

    const size_t nodes = size_t(kGrid) * kGrid * kGrid;
    std::vector<unsigned char> rgb(nodes * 3);
    size_t i = 0;
    for (int r = 0; r < kGrid; ++r)
        for (int g = 0; g < kGrid; ++g)
            for (int b = 0; b < kGrid; ++b) {
                rgb[i++] = (unsigned char)(r * 3);
                rgb[i++] = (unsigned char)(g * 3);
                rgb[i++] = (unsigned char)(b * 3);
            }
    std::vector<unsigned char> cmyk(nodes * 4);
    cmsDoTransform(transform, rgb.data(), cmyk.data(), cmsUInt32Number(nodes));
    cmsDeleteTransform(transform);
    cmsCloseProfile(press);
    cmsCloseProfile(srgb);

    // Written beside the target and renamed over it, so that a failed run
    // never leaves a short table behind.
    const std::string temp = std::string(argv[2]) + ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::perror(temp.c_str());
        return 1;
    }
    const bool written = std::fwrite(cmyk.data(), 1, cmyk.size(), out) == cmyk.size();
    if (std::fclose(out) != 0 || !written || std::rename(temp.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
