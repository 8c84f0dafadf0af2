// File names as the program shows and makes them.
#pragma once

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
