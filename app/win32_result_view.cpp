/*
 * A read-only window class that keeps a CR LF text as one string with the offset of each line's
 * start, and paints only the rows in view into an off-screen bitmap. ViewProc creates a View in
 * the window's user data on WM_NCCREATE and frees it on WM_NCDESTROY, and in between routes
 * painting, scrolling, mouse and key input and a set of edit-control messages to the helpers.
 * Every new text passes through Reset, which rebuilds the line starts and marks, puts scroll and
 * selection at zero, measures the width and resets the scroll bars. A new font passes through
 * SetFont, which recomputes row pitch, tab stop and break width before measuring again. The
 * selection runs from anchor to caret in character positions, where each CR LF counts as two.
 */
#include "app/win32_result_view.h"

#include <richedit.h>
#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/window_layout.h"

namespace c2e::app::win32 {
namespace {

constexpr int kInset = 1;                   // pixels between the edge and the text
constexpr int kTabPoints = 36;              // a tab stop every half inch, as RichEdit's
constexpr int kWheelLines = 3;              // lines a notch of the mouse wheel scrolls
constexpr std::size_t kMeasuredLines = 32;  // the widest-looking lines, measured

struct View {
  HWND hwnd = nullptr;
  std::wstring text;                // CR LF between lines
  std::vector<std::size_t> starts;  // where each line begins in text
  std::vector<bool> marked;         // per line
  HFONT font = nullptr;
  int pitch = 16;          // pixels from one line to the next
  int tab = 48;            // pixels between tab stops
  int break_width = 4;     // what a selected line break shows as
  long long top = 0;       // first line in view
  int left = 0;            // pixels scrolled to the right
  int width = 0;           // of the widest line, in pixels
  std::size_t anchor = 0;  // the selection, from anchor to caret
  std::size_t caret = 0;
  bool selecting = false;  // the mouse button is down in the view
  int wheel = 0;           // wheel movement not yet scrolled
};

// Null before WM_NCCREATE and after WM_NCDESTROY has cleared the user data, so every caller checks
// for it.
View* Of(HWND hwnd) { return reinterpret_cast<View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

long long LineCount(const View& v) { return static_cast<long long>(v.starts.size()); }

// Where line `line` ends, before its CR LF.
std::size_t LineEnd(const View& v, std::size_t line) {
  return line + 1 < v.starts.size() ? v.starts[line + 1] - 2 : v.text.size();
}

std::size_t LineOf(const View& v, std::size_t position) {
  const auto next = std::upper_bound(v.starts.begin(), v.starts.end(), position);
  return static_cast<std::size_t>(next - v.starts.begin()) - 1;
}

// The client area's height and width in pixels.
SIZE ClientSize(const View& v) {
  RECT r{};
  GetClientRect(v.hwnd, &r);
  return {r.right, r.bottom};
}

// Whole rows that fit below the inset, at least one; a client height of 161 with a pitch of 16
// gives 160 / 16 = 10 rows.
long long RowsInView(const View& v) { return std::max(1L, (ClientSize(v).cy - kInset) / v.pitch); }

// A device context of the view with its font chosen; released by the caller
// through ReleaseFont.
HDC FontDc(const View& v, HGDIOBJ& old) {
  HDC dc = GetDC(v.hwnd);
  // With no WM_SETFONT yet, the same default font that Paint selects, so measured and drawn widths
  // agree.
  old = SelectObject(dc, v.font ? v.font : GetStockObject(DEFAULT_GUI_FONT));
  return dc;
}

void ReleaseFont(const View& v, HDC dc, HGDIOBJ old) {
  SelectObject(dc, old);
  ReleaseDC(v.hwnd, dc);
}

// Width of the first `count` characters of a line, tabs expanded.
int Extent(HDC dc, const View& v, const wchar_t* line, std::size_t count) {
  if (count == 0) return 0;
  // A single tab position makes a stop at every multiple of v.tab pixels; the width is the low
  // word of the result.
  return LOWORD(GetTabbedTextExtentW(dc, line, static_cast<int>(count), 1, &v.tab));
}

// The widest line decides the horizontal scroll range. Measuring a megabyte
// of lines would take longer than showing them, so only the lines that look
// widest are measured: a character beyond ASCII counts twice, a tab four
// times, which is near enough for the fonts of the boxes.
void MeasureWidth(View& v) {
  // For each line, a pair of cheap guess and line number; "\tb" guesses 4 + 1 = 5.
  std::vector<std::pair<std::size_t, std::size_t>> guesses;  // {guess, line}
  guesses.reserve(v.starts.size());
  for (std::size_t line = 0; line < v.starts.size(); ++line) {
    std::size_t guess = 0;
    for (std::size_t i = v.starts[line], end = LineEnd(v, line); i < end; ++i)
      guess += v.text[i] == L'\t' ? 4 : v.text[i] < 0x80 ? 1 : 2;
    guesses.emplace_back(guess, line);
  }
  const std::size_t n = std::min(kMeasuredLines, guesses.size());
  // Sorting pairs in descending order puts the largest guesses first, and among equal guesses the
  // higher line number first; only those n lines reach GDI.
  std::partial_sort(guesses.begin(), guesses.begin() + static_cast<std::ptrdiff_t>(n),
                    guesses.end(), std::greater<>());
  HGDIOBJ old = nullptr;
  HDC dc = FontDc(v, old);
  // Reset before the maximum, so a shorter new text can shrink the range.
  v.width = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t line = guesses[k].second;
    v.width = std::max(
        v.width, Extent(dc, v, v.text.data() + v.starts[line], LineEnd(v, line) - v.starts[line]));
  }
  ReleaseFont(v, dc, old);
}

// Each scroll bar shows only while there is something to scroll to, as
// RichEdit's do.
void UpdateScrollBars(View& v) {
  const SIZE client = ClientSize(v);
  SCROLLINFO vertical{};
  vertical.cbSize = sizeof vertical;
  vertical.fMask = SIF_ALL;
  // With nMax one below the line count and nPage the rows in view, the thumb's last position
  // equals ScrollTo's last_top: 100 lines and 10 rows give positions 0 to 90.
  vertical.nMax = static_cast<int>(std::max(0LL, LineCount(v) - 1));
  vertical.nPage = static_cast<UINT>(RowsInView(v));
  vertical.nPos = static_cast<int>(v.top);
  SetScrollInfo(v.hwnd, SB_VERT, &vertical, TRUE);
  SCROLLINFO horizontal{};
  horizontal.cbSize = sizeof horizontal;
  horizontal.fMask = SIF_ALL;
  // Room for the inset on both sides and for a selected line break after the widest line; ScrollTo
  // computes the same limit.
  horizontal.nMax = v.width + 2 * kInset + v.break_width;
  horizontal.nPage = static_cast<UINT>(std::max(0L, client.cx));
  horizontal.nPos = v.left;
  SetScrollInfo(v.hwnd, SB_HORZ, &horizontal, TRUE);
}

void ScrollTo(View& v, long long top, int left) {
  // The last top that still fills the view, 0 when all lines fit.
  const long long last_top = std::max(0LL, LineCount(v) - RowsInView(v));
  top = std::clamp(top, 0LL, last_top);
  const int last_left =
      std::max(0, v.width + 2 * kInset + v.break_width - static_cast<int>(ClientSize(v).cx));
  left = std::clamp(left, 0, last_left);
  // Nothing changed, for instance scrolling up at the top, so no redraw.
  if (top == v.top && left == v.left) return;
  v.top = top;
  v.left = left;
  UpdateScrollBars(v);
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

// The character position nearest to a client point.
std::size_t PositionAt(const View& v, POINT point) {
  const int y = point.y - kInset;
  // Floor division, so a point above the text lands on a row before the top: with a pitch of 16, y
  // of -1 gives row -1 and y of -17 gives row -2, which lets a drag above the view reach the
  // previous line.
  const long long row = y >= 0 ? y / v.pitch : (y - v.pitch + 1) / v.pitch;
  const auto line = static_cast<std::size_t>(std::clamp(v.top + row, 0LL, LineCount(v) - 1));
  const wchar_t* text = v.text.data() + v.starts[line];
  const std::size_t length = LineEnd(v, line) - v.starts[line];
  // x in the line's own coordinates, the horizontal scroll added back.
  const int x = point.x - kInset + v.left;
  HGDIOBJ old = nullptr;
  HDC dc = FontDc(v, old);
  // The last character that starts at or before x, then the nearer edge.
  std::size_t low = 0, high = length;
  // Finds the longest prefix whose width is at most x; middle rounds up so that low = middle
  // always moves, and an x left of the text leaves low at 0.
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (Extent(dc, v, text, middle) <= x) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  if (low < length) {
    const int before = Extent(dc, v, text, low);
    const int after = Extent(dc, v, text, low + 1);
    // Past the middle of the character, the boundary after it is nearer: before 10, after 18 and x
    // 15 give 5 > 3, so low moves on.
    if (x - before > after - x) ++low;
  }
  ReleaseFont(v, dc, old);
  // low never exceeds the line's length, so the result never falls between a CR and its LF.
  return v.starts[line] + low;
}

void Select(View& v, std::size_t anchor, std::size_t caret) {
  // Both ends clamped to the text's size, so an end beyond it selects up to the last character.
  v.anchor = std::min(anchor, v.text.size());
  v.caret = std::min(caret, v.text.size());
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

// Brings the caret's line into view.
void ScrollToCaret(View& v) {
  const auto line = static_cast<long long>(LineOf(v, v.caret));
  if (line < v.top) {
    // The smallest scroll that shows the caret's line: as the first row above the view, as the
    // last row below it.
    ScrollTo(v, line, v.left);
  } else if (line >= v.top + RowsInView(v)) {
    ScrollTo(v, line - RowsInView(v) + 1, v.left);
  }
}

void Copy(const View& v) {
  const std::size_t from = std::min(v.anchor, v.caret);
  const std::size_t to = std::max(v.anchor, v.caret);
  // An empty selection, or a clipboard that cannot be opened, leaves the clipboard as it was;
  // EmptyClipboard runs only once it is open.
  if (from == to || !OpenClipboard(v.hwnd)) return;
  EmptyClipboard();
  // One more character for the terminating NUL written below: from 2 to 5 gives 3 characters plus
  // NUL, 8 bytes.
  const std::size_t bytes = (to - from + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    auto* copy = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(v.text.begin() + static_cast<std::ptrdiff_t>(from),
              v.text.begin() + static_cast<std::ptrdiff_t>(to), copy);
    copy[to - from] = L'\0';
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds the clipboard owns the memory; only on failure is it freed
    // here.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

void SplitLines(View& v) {
  // The search resumes after each CR LF, so "\r\n\r\n" makes two breaks, and a text ending in CR
  // LF gets an empty last line; a lone CR or LF is no break, which is why WM_SETTEXT first passes
  // through WithCrLf.
  v.starts.assign(1, 0);
  for (std::size_t i = v.text.find(L"\r\n"); i != std::wstring::npos;
       i = v.text.find(L"\r\n", i + 2))
    v.starts.push_back(i + 2);
}

// The order matters: the marks are sized from the new line starts, and the width is measured
// before the scroll bars, whose range uses it. All marks are cleared; SetResultText sets its own
// after this.
void Reset(View& v) {
  SplitLines(v);
  v.marked.assign(v.starts.size(), false);
  v.top = 0;
  v.left = 0;
  v.anchor = v.caret = 0;
  MeasureWidth(v);
  UpdateScrollBars(v);
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

// Any line break (CR LF, CR, LF) as CR LF, as SetResultText takes the text.
std::wstring WithCrLf(const wchar_t* text) {
  std::wstring out;
  for (; *text; ++text) {
    if (*text == L'\r' || *text == L'\n') {
      out += L"\r\n";
      // A CR followed by LF is one break: "a\rb\n\r\nc" becomes "a\r\nb\r\n\r\nc". Reading text[1]
      // stays within the string, because text[0] is not the terminator.
      if (text[0] == L'\r' && text[1] == L'\n') ++text;
    } else {
      out += *text;
    }
  }
  return out;
}

void SetFont(View& v, HFONT font) {
  v.font = font;
  HGDIOBJ old = nullptr;
  HDC dc = FontDc(v, old);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // At least 1, so the divisions by pitch in RowsInView, PositionAt and ResultLineAt never divide
  // by zero.
  v.pitch = std::max(1, static_cast<int>(metrics.tmHeight));
  // Half an inch in pixels: 36 * 96 / 72 = 48 at 96 DPI, the field's starting value, and 72 at 144
  // DPI.
  v.tab = MulDiv(kTabPoints, GetDeviceCaps(dc, LOGPIXELSX), 72);
  v.break_width = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
  ReleaseFont(v, dc, old);
  MeasureWidth(v);
  UpdateScrollBars(v);
}

void Paint(View& v) {
  PAINTSTRUCT paint{};
  HDC screen = BeginPaint(v.hwnd, &paint);
  const SIZE client = ClientSize(v);
  // Drawn off screen first, so that scrolling does not flicker.
  HDC dc = CreateCompatibleDC(screen);
  // At least one pixel each way, so even a collapsed client area gets a bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(1L, client.cx), std::max(1L, client.cy));
  const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const HGDIOBJ old_font = SelectObject(dc, v.font ? v.font : GetStockObject(DEFAULT_GUI_FONT));
  const RECT all{0, 0, client.cx, client.cy};
  // The whole background is filled here, as WM_ERASEBKGND leaves it unerased.
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));

  const COLORREF mark = RGB(kMarkBackground.red, kMarkBackground.green, kMarkBackground.blue);
  const std::size_t from = std::min(v.anchor, v.caret);
  const std::size_t to = std::max(v.anchor, v.caret);
  // One row more than fits, so the partly shown row at the bottom is drawn too, but never past the
  // last line.
  const long long last = std::min(LineCount(v), v.top + RowsInView(v) + 1);
  for (long long row = v.top; row < last; ++row) {
    const auto line = static_cast<std::size_t>(row);
    // The tab origin passed to TabbedTextOutW is x as well, so tab stops move with the horizontal
    // scroll.
    const int x = kInset - v.left;
    const int y = kInset + static_cast<int>(row - v.top) * v.pitch;
    const wchar_t* text = v.text.data() + v.starts[line];
    const auto length = static_cast<int>(LineEnd(v, line) - v.starts[line]);
    // A marked line has the mark's background behind its text, as a
    // highlight would have.
    SetBkMode(dc, v.marked[line] ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, mark);
    SetTextColor(dc, v.marked[line] ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    TabbedTextOutW(dc, x, y, text, length, 1, &v.tab, x);

    // The selected part of the line, its line break included, once more
    // in the selection's colours.
    const std::size_t start = v.starts[line];
    const std::size_t end = LineEnd(v, line);
    // True when the selection covers this line's CR LF, from at or before the end and to past it.
    const bool break_selected = from <= end && to > end;
    // Skipped: no selection, a selection that ends before the line or starts after it, or one that
    // starts exactly at its end without covering the break.
    if (from == to || to <= start || from > end || (from == end && !break_selected)) continue;
    const int left = x + Extent(dc, v, text, std::max(from, start) - start);
    // Past the line's end the highlight takes in break_width for the CR LF: for "ab" at 0 with
    // from 1 and to 5, it runs from the width of "a" to the width of "ab" plus break_width.
    const int right = x + (to > end ? Extent(dc, v, text, end - start) + v.break_width
                                    : Extent(dc, v, text, to - start));
    const RECT selected{left, y, right, y + v.pitch};
    FillRect(dc, &selected, GetSysColorBrush(COLOR_HIGHLIGHT));
    // SaveDC and RestoreDC undo the clip, mode and colour, so the next line is drawn whole.
    SaveDC(dc);
    IntersectClipRect(dc, left, y, right, y + v.pitch);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TabbedTextOutW(dc, x, y, text, length, 1, &v.tab, x);
    RestoreDC(dc, -1);
  }
  // One copy of the finished picture to the screen.
  BitBlt(screen, 0, 0, client.cx, client.cy, dc, 0, 0, SRCCOPY);
  // The original objects go back into the DC before the bitmap and the DC are deleted.
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(v.hwnd, &paint);
}

// Where a scroll bar's request leaves the position.
int ScrollPosition(HWND hwnd, int bar, WORD request, int line, int page) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd, bar, &info);
  switch (request) {
    case SB_LINEUP:
      return info.nPos - line;
    case SB_LINEDOWN:
      return info.nPos + line;
    case SB_PAGEUP:
      return info.nPos - page;
    case SB_PAGEDOWN:
      return info.nPos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // While the thumb is dragged, only nTrackPos holds where it is.
      return info.nTrackPos;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      // SB_BOTTOM asks for nMax; ScrollTo clamps that to the last full page.
      return info.nMax;
    default:
      return info.nPos;
  }
}

void OnKey(View& v, WPARAM key) {
  // A negative key state means the key is down.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const long long rows = RowsInView(v);
  switch (key) {
    case VK_UP:
      // The arrow and page keys only scroll; the caret and selection stay as they are.
      ScrollTo(v, v.top - 1, v.left);
      break;
    case VK_DOWN:
      ScrollTo(v, v.top + 1, v.left);
      break;
    case VK_PRIOR:
      ScrollTo(v, v.top - rows, v.left);
      break;
    case VK_NEXT:
      ScrollTo(v, v.top + rows, v.left);
      break;
    case VK_LEFT:
      // The horizontal step is one row pitch in pixels.
      ScrollTo(v, v.top, v.left - v.pitch);
      break;
    case VK_RIGHT:
      ScrollTo(v, v.top, v.left + v.pitch);
      break;
    case VK_HOME:
      ScrollTo(v, control ? 0 : v.top, 0);
      break;
    case VK_END:
      // Ctrl+End asks for a top past the end and End for a left of the full width; ScrollTo clamps
      // both to the last position.
      ScrollTo(v, control ? LineCount(v) : v.top, control ? 0 : v.width);
      break;
    case 'A':
      if (control) Select(v, 0, v.text.size());
      break;
    case 'C':
    case VK_INSERT:
      if (control) Copy(v);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // From WM_NCCREATE on, the View handles every message; its one empty line matches the empty
    // text.
    auto* created = new View;
    created->hwnd = hwnd;
    created->starts.assign(1, 0);
    created->marked.assign(1, false);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  View* view = Of(hwnd);
  if (!view) return DefWindowProcW(hwnd, message, wparam, lparam);
  View& v = *view;
  switch (message) {
    case WM_NCDESTROY:
      // Cleared before the delete, so a later message finds no View and goes to DefWindowProcW.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete view;
      return 0;
    case WM_PAINT:
      Paint(v);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero without erasing, since Paint covers the whole client area from its bitmap.
      return 1;
    case WM_SIZE:
      // The scroll bars first take the new page size; ScrollTo then clamps top and left for the
      // new client area, and updates the bars only if they moved.
      UpdateScrollBars(v);
      ScrollTo(v, v.top, v.left);
      return 0;
    case WM_SETFONT:
      SetFont(v, reinterpret_cast<HFONT>(wparam));
      // Redrawn now only when the message's redraw flag asks for it.
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(v.font);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETTEXT: {
      // A null text counts as empty; line breaks of every kind become CR LF, and Reset clears the
      // marks.
      v.text = WithCrLf(lparam ? reinterpret_cast<const wchar_t*>(lparam) : L"");
      Reset(v);
      // The parent learns of the new text as it would from an edit control, through WM_COMMAND
      // with the view's id.
      SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), EN_CHANGE),
                   reinterpret_cast<LPARAM>(hwnd));
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(v.text.size());
    case WM_GETTEXT: {
      if (wparam == 0) return 0;
      // wparam counts the buffer's characters with the NUL: with 4 and a text of 10, 3 characters
      // are copied and 3 is returned.
      const std::size_t n = std::min(static_cast<std::size_t>(wparam) - 1, v.text.size());
      auto* out = reinterpret_cast<wchar_t*>(lparam);
      std::copy_n(v.text.data(), n, out);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_COPY:
      Copy(v);
      return 0;
    case WM_KEYDOWN:
      OnKey(v, wparam);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const std::size_t at = PositionAt(v, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      Select(v, (wparam & MK_SHIFT) ? v.anchor : at, at);
      v.selecting = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (v.selecting) {
        const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        if (at.y < 0) ScrollTo(v, v.top - 1, v.left);
        if (at.y >= ClientSize(v).cy) ScrollTo(v, v.top + 1, v.left);
        Select(v, v.anchor, PositionAt(v, at));
      }
      return 0;
    case WM_LBUTTONUP:
      if (v.selecting) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      v.selecting = false;
      return 0;
    case WM_MOUSEWHEEL: {
      v.wheel += GET_WHEEL_DELTA_WPARAM(wparam);
      const int notches = v.wheel / WHEEL_DELTA;
      v.wheel -= notches * WHEEL_DELTA;
      ScrollTo(v, v.top - notches * kWheelLines, v.left);
      return 0;
    }
    case WM_VSCROLL:
      ScrollTo(v, ScrollPosition(hwnd, SB_VERT, LOWORD(wparam), 1, static_cast<int>(RowsInView(v))),
               v.left);
      return 0;
    case WM_HSCROLL:
      ScrollTo(v, v.top, ScrollPosition(hwnd, SB_HORZ, LOWORD(wparam), v.pitch, ClientSize(v).cx));
      return 0;
    case EM_SETSEL: {
      // Through int, so that -1 comes out negative.
      const auto start = static_cast<long long>(static_cast<int>(wparam));
      const auto end = static_cast<long long>(static_cast<int>(lparam));
      const std::size_t size = v.text.size();
      // A negative start collapses the selection onto the caret; a negative end selects to the
      // end, so (0, -1) selects all.
      if (start < 0) {
        Select(v, v.caret, v.caret);
      } else {
        Select(v, static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      }
      return 0;
    }
    case EM_GETSEL: {
      const auto from = static_cast<DWORD>(std::min(v.anchor, v.caret));
      const auto to = static_cast<DWORD>(std::max(v.anchor, v.caret));
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = from;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = to;
      // The packed result holds 16 bits for each end; the full values go through the pointers.
      return MAKELRESULT(std::min<DWORD>(from, 0xffff), std::min<DWORD>(to, 0xffff));
    }
    case EM_EXGETSEL: {
      auto& range = *reinterpret_cast<CHARRANGE*>(lparam);
      range.cpMin = static_cast<LONG>(std::min(v.anchor, v.caret));
      range.cpMax = static_cast<LONG>(std::max(v.anchor, v.caret));
      return 0;
    }
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(LineCount(v));
    case EM_LINEINDEX: {
      const auto line = static_cast<long long>(static_cast<int>(wparam));
      // Line -1 means the caret's line.
      if (line < 0) return static_cast<LRESULT>(v.starts[LineOf(v, v.caret)]);
      return line < LineCount(v) ? static_cast<LRESULT>(v.starts[static_cast<std::size_t>(line)])
                                 : -1;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      // EM_LINEFROMCHAR takes the position in wparam, EM_EXLINEFROMCHAR in lparam; a negative one
      // means the caret's.
      const auto position = static_cast<long long>(
          static_cast<int>(message == EM_LINEFROMCHAR ? wparam : static_cast<WPARAM>(lparam)));
      return static_cast<LRESULT>(
          LineOf(v, position < 0 ? v.caret : static_cast<std::size_t>(position)));
    }
    case EM_POSFROMCHAR: {
      const std::size_t position = std::min(static_cast<std::size_t>(wparam), v.text.size());
      const std::size_t line = LineOf(v, position);
      HGDIOBJ old = nullptr;
      HDC dc = FontDc(v, old);
      const int x = kInset - v.left +
                    Extent(dc, v, v.text.data() + v.starts[line],
                           std::min(position, LineEnd(v, line)) - v.starts[line]);
      ReleaseFont(v, dc, old);
      // Lines above the top give a negative y, which WORD keeps in 16 bits.
      const auto y = static_cast<int>(kInset + (static_cast<long long>(line) - v.top) * v.pitch);
      return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(v.top);
    case EM_LINESCROLL:
      // lparam counts lines and wparam characters, each character taken as break_width pixels.
      ScrollTo(v, v.top + static_cast<int>(lparam),
               v.left + static_cast<int>(wparam) * v.break_width);
      return TRUE;
    case EM_SCROLLCARET:
      ScrollToCaret(v);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

bool RegisterResultView(HINSTANCE instance) {
  WNDCLASSEXW view_class{};
  view_class.cbSize = sizeof view_class;
  // The class repaints whole on any change of width or height.
  view_class.style = CS_HREDRAW | CS_VREDRAW;
  view_class.lpfnWndProc = ViewProc;
  view_class.hInstance = instance;
  view_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  view_class.lpszClassName = kResultViewClass;
  return RegisterClassExW(&view_class) != 0;
}

// The text is taken as it is, with no CR LF normalizing, and the parent is sent no EN_CHANGE.
void SetResultText(HWND view, std::wstring text, const std::vector<std::size_t>& marked_lines) {
  View* v = Of(view);
  if (!v) return;
  v->text = std::move(text);
  Reset(*v);
  // After Reset has cleared the marks; a line number past the last line is ignored and a repeated
  // one does no harm.
  for (const std::size_t line : marked_lines)
    if (line < v->marked.size()) v->marked[line] = true;
}

long long ResultLineAt(HWND view, POINT client) {
  const View* v = Of(view);
  if (!v || client.y < kInset) return -1;
  // With top 5, pitch 16 and a y of 40, the line is 5 + 39 / 16 = 7.
  const long long line = v->top + (client.y - kInset) / v->pitch;
  return line < LineCount(*v) ? line : -1;
}

}  // namespace c2e::app::win32
