// The image-loading role on the programs that decode pictures themselves: BMP
// first, then PNG, with the engine's own readers.  (The pocket device lets its
// shell library decode pictures and has its own body of the role.)
#include "gfx2d/image_files.h"

int LoadImageFile(RgbaImage& image, const char* fileName, std::uint32_t key) {
    if (LoadBmpImage(image, fileName, key)) return 1;
    return image.LoadPngImage(fileName, key);
}
