/*
 * Writes an 8 by 8 PNG into the temporary folder for each listed picture, keeping its relative
 * path, so lookups by those names succeed.
 */
#include "tests/support/chrome_pictures.h"

#include "tests/support/recording_canvas.h"

namespace pondrix::test {

ChromePictures::ChromePictures() {
  for (const char* picture :
       {"images/fott_back.png", "images/babk_ic6.png", "images/babk_ic_over.png",
        "images/home_ic7.png", "images/home_ic_over.png", "images/info.png", "images/info_o.png",
        "images/sound22.png", "images/mute22.png", "back_but.png", "conti_but.png"})
    px::test::write_png((dir_.path() / picture).string(), 8, 8);
}

}  // namespace pondrix::test
