#include "app/win32_window.h"

#include <commctrl.h>
#include <richedit.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/box_conversion.h"
#include "app/marked_rtf.h"
#include "app/win32_result_view.h"
#include "app/window_layout.h"
#include "engine/sample.h"

namespace c2e::app::win32 {
namespace {

constexpr UINT_PTR kBoxSubclassId = 1;
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;
// Posted to the window with a control that has been replaced, to destroy it
// once the message that replaced it has been handled (wparam: the control).
constexpr UINT kRetireMessage = WM_APP + 1;

// Everything the window procedure needs, kept in the window's user data.
struct Window {
  ScratchBuffers* scratch = nullptr;
  FullScratch full_scratch;  // the full conversion's, kept between clicks
  HWND hwnd = nullptr;
  HWND d1 = nullptr;
  HWND button = nullptr;
  HWND d2 = nullptr;
  HWND tip = nullptr;
  UINT dpi = kDefaultDpi;
  HFONT box_font = nullptr;
  HFONT button_font = nullptr;
  int line_height = 1;       // of the box font, in pixels
  std::vector<LineMark> marks;  // d2's marked lines, in line order
  // d2 is the fast result view until the user edits it; from the first
  // edit until the next conversion it is a RichEdit control.
  bool d2_editable = false;
  bool writing = false;      // d2 is being changed by the window, not the user
  LRESULT edit_lines = 0;    // the RichEdit's line count when it took the result
  LRESULT hover_line = -1;   // d2's line under the mouse
  std::wstring tip_text;     // what the tooltip shows now
  // Which conversion wrote d2, until the user changes it.
  bool has_result = false;
  ConversionKind result_kind = ConversionKind::kDefault;
};

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

// A lone surrogate, which only a broken paste can bring, becomes U+FFFD.
std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

int Scale(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kDefaultDpi); }

// A box's text in the engine's form. RichEdit ends paragraphs with CR and
// puts a VT where Shift+Enter broke a line; the user meant a new line by both.
std::string ReadBox(HWND box) {
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT size = SendMessageW(box, EM_GETTEXTLENGTHEX,
                                    reinterpret_cast<WPARAM>(&length), 0);
  std::wstring text(static_cast<std::size_t>(size) + 1, L'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  get.flags = GT_DEFAULT;
  get.codepage = 1200;  // UTF-16
  const LRESULT got = SendMessageW(box, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  std::replace(text.begin(), text.end(), L'\v', L'\r');
  return ToEngineLineBreaks(Narrow(text));
}

struct StreamSource {
  const char* next;
  std::size_t left;  // bytes
};

DWORD CALLBACK StreamOut(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* written) {
  auto& source = *reinterpret_cast<StreamSource*>(cookie);
  const std::size_t n = std::min(source.left, static_cast<std::size_t>(size));
  std::memcpy(buffer, source.next, n);
  source.next += n;
  source.left -= n;
  *written = static_cast<LONG>(n);
  return 0;
}

// Replaces a box's whole content with a stream of the given format, caret
// and view at the top.
void StreamIn(HWND box, std::string_view bytes, WPARAM format) {
  StreamSource source{bytes.data(), bytes.size()};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = StreamOut;
  SendMessageW(box, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

// Replaces a box's text with engine text. Streamed in as plain text:
// WM_SETTEXT would read a text that starts with "{\rtf" as rich text.
void WriteBox(HWND box, std::string_view text) {
  const std::wstring wide = Widen(FromEngineLineBreaks(text, "\r"));
  StreamIn(box,
           std::string_view(reinterpret_cast<const char*>(wide.data()),
                            wide.size() * sizeof(wchar_t)),
           SF_TEXT | SF_UNICODE);
}

// What d2 shows of a result: every line break of any kind one line break,
// and what is not UTF-8 replaced as Widen replaces it.
std::string AsShown(std::string_view text) { return ToEngineLineBreaks(Narrow(Widen(text))); }

// Writes d2's text and marks its marked lines, at once whatever its size.
void WriteMarked(Window& w, std::string_view text) {
  std::vector<std::size_t> lines;
  lines.reserve(w.marks.size());
  for (const LineMark& mark : w.marks) lines.push_back(mark.line);
  SetResultText(w.d2, Widen(text), lines);
}

// The boxes of the window as the conversion reads and writes them. d2 is
// written once, when the conversion is done and its marks are known; until
// then its text is held here as the box will show it.
class ControlBoxes final : public ConversionBoxes {
 public:
  explicit ControlBoxes(const Window& w) : w_(w) {}
  std::string ReadSource() const override { return ReadBox(w_.d1); }
  std::string ReadResult() const override { return result_; }
  void WriteResult(std::string_view text) override { result_ = AsShown(text); }
  const std::string& result() const { return result_; }

 private:
  const Window& w_;
  std::string result_;
};

void ShowResultView(Window& w);

// Runs one of the two conversions and marks what it reports in d2.
void Convert(Window& w, bool full) {
  ShowResultView(w);
  ControlBoxes boxes(w);
  w.marks = full ? ConvertFullInBoxes(boxes, w.full_scratch) : ConvertInBoxes(boxes, *w.scratch);
  WriteMarked(w, boxes.result());
  w.has_result = true;
  w.result_kind = full ? ConversionKind::kFull : ConversionKind::kDefault;
}

// d2's line at a point of its client area, or -1 where no line is.
LRESULT LineAt(const Window& w, POINT point) {
  if (!w.d2_editable) return static_cast<LRESULT>(ResultLineAt(w.d2, point));
  POINTL at{point.x, point.y};
  const LRESULT character = SendMessageW(w.d2, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at));
  const LRESULT line = SendMessageW(w.d2, EM_EXLINEFROMCHAR, 0, character);
  POINTL top{};
  SendMessageW(w.d2, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&top),
               SendMessageW(w.d2, EM_LINEINDEX, line, 0));
  return point.y >= top.y && point.y < top.y + w.line_height ? line : -1;
}

// The note of d2's line under the mouse; empty where there is none.
std::wstring NoteUnderMouse(const Window& w) {
  if (w.marks.empty()) return {};
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(w.d2, &point);
  const LRESULT line = LineAt(w, point);
  const auto mark = std::lower_bound(
      w.marks.begin(), w.marks.end(), line,
      [](const LineMark& m, LRESULT l) { return static_cast<LRESULT>(m.line) < l; });
  return mark != w.marks.end() && static_cast<LRESULT>(mark->line) == line
             ? Widen(mark->note)
             : std::wstring();
}

HFONT CreateBoxFont(UINT dpi) {
  // Built the long way round on purpose, as window_layout.h says.
  LOGFONTW font{};
  font.lfHeight = -MulDiv(kFirstFontPoints, static_cast<int>(dpi), 72);
  const std::wstring first = Widen(kFirstFontFace);
  first.copy(font.lfFaceName, LF_FACESIZE - 1);
  font.lfHeight = -MulDiv(kFontPoints, static_cast<int>(dpi), 72);
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
  const std::wstring face = Widen(kFontFace);
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  return CreateFontIndirectW(&font);
}

HFONT CreateButtonFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

int LineHeight(HWND box, HFONT font) {
  HDC dc = GetDC(box);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return std::max(1, static_cast<int>(metrics.tmHeight));
}

// Sizes the window, places the controls and sets their fonts for w.dpi.
void Layout(Window& w) {
  SetWindowPos(w.hwnd, nullptr, 0, 0, Scale(kOuterWidth, w.dpi), Scale(kOuterHeight, w.dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::pair<HWND, Rect> places[] = {
      {w.d1, kD1Rect}, {w.button, kButtonRect}, {w.d2, kD2Rect}};
  for (const auto& [control, rect] : places) {
    MoveWindow(control, Scale(rect.x, w.dpi), Scale(rect.y, w.dpi),
               Scale(rect.width, w.dpi), Scale(rect.height, w.dpi), TRUE);
  }
  const HFONT old_box_font = w.box_font;
  const HFONT old_button_font = w.button_font;
  w.box_font = CreateBoxFont(w.dpi);
  w.button_font = CreateButtonFont(w.dpi);
  SendMessageW(w.d1, WM_SETFONT, reinterpret_cast<WPARAM>(w.box_font), TRUE);
  w.writing = true;
  SendMessageW(w.d2, WM_SETFONT, reinterpret_cast<WPARAM>(w.box_font), TRUE);
  w.writing = false;
  SendMessageW(w.button, WM_SETFONT, reinterpret_cast<WPARAM>(w.button_font), TRUE);
  w.line_height = LineHeight(w.d1, w.box_font);
  if (old_box_font) DeleteObject(old_box_font);
  if (old_button_font) DeleteObject(old_button_font);
}

LRESULT OnBoxPaste(HWND box) {
  // Only the plain text of the clipboard, whatever richer forms it offers.
  if ((GetWindowLongW(box, GWL_STYLE) & ES_READONLY) == 0)
    SendMessageW(box, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
  return 0;
}

void OnResultMouseMove(Window& w, LPARAM position) {
  // A new line under the mouse: the tip of the old one goes, and the next tip
  // asks for the note of the new one.
  const LRESULT line = LineAt(w, POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)});
  if (line == w.hover_line) return;
  w.hover_line = line;
  SendMessageW(w.tip, TTM_POP, 0, 0);
}

bool OnContextMenu(Window& w, HWND target, LPARAM position);
bool MakeResultEditable(Window& w);

// Whether a message would change the text of an edit control: a typed
// character, a key that deletes or breaks a line, cutting, pasting, undoing,
// replacing the selection, the start of IME input.
bool IsEdit(UINT message, WPARAM wparam) {
  switch (message) {
    case WM_CHAR:
      return wparam >= L' ' || wparam == L'\t' || wparam == L'\r' || wparam == L'\n' ||
             wparam == L'\b';
    case WM_KEYDOWN:
      return wparam == VK_BACK || wparam == VK_DELETE || wparam == VK_RETURN ||
             wparam == VK_TAB || (wparam == 'X' && GetKeyState(VK_CONTROL) < 0);
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_CHAR:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                         UINT_PTR, DWORD_PTR data) {
  Window& w = *reinterpret_cast<Window*>(data);
  if (box == w.d2) {
    // The first edit of the result view turns d2 into a RichEdit control,
    // which takes this edit; a text set from outside shows in the view.
    if (!w.d2_editable && IsEdit(message, wparam) && MakeResultEditable(w))
      return SendMessageW(w.d2, message, wparam, lparam);
    if (w.d2_editable && message == WM_SETTEXT) {
      ShowResultView(w);
      return SendMessageW(w.d2, message, wparam, lparam);
    }
  }
  switch (message) {
    case WM_PASTE:
      return OnBoxPaste(box);
    case WM_MOUSEMOVE:
      if (box == w.d2) OnResultMouseMove(w, lparam);
      break;
    case WM_CONTEXTMENU:
      if (OnContextMenu(w, box, lparam)) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, BoxProc, kBoxSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wparam, lparam);
}

// d1: a RichEdit control in plain-text mode.
HWND CreateSourceBox(Window& w) {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                      ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                      ES_NOHIDESEL;
  HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"", style, 0, 0, 0, 0,
                             w.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kD1Id)),
                             GetModuleHandleW(nullptr), nullptr);
  if (!box) return nullptr;
  SendMessageW(box, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
  SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7ffffffe);  // not 32K characters
  SendMessageW(box, EM_SETTARGETDEVICE, 0, 1);       // lines keep their layout
  SetWindowSubclass(box, BoxProc, kBoxSubclassId, reinterpret_cast<DWORD_PTR>(&w));
  return box;
}

// d2 as the result's own view, which shows a result of any size at once.
// Created hidden where `place` is unless it is the first d2.
HWND CreateResultBox(Window& w, const RECT& place = {}, bool visible = true) {
  HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, kResultViewClass, L"",
                             (visible ? WS_VISIBLE : 0) | WS_CHILD | WS_TABSTOP | WS_VSCROLL |
                                 WS_HSCROLL,
                             place.left, place.top, place.right - place.left,
                             place.bottom - place.top, w.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kD2Id)),
                             GetModuleHandleW(nullptr), nullptr);
  if (!box) return nullptr;
  SetWindowSubclass(box, BoxProc, kBoxSubclassId, reinterpret_cast<DWORD_PTR>(&w));
  if (w.box_font) SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(w.box_font), FALSE);
  return box;
}

// d2 as a RichEdit control that the user edits, created hidden where
// `place` is, in the box font.
HWND CreateEditableResultBox(Window& w, const RECT& place) {
  const DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                      ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
  HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"", style, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, w.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kD2Id)),
                             GetModuleHandleW(nullptr), nullptr);
  if (!box) return nullptr;
  SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7ffffffe);  // not 32K characters
  SendMessageW(box, EM_SETTARGETDEVICE, 0, 1);       // lines keep their layout
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(w.box_font), FALSE);
  SendMessageW(box, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetWindowSubclass(box, BoxProc, kBoxSubclassId, reinterpret_cast<DWORD_PTR>(&w));
  return box;
}

// Where d2 is, in the window's client area.
RECT D2Place(const Window& w) {
  RECT place{};
  GetWindowRect(w.d2, &place);
  MapWindowPoints(nullptr, w.hwnd, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Puts `next`, made by `make` with d2's id at d2's place, in d2's stead: it
// takes the focus if d2 had it, and the tooltip. The old d2 is hidden and
// destroyed once the message being handled is done with it. False, and d2
// as it was, if `next` cannot be made.
template <typename Make>
bool ReplaceD2(Window& w, Make make) {
  HWND old = w.d2;
  const RECT place = D2Place(w);
  SetWindowLongPtrW(old, GWLP_ID, 0);  // the id is the new d2's
  HWND next = make(place);
  if (!next) {
    SetWindowLongPtrW(old, GWLP_ID, kD2Id);
    return false;
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = w.hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(old);
  SendMessageW(w.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.uId = reinterpret_cast<UINT_PTR>(next);
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(w.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SetWindowPos(next, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // tab order
  const bool focused = GetFocus() == old;
  w.d2 = next;
  w.hover_line = -1;
  ShowWindow(next, SW_SHOWNA);
  if (focused) SetFocus(next);
  ShowWindow(old, SW_HIDE);
  PostMessageW(w.hwnd, kRetireMessage, reinterpret_cast<WPARAM>(old), 0);
  return true;
}

// Turns d2 from the result view into a RichEdit control with the same text,
// marks, selection and scroll position, before the user's first edit.
// Characters already on their way to the view go to the new control.
bool MakeResultEditable(Window& w) {
  HWND view = w.d2;
  std::wstring text(static_cast<std::size_t>(SendMessageW(view, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(view, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  // The view counts both characters of a CR LF; RichEdit ends a paragraph
  // with a CR alone.
  DWORD from = 0, to = 0;
  SendMessageW(view, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  CHARRANGE selection{
      static_cast<LONG>(from - SendMessageW(view, EM_EXLINEFROMCHAR, 0, from)),
      static_cast<LONG>(to - SendMessageW(view, EM_EXLINEFROMCHAR, 0, to))};
  POINT scroll{GetScrollPos(view, SB_HORZ), GetScrollPos(view, SB_VERT) * w.line_height};

  w.writing = true;
  const bool made = ReplaceD2(w, [&](const RECT& place) {
    HWND box = CreateEditableResultBox(w, place);
    if (!box) return box;
    StreamIn(box, MarkedRtf(Narrow(text), w.marks), SF_RTF);
    SendMessageW(box, EM_EMPTYUNDOBUFFER, 0, 0);  // taking the result is no edit to undo
    SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(box, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    return box;
  });
  w.writing = false;
  if (!made) return false;
  w.d2_editable = true;
  w.edit_lines = SendMessageW(w.d2, EM_GETLINECOUNT, 0, 0);
  std::vector<MSG> pending;
  MSG message{};
  while (PeekMessageW(&message, view, WM_CHAR, WM_DEADCHAR, PM_REMOVE)) pending.push_back(message);
  while (PeekMessageW(&message, view, WM_IME_CHAR, WM_IME_CHAR, PM_REMOVE))
    pending.push_back(message);
  for (const MSG& m : pending) PostMessageW(w.d2, m.message, m.wParam, m.lParam);
  return true;
}

// Turns d2 back into the result view, empty, after the user has edited it.
void ShowResultView(Window& w) {
  if (!w.d2_editable) return;
  if (ReplaceD2(w, [&](const RECT& place) { return CreateResultBox(w, place, false); }))
    w.d2_editable = false;
}

HWND CreateToolTip(const Window& w) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tip) return nullptr;
  // d2's notes and the button's ways to convert; OnNotify gives the text.
  for (HWND control : {w.d2, w.button}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w.hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, Scale(kD2Rect.width, w.dpi));
  return tip;
}

LRESULT OnCreate(Window& w) {
  w.d1 = CreateSourceBox(w);
  const std::wstring label = Widen(kButtonText);
  w.button = CreateWindowExW(0, WC_BUTTONW, label.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                             w.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                             GetModuleHandleW(nullptr), nullptr);
  w.d2 = CreateResultBox(w);
  if (!w.d1 || !w.button || !w.d2) return -1;
  w.tip = CreateToolTip(w);
  w.dpi = GetDpiForWindow(w.hwnd);
  Layout(w);
  WriteBox(w.d1, kSampleSource);
  SetFocus(w.d1);
  return 0;
}

LRESULT OnCommand(Window& w, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  if ((id == kButtonId && code == BN_CLICKED) || id == kConvertCommand) {
    Convert(w, false);
  } else if (id == kConvertFullCommand) {
    Convert(w, true);
  } else if (id == kPasteCommand) {
    HWND focus = GetFocus();
    if (focus == w.d1 || focus == w.d2) SendMessageW(focus, WM_PASTE, 0, 0);
  } else if (id == kCopyCommand) {
    SendMessageW(w.d2, WM_COPY, 0, 0);
  } else if (id == kSelectAllCommand) {
    SendMessageW(w.d2, EM_SETSEL, 0, -1);
  } else if (id == kD2Id && code == EN_CHANGE && !w.writing) {
    // Marks and the conversion's name are about the text they were set on:
    // another text (WM_SETTEXT from outside, which the view has taken
    // without its marks) has neither. The user's edits keep the marks'
    // colours, which RichEdit moves with the text, and their notes while
    // the lines stay where they were.
    if (!w.d2_editable || SendMessageW(w.d2, EM_GETLINECOUNT, 0, 0) != w.edit_lines) {
      w.has_result = false;
      w.marks.clear();
    }
  }
  return 0;
}

// The context menus of the button and of d2 offer both conversions, d2's
// after copying and selecting. False for a menu asked for elsewhere, which is
// left to the default handling.
bool OnContextMenu(Window& w, HWND target, LPARAM position) {
  if (target != w.button && target != w.d2) return false;
  POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  if (position == -1) {  // from the keyboard: at the control's middle
    RECT r{};
    GetWindowRect(target, &r);
    at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  const std::wstring convert = Widen(kConvertMenuText) + L"(&C)\tCtrl+Enter";
  const std::wstring full = Widen(kConvertFullMenuText) + L"(&F)\tCtrl+Shift+Enter";
  HMENU menu = CreatePopupMenu();
  if (target == w.d2) {
    CHARRANGE selection{};
    SendMessageW(w.d2, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const UINT copy_state = selection.cpMin == selection.cpMax ? MF_GRAYED : MF_ENABLED;
    AppendMenuW(menu, MF_STRING | copy_state, kCopyCommand, L"复制\tCtrl+C");
    AppendMenuW(menu, MF_STRING, kSelectAllCommand, L"全选\tCtrl+A");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  AppendMenuW(menu, MF_STRING, kConvertCommand, convert.c_str());
  AppendMenuW(menu, MF_STRING, kConvertFullCommand, full.c_str());
  if (target == w.button) SetMenuDefaultItem(menu, kConvertCommand, FALSE);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w.hwnd, nullptr);
  DestroyMenu(menu);
  return true;
}

LRESULT OnNotify(Window& w, const NMHDR& header) {
  if (header.hwndFrom == w.tip && header.code == TTN_GETDISPINFOW) {
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    if (header.idFrom == reinterpret_cast<UINT_PTR>(w.button)) {
      w.tip_text = Widen(ToEngineLineBreaks(kButtonTip));
    } else {
      // A marked line's note, elsewhere which conversion wrote d2.
      w.tip_text = NoteUnderMouse(w);
      if (w.tip_text.empty() && w.has_result) w.tip_text = Widen(ResultTip(w.result_kind));
    }
    info.lpszText = w.tip_text.data();
  }
  return 0;
}

LRESULT OnDpiChanged(Window& w, WPARAM wparam, const RECT& suggested) {
  w.dpi = LOWORD(wparam);
  SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout(w);
  return 0;
}

LRESULT OnDestroy(Window& w) {
  DeleteObject(w.box_font);
  DeleteObject(w.button_font);
  PostQuitMessage(0);
  return 0;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // From here on the window owns its state and frees it in WM_NCDESTROY.
    auto& owner = *static_cast<std::unique_ptr<Window>*>(
        reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    Window* w = owner.release();
    w->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!w) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(*w);
    case WM_COMMAND:
      return OnCommand(*w, wparam);
    case WM_CONTEXTMENU:
      if (OnContextMenu(*w, reinterpret_cast<HWND>(wparam), lparam)) return 0;
      break;
    case WM_NOTIFY:
      return OnNotify(*w, *reinterpret_cast<const NMHDR*>(lparam));
    case kRetireMessage:
      DestroyWindow(reinterpret_cast<HWND>(wparam));
      return 0;
    case WM_DPICHANGED:
      return OnDpiChanged(*w, wparam, *reinterpret_cast<const RECT*>(lparam));
    case WM_DESTROY:
      return OnDestroy(*w);
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete w;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance, ScratchBuffers& scratch) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&window_class) || !RegisterResultView(instance)) return nullptr;

  auto w = std::make_unique<Window>();
  w->scratch = &scratch;
  const std::wstring caption = Widen(WindowCaption(C2E_VERSION));
  // A fixed size: no resizing frame, no maximize box. The size is the one
  // at 96 DPI; WM_CREATE scales it to the window's DPI.
  return CreateWindowExW(0, kWindowClass, caption.c_str(),
                         WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, kWindowX,
                         kWindowY, kOuterWidth, kOuterHeight, nullptr, nullptr, instance, &w);
}

HACCEL CreateAccelerators() {
  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, VK_RETURN, kConvertCommand},
      {FCONTROL | FSHIFT | FVIRTKEY, VK_RETURN, kConvertFullCommand},
      {FCONTROL | FVIRTKEY, 'V', kPasteCommand},
      {FSHIFT | FVIRTKEY, VK_INSERT, kPasteCommand},
  };
  return CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

}  // namespace c2e::app::win32
