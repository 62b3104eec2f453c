#include "app/main_window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMargins>
#include <QPushButton>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "app/box_text.h"
#include "app/plain_text_box.h"
#include "engine/diagnostics.h"
#include "engine/pipeline.h"
#include "engine/sample.h"

namespace c2e::app {

using namespace Qt::StringLiterals;

QFont MakeFontSpec() {
  QFont font(u"宋体"_s, 9);
  font.setPointSize(8);
  font.setFamily(u"微软雅黑"_s);
  return font;
}

QString WindowCaption() {
  return u"Vornix\u201420171031   c2e "_s + QStringLiteral(C2E_VERSION) +
         u" \u2014 C 函数转易语言"_s;
}

MainWindow::MainWindow(ScratchBuffers& scratch, QWidget* parent)
    : QWidget(parent),
      scratch_(scratch),
      d1(new PlainTextBox(this)),
      转换钮(new QPushButton(u"转换"_s, this)),
      d2(new PlainTextBox(this)) {
  setWindowTitle(WindowCaption());
  // Before the window exists this places the frame's top-left corner.
  move(50, 50);
  setFixedSize(kOuterSize);

  d1->setObjectName(u"d1"_s);
  d1->setGeometry(8, 8, 448, 360);
  转换钮->setObjectName(u"转换钮"_s);
  转换钮->setGeometry(464, 16, 64, 328);
  d2->setObjectName(u"d2"_s);
  d2->setGeometry(536, 8, 448, 360);

  connect(转换钮, &QPushButton::clicked, this, &MainWindow::Convert);
  auto* convert_action = new QAction(this);
  convert_action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                                QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  convert_action->setShortcutContext(Qt::WindowShortcut);
  connect(convert_action, &QAction::triggered, this, &MainWindow::Convert);
  addAction(convert_action);

  const QFont font = MakeFontSpec();
  d1->setFont(font);
  d2->setFont(font);
  WriteBoxText(*d1, kSampleSource);
}

void MainWindow::Convert() {
  // Three steps, each reading the boxes afresh, so d2 ends up as exactly
  // what it shows after the header step followed by the body. Each write
  // also clears the marks of the conversion before.
  WriteBoxText(*d2, ConvertHeader(ReadBoxText(*d1), scratch_));
  const std::string body = ConvertBody(ReadBoxText(*d1), scratch_);
  const std::string header = ReadBoxText(*d2);
  WriteBoxText(*d2, header + body);
  // The marks are found in what d2 now holds, read back in the engine's form,
  // so that line N of that text is block N - 1 of d2.
  MarkUntranslated(ReadBoxText(*d2), header.size());
}

void MainWindow::MarkUntranslated(std::string_view e_text, std::size_t header_size) {
  const std::vector<Finding> findings = FindUntranslated(e_text, header_size);
  std::vector<LineNote> notes;
  notes.reserve(findings.size());
  for (const Finding& finding : findings) {
    notes.push_back({static_cast<int>(finding.line) - 1,
                     FromEngineText(finding.reason) + u" '"_s +
                         FromEngineText(finding.piece) + u'\''});
  }
  d2->SetLineNotes(std::move(notes));
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    // The window system reports its frame some time after the window is
    // shown, with the move that reparenting into the frame causes.
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      FitToFrame();
      break;
    default:
      break;
  }
  return handled;
}

void MainWindow::FitToFrame() {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize client = kOuterSize.shrunkBy(frame);
  if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

}  // namespace c2e::app
