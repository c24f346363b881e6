/*
 * Turns a mask picture into a region by scanning rows for runs of opaque pixels. Runs become
 * one-pixel-high rectangles, collected in a batch that is united with the result when full, which
 * avoids a costly union per run.
 */
#include "ui/framework/region_from_mask.h"

#include <QRect>
#include <algorithm>
#include <vector>

namespace tessel {

namespace {

struct ChannelRange {
    int low;
    int high;
    bool Contains(int v) const { return v >= low && v <= high; }
};

// The range only extends upwards from the colour: component 240 with tolerance 32 gives 240 to
// 255, and 239 does not match.
ChannelRange RangeOf(ColourRef colour, ColourRef tolerance, int shift) {
    const int low = static_cast<int>((colour >> shift) & 0xFF);
    const int extra = static_cast<int>((tolerance >> shift) & 0xFF);
    return {low, std::min(255, low + extra)};
}

// Collects the rectangles of one batch and unites them into the result when the batch is full.
class RectBatch {
public:
    void Add(const QRect& r, QRegion& result) {
        if (rects_.size() == rects_.capacity()) rects_.reserve(rects_.capacity() + kRegionBlockGrowth);
        rects_.push_back(r);
        if (static_cast<int>(rects_.size()) == kRegionBatchSize) Flush(result);
    }
    void Flush(QRegion& result) {
        if (rects_.empty()) return;
        QRegion part;
        // setRects needs rectangles sorted by row, then column, without overlapping or touching
        // sideways; the scan order of RegionFromMask provides this.
        part.setRects(rects_.data(), static_cast<int>(rects_.size()));
        result = result.united(part);
        // clear() keeps the capacity, so later batches reuse the memory.
        rects_.clear();
    }

private:
    std::vector<QRect> rects_ = std::vector<QRect>();
};

}  // namespace

std::optional<QRegion> RegionFromMask(const QImage& mask, ColourRef transparent, ColourRef tolerance) {
    if (mask.isNull()) return std::nullopt;
    // Guarantees 32-bit pixels, which the cast of the scan line to QRgb relies on.
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    const ChannelRange red = RangeOf(transparent, tolerance, 0);
    const ChannelRange green = RangeOf(transparent, tolerance, 8);
    const ChannelRange blue = RangeOf(transparent, tolerance, 16);
    auto isTransparent = [&](QRgb p) {
        return red.Contains(qRed(p)) && green.Contains(qGreen(p)) && blue.Contains(qBlue(p));
    };

    QRegion result;
    RectBatch batch;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && isTransparent(row[x])) ++x;
            // With width 8 and transparent pixels 0, 1 and 5, the runs are [2, 5) and [6, 8).
            const int x0 = x;
            while (x < width && !isTransparent(row[x])) ++x;
            // After trailing transparent pixels x0 equals width and the run is empty.
            if (x > x0) batch.Add(QRect(x0, y, x - x0, 1), result);
        }
    }
    // Adds the remainder: 4500 runs flush twice at 2000 and leave 500 for this call. A fully
    // transparent mask ends as an empty region, not nullopt.
    batch.Flush(result);
    return result;
}

}  // namespace tessel
