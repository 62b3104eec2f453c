// The text edge between the window's boxes and the engine.
//
// The engine reads and writes UTF-8 with CR LF line breaks; a Qt text box
// holds UTF-16 with one block per line. These functions are the only place
// where the window crosses that edge, in both directions.
//
// Example: a box showing the two lines "int a;" and "a++;" reads as
// "int a;\r\na++;"; writing "x\r\ny\r\n" shows the lines "x", "y" and an
// empty last line, and reads back byte for byte the same. FromEngineText("×=")
// is the QString u"×=".
#ifndef C2E_APP_BOX_TEXT_H_
#define C2E_APP_BOX_TEXT_H_

#include <QString>

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace c2e::app {

// The box's text as the engine takes it: UTF-8, CR LF between lines. Unlike
// QPlainTextEdit::toPlainText() it keeps no-break spaces (U+00A0) as they are.
[[nodiscard]] std::string ReadBoxText(const QPlainTextEdit& box);

// Replaces the box's text with engine text (UTF-8, CR LF between lines).
void WriteBoxText(QPlainTextEdit& box, std::string_view text);

// A piece of engine text shown somewhere other than a box, such as the reason
// and piece of a finding: UTF-8 to UTF-16, line breaks left as they are.
[[nodiscard]] QString FromEngineText(std::string_view text);

}  // namespace c2e::app

#endif  // C2E_APP_BOX_TEXT_H_
