// File names as the program shows and makes them.
#pragma once
#include <string>
#include <string_view>

// The part of a path behind its last '/': the whole path when it has none.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);
// Upper-cases the ASCII letters of text in place.
char* UpperCaseAscii(char* text);
// Lower-cases the ASCII capitals of name in place and capitalises its first letter.
char* CapitaliseName(char* name);
// Upper-cases the ASCII letters of path in place; returns the part behind its last '/'.
char* UpperCasePathToName(char* path);
// Replaces the text from the last dot of the file name on by extension, or appends it.
char* ReplaceExtension(char* path, const char* extension);
// A name (bytes as on disk) for a line on a terminal: its UTF-8 characters as they are, but the
// control characters (C0, DEL, C1) and bytes that are no UTF-8 as \xNN, and a backslash as \\, so
// that no name can move the cursor, set a title or colours, or pass for another.
std::string PrintableName(std::string_view name);
