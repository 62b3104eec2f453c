// d2 of the Windows window: a read-only view of the E result that lays out
// and draws only the lines in view, so that a result of a megabyte shows as
// fast as one of twenty lines. Wine's RichEdit and EDIT controls take
// seconds to take in a megabyte of text and minutes to replace it; this view
// takes the text as it is and splits it into lines, nothing more.
//
// Example: SetResultText(view, L"a\r\n\tb\r\n", {1}) shows "a" and, at the
// first tab stop, "b" on the background kMarkBackground, with an empty third
// line below. A drag of the mouse selects, Ctrl+A selects all, Ctrl+C (or
// Ctrl+Insert, or WM_COPY) copies the selection with CR LF line breaks.
//
// For the window and for programs that read it as they read an edit
// control, it answers WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTEXT (which takes
// the marks away and tells the parent EN_CHANGE), WM_SETFONT, WM_COPY,
// EM_SETSEL, EM_GETSEL, EM_EXGETSEL, EM_GETLINECOUNT, EM_LINEINDEX,
// EM_LINEFROMCHAR, EM_EXLINEFROMCHAR, EM_POSFROMCHAR (the edit control's
// form, x and y in 16 bits), EM_GETFIRSTVISIBLELINE, EM_LINESCROLL,
// EM_SCROLLCARET, WM_VSCROLL and WM_HSCROLL. Character positions count both
// characters of every CR LF, as an edit control's do.
#ifndef C2E_APP_WIN32_RESULT_VIEW_H_
#define C2E_APP_WIN32_RESULT_VIEW_H_

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace c2e::app::win32 {

inline constexpr wchar_t kResultViewClass[] = L"c2e.ResultView";

// Registers the view's window class; false if that fails.
bool RegisterResultView(HINSTANCE instance);

// Replaces the view's text (CR LF line breaks) and its marked lines
// (0-based, in any order); the view goes to the top with nothing selected.
// The parent hears no EN_CHANGE: the change is its own.
void SetResultText(HWND view, std::wstring text, const std::vector<std::size_t>& marked_lines);

// The line shown at a point of the view's client area, or -1 where no line
// is (below the last one, or in the margin above the first).
[[nodiscard]] long long ResultLineAt(HWND view, POINT client);

}  // namespace c2e::app::win32

#endif  // C2E_APP_WIN32_RESULT_VIEW_H_
