/*
 * Builds the window caption around a version string, and picks d2's tooltip text from the
 * conversion that wrote it.
 */
#include "app/window_layout.h"

namespace c2e::app {

std::string WindowCaption(std::string_view version) {
  std::string caption = "Vornix\u201420171031   c2e ";
  caption.append(version).append(" \u2014 C 函数转易语言");
  return caption;
}

// Any kind other than kFull, kDefault included, gets the default conversion's text.
std::string_view ResultTip(ConversionKind kind) {
  return kind == ConversionKind::kFull ? "完整转换的结果（Ctrl+Shift+Enter）"
                                       : "转换的结果（Ctrl+Enter）";
}

}  // namespace c2e::app
