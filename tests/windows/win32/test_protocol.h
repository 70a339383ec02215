// Private window messages shared by the test engine library and the test driver.
#ifndef TAZRA_TESTS_WINDOWS_TEST_PROTOCOL_H
#define TAZRA_TESTS_WINDOWS_TEST_PROTOCOL_H

#include <windows.h>

// The view claims this message; the host must return the view's result unchanged.
constexpr UINT kMessageHandledByView = WM_APP + 0x42;
constexpr LRESULT kHandledByViewResult = 0x4242;
// The view answers by sending WM_DPICHANGED with the suggested rectangle x, y (wparam) and width, height
// (lparam) to the top-level window.
constexpr UINT kMessageSimulateDpiChange = WM_APP + 0x43;

// The view acts as the game library asking the host to end the program (an installer takes over).
constexpr UINT kMessageRequestClose = WM_APP + 0x44;

constexpr const wchar_t kTestViewClass[] = L"TAZRA_TEST_ENGINE_VIEW";

#endif
