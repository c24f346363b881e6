// Builds a window region from a mask picture: every pixel outside the transparent colour range belongs to
// the window.
#pragma once

#include <QImage>
#include <QRegion>
#include <optional>

namespace tessel {

// Colours are 0x00BBGGRR, as everywhere in the program.
using ColourRef = uint32_t;

// Rectangles are gathered in blocks that grow by this many...
constexpr int kRegionBlockGrowth = 100;
// ...and turned into a region and united with the result each time this many have been gathered.
constexpr int kRegionBatchSize = 2000;

// Walks the rows top to bottom and each row left to right; each run of non-transparent pixels [x0, x1) adds
// the rectangle (x0, y, x1, y + 1). A pixel is transparent when each of its channels lies between the
// colour's component and that component plus the tolerance's component (capped at 255). Returns nothing
// for a null picture.
std::optional<QRegion> RegionFromMask(const QImage& mask, ColourRef transparent, ColourRef tolerance);

}  // namespace tessel
