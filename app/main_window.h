// The converter's main window: the C source on the left (d1), the 转换 button
// in the middle, the E result on the right (d2).
//
// Example: start-up shows the sample function in d1; a click on 转换 (or
// Ctrl+Enter in either box; Ctrl+Shift+Enter or the button's context menu
// for the full translation) puts
//   .子程序 Rotate_Point3D
//   .参数 theta, 小数型
//   ...
// into d2, and marks the lines the conversion left untranslated: line 19,
// "for (k=1", gets a light amber background and the tooltip
// "C control word 'for'". The window holds no conversion logic: it reads the
// boxes, hands the text to the engine and shows what comes back.
#ifndef C2E_APP_MAIN_WINDOW_H_
#define C2E_APP_MAIN_WINDOW_H_

#include <QFont>
#include <QSize>
#include <QWidget>

#include <vector>

#include "app/box_conversion.h"
#include "app/window_layout.h"
#include "engine/scratch.h"

class QPushButton;

namespace c2e::app {

class PlainTextBox;

// The font of both boxes, built as window_layout.h says. Chinese text falls
// back to any installed CJK font where 微软雅黑 is missing.
[[nodiscard]] QFont MakeFontSpec();

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The outer size, frame included where the window system draws one.
  static constexpr QSize kOuterSize{kOuterWidth, kOuterHeight};

  // scratch must outlive the window; every conversion reuses it.
  explicit MainWindow(ScratchBuffers& scratch, QWidget* parent = nullptr);

  // The action behind the button and Ctrl+Enter: d1 converted into d2, and
  // what was left untranslated marked in d2. The marks last until d2's text
  // changes, by the user or by the next conversion.
  void Convert();

  // The other conversion, behind Ctrl+Shift+Enter and the button's context
  // menu: d1 converted whole by the full translation into d2, and the lines
  // kept as C comments marked.
  void ConvertFull();

 protected:
  bool event(QEvent* event) override;

 private:
  // Shrinks the client area by the frame the window system drew, so that the
  // frame's outer size stays kOuterSize. Without a frame nothing changes.
  void FitToFrame();

  // Marks the lines of d2 a conversion reported, replacing earlier marks.
  void ShowMarks(const std::vector<LineMark>& marks);

  ScratchBuffers& scratch_;
  FullScratch full_scratch_;  // the full conversion's, kept between clicks
  // Each member is named like its control's objectName (UTF-8 identifiers,
  // which MSVC reads with /utf-8).
  PlainTextBox* d1;      // the C source
  QPushButton* 转换钮;   // the Convert button
  PlainTextBox* d2;      // the E result
};

}  // namespace c2e::app

#endif  // C2E_APP_MAIN_WINDOW_H_
