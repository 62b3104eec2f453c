#include "app/box_text.h"

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

namespace c2e::app {

using namespace Qt::StringLiterals;

std::string ReadBoxText(const QPlainTextEdit& box) {
  // toRawText() rather than toPlainText(): the latter turns U+00A0 into a
  // plain space, which would change what the user pasted. Blocks are joined
  // by U+2029; Shift+Enter puts a U+2028 inside a block, and the user meant a
  // new line by both.
  QString text = box.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  text.replace(u'\n', u"\r\n"_s);
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void WriteBoxText(QPlainTextEdit& box, std::string_view text) {
  QString shown = FromEngineText(text);
  shown.replace(u"\r\n"_s, u"\n"_s);
  box.setPlainText(shown);
}

QString FromEngineText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace c2e::app
