#include "app/plain_text_box.h"

#include <QMimeData>
#include <QTextCursor>

namespace c2e::app {

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  // Source lines keep their layout: a long C expression stays on one line.
  setLineWrapMode(QPlainTextEdit::NoWrap);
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
