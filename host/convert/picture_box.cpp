#include "convert/picture_preview.hpp"

namespace fq {

// Apart from the decoder: the program checks a box before it asks a helper.
Status checkPictureBox(int boxWidth, int boxHeight) {
    if (boxWidth < 16 || boxHeight < 16 || boxWidth > 8192 || boxHeight > 8192) {
        return fail("the box must be between 16 and 8192 pixels wide and high");
    }
    return {};
}

}  // namespace fq
