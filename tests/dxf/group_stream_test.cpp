// The group stream: ASCII with LF or CR LF, padded codes, comments and a byte-order mark;
// binary DXF with one-byte (R12) and two-byte codes; files without a HEADER; and any file read
// in pieces draws what it draws whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dxf_recording_sink.h"

namespace {

using dxf_test::groups;
using dxf_test::listed;
using Lines = std::vector<std::string>;

const Lines kOneLine = {"line 0,0 40,80"};

std::string lineFile() {
  return groups({{0, "SECTION"},
                 {2, "ENTITIES"},
                 {0, "LINE"},
                 {10, "0"},
                 {20, "0"},
                 {11, "1"},
                 {21, "2"},
                 {0, "ENDSEC"},
                 {0, "EOF"}});
}

TEST(AsciiGroups, LineEndsPaddingCommentsAndMarks) {
  std::string crlf;
  for (char c : lineFile()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string commented = "999\nmade by hand\n999\n\n" + lineFile();
  const std::string marked = "\xEF\xBB\xBF" + lineFile();
  std::string padded =
      "   0   \nSECTION\n2\nENTITIES\n0\nLINE\n  10\n0.0\n  20\n0.0\n  11\n 1 \n"
      "21\n2.0e0\n0\nENDSEC\n  0\nEOF";  // no line end at the very end
  for (const std::string& input : {lineFile(), crlf, commented, marked, padded}) {
    const auto played = dxf_test::play(input);
    EXPECT_EQ(dxf_test::drawing(played.lines), kOneLine) << listed(played.lines);
    EXPECT_TRUE(dxf_test::warnings(played.lines).empty()) << listed(played.lines);
    EXPECT_TRUE(played.held);
  }
}

TEST(AsciiGroups, NoDxfAtAllHoldsNoDrawing) {
  const auto played = dxf_test::play("PU0,0;PD100,100;\n");
  EXPECT_FALSE(played.held);
  EXPECT_TRUE(dxf_test::drawing(played.lines).empty());
}

// Binary DXF of groups: the sentinel, then each code (one byte, or 255 and two bytes, in R12
// form; two bytes otherwise) and its value by the code's type.
std::string binary(const std::vector<std::pair<int, std::string>>& pairs, bool twoByteCodes) {
  std::string out(dxf::kBinarySentinel);
  for (const auto& [code, value] : pairs) {
    if (twoByteCodes) {
      out += static_cast<char>(code & 0xFF);
      out += static_cast<char>(code >> 8);
    } else if (code < 255) {
      out += static_cast<char>(code);
    } else {
      out += '\xFF';
      out += static_cast<char>(code & 0xFF);
      out += static_cast<char>(code >> 8);
    }
    if (code >= 10 && code <= 59) {
      const double d = std::stod(value);
      char bytes[8];
      std::memcpy(bytes, &d, 8);
      out.append(bytes, 8);
    } else if (code >= 60 && code <= 79) {
      const int v = std::stoi(value);
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
    } else {
      out += value;
      out += '\0';
    }
  }
  return out;
}

const std::vector<std::pair<int, std::string>> kBinaryGroups = {
    {0, "SECTION"},  {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"},     {0, "ENDSEC"}, {0, "SECTION"},
    {2, "ENTITIES"}, {0, "LINE"},   {8, "0"},         {10, "0"},     {20, "0"},     {30, "0"},
    {11, "1"},       {21, "2"},     {31, "0"},        {0, "ENDSEC"}, {0, "EOF"}};

TEST(BinaryGroups, OneAndTwoByteCodes) {
  for (bool two : {false, true}) {
    const std::string input = binary(kBinaryGroups, two);
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      const auto played = dxf_test::play(input, {}, piece);
      EXPECT_EQ(dxf_test::drawing(played.lines), kOneLine) << two << " " << listed(played.lines);
      EXPECT_TRUE(dxf_test::warnings(played.lines).empty()) << listed(played.lines);
    }
  }
}

TEST(BinaryGroups, CutShortOrUnknownCodesWarnWithTheByte) {
  const std::string input = binary(kBinaryGroups, true);
  const auto cut = dxf_test::play(input.substr(0, input.size() - 3));
  EXPECT_EQ(dxf_test::drawing(cut.lines), kOneLine);
  ASSERT_FALSE(dxf_test::warnings(cut.lines).empty());
  EXPECT_NE(dxf_test::warnings(cut.lines)[0].find("warning byte "), std::string::npos)
      << listed(cut.lines);
  std::string unknown = input;
  const std::size_t line = unknown.find("LINE");
  unknown.insert(line + 5, std::string("\x59\x02", 2));  // code 601, which no DXF has
  const auto stopped = dxf_test::play(unknown);
  EXPECT_NE(listed(stopped.lines).find("unknown group code 601"), std::string::npos)
      << listed(stopped.lines);
}

std::vector<std::filesystem::path> publicDrawings() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(DXF_DRAWINGS_DIR)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".dxf" || ext == ".DXF") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PublicDrawings, InPiecesAsWhole) {
  const auto files = publicDrawings();
  ASSERT_GE(files.size(), 6u);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const auto whole = dxf_test::play(bytes);
    EXPECT_TRUE(whole.held) << file;
    EXPECT_TRUE(dxf_test::warnings(whole.lines).empty()) << file << listed(whole.lines);
    EXPECT_FALSE(dxf_test::drawing(whole.lines).empty()) << file;
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(dxf_test::play(bytes, {}, piece).lines, whole.lines) << file << " in " << piece;
    }
  }
}

}  // namespace
