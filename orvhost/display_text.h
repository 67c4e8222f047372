// Text from the user's files, made safe to show on a terminal: every byte that is a control
// character or not part of well-formed UTF-8 is shown as \xNN, so that no input can move the
// cursor, change colours or garble the rest of a message.
#pragma once

#include <string>
#include <string_view>

namespace orvhost {

// `text` with each control character (C0, DEL, the C1 controls U+0080..U+009F), each byte that
// is not part of a well-formed UTF-8 sequence written as \xNN (lower-case hex); every other
// character as it is.
std::string escapeForDisplay(std::string_view text);

}  // namespace orvhost
