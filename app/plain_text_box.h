// A QPlainTextEdit that takes nothing but the plain text of what is pasted or
// dropped on it.
//
// QPlainTextEdit already ignores HTML, but when the clipboard offers
// text/markdown first it parses the markdown and keeps only the rendering:
// "#include <a.h>" would arrive as the heading "include", "a * b * c" as
// "a b c" with an italic "b". C source must arrive unchanged.
//
// Example: pasting mime data with text/markdown "**x** = 1;" and text/plain
// "**x** = 1;" inserts "**x** = 1;".
#ifndef C2E_APP_PLAIN_TEXT_BOX_H_
#define C2E_APP_PLAIN_TEXT_BOX_H_

#include <QPlainTextEdit>

namespace c2e::app {

class PlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PlainTextBox(QWidget* parent = nullptr);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace c2e::app

#endif  // C2E_APP_PLAIN_TEXT_BOX_H_
