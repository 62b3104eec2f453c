// The converter's main window on Windows, written against the Win32 API:
// the C source on the left (d1, a RichEdit control), the 转换 button in the
// middle, the E result on the right (d2). d2 shows a conversion's result in
// a view of its own, win32_result_view.h, that shows a result of any size at
// once; the user's first edit there (a typed character, Backspace, Delete,
// Enter, a cut or a paste) puts a RichEdit control with the same text, marks,
// selection and scroll position in its place, id and all, and hands it the
// edit. The next conversion shows its result in a view again.
//
// Example: start-up shows the sample function in d1; a click on 转换 (or
// Ctrl+Enter in either box) puts its 22 lines of E into d2 and gives line 19,
// "for (k=1", the background kMarkBackground and, under the mouse, the
// tooltip "C control word 'for'"; its other lines' tooltip says which
// conversion wrote d2. Ctrl+Shift+Enter, or the context menu of the button or
// of d2, converts with the full translation instead; the button's tooltip
// names both ways. Ctrl+V and Shift+Insert paste plain text only, into d1. What the click does with the boxes is box_conversion.h's; this unit
// moves text in and out of the controls.
//
// Controls are found by their ids (GetDlgItem), the window by its class.
#ifndef C2E_APP_WIN32_WINDOW_H_
#define C2E_APP_WIN32_WINDOW_H_

#include <windows.h>

#include "engine/scratch.h"

namespace c2e::app::win32 {

inline constexpr wchar_t kWindowClass[] = L"c2e.MainWindow";

// Child window ids.
inline constexpr int kD1Id = 101;
inline constexpr int kButtonId = 102;
inline constexpr int kD2Id = 103;

// WM_COMMAND ids of the keyboard commands.
inline constexpr int kConvertCommand = 201;  // Ctrl+Enter
inline constexpr int kPasteCommand = 202;    // Ctrl+V, Shift+Insert
inline constexpr int kConvertFullCommand = 203;  // Ctrl+Shift+Enter
// Items of d2's context menu.
inline constexpr int kCopyCommand = 204;
inline constexpr int kSelectAllCommand = 205;

// Registers the window class and creates the window, not yet shown; nullptr
// if that fails. scratch must outlive the window: every click reuses it. The
// RichEdit library (Msftedit.dll) must be loaded.
[[nodiscard]] HWND CreateMainWindow(HINSTANCE instance, ScratchBuffers& scratch);

// The window's keyboard commands, for TranslateAcceleratorW in the message
// loop; the caller destroys the table.
[[nodiscard]] HACCEL CreateAccelerators();

}  // namespace c2e::app::win32

#endif  // C2E_APP_WIN32_WINDOW_H_
