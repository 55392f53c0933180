#pragma once
// Texts for people: what plughost echoes from its input, and the system's own
// messages.
//
// Input is not trusted: a file name, a chunk id or a parameter name may hold
// control characters that would move the cursor, clear the terminal or break
// a one-line error message. Everything echoed goes through Printable.

#include <span>
#include <string>
#include <string_view>

namespace vb {

// Valid UTF-8 text with its printable characters as they are; control
// characters (C0, DEL, C1) and bytes that are not valid UTF-8 are written as
// "\xHH", one escape per byte. Printable(Printable(s)) == Printable(s).
[[nodiscard]] std::string Printable(std::string_view text);

// Completes a system message template ("Bad EXE format for %1."): %1 ... %99
// become the matching argument (a missing one becomes "?"), with any
// "!printf-format!" after the number dropped; %0 ends the message; %n, %r
// and %t become a space; %% %. %! and "% " stand for the character after the
// percent sign. No "%<digit>" survives.
[[nodiscard]] std::string ExpandMessageInserts(std::string_view message, std::span<const std::string> args);

}  // namespace vb
