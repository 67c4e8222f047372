// The text of DXF files before R2007: bytes in the drawing's code page ($DWGCODEPAGE) to
// Unicode. Pure.
#pragma once

namespace dxf {

// The character of `byte` in Windows code page `codePage`: 1252 (Western, the common one), 1251
// (Cyrillic), 1253 (Greek); any other page is read as 1252. Bytes below 0x80 are ASCII; a byte
// the page leaves undefined is U+FFFD.
char32_t fromCodePage(unsigned char byte, int codePage);

}  // namespace dxf
