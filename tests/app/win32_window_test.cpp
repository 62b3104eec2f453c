// The real c2e-gui.exe as a user meets it, driven from another process with
// real input (SendInput): caption, geometry, start-up text, the click and
// Ctrl+Enter, the marks and their tooltips, plain-text paste, the clipboard
// after select-all and copy, and exit status 0 on close.
//
// Usage: win32_window_test PATH\TO\c2e-gui.exe [gtest options]
// Under Wine it needs an X display (Xvfb with a window manager will do) and
// exits with 77, "skipped", without one.
#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/box_conversion.h"
#include "app/win32_result_view.h"
#include "app/win32_window.h"
#include "app/window_layout.h"
#include "engine/full/full.h"
#include "engine/sample.h"
#include "tests/engine/read_file.h"

namespace c2e::app::win32 {
namespace {

using namespace std::chrono_literals;

std::wstring g_gui_path;

// Wine exports wine_get_version from ntdll; Windows does not.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring Widen(std::string_view utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::string Golden(std::string_view name) {
  return ReadFile(std::string(C2E_GOLDEN_DIR) + "/" + std::string(name));
}

// A window's text through WM_GETTEXT, which Windows carries across processes.
std::wstring WindowText(HWND window) {
  const LRESULT size = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(size) + 1, L'\0');
  const LRESULT got = SendMessageW(window, WM_GETTEXT, text.size(),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

// Whether a window is of the class, in any case.
bool IsClass(HWND window, std::wstring_view class_name) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return CompareStringOrdinal(name, -1, class_name.data(), static_cast<int>(class_name.size()),
                              TRUE) == CSTR_EQUAL;
}

// A box's text in the engine's form, UTF-8 with CR LF.
std::string BoxText(HWND box) { return ToEngineLineBreaks(Narrow(WindowText(box))); }

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A RECT that GoogleTest can compare and print.
struct Place {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;

  friend bool operator==(const Place&, const Place&) = default;
  friend void PrintTo(const Place& p, std::ostream* out) {
    *out << "(" << p.left << "," << p.top << ")-(" << p.right << "," << p.bottom << ")";
  }
};

Place Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
Place Of(const Rect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

void Send(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Presses key with the modifiers held down.
void Chord(std::initializer_list<WORD> modifiers, WORD key) {
  std::vector<INPUT> inputs;
  for (const WORD m : modifiers) inputs.push_back(Key(m, false));
  inputs.push_back(Key(key, false));
  inputs.push_back(Key(key, true));
  for (const WORD m : modifiers) inputs.push_back(Key(m, true));
  Send(inputs);
}

// Puts the mouse at a screen point. Under Wine the X server's pointer can
// be elsewhere than the cursor Wine keeps: after a test that right-clicked
// 转换钮, with a test before it moving the mouse to (0, 0), the pointer was
// found at (0, 0) with Wine's cursor still on the button. SetCursorPos
// moves the X pointer only when the point differs from Wine's cursor, so
// the mouse goes by way of a neighbouring point. This matters to tooltips:
// GetCursorPos reports the X pointer once 100 ms have passed since the last
// move, and a tooltip shows only if that is over its tool when its delay
// ends (the tip of 转换钮 failed to show so in about half the runs).
void MoveMouse(POINT screen) {
  SetCursorPos(screen.x > 0 ? screen.x - 1 : screen.x + 1, screen.y);
  SetCursorPos(screen.x, screen.y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  Send({input});
}

void Click(POINT screen, bool right = false) {
  MoveMouse(screen);
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  INPUT up = down;
  up.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  Send({down, up});
}

POINT Centre(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

struct FoundWindow {
  DWORD process_id;
  HWND window;
};

// The started program's visible main window.
HWND FindMainWindow(DWORD process_id) {
  FoundWindow found{process_id, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& f = *reinterpret_cast<FoundWindow*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner != f.process_id || std::wstring_view(name) != kWindowClass ||
            !IsWindowVisible(window))
          return TRUE;
        f.window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// A colour bitmap of a screen rectangle, 32 bits a pixel, top row first.
class ScreenShot {
 public:
  explicit ScreenShot(const RECT& screen)
      : width_(screen.right - screen.left), height_(screen.bottom - screen.top),
        pixels_(static_cast<std::size_t>(width_ * height_)) {
    HDC screen_dc = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen_dc);
    HBITMAP bitmap = CreateCompatibleBitmap(screen_dc, width_, height_);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width_, height_, screen_dc, screen.left, screen.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height_), pixels_.data(), &info,
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen_dc);
  }

  // How many pixels of row y, from x = 0 to x_end, have the colour.
  int CountInRow(int y, int x_end, COLORREF colour) const {
    int n = 0;
    for (int x = 0; x < std::min(x_end, width_); ++x) {
      const DWORD p = pixels_[static_cast<std::size_t>(y * width_ + x)];
      if (RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff) == colour) ++n;
    }
    return n;
  }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  std::vector<DWORD> pixels_;
};

class Win32WindowTest : public testing::Test {
 protected:
  void SetUp() override { Launch(); }

  // Starts c2e-gui.exe and waits for its window with the sample in d1.
  void Launch() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + g_gui_path + L"\"";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CreateProcessW(g_gui_path.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process_))
        << "cannot start " << Narrow(g_gui_path);
    ASSERT_TRUE(WaitFor([&] { return (window_ = FindMainWindow(process_.dwProcessId)); }, 30s))
        << "no window";
    d1_ = GetDlgItem(window_, kD1Id);
    button_ = GetDlgItem(window_, kButtonId);
    ASSERT_TRUE(d1_ && button_ && D2());
    ASSERT_TRUE(WaitFor([&] { return !WindowText(d1_).empty(); }));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("start-up to the sample shown: %lld ms\n", static_cast<long long>(ms.count()));
    SetForegroundWindow(window_);
  }

  void TearDown() override { Close(); }

  // Closes the window; the program must end, with status 0.
  void Close() {
    if (!process_.hProcess) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process_.hProcess, 99);
    DWORD status = 99;
    GetExitCodeProcess(process_.hProcess, &status);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    EXPECT_TRUE(ended) << "still running after WM_CLOSE";
    EXPECT_EQ(status, 0u);
    process_ = {};
    window_ = nullptr;
  }

  // Clicks a point of a control once the window is in front and the point
  // is the control's: a window just opened may still be on its way there.
  void ClickOn(HWND control, POINT screen, bool right = false) {
    ASSERT_TRUE(WaitFor([&] {
      return GetForegroundWindow() == window_ && WindowFromPoint(screen) == control;
    })) << "the window is not in front";
    Click(screen, right);
  }

  // Clicks a control until what the click does is done. Now and then, under
  // Wine on a virtual display with a busy machine, a click gets lost on its
  // way through the X server; that click is given again, and said.
  void ClickUntil(HWND control, POINT screen, bool right, const std::function<bool()>& done,
                  const char* what) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
      ClickOn(control, screen, right);
      if (WaitFor(done, 3s)) return;
      std::printf("click %d for %s lost, clicking again\n", attempt, what);
    }
    FAIL() << "no " << what;
  }

  // Clicks 转换 and waits until d2 holds something.
  void ClickConvert() {
    ClickUntil(button_, Centre(button_), false, [&] { return !WindowText(D2()).empty(); },
               "conversion");
  }

  // Gives a box the keyboard focus with a click on its first line.
  void FocusBox(HWND box) {
    RECT r{};
    GetWindowRect(box, &r);
    ClickUntil(box, {r.left + 40, r.top + 10}, false, [&] {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return GetGUIThreadInfo(process_.dwThreadId, &info) && info.hwndFocus == box;
    }, "focus");
  }

  // Opens the button's context menu with a right-click.
  void OpenButtonMenu() {
    ClickUntil(button_, Centre(button_), true, [] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    }, "menu");
  }

  // The text of the tooltip that shows once the mouse rests at a screen
  // point; empty if none shows within `limit`. A pointer found elsewhere
  // meanwhile (see MoveMouse; it has been found on the neighbouring point
  // too) is put back, and said.
  std::string TipAt(POINT screen, std::chrono::milliseconds limit = 5s) {
    MoveMouse(screen);
    HWND tip = nullptr;
    const bool shown = WaitFor(
        [&] {
          tip = FindWindowW(L"tooltips_class32", nullptr);
          while (tip && !IsWindowVisible(tip))
            tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr);
          if (tip) return true;
          POINT at{};
          if (GetCursorPos(&at) && (at.x != screen.x || at.y != screen.y)) {
            std::printf("the pointer went to (%ld, %ld), moving it back\n", at.x, at.y);
            MoveMouse(screen);
          }
          return false;
        },
        limit);
    const std::string text = shown ? Narrow(WindowText(tip)) : std::string();
    MoveMouse({0, 0});
    if (shown) WaitFor([&] { return !IsWindowVisible(tip); }, 2s);
    return text;
  }

  // A point on line `line` of d2, on the screen.
  POINT OnResultLine(LRESULT line) {
    RECT box{};
    GetClientRect(D2(), &box);
    MapWindowPoints(D2(), nullptr, reinterpret_cast<POINT*>(&box), 2);
    return {box.left + 20, box.top + LineTop(line) + LinePitch(D2()) / 2};
  }

  // The top of line `line` of a box (d2 unless named) in its client area,
  // from the line's first character (EM_POSFROMCHAR in the form that passes
  // no pointer).
  int LineTop(LRESULT line, HWND box = nullptr) {
    if (!box) box = D2();
    const LRESULT start = SendMessageW(box, EM_LINEINDEX, line, 0);
    return static_cast<short>(HIWORD(SendMessageW(box, EM_POSFROMCHAR, start, 0)));
  }

  // The distance between a box's first two lines, which its font sets.
  int LinePitch(HWND box) { return LineTop(1, box) - LineTop(0, box); }

  // The lines of d2 in view that show the mark's colour, judged by the
  // middle row of each line across the first 40 pixels of its text.
  std::vector<LRESULT> MarkedLines() {
    MoveMouse({0, 0});  // no tooltip over the picture
    std::this_thread::sleep_for(300ms);
    RECT box{};
    GetClientRect(D2(), &box);
    MapWindowPoints(D2(), nullptr, reinterpret_cast<POINT*>(&box), 2);
    const ScreenShot shot(box);
    const COLORREF mark_colour =
        RGB(kMarkBackground.red, kMarkBackground.green, kMarkBackground.blue);
    const int pitch = LinePitch(D2());
    std::vector<LRESULT> marked;
    for (const LRESULT line : LinesInView()) {
      const int y = LineTop(line) + pitch / 2;
      if (y >= 0 && y < shot.height() && shot.CountInRow(y, 40, mark_colour) > 0)
        marked.push_back(line);
    }
    return marked;
  }

  // The lines of d2 whose middle is in view. Only lines near the view are
  // asked for their place: EM_POSFROMCHAR answers in 16 bits, which a line
  // some 65,536 pixels down wraps around into view.
  std::vector<LRESULT> LinesInView() {
    RECT client{};
    GetClientRect(D2(), &client);
    const LRESULT first = SendMessageW(D2(), EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT lines = SendMessageW(D2(), EM_GETLINECOUNT, 0, 0);
    const int pitch = std::max(1, LinePitch(D2()));
    std::vector<LRESULT> in_view;
    for (LRESULT line = first; line < std::min(lines, first + client.bottom / pitch + 2); ++line) {
      const int y = LineTop(line) + pitch / 2;
      if (y >= 0 && y < client.bottom) in_view.push_back(line);
    }
    return in_view;
  }

  // The marked lines among those in view.
  std::vector<LRESULT> MarksInView(const std::vector<LineMark>& marks) {
    std::vector<LRESULT> marked;
    for (const LRESULT line : LinesInView()) {
      const auto mark = std::lower_bound(
          marks.begin(), marks.end(), line,
          [](const LineMark& m, LRESULT l) { return static_cast<LRESULT>(m.line) < l; });
      if (mark != marks.end() && static_cast<LRESULT>(mark->line) == line) marked.push_back(line);
    }
    return marked;
  }

  // d2, found by its id each time: the window puts a RichEdit control in
  // place of the result view when the user first edits it, and the view
  // back with the next conversion.
  HWND D2() const { return GetDlgItem(window_, kD2Id); }

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  HWND d1_ = nullptr;
  HWND button_ = nullptr;
};

// The start-up time SetUp prints, beside a baseline measured the same way: a
// program that only starts and ends.
TEST(StartUpBaseline, CmdStartsAndEnds) {
  wchar_t command[] = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("baseline, cmd.exe /c exit from start to end: %lld ms\n",
              static_cast<long long>(ms.count()));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST_F(Win32WindowTest, OpensWithCaptionGeometryAndTheSample) {
  EXPECT_EQ(Narrow(WindowText(window_)), WindowCaption(C2E_VERSION));
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(Of(outer), Of(Rect{kWindowX, kWindowY, kOuterWidth, kOuterHeight}));

  struct Control {
    int id;
    std::wstring_view class_name;
    Rect place;
  };
  const Control controls[] = {
      {kD1Id, L"RICHEDIT50W", kD1Rect},
      {kButtonId, L"Button", kButtonRect},
      {kD2Id, kResultViewClass, kD2Rect},
  };
  RECT client{};
  GetClientRect(window_, &client);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(window_, c.id);
    ASSERT_TRUE(control);
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    EXPECT_EQ(CompareStringOrdinal(name, -1, c.class_name.data(),
                                   static_cast<int>(c.class_name.size()), TRUE),
              CSTR_EQUAL)
        << Narrow(name);
    EXPECT_EQ(GetParent(control), window_);
    EXPECT_TRUE(IsWindowVisible(control));
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(Of(place), Of(c.place));
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);
  }
  EXPECT_EQ(Narrow(WindowText(button_)), kButtonText);

  EXPECT_EQ(BoxText(d1_), kSampleSource);
  EXPECT_EQ(BoxText(D2()), "");

  // The window scales itself with the DPI of its monitor.
  const DPI_AWARENESS_CONTEXT awareness = GetWindowDpiAwarenessContext(window_);
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(awareness), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST_F(Win32WindowTest, ClickConvertsTheSampleAgainAndAgain) {
  const std::string golden = Golden("sample.e");
  ASSERT_EQ(std::count(golden.begin(), golden.end(), '\n'), 22);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    const auto start = std::chrono::steady_clock::now();
    ClickConvert();
    std::printf("sample, click %d to d2 filled and marked: %lld ms\n", click,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));
    EXPECT_EQ(BoxText(D2()), golden);
    EXPECT_EQ(BoxText(d1_), kSampleSource);
  }
}

TEST_F(Win32WindowTest, KeysConvertInEitherBox) {
  struct Case {
    const char* name;
    HWND box;
    std::initializer_list<WORD> modifiers;
    std::string_view golden;
  };
  const Case cases[] = {
      {"Ctrl+Enter in d1", d1_, {VK_CONTROL}, "sample.e"},
      {"Ctrl+Enter in d2", D2(), {VK_CONTROL}, "sample.e"},
      {"Ctrl+Shift+Enter in d1, full", d1_, {VK_CONTROL, VK_SHIFT}, "full/sample.e"},
      {"Ctrl+Shift+Enter in d2, full", D2(), {VK_CONTROL, VK_SHIFT}, "full/sample.e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string golden = Golden(c.golden);
    SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    FocusBox(c.box);
    Chord(c.modifiers, VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return BoxText(D2()) == golden; })) << BoxText(D2());
    EXPECT_EQ(BoxText(d1_), kSampleSource);  // the keys typed nothing
  }
}

TEST_F(Win32WindowTest, ButtonMenuOffersBothConversions) {
  struct Case {
    WORD key;  // the item's mnemonic
    std::string_view golden;
  };
  for (const Case& c : {Case{'F', "full/sample.e"}, Case{'C', "sample.e"}}) {
    SCOPED_TRACE(c.golden);
    const std::string golden = Golden(c.golden);
    SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    OpenButtonMenu();
    Chord({}, c.key);
    ASSERT_TRUE(WaitFor([&] { return BoxText(D2()) == golden; })) << BoxText(D2());
    if (c.key != 'F') continue;
    // The full conversion marks the lines it kept as C, those in view here.
    std::vector<LRESULT> expected;
    for (const FullNote& note : ConvertFull(kSampleSource).notes) {
      const auto line = static_cast<LRESULT>(note.line - 1);
      if (LineTop(line) < kD2Rect.height - 30) expected.push_back(line);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(MarkedLines(), expected);
  }
}

// The full conversion is found from the window itself: the button's tooltip
// names both conversions and their ways.
TEST_F(Win32WindowTest, ButtonTipNamesBothConversions) {
  const std::string tip = TipAt(Centre(button_));
  EXPECT_EQ(tip, ToEngineLineBreaks(kButtonTip));
  for (const std::string_view way : {"Ctrl+Enter", "Ctrl+Shift+Enter", "右键", "完整转换"})
    EXPECT_NE(tip.find(way), std::string::npos) << way;
}

// d2's context menu offers both conversions too, and afterwards d2's
// tooltip says which one wrote it.
TEST_F(Win32WindowTest, D2MenuOffersBothConversions) {
  struct Case {
    WORD key;  // the item's mnemonic
    std::string_view golden;
    ConversionKind kind;
  };
  for (const Case& c : {Case{'F', "full/sample.e", ConversionKind::kFull},
                        Case{'C', "sample.e", ConversionKind::kDefault}}) {
    SCOPED_TRACE(c.golden);
    const std::string golden = Golden(c.golden);
    SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ClickUntil(D2(), Centre(D2()), true, [] {
      HWND menu = FindWindowW(L"#32768", nullptr);
      return menu && IsWindowVisible(menu);
    }, "menu");
    Chord({}, c.key);
    ASSERT_TRUE(WaitFor([&] { return BoxText(D2()) == golden; })) << BoxText(D2());
    EXPECT_EQ(TipAt(OnResultLine(0)), ResultTip(c.kind));
    EXPECT_EQ(Narrow(WindowText(window_)), WindowCaption(C2E_VERSION));
  }
}

void SetClipboard(std::wstring_view plain, std::string_view rtf);

TEST_F(Win32WindowTest, MarksUntranslatedLinesWithBackgroundAndTooltip) {
  ClickConvert();
  const std::string golden = Golden("sample.e");
  ASSERT_EQ(BoxText(D2()), golden);
  const std::vector<LineMark> marks = MarksFor(golden, golden.find(".局部变量"));
  ASSERT_EQ(marks.size(), 4u);
  std::vector<LRESULT> expected;
  for (const LineMark& mark : marks) expected.push_back(static_cast<LRESULT>(mark.line));
  EXPECT_EQ(MarkedLines(), expected);

  // Resting on a marked line shows its note; on another line, which
  // conversion wrote d2.
  for (const auto& [line, tip] : std::vector<std::pair<LRESULT, std::string>>{
           {18, "C control word 'for'"},
           {0, std::string(ResultTip(ConversionKind::kDefault))},
           {21, "C brace '}'"}}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(TipAt(OnResultLine(line)), tip);
  }

  // d2 takes what the user types where the click put the caret, and
  // Backspace, Delete and pasting act as in any edit control. The marks
  // stay, colours and notes, while the lines stay where they were.
  FocusBox(D2());  // the caret on line 0
  Chord({}, VK_SPACE);
  ASSERT_TRUE(WaitFor([&] { return BoxText(D2()) != golden; })) << "the space was not typed";
  EXPECT_TRUE(IsClass(D2(), L"RICHEDIT50W"));
  const std::wstring wide = Widen(golden);
  const std::wstring typed = Widen(BoxText(D2()));
  // The caret, after the space, on the first line (where RichEdit's
  // positions and the text's are the same).
  const std::size_t at = LOWORD(SendMessageW(D2(), EM_GETSEL, 0, 0)) - 1u;
  EXPECT_LT(at, wide.find(L'\r'));
  EXPECT_EQ(typed, std::wstring(wide).insert(at, L" "));
  Chord({}, VK_BACK);
  EXPECT_TRUE(WaitFor([&] { return BoxText(D2()) == golden; })) << BoxText(D2());
  Chord({}, VK_DELETE);
  SetClipboard(L"粘贴", "{\\rtf1\\ansi RICH\\par}");
  Chord({VK_CONTROL}, 'V');
  const std::string edited = Narrow(std::wstring(wide).replace(at, 1, L"粘贴"));
  EXPECT_TRUE(WaitFor([&] { return BoxText(D2()) == edited; })) << BoxText(D2());
  EXPECT_EQ(MarkedLines(), expected);
  EXPECT_EQ(TipAt(OnResultLine(18)), "C control word 'for'");

  // A new line moves the marks' colours down with their lines; their notes
  // go, as line numbers no longer name the lines they were about.
  Chord({}, VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return BoxText(D2()) != edited; }));
  std::vector<LRESULT> moved = expected;
  for (LRESULT& line : moved) ++line;
  EXPECT_EQ(MarkedLines(), moved);
  EXPECT_EQ(TipAt(OnResultLine(19), 1500ms), "");

  // Another text put into d2 takes the marks away; the next click marks
  // its result again, in the result view.
  SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  EXPECT_EQ(BoxText(D2()), golden);
  EXPECT_TRUE(IsClass(D2(), kResultViewClass));
  EXPECT_EQ(MarkedLines(), std::vector<LRESULT>());
  EXPECT_EQ(TipAt(OnResultLine(0), 1500ms), "");
  SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ClickConvert();
  EXPECT_EQ(BoxText(D2()), golden);
  EXPECT_EQ(MarkedLines(), expected);
}

// The boxes of a conversion in memory: what the window's boxes should hold
// after the same click.
class MemoryBoxes final : public ConversionBoxes {
 public:
  explicit MemoryBoxes(std::string source) : source_(std::move(source)) {}
  std::string ReadSource() const override { return source_; }
  std::string ReadResult() const override { return result_; }
  void WriteResult(std::string_view text) override { result_ = text; }

 private:
  std::string source_;
  std::string result_;
};

// Thousands of marked lines holding Chinese, tabs, backslashes and braces:
// all marked with the text as written, read back byte for byte, in the font
// of the sample's result. The time from the click to the marked result is
// printed beside writing the same text into d2 without marks.
TEST_F(Win32WindowTest, MarksALargeResultAtOnceAndKeepsItsText) {
  const int source_pitch = LinePitch(d1_);

  std::string source = "void f(float x)\r\n{\r\n";
  for (int i = 0; i < 600; ++i)
    source += "\tfor (;;) { s = \"中文\\\\{}\\t\"; }\r\n\tif (x) { p(\"a\\\\b\"); }\r\n";
  source += "}\r\n";
  MemoryBoxes memory(source);
  ScratchBuffers scratch;
  const std::vector<LineMark> marks = ConvertInBoxes(memory, scratch);
  const std::string expected = memory.ReadResult();
  ASSERT_GT(marks.size(), 1500u);
  for (const std::string_view piece : {"中文", "\t", "\\\\{}", "{", "}"})
    ASSERT_NE(expected.find(piece), std::string::npos) << piece;

  SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  SendMessageW(d1_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(source).c_str()));
  auto start = std::chrono::steady_clock::now();
  ClickConvert();
  const auto marked = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(BoxText(D2()) == expected) << "d2 differs from the conversion";
  EXPECT_EQ(LinePitch(D2()), source_pitch);  // the box's font, not the stream's

  const std::wstring plain = Widen(expected);
  start = std::chrono::steady_clock::now();
  SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(plain.c_str()));
  const auto written = std::chrono::steady_clock::now() - start;
  std::printf("%zu bytes, %zu marked lines: click to marked result %lld ms; "
              "baseline, the same text written into d2 unmarked %lld ms\n",
              expected.size(), marks.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(marked).count()),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(written).count()));

  // The marks in view, at the top and at the end of the text.
  ClickConvert();
  ASSERT_TRUE(BoxText(D2()) == expected);
  for (const bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "at the end" : "at the top");
    if (at_end) SendMessageW(D2(), WM_VSCROLL, SB_BOTTOM, 0);
    const std::vector<LRESULT> in_view = MarksInView(marks);
    ASSERT_GT(in_view.size(), 5u);
    EXPECT_EQ(MarkedLines(), in_view);
  }

  // The first edit puts the text and its marks into a RichEdit control; the
  // time from the key to the edited text is printed.
  SendMessageW(D2(), WM_VSCROLL, SB_TOP, 0);
  FocusBox(D2());
  start = std::chrono::steady_clock::now();
  Chord({}, VK_SPACE);
  ASSERT_TRUE(WaitFor(
      [&] {
        return SendMessageW(D2(), WM_GETTEXTLENGTH, 0, 0) > static_cast<LRESULT>(plain.size());
      },
      60s));
  std::printf("first edit of the %zu-byte result, into a RichEdit control: %lld ms\n",
              expected.size(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count()));
  EXPECT_TRUE(IsClass(D2(), L"RICHEDIT50W"));
  EXPECT_EQ(MarkedLines(), MarksInView(marks));
}

// Up to `bytes` of C, CR LF throughout: for the default conversion the
// sample's body repeated inside its function, as one pasted function; for
// the full one the sample function repeated under numbered names, as a
// pasted file.
std::string MegabyteSource(std::size_t bytes, bool full) {
  const std::string_view sample = kSampleSource;
  const std::size_t open = sample.find("{\r\n") + 3;
  const std::size_t close = sample.rfind('}');
  std::string source;
  if (full) {
    const std::size_t name_end = sample.find('(');
    for (int n = 1; source.size() + sample.size() + 16 < bytes; ++n) {
      source.append(sample.substr(0, name_end)).append(std::to_string(n));
      source.append(sample.substr(name_end)).append("\r\n\r\n");
    }
    return source;
  }
  const std::string_view body = sample.substr(open, close - open);
  source = sample.substr(0, open);
  while (source.size() + body.size() < bytes) source += body;
  source += '}';
  return source;
}

// A 1 MB source in both conversions, from the click (or the keys) to d2
// filled and marked: the times are printed, the text and the marks in view
// checked; so is the time of the first edit of the default result. The window writes d2 once, marks and all, so d2 answering with
// its new length means the result is there and marked.
//
// Each conversion has a window of its own: Wine's RichEdit (d1) takes
// minutes to replace a megabyte of text by another, since for every
// paragraph it deletes it walks the text from the start again.
TEST_F(Win32WindowTest, ConvertsALargeSourceInBothConversions) {
  for (const bool full : {false, true}) {
    if (full) {
      Close();
      Launch();
    }
    SCOPED_TRACE(full ? "full" : "default");
    const std::string source = MegabyteSource(1 << 20, full);
    SendMessageW(d1_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(source).c_str()));
    ASSERT_EQ(BoxText(d1_), source);
    MemoryBoxes memory(source);
    ScratchBuffers scratch;
    FullScratch full_scratch;
    const std::vector<LineMark> marks =
        full ? ConvertFullInBoxes(memory, full_scratch) : ConvertInBoxes(memory, scratch);
    const std::string expected = memory.ReadResult();
    ASSERT_FALSE(marks.empty());

    SendMessageW(D2(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    if (full) FocusBox(d1_);
    const auto start = std::chrono::steady_clock::now();
    if (full) {
      Chord({VK_CONTROL, VK_SHIFT}, VK_RETURN);
    } else {
      ClickOn(button_, Centre(button_));
    }
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(D2(), WM_GETTEXTLENGTH, 0, 0) > 0; }, 60s));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%s conversion, %zu-byte source: %s to d2 filled and marked %lld ms "
                "(%zu bytes, %zu marked lines)\n",
                full ? "full" : "default", source.size(), full ? "Ctrl+Shift+Enter" : "click",
                static_cast<long long>(ms.count()), expected.size(), marks.size());
    EXPECT_TRUE(BoxText(D2()) == expected) << "d2 differs from the conversion";
    const LRESULT length = SendMessageW(D2(), WM_GETTEXTLENGTH, 0, 0);

    // The first marked lines, which a long run of declarations may put far
    // below the top.
    SendMessageW(D2(), EM_LINESCROLL, 0, static_cast<LPARAM>(marks.front().line));
    const std::vector<LRESULT> in_view = MarksInView(marks);
    ASSERT_FALSE(in_view.empty());
    EXPECT_EQ(MarkedLines(), in_view);

    // The first edit of the megabyte, which puts it into a RichEdit control.
    if (full) continue;
    FocusBox(D2());
    const auto typed = std::chrono::steady_clock::now();
    Chord({}, VK_SPACE);
    ASSERT_TRUE(WaitFor(
        [&] { return SendMessageW(D2(), WM_GETTEXTLENGTH, 0, 0) > static_cast<LRESULT>(length); },
        60s));
    std::printf("first edit of the %zu-byte result, into a RichEdit control: %lld ms\n",
                expected.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - typed)
                                           .count()));
    EXPECT_EQ(MarkedLines(), MarksInView(marks));
  }
}

// Empties the clipboard, presses Ctrl+C and returns the text it then holds;
// empty if none comes.
std::string CopyWithCtrlC() {
  if (!OpenClipboard(nullptr)) return {};
  EmptyClipboard();
  CloseClipboard();
  Chord({VK_CONTROL}, 'C');
  std::string copied;
  WaitFor([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      copied = Narrow(static_cast<const wchar_t*>(GlobalLock(data)));
      GlobalUnlock(data);
    }
    CloseClipboard();
    return !copied.empty();
  });
  return copied;
}

TEST_F(Win32WindowTest, SelectAllAndCopyFromD2GiveTheLines) {
  ClickConvert();
  FocusBox(D2());
  Chord({VK_CONTROL}, 'A');
  EXPECT_EQ(CopyWithCtrlC(), Golden("sample.e"));
}

// A drag of the mouse in d2 selects from where it starts to where it ends,
// line breaks included, and Ctrl+C copies just that.
TEST_F(Win32WindowTest, DragInD2SelectsWhatCtrlCCopies) {
  ClickConvert();
  const std::string golden = Golden("sample.e");
  RECT box{};
  GetClientRect(D2(), &box);
  MapWindowPoints(D2(), nullptr, reinterpret_cast<POINT*>(&box), 2);
  // From the start of line 1 to the start of line 3: lines 1 and 2.
  const auto at_line_start = [&](LRESULT line) {
    return POINT{box.left + 1, box.top + LineTop(line) + LinePitch(D2()) / 2};
  };
  ClickOn(D2(), at_line_start(1));  // also gives d2 the focus
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  INPUT up = down;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Send({down});
  MoveMouse(at_line_start(2));
  MoveMouse(at_line_start(3));
  Send({up});
  const std::size_t line1 = golden.find("\r\n") + 2;
  const std::size_t line3 = golden.find("\r\n", golden.find("\r\n", line1) + 2) + 2;
  EXPECT_EQ(CopyWithCtrlC(), golden.substr(line1, line3 - line1));
}

// Sets the clipboard to plain text and, offered first, rich text that says
// something else.
void SetClipboard(std::wstring_view plain, std::string_view rtf) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL rich = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
  std::memcpy(GlobalLock(rich), rtf.data(), rtf.size() + 1);
  GlobalUnlock(rich);
  SetClipboardData(RegisterClipboardFormatW(L"Rich Text Format"), rich);
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, (plain.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(text), std::wstring(plain).c_str(), (plain.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(text);
  SetClipboardData(CF_UNICODETEXT, text);
  CloseClipboard();
}

TEST_F(Win32WindowTest, PastesPlainTextOnly) {
  struct Case {
    const char* name;
    bool in_d2;
    std::initializer_list<WORD> modifiers;
    WORD key;
  };
  const Case cases[] = {
      {"Ctrl+V in d1", false, {VK_CONTROL}, 'V'},
      {"Shift+Insert in d1", false, {VK_SHIFT}, VK_INSERT},
      {"Ctrl+V in d2", true, {VK_CONTROL}, 'V'},
      {"Shift+Insert in d2", true, {VK_SHIFT}, VK_INSERT},
  };
  const std::string plain = "a[0] = 1;\r\n\u3000x\u00a0= 2; // 注释";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // d2 is another control once pasted into.
    const auto box = [&] { return c.in_d2 ? D2() : d1_; };
    SetClipboard(Widen(plain), "{\\rtf1\\ansi {\\b RICH} text\\par}");
    SendMessageW(box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    FocusBox(box());
    Chord(c.modifiers, c.key);
    ASSERT_TRUE(WaitFor([&] { return !WindowText(box()).empty(); })) << "nothing pasted";
    EXPECT_EQ(BoxText(box()), plain);
  }
}

// Wine's own DPI setting, which a program started after the change takes as
// its screen's DPI; on Windows the DPI is the monitor's to decide.
class Win32WindowAt144DpiTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    if (!UnderWine()) GTEST_SKIP() << "the DPI is set through Wine's registry";
    DWORD size = sizeof saved_;
    had_setting_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr,
                                &saved_, &size) == ERROR_SUCCESS;
    const DWORD dpi = 144;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof dpi),
              ERROR_SUCCESS);
    Launch();
  }

  void TearDown() override {
    Win32WindowTest::TearDown();
    if (had_setting_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &saved_, sizeof saved_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
  }

  static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
  static constexpr const wchar_t* kValue = L"LogPixels";
  bool had_setting_ = false;
  DWORD saved_ = 0;
};

TEST_F(Win32WindowAt144DpiTest, ScalesSizeAndControls) {
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(Of(outer), Of(Rect{kWindowX, kWindowY, 1508, 603}));
  const std::pair<int, Rect> controls[] = {
      {kD1Id, {12, 12, 672, 540}}, {kButtonId, {696, 24, 96, 492}}, {kD2Id, {804, 12, 672, 540}}};
  for (const auto& [id, expected] : controls) {
    SCOPED_TRACE(id);
    RECT place{};
    GetWindowRect(GetDlgItem(window_, id), &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(Of(place), Of(expected));
  }
  ClickConvert();
  EXPECT_EQ(BoxText(D2()), Golden("sample.e"));
}

}  // namespace
}  // namespace c2e::app::win32

int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_window_test PATH\\TO\\c2e-gui.exe\n");
    return 2;
  }
  std::wstring path = argv[1];
  // A Unix path, as CTest passes it to Wine, lies on Wine's Z: drive.
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  c2e::app::win32::g_gui_path = path;
  if (c2e::app::win32::UnderWine() && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) {
    std::fprintf(stderr, "no X display: skipped\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
