// The window's fixed layout, the same on every platform: where it opens, its
// size, where its three controls sit, its caption and the font of its boxes.
// Sizes are in pixels at 96 DPI; a window on a scaled screen scales them.
//
// Example: kD1Rect is {8, 8, 448, 360}, so d1's client area runs from
// x = 8 to x = 456; WindowCaption() is
// "Vornix—20171031   c2e 1.0.0 — C 函数转易语言" for version 1.0.0.
#ifndef C2E_APP_WINDOW_LAYOUT_H_
#define C2E_APP_WINDOW_LAYOUT_H_

#include <string>
#include <string_view>

namespace c2e::app {

struct Rect {
  int x;
  int y;
  int width;
  int height;
};

// The frame's top-left corner on the screen.
inline constexpr int kWindowX = 50;
inline constexpr int kWindowY = 50;
// The outer size, frame included where the window system draws one.
inline constexpr int kOuterWidth = 1005;
inline constexpr int kOuterHeight = 402;

// The controls, in the client area.
inline constexpr Rect kD1Rect{8, 8, 448, 360};
inline constexpr Rect kButtonRect{464, 16, 64, 328};
inline constexpr Rect kD2Rect{536, 8, 448, 360};
inline constexpr std::string_view kButtonText = "转换";
// The two conversions, as the button's context menu names them: the default
// one (the button, Ctrl+Enter) and the full one (Ctrl+Shift+Enter).
inline constexpr std::string_view kConvertMenuText = "转换";
inline constexpr std::string_view kConvertFullMenuText = "完整转换";
// The button's tooltip: both conversions and every way to start each, so
// that the full one is found without the manual. Lines end in "\n".
inline constexpr std::string_view kButtonTip =
    "转换：单击此按钮，或 Ctrl+Enter\n"
    "完整转换：Ctrl+Shift+Enter，或右键单击此按钮\n"
    "（右边结果框的右键菜单里也有这两项）";

// Which conversion wrote d2, as d2's tooltip says wherever no mark has a note
// of its own. The caption stays as it is.
enum class ConversionKind { kDefault, kFull };
[[nodiscard]] std::string_view ResultTip(ConversionKind kind);

// The font of both boxes is built the long way round on purpose, as the
// window always has: kFirstFontFace at kFirstFontPoints, then the size set to
// kFontPoints and the face to kFontFace. What a box ends up with is the
// latter pair; where 微软雅黑 is missing the font system picks a substitute.
inline constexpr std::string_view kFirstFontFace = "宋体";
inline constexpr int kFirstFontPoints = 9;
inline constexpr std::string_view kFontFace = "微软雅黑";
inline constexpr int kFontPoints = 8;

// The background of a line of d2 that a conversion left untranslated: soft
// enough to read any text over, with the text on it kept black.
struct Rgb {
  int red;
  int green;
  int blue;
};
inline constexpr Rgb kMarkBackground{0xff, 0xf3, 0xc4};

// The window's title: the program's name and date, three half-width spaces
// and the credit line with version, such as "1.0.0". UTF-8.
[[nodiscard]] std::string WindowCaption(std::string_view version);

}  // namespace c2e::app

#endif  // C2E_APP_WINDOW_LAYOUT_H_
