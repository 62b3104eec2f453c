/*
 * Builds the Qt window from the layout constants and wires the button, its context menu, d2's menu
 * and the Ctrl shortcuts to Convert and ConvertFull. Each conversion wraps d1 and d2 in a BoxPair
 * for the engine steps, shows the returned marks in d2 and then sets d2's tooltip. The window's
 * event handler keeps the frame's outer size at kOuterSize once the window system reports the
 * frame.
 */
#include "app/main_window.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMargins>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "app/box_text.h"
#include "app/plain_text_box.h"
#include "app/window_layout.h"
#include "engine/sample.h"

namespace c2e::app {

using namespace Qt::StringLiterals;

namespace {

// The layout's Rect converts field by field into x, y, width and height.
QRect ToQRect(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

QFont MakeFontSpec() {
  // The font starts from kFirstFontFace at kFirstFontPoints; the next two calls replace its size
  // with kFontPoints and its family with kFontFace.
  QFont font(FromEngineText(kFirstFontFace), kFirstFontPoints);
  font.setPointSize(kFontPoints);
  font.setFamily(FromEngineText(kFontFace));
  return font;
}

// The three controls are children of the window, so Qt deletes them with it.
MainWindow::MainWindow(ScratchBuffers& scratch, QWidget* parent)
    : QWidget(parent),
      scratch_(scratch),
      d1(new PlainTextBox(this)),
      转换钮(new QPushButton(FromEngineText(kButtonText), this)),
      d2(new PlainTextBox(this)) {
  setWindowTitle(FromEngineText(WindowCaption(C2E_VERSION)));
  // Before the window exists this places the frame's top-left corner.
  move(kWindowX, kWindowY);
  // The window is fixed at the outer size first; FitToFrame later shrinks the client area by the
  // frame once the frame is known.
  setFixedSize(kOuterSize);

  d1->setObjectName(u"d1"_s);
  d1->setGeometry(ToQRect(kD1Rect));
  转换钮->setObjectName(u"转换钮"_s);
  转换钮->setGeometry(ToQRect(kButtonRect));
  d2->setObjectName(u"d2"_s);
  d2->setGeometry(ToQRect(kD2Rect));

  connect(转换钮, &QPushButton::clicked, this, &MainWindow::Convert);
  // Both conversions as actions of the window, for their keys, and of the
  // button, for its context menu.
  auto* convert_action = new QAction(FromEngineText(kConvertMenuText), this);
  // Return and keypad Enter both trigger the action, with and without Shift for the two
  // conversions.
  convert_action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                                QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  connect(convert_action, &QAction::triggered, this, &MainWindow::Convert);
  auto* full_action = new QAction(FromEngineText(kConvertFullMenuText), this);
  full_action->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
  connect(full_action, &QAction::triggered, this, &MainWindow::ConvertFull);
  for (QAction* action : {convert_action, full_action}) {
    // With a window-wide context the keys work while focus is in either box.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    转换钮->addAction(action);
  }
  // With ActionsContextMenu the button's menu lists exactly the actions added to it above.
  转换钮->setContextMenuPolicy(Qt::ActionsContextMenu);
  转换钮->setToolTip(FromEngineText(kButtonTip));
  // d2's menu: the box's own entries, then both conversions.
  d2->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(d2, &QWidget::customContextMenuRequested, this,
          [this, convert_action, full_action](QPoint at) {
            // The standard menu is a new object; WA_DeleteOnClose frees it when closed, and
            // popup() returns at once, so the lambda keeps no pointer to it. The point arrives in
            // viewport coordinates, which is why it is mapped through the viewport.
            QMenu* menu = d2->createStandardContextMenu(at);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addSeparator();
            menu->addAction(convert_action);
            menu->addAction(full_action);
            menu->popup(d2->viewport()->mapToGlobal(at));
          });
  // The tooltip of the conversion that wrote d2 is about that text only.
  connect(d2, &QPlainTextEdit::textChanged, this, [this] { d2->setToolTip({}); });

  const QFont font = MakeFontSpec();
  d1->setFont(font);
  d2->setFont(font);
  // Writing the sample fires textChanged, which clears any notes and tooltip on d1 before the
  // first conversion.
  WriteBoxText(*d1, kSampleSource);
}

namespace {

// The window's boxes as the conversion reads and writes them.
class BoxPair final : public ConversionBoxes {
 public:
  // BoxPair holds references only; each conversion makes it on the stack for the duration of one
  // call.
  BoxPair(const PlainTextBox& source, PlainTextBox& result)
      : source_(source), result_(result) {}
  std::string ReadSource() const override { return ReadBoxText(source_); }
  std::string ReadResult() const override { return ReadBoxText(result_); }
  void WriteResult(std::string_view text) override { WriteBoxText(result_, text); }

 private:
  const PlainTextBox& source_;
  PlainTextBox& result_;
};

}  // namespace

void MainWindow::Convert() {
  BoxPair boxes(*d1, *d2);
  ShowMarks(ConvertInBoxes(boxes, scratch_));
  // The tooltip is set after the conversion because writing d2 fires textChanged, which empties
  // the tooltip.
  d2->setToolTip(FromEngineText(ResultTip(ConversionKind::kDefault)));
}

void MainWindow::ConvertFull() {
  BoxPair boxes(*d1, *d2);
  ShowMarks(ConvertFullInBoxes(boxes, full_scratch_));
  d2->setToolTip(FromEngineText(ResultTip(ConversionKind::kFull)));
}

void MainWindow::ShowMarks(const std::vector<LineMark>& marks) {
  std::vector<LineNote> notes;
  notes.reserve(marks.size());
  for (const LineMark& mark : marks)
    notes.push_back({static_cast<int>(mark.line), FromEngineText(mark.note)});
  // SetLineNotes drops marks for lines d2 does not have.
  d2->SetLineNotes(std::move(notes));
}

bool MainWindow::event(QEvent* event) {
  // The base class handles the event first, so geometry is current when FitToFrame reads it.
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
  // The margins are the differences between the frame's and the client's edges. For example, a
  // frame 8 px on each side, 31 px on top and 8 px below shrinks an 800×600 outer size to 784×561.
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize client = kOuterSize.shrunkBy(frame);
  // setFixedSize sends a Resize event that runs FitToFrame again; this comparison ends that loop
  // once the size already fits.
  if (minimumSize() != client || maximumSize() != client) setFixedSize(client);
}

}  // namespace c2e::app
