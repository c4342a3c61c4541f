/*
 * Tests pdfData, which writes one page per image with each page sized in points, by searching the
 * output text with regexes instead of parsing it. An empty list or any null image gives no data.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/Pdf.h"

namespace gfx {
namespace {

// The negative lookahead rejects longer names, e.g. "/Type /Pages" fails because "s" follows, so
// only page objects are counted.
std::size_t pageCount(const std::string& pdf) {
    // Page objects, not the page tree ("/Type /Pages").
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    return static_cast<std::size_t>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// At scale 2, 100x50 points are 200x100 pixels, but the MediaBox must read 0 0 100 50; the regex
// also accepts trailing ".0" digits.
TEST(PdfTest, OnePagePdfOfTheImageSize) {
    auto image = Image::blank({100, 50}, 2, Color::red());
    auto pdf = pdfData(*image);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->substr(0, 4), "%PDF");
    EXPECT_EQ(pageCount(*pdf), 1u);
    // The page is the image's size in points.
    EXPECT_TRUE(std::regex_search(*pdf, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+100(\.0+)?\s+50(\.0+)?\s*\])"))) << *pdf;
    EXPECT_NE(pdf->find("%%EOF"), std::string::npos);
}

// Each image gets a page at its own size, so the second gives a 20x30 box; one null entry makes
// the whole call fail.
TEST(PdfTest, PagesPerImageAndEmptyInput) {
    auto pdf = pdfData({Image::blank({10, 10}), Image::blank({20, 30}, 1, Color::blue())});
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pageCount(*pdf), 2u);
    EXPECT_TRUE(std::regex_search(*pdf, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+20(\.0+)?\s+30(\.0+)?\s*\])")));
    EXPECT_FALSE(pdfData(std::vector<ImagePtr>{}));
    EXPECT_FALSE(pdfData({Image::blank({10, 10}), nullptr}));
}

}  // namespace
}  // namespace gfx
