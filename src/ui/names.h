// File names as the program shows and makes them.
#pragma once

// Lower-cases the ASCII capitals of name in place and capitalises its first letter.
char* CapitaliseName(char* name);
// Upper-cases the ASCII letters of path in place; returns the part behind its last '/'.
char* BaseName(char* path);
// Replaces the text from the last dot of the file name on by extension, or appends it.
char* ReplaceExtension(char* path, const char* extension);
