#include "app/main_window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMargins>
#include <QPushButton>
#include <QString>

#include <string>

#include "app/box_text.h"
#include "app/plain_text_box.h"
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
      d1_(new PlainTextBox(this)),
      convertButton_(new QPushButton(u"转换"_s, this)),
      d2_(new PlainTextBox(this)) {
  setWindowTitle(WindowCaption());
  // Before the window exists this places the frame's top-left corner.
  move(50, 50);
  setFixedSize(kOuterSize);

  d1_->setObjectName(u"d1"_s);
  d1_->setGeometry(8, 8, 448, 360);
  convertButton_->setObjectName(u"转换钮"_s);
  convertButton_->setGeometry(464, 16, 64, 328);
  d2_->setObjectName(u"d2"_s);
  d2_->setGeometry(536, 8, 448, 360);

  connect(convertButton_, &QPushButton::clicked, this, &MainWindow::Convert);
  auto* convert_action = new QAction(this);
  convert_action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                                QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  convert_action->setShortcutContext(Qt::WindowShortcut);
  connect(convert_action, &QAction::triggered, this, &MainWindow::Convert);
  addAction(convert_action);

  const QFont font = MakeFontSpec();
  d1_->setFont(font);
  d2_->setFont(font);
  WriteBoxText(*d1_, kSampleSource);
}

void MainWindow::Convert() {
  // Three steps, each reading the boxes afresh, so d2 ends up as exactly
  // what it shows after the header step followed by the body.
  WriteBoxText(*d2_, ConvertHeader(ReadBoxText(*d1_), scratch_));
  const std::string body = ConvertBody(ReadBoxText(*d1_), scratch_);
  WriteBoxText(*d2_, ReadBoxText(*d2_) + body);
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
