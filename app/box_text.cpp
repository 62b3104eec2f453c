#include "app/box_text.h"

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

#include "app/box_conversion.h"

namespace c2e::app {

std::string ReadBoxText(const QPlainTextEdit& box) {
  // toRawText() rather than toPlainText(): the latter turns U+00A0 into a
  // plain space, which would change what the user pasted. Blocks are joined
  // by U+2029; Shift+Enter puts a U+2028 inside a block, and the user meant a
  // new line by both.
  const QByteArray utf8 = box.document()->toRawText().toUtf8();
  return ToEngineLineBreaks(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void WriteBoxText(QPlainTextEdit& box, std::string_view text) {
  box.setPlainText(FromEngineText(FromEngineLineBreaks(text, "\n")));
}

QString FromEngineText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace c2e::app
