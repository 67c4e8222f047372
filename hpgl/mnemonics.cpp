#include "mnemonics.h"

#include <string_view>

namespace hpgl {
namespace {

// HP-GL/2 with its technical-graphics and palette extensions, and the HP-GL of the pen
// plotters (output, digitising, buffering and character commands included).
constexpr std::string_view kKnown =
    "AA AC AD AF AH AP AR AS AT BF BL BP BR BZ CA CC CF CI CM CO CP CR CS CT CV DC DF DI DL "
    "DP DR DS DT DV EA EC EP ER ES EW FI FN FP FR FS FT GC GM GP IM IN IP IR IV IW KY LA LB "
    "LM LO LT MC MG MT NP NR OA OC OD OE OF OG OH OI OK OL OO OP OS OT OW PA PB PC PD PE PG "
    "PM PP PR PS PT PU PW QL RA RF RO RP RR RT SA SB SC SD SG SI SL SM SP SR SS ST SV TD TL "
    "TR UC UF UL VA VN VS WD WG WU XT YT";

}  // namespace

bool isKnownMnemonic(Mnemonic name) {
  const char a = static_cast<char>(name >> 8);
  const char b = static_cast<char>(name & 0xFF);
  for (std::size_t i = 0; i + 1 < kKnown.size(); i += 3) {
    if (kKnown[i] == a && kKnown[i + 1] == b) return true;
  }
  return false;
}

}  // namespace hpgl
