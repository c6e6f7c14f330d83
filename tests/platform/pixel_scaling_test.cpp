#include "platform/pixel_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose every pixel tells where it is: (x << 16) | y, in rows with some padding.
struct Picture {
    Picture(int w, int h, int padding = 3)
        : w(w), h(h), stride(w + padding), pixels(std::size_t(stride * h), 0xdeadbeef) {}
    PixelRows rows() { return {pixels.data(), w, h, int(stride * sizeof(std::uint32_t))}; }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * stride + x)]; }
    void number() {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[std::size_t(y * stride + x)] = std::uint32_t(x) << 16 | std::uint32_t(y);
    }
    int w, h, stride;
    std::vector<std::uint32_t> pixels;
};

// Every pixel of the result shows the source pixel under its centre; the padding is untouched.
void expect_nearest(int from_w, int from_h, int to_w, int to_h, bool repeat_pixels = true) {
    SCOPED_TRACE(std::to_string(from_w) + "x" + std::to_string(from_h) + " to " + std::to_string(to_w) + "x" +
                 std::to_string(to_h));
    Picture from(from_w, from_h);
    from.number();
    Picture to(to_w, to_h);
    scale_nearest(from.rows(), to.rows(), repeat_pixels);
    for (int y = 0; y < to_h; ++y) {
        for (int x = 0; x < to_w; ++x) {
            // The source pixel whose area holds the centre (x + 0.5, y + 0.5) of this one.
            const double cx = (x + 0.5) * from_w / to_w, cy = (y + 0.5) * from_h / to_h;
            const std::uint32_t want = std::uint32_t(int(cx)) << 16 | std::uint32_t(int(cy));
            ASSERT_EQ(to.at(x, y), want) << "at " << x << ", " << y;
        }
        for (int x = to_w; x < to.stride; ++x) ASSERT_EQ(to.at(x, y), 0xdeadbeef) << "padding of row " << y;
    }
}

TEST(PixelScalingTest, WholeNumberEnlargementsRepeatEveryPixel) {
    expect_nearest(5, 4, 10, 8);
    expect_nearest(5, 4, 15, 12);
    expect_nearest(7, 3, 28, 12);        // four times: the general way
    expect_nearest(6, 5, 6, 5);          // a copy
    expect_nearest(5, 4, 10, 8, false);  // through the table of columns
    expect_nearest(5, 4, 15, 12, false);
}

TEST(PixelScalingTest, OtherSizesTakeTheNearestPixel) {
    expect_nearest(4, 3, 10, 7);  // enlarged by 2.5 and 2.33
    expect_nearest(10, 9, 4, 5);  // reduced
    expect_nearest(16, 9, 10, 20);
    expect_nearest(1, 1, 3, 2);
}

TEST(PixelScalingTest, TwiceAsLargeFillsExactlyTwoByTwoBlocks) {
    Picture from(3, 2);
    from.number();
    Picture to(6, 4);
    scale_nearest(from.rows(), to.rows());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(to.at(x, y), from.at(x / 2, y / 2)) << x << ", " << y;
}

}  // namespace
