// The viewer's reading of PCL raster jobs: the pages of well-formed jobs in every set-up, the
// colours, the PNG it writes, and the byte offset of what is wrong in a malformed job.
#include "pcl_job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <png.h>

#include "pcl_png.h"
#endif

namespace {

using namespace std::string_literals;
using pclview::Page;
using rasterjet::COLOR_MODE_CMY;
using rasterjet::COLOR_MODE_INDEXED;
using rasterjet::COLOR_MODE_KCMY;

// Takes a std::string because jobs hold NUL bytes; the literals need their `s` suffix for the same
// reason, as a plain C string would end at the first one.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The bytes are gone when this returns, so a Page has to hold its own pixels for the tests that
// look at it later.
bool read(const std::string& job, std::vector<Page>& pages, pclview::JobError& error) {
  const std::vector<std::uint8_t> bytes = bytesOf(job);
  return pclview::readJobs(bytes.data(), bytes.size(), pages, error);
}

// The literal is split because a hex escape takes every hex digit that follows: "\x1BE" would be
// read as one escape.
const std::string kReset =
    "\x1B"s
    "E";
// A CMY job at 300 dots per inch, 8 pixels wide, so each plane of a row is one byte. The command
// that starts raster graphics must stay last and 5 bytes long: the malformed-job test cuts it off
// to put a compression command before it.
const std::string kCmyHeader = kReset + "\x1B*t300R\x1B*r-3U\x1B*p0x0Y\x1B*r8S\x1B*r1A"s;
const std::string kEnd = "\x1B*rB"s + kReset;

// The printed rows as strings of pixel values in hex, first row first.
std::vector<std::string> rows(const Page& page) {
  std::vector<std::string> out;
  for (std::int32_t r = 0; r < page.height; ++r) {
    std::string row;
    // The mask keeps the index inside the 16 digits, one character for each pixel.
    for (std::int32_t x = 0; x < page.width; ++x) row += "0123456789ABCDEF"[page.pixel(x, r) & 15];
    out.push_back(row);
  }
  return out;
}

TEST(PclJob, ReadsTheCmyExamplePage) {
  // V sends a plane and W sends the last plane and ends the row. The planes come as cyan, magenta,
  // yellow and weigh 1, 2 and 4, and the highest bit is the leftmost pixel. So 0x01 in the first
  // plane puts 1 at pixel 7, and 0x80 puts it at pixel 0.
  const std::string job = kCmyHeader + "\x1B*b1V\x01\x1B*b1V\x02\x1B*b1W\x04"s +
                          "\x1B*b1V\x80\x1B*b1V\x40\x1B*b1W\x20"s + kEnd;
  std::vector<Page> pages;
  pclview::JobError error;
  ASSERT_TRUE(read(job, pages, error)) << error.offset << ": " << error.message;
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  EXPECT_EQ(page.setup, COLOR_MODE_CMY);
  EXPECT_EQ(page.resolution, 300);
  EXPECT_EQ(page.width, 8);
  EXPECT_EQ(page.height, 2);
  EXPECT_EQ(page.compressedRows, 0);
  // The first row sent prints first: yellow at 5, magenta at 6, cyan at 7.
  EXPECT_EQ(rows(page), (std::vector<std::string>{"00000421", "12400000"}));
}

TEST(PclJob, ReadsEachSetUpPlainAndRunLength) {
  struct Case {
    const char* name;
    std::string job;
    rasterjet::ColorMode setup;
    std::vector<std::string> rows;
    // Counts rows and not planes: the KCMY row with four run-length planes counts as 1.
    std::int32_t compressedRows;
  };
  // Each pixel takes 4 bits here, so three pixels need two bytes and the last half byte is
  // padding: 0x76 0x50 reads as 7, 6, 5.
  const std::string indexed =
      kReset + "\x1B*t300R"s + "\x1B*v6W\x00\x01\x04\x00\x00\x00"s + "\x1B*p0x0Y\x1B*r3S"s;
  // Nine pixels need two bytes a plane, which brings the second byte of each plane into play.
  const std::string kcmy = kReset + "\x1B*t300R\x1B*r-4U\x1B*p0x0Y\x1B*r9S"s;
  // Run-length data are pairs of a repeat count less one and a byte: 01 77 gives 77 77. In the
  // KCMY row black weighs 8 and comes first: its 80 80 marks pixels 0 and 8, cyan's FF 00 marks 0
  // to 7, and yellow's 01 80 marks 7 and 8. That gives 8+1 = 9 at the left, 1+4 = 5 at pixel 7 and
  // 8+4 = C at the right.
  const Case cases[] = {
      {"indexed, plain",
       indexed + "\x1B*r1A\x1B*b2W\x76\x50"s + kEnd,
       COLOR_MODE_INDEXED,
       {"765"},
       0},
      {"indexed, run-length",
       indexed + "\x1B*b1M\x1B*r1A"s + "\x1B*b4W\x00\x12\x00\x30"s + "\x1B*b2W\x01\x77"s + kEnd,
       COLOR_MODE_INDEXED,
       {"123", "777"},
       2},
      {"KCMY, black first",
       kcmy + "\x1B*b1M\x1B*r1A"s + "\x1B*b2V\x01\x80\x1B*b4V\x00\xFF\x00\x00"s +
           "\x1B*b2V\x01\x00\x1B*b4W\x00\x01\x00\x80"s + kEnd,
       COLOR_MODE_KCMY,
       {"91111115C"},
       1},
      {"compression changes between rows",
       kCmyHeader + "\x1B*b1M"s + "\x1B*b2V\x00\x80\x1B*b2V\x00\x00\x1B*b2W\x00\x00"s +
           "\x1B*b0M"s + "\x1B*b1V\x00\x1B*b1V\x01\x1B*b1W\x00"s + kEnd,
       COLOR_MODE_CMY,
       {"10000000", "00000002"},
       1},
  };
  for (const Case& c : cases) {
    std::vector<Page> pages;
    pclview::JobError error;
    ASSERT_TRUE(read(c.job, pages, error))
        << c.name << ": " << error.offset << ": " << error.message;
    ASSERT_EQ(pages.size(), 1u) << c.name;
    EXPECT_EQ(pages[0].setup, c.setup) << c.name;
    EXPECT_EQ(rows(pages[0]), c.rows) << c.name;
    EXPECT_EQ(pages[0].compressedRows, c.compressedRows) << c.name;
  }
}

TEST(PclJob, ReadsOneFileOfSeveralJobsAndJobsWithoutRows) {
  // Raster graphics are started and ended with no row between, which is a valid page of height 0.
  // A job that never starts them is refused in the malformed cases.
  const std::string empty = kCmyHeader + kEnd;
  const std::string one = kCmyHeader + "\x1B*b1V\x80\x1B*b1V\x00\x1B*b1W\x00"s + kEnd;
  std::vector<Page> pages;
  pclview::JobError error;
  // Each job brings its own opening and closing reset, so two resets meet where jobs join; they
  // must not count as a further, empty job.
  ASSERT_TRUE(read(empty + one + empty, pages, error)) << error.message;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].height, 0);
  EXPECT_EQ(rows(pages[1]), std::vector<std::string>{"10000000"});
  EXPECT_EQ(pages[2].height, 0);
}

TEST(PclJob, PixelsPrintInTheirColours) {
  using pclview::pixelColor;
  struct Case {
    rasterjet::ColorMode setup;
    std::uint8_t pixel, r, g, b;
  };
  // The same bit means different things in the set-ups. Indexed pixels add light, with 1 red, 2
  // green and 4 blue, so 7 is white. CMY pixels take it away, with 1 removing red, so 7 is black.
  // In KCMY the 8 gives black whatever the other bits are, and 3 is cyan with magenta, thus blue.
  const Case cases[] = {
      {COLOR_MODE_INDEXED, 7, 255, 255, 255}, {COLOR_MODE_INDEXED, 0, 0, 0, 0},
      {COLOR_MODE_INDEXED, 6, 0, 255, 255},   {COLOR_MODE_INDEXED, 1, 255, 0, 0},
      {COLOR_MODE_INDEXED, 4, 0, 0, 255},     {COLOR_MODE_CMY, 0, 255, 255, 255},
      {COLOR_MODE_CMY, 1, 0, 255, 255},       {COLOR_MODE_CMY, 2, 255, 0, 255},
      {COLOR_MODE_CMY, 4, 255, 255, 0},       {COLOR_MODE_CMY, 7, 0, 0, 0},
      {COLOR_MODE_KCMY, 8, 0, 0, 0},          {COLOR_MODE_KCMY, 9, 0, 0, 0},
      {COLOR_MODE_KCMY, 3, 0, 0, 255},
  };
  for (const Case& c : cases) {
    const pclview::Rgb rgb = pixelColor(c.setup, c.pixel);
    // The cast to int prints the pixel as a number; a std::uint8_t would print as a character.
    EXPECT_EQ(rgb.r, c.r) << pclview::setupName(c.setup) << " " << int(c.pixel);
    EXPECT_EQ(rgb.g, c.g) << pclview::setupName(c.setup) << " " << int(c.pixel);
    EXPECT_EQ(rgb.b, c.b) << pclview::setupName(c.setup) << " " << int(c.pixel);
  }
}

TEST(PclJob, RejectsMalformedJobsAtTheirOffset) {
  struct Case {
    const char* name;
    std::string job;
    // In nearly all cases this is the escape byte that opens the offending command. A bad
    // parameter character is reported at its own position, and a job that stops too soon at the
    // end of the input.
    std::size_t offset;
    std::string message;
  };
  // The offset of the first byte after the header, from which the cases count.
  const std::size_t body = kCmyHeader.size();
  // One full row of three planes. Each transfer is 5 command bytes and 1 data byte, so the second
  // starts at body + 6, the third at body + 12, and whatever follows the row at body + 18. The 4
  // bytes that end raster graphics bring the next command to body + 22.
  const std::string row = "\x1B*b1V\x80\x1B*b1V\x00\x1B*b1W\x00"s;
  const Case cases[] = {
      {"text", "hello", 0, "byte 0x68 outside a command"},
      {"no opening reset", "\x1B*t300R"s, 0, "before the job's opening printer reset"},
      {"truncated command", kReset + "\x1B*r"s, 2, "truncated command"},
      {"truncated value", kReset + "\x1B*r12"s, 2, "truncated command"},
      {"unknown command", kReset + "\x1B*c5A"s, 2, "unknown command ESC*c5A"},
      {"unknown escape", kReset + "\x1B&l0O"s, 2, "unknown command ESC 0x26"},
      {"bad parameter", kReset + "\x1B*r1\x01"s, 6, "bad parameter character 0x01"},
      {"fractional value", kReset + "\x1B*r1.5S"s, 2, "fractional"},
      {"transfer outside raster", kReset + "\x1B*b1W"s + std::string(1, '\0'), 2,
       "outside raster graphics"},
      {"data end early", kCmyHeader + "\x1B*b1V\x80\x1B*b5V\x00\x00"s, body + 6,
       "its data end early"},
      // 2^32 + 1 must not be taken for the one byte that follows.
      {"a length that wraps 32 bits", kCmyHeader + "\x1B*b4294967297V\x80"s + row + kEnd, body,
       "ESC*b4294967297V: its data end early"},
      {"a length beyond 64 bits", kCmyHeader + "\x1B*b99999999999999999999W\x80"s, body,
       "ESC*b99999999999999999999W: its data end early"},
      {"plain row too short", kCmyHeader + "\x1B*b0V"s, body,
       "row data of 0 bytes where the raster width needs 1"},
      {"plain row too long", kCmyHeader + "\x1B*b2V\x01\x02"s, body, "row data of 2 bytes"},
      {"compression set in raster graphics, then odd data", kCmyHeader + "\x1B*b1M\x1B*b1V\x00"s,
       body + 5, "run-length data of odd length"},
      {"too many planes", kCmyHeader + "\x1B*b1V\x80\x1B*b1V\x00\x1B*b1V\x00"s, body + 12,
       "more planes in a row than the colour set-up has"},
      {"a row of two planes", kCmyHeader + "\x1B*b1V\x80\x1B*b1W\x00"s, body + 6,
       "the row ends after 2 of 3 planes"},
      {"end inside a row", kCmyHeader + "\x1B*b1V\x80\x1B*rB"s, body + 6,
       "raster graphics end inside a row"},
      {"reset inside raster", kCmyHeader + row + kReset, body + 18,
       "printer reset inside raster graphics"},
      {"no closing reset", kCmyHeader + row + "\x1B*rB"s, body + 22,
       "the job ends without its closing printer reset"},
      {"ends inside raster", kCmyHeader + row, body + 18, "without its closing printer reset"},
      {"no colour set-up", kReset + "\x1B*r8S\x1B*r1A"s, 7, "without a colour set-up"},
      {"no width", kReset + "\x1B*r-3U\x1B*r1A"s, 8, "without a source raster width"},
      {"unsupported simple colour", kReset + "\x1B*r3U"s, 2, "only -3 (CMY) and -4 (KCMY)"},
      {"unsupported compression", kReset + "\x1B*b2M"s, 2, "only methods 0 (plain) and 1"},
      {"configure image data, long form", kReset + "\x1B*v18W"s + std::string(18, '\0'), 2,
       "only the 6-byte form"},
      {"configure image data, colour space", kReset + "\x1B*v6W\x02\x01\x04\x00\x00\x00"s, 2,
       "colour space 2"},
      {"configure image data, end early", kReset + "\x1B*v6W\x00\x01"s, 2, "its data end early"},
      {"a job without raster", kReset + kReset, 2, "a job without raster graphics"},
      // The set-up describes the rows received: it may not change under them.
      {"raster width after the raster", kCmyHeader + row + "\x1B*rB\x1B*r1000S"s, body + 22,
       "ESC*r1000S after the job's raster graphics"},
      {"raster height after the raster", kCmyHeader + row + "\x1B*rB\x1B*r9T"s, body + 22,
       "ESC*r9T after the job's raster graphics"},
      {"colour set-up after the raster", kCmyHeader + row + "\x1B*rB\x1B*r-4U"s, body + 22,
       "ESC*r-4U after the job's raster graphics"},
      {"configure image data after the raster",
       kCmyHeader + row + "\x1B*rB\x1B*v6W\x00\x01\x01\x00\x00\x00"s, body + 22,
       "ESC*v6W after the job's raster graphics"},
      {"resolution after the raster", kCmyHeader + row + "\x1B*rB\x1B*t600R"s, body + 22,
       "ESC*t600R after the job's raster graphics"},
      {"resolution inside the raster", kCmyHeader + "\x1B*t150R"s, body,
       "ESC*t150R inside raster graphics"},
  };
  for (const Case& c : cases) {
    std::vector<Page> pages;
    pclview::JobError error;
    EXPECT_FALSE(read(c.job, pages, error)) << c.name;
    EXPECT_EQ(error.offset, c.offset) << c.name << ": " << error.message;
    // Only a part of the message is compared, so its other wording may change freely.
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.name << ": the message is \"" << error.message << "\"";
  }
  // Run-length data of odd length, and pairs that decode past the row.
  const std::string rle = kCmyHeader.substr(0, body - 5) + "\x1B*b1M\x1B*r1A"s;
  std::vector<Page> pages;
  pclview::JobError error;
  // Three bytes leave a count without its byte. The error is placed at the transfer command, not
  // at the odd byte.
  EXPECT_FALSE(read(rle + "\x1B*b3V\x00\x80\x00"s, pages, error));
  EXPECT_EQ(error.offset, rle.size());
  EXPECT_NE(error.message.find("run-length data of odd length"), std::string::npos)
      << error.message;
  // The length is even this time, but 01 80 decodes to two bytes where 8 pixels need one.
  EXPECT_FALSE(read(rle + "\x1B*b2V\x01\x80"s, pages, error));
  EXPECT_EQ(error.offset, rle.size());
  EXPECT_NE(error.message.find("decode past the row's 1 bytes"), std::string::npos)
      << error.message;
}

#ifndef _WIN32
// The PNG holds the page's pixels in their colours, read back through libpng.
TEST(PclPng, WritesThePageInItsColours) {
  // The planes come as black, cyan, magenta, yellow, and with a width of 3 only the top three bits
  // of each byte are pixels. In the second row cyan's 0xC0 covers pixels 0 and 1, magenta's 0x80
  // pixel 0 and yellow's 0x60 pixels 1 and 2.
  const std::string job = kReset + "\x1B*t300R\x1B*r-4U\x1B*p0x0Y\x1B*r3S\x1B*r1A"s +
                          "\x1B*b1V\x20\x1B*b1V\x80\x1B*b1V\x40\x1B*b1W\x00"s +
                          "\x1B*b1V\x00\x1B*b1V\xC0\x1B*b1V\x80\x1B*b1W\x60"s + kEnd;
  std::vector<Page> pages;
  pclview::JobError error;
  ASSERT_TRUE(read(job, pages, error)) << error.message;
  const std::string path = ::testing::TempDir() + "pcl_png_test.png";
  std::string problem;
  ASSERT_TRUE(pclview::writePng(pages[0], path, problem)) << problem;

  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 3 x
  // 2 pixels of 3 bytes make 18.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  const std::vector<std::uint8_t> want = {
      0, 255, 255, 255, 0,   255, 0,   0,   0,  // cyan, magenta, black
      0, 0,   255, 0,   255, 0,   255, 255, 0,  // C+M blue, C+Y green, yellow
  };
  EXPECT_EQ(rgb, want);
  std::remove(path.c_str());

  // The page has a width but no rows, as a job with empty raster graphics gives; writePng must
  // refuse it with a reason.
  Page empty;
  empty.width = 3;
  EXPECT_FALSE(pclview::writePng(empty, path, problem));
  EXPECT_EQ(problem, "the page has no rows");
}
#endif

}  // namespace
