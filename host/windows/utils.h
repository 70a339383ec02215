// Start-up helpers: the console, the command line and text conversion.
#ifndef TAZRA_HOST_WINDOWS_UTILS_H
#define TAZRA_HOST_WINDOWS_UTILS_H

#include <string>
#include <vector>

class EngineLibrary;

// Attaches to the console of the parent process. Without one, a program under a debugger gets a console of
// its own; started normally it stays without. `engine` (may be null) re-synchronises its output streams.
void setUpConsole(EngineLibrary* engine);

// The command-line arguments without the program path, in UTF-8; one that does not convert is empty.
std::vector<std::string> getCommandLineArguments();

// UTF-8 form of a UTF-16 text; empty when the text holds an invalid character (a lone surrogate).
std::string utf8FromUtf16(const std::wstring& text);
std::string utf8FromUtf16(const wchar_t* text);

// The folder of the running executable, without a trailing separator.
std::wstring executableDirectory();

#endif
