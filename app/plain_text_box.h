// A QPlainTextEdit that takes nothing but the plain text of what is pasted or
// dropped on it, and that can mark lines with a note shown as their tooltip.
//
// QPlainTextEdit already ignores HTML, but when the clipboard offers
// text/markdown first it parses the markdown and keeps only the rendering:
// "#include <a.h>" would arrive as the heading "include", "a * b * c" as
// "a b c" with an italic "b". C source must arrive unchanged.
//
// The marks are drawn over the text, never into it: what the box holds, and
// what the user copies from it, stays exactly the text that was set. They
// belong to the text they were set on, so any change of the text clears them.
// Only the lines in and around the view carry a mark at any time, renewed as
// the view moves: every mark holds a QTextCursor, and a document never gives
// back the room its cursors took, so thousands of marks would slow every
// later edit of the box, even after they are gone.
//
// Example: pasting mime data with text/markdown "**x** = 1;" and text/plain
// "**x** = 1;" inserts "**x** = 1;". SetLineNotes({{18, "C control word
// 'for'"}}) gives block 18 a light amber background, and resting the mouse
// on it shows that note.
#ifndef C2E_APP_PLAIN_TEXT_BOX_H_
#define C2E_APP_PLAIN_TEXT_BOX_H_

#include <QColor>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>

#include <vector>

#include "app/window_layout.h"

namespace c2e::app {

// A note on one line of a box: the block it marks (0-based) and its text.
struct LineNote {
  int block;
  QString text;
};

class PlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  // The background of a marked line: soft enough to read any text over.
  static constexpr QColor kMarkColor{kMarkBackground.red, kMarkBackground.green,
                                     kMarkBackground.blue};

  explicit PlainTextBox(QWidget* parent = nullptr);

  // Replaces the notes, at most one per block, in block order. Notes for
  // blocks the box does not have are dropped.
  void SetLineNotes(std::vector<LineNote> notes);
  void ClearLineNotes();

  // The note of the line at a point of the viewport; empty where there is
  // none, including the blank space below the last line.
  [[nodiscard]] QString NoteAt(QPoint viewport_pos) const;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The block whose line is at a viewport point, or -1 below the last line.
  [[nodiscard]] int BlockAt(QPoint viewport_pos) const;

  // Marks the noted lines of the view and of a page before and after it,
  // unless the marks already cover the view.
  void MarkLinesNearView();

  std::vector<LineNote> notes_;  // ascending blocks
  // The blocks whose notes are marked now; empty when first > last.
  int marked_first_ = 0;
  int marked_last_ = -1;
};

}  // namespace c2e::app

#endif  // C2E_APP_PLAIN_TEXT_BOX_H_
