#include "app/plain_text_box.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFormat>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace c2e::app {

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  // Source lines keep their layout: a long C expression stays on one line.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // A note is about the text it was set on; once that text changes, block
  // numbers may name other lines.
  connect(this, &QPlainTextEdit::textChanged, this, &PlainTextBox::ClearLineNotes);
}

void PlainTextBox::SetLineNotes(std::vector<LineNote> notes) {
  const int blocks = blockCount();
  std::erase_if(notes, [blocks](const LineNote& note) {
    return note.block < 0 || note.block >= blocks;
  });
  notes_ = std::move(notes);
  marked_first_ = 0;
  marked_last_ = -1;
  MarkLinesNearView();
}

void PlainTextBox::ClearLineNotes() {
  if (notes_.empty()) return;
  notes_.clear();
  marked_first_ = 0;
  marked_last_ = -1;
  setExtraSelections({});
}

void PlainTextBox::MarkLinesNearView() {
  if (notes_.empty()) return;
  QTextBlock block = firstVisibleBlock();
  const int first = block.blockNumber();
  int last = first;
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  for (; block.isValid() && top < viewport()->height(); block = block.next()) {
    last = block.blockNumber();
    top += blockBoundingRect(block).height();
  }
  if (first >= marked_first_ && last <= marked_last_) return;

  // A page either side, so that scrolling line by line renews the marks
  // only once a page.
  const int page = last - first + 1;
  marked_first_ = first - page;
  marked_last_ = last + page;
  QTextCharFormat format;
  format.setBackground(kMarkColor);
  // The amber stays light under any palette, so the text on it stays dark.
  format.setForeground(QColor(Qt::black));
  format.setProperty(QTextFormat::FullWidthSelection, true);
  QList<QTextEdit::ExtraSelection> marks;
  auto note = std::lower_bound(
      notes_.begin(), notes_.end(), marked_first_,
      [](const LineNote& n, int b) { return n.block < b; });
  for (; note != notes_.end() && note->block <= marked_last_; ++note) {
    // An empty cursor is enough: a full-width mark covers its whole line.
    marks.append({QTextCursor(document()->findBlockByNumber(note->block)), format});
  }
  setExtraSelections(marks);
}

QString PlainTextBox::NoteAt(QPoint viewport_pos) const {
  if (notes_.empty()) return {};
  const int block = BlockAt(viewport_pos);
  const auto it = std::lower_bound(
      notes_.begin(), notes_.end(), block,
      [](const LineNote& note, int b) { return note.block < b; });
  return it != notes_.end() && it->block == block ? it->text : QString();
}

int PlainTextBox::BlockAt(QPoint viewport_pos) const {
  // cursorForPosition() answers the last line for any point below it.
  const QTextBlock block = cursorForPosition(viewport_pos).block();
  const QRectF line = blockBoundingGeometry(block).translated(contentOffset());
  return viewport_pos.y() >= line.top() && viewport_pos.y() < line.bottom()
             ? block.blockNumber()
             : -1;
}

bool PlainTextBox::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QPlainTextEdit::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  QString note = NoteAt(help->pos());
  if (note.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // A piece of C such as "<b>" must show as written, not as markup.
  if (Qt::mightBeRichText(note)) note = Qt::convertFromPlainText(note, Qt::WhiteSpaceNoWrap);
  // Kept to its line, the tip gives way as soon as the mouse leaves the line.
  const QTextBlock block = cursorForPosition(help->pos()).block();
  const QRect line =
      blockBoundingGeometry(block).translated(contentOffset()).toAlignedRect();
  QToolTip::showText(help->globalPos(), note, viewport(),
                     QRect(0, line.top(), viewport()->width(), line.height()));
  return true;
}

void PlainTextBox::paintEvent(QPaintEvent* event) {
  MarkLinesNearView();
  QPlainTextEdit::paintEvent(event);
}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

void PlainTextBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || source == nullptr || !source->hasText()) return;
  QTextCursor cursor = textCursor();
  cursor.insertText(source->text());
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace c2e::app
